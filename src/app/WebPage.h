// What the browser's page needs from the game beyond a window, and nothing on the desktop.
//
// - Saved data: the data folder (/data) lives in memory on the page and is copied to the
//   browser's IndexedDB after every frame in which the preferences committed a write, and again
//   when the page is hidden (a phone may close a hidden tab without warning). web/pre.js reads
//   it back before the game starts.
// - A hidden page (another tab, the phone's home screen) pauses the game and its sound at once,
//   as minimising a desktop window does; the browser stops calling frames meanwhile.
// - window.propstormStatus() tells the page's scripts (and the browser test) how the game
//   stands: frame, game time, whether it is shown (not paused), scene, where the player is, the
//   saved coins and level, and the round's state.
//
// One per window, made once the engine and the saved data are open; main thread only.
#pragma once

namespace ps {
class Engine;
}

namespace ps::app {

class WebPage {
public:
#ifdef __EMSCRIPTEN__
    static constexpr bool kInBrowser = true;
#else
    static constexpr bool kInBrowser = false;
#endif

    explicit WebPage(Engine& engine);
    ~WebPage();
    WebPage(const WebPage&) = delete;
    WebPage& operator=(const WebPage&) = delete;

    void FirstFrameDrawn();
    // After every drawn frame: copies the saved data out when a write was committed.
    void AfterFrame(long long frame);

    // The page's status as one line of JSON (see the header comment).
    const char* Status();
    void SetShown(bool shown);
    void CopySavedDataOut();

private:
    Engine& engine_;
    long long frame_ = 0;
    unsigned long long copiedCommits_ = 0;
};

}  // namespace ps::app

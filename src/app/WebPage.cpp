/*
 * Links the browser page's events and script calls to the running game. The constructor publishes
 * the object through a file-level pointer and registers the visibility callback. From then on the
 * page pushes shown/hidden changes in and pulls a JSON status out, while the frame loop reports
 * each drawn frame. Saved data goes out when the store's commit count has moved since the last
 * copy, or when the page is hidden.
 */
#include "app/WebPage.h"

#include <string>

#include <fmt/format.h>

#include "fighters/Player.h"
#include "persistence/StaticData.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/scene/Engine.h"
#include "platform/services/PlatformServices.h"
#include "round/GameManager.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/html5.h>
#endif

namespace ps::app {

namespace {

#ifdef __EMSCRIPTEN__
// The page's callbacks reach the game through this while the WebPage lives.
WebPage* current = nullptr;

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* event, void*) {
    if (current) current->SetShown(!event->hidden);
    return EM_FALSE;
}
#endif

}  // namespace

#ifdef __EMSCRIPTEN__
// C linkage and KEEPALIVE keep this callable from JavaScript under a plain name. Without a WebPage
// the answer is still valid JSON.
extern "C" EMSCRIPTEN_KEEPALIVE const char* propstorm_status() {
    return current ? current->Status() : "null";
}
#endif

WebPage::WebPage(Engine& engine) : engine_(engine) {
#ifdef __EMSCRIPTEN__
    current = this;
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibility);
#endif
}

WebPage::~WebPage() {
#ifdef __EMSCRIPTEN__
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, nullptr);
    current = nullptr;
#endif
}

void WebPage::FirstFrameDrawn() {
#ifdef __EMSCRIPTEN__
    // Only the first call sets the time; a script context without a window is skipped.
    EM_ASM({
        if (typeof window !== 'undefined' && window.propstormFirstFrameMs === undefined)
            window.propstormFirstFrameMs = performance.now();
    });
#endif
}

void WebPage::AfterFrame(long long frame) {
    frame_ = frame;
    if (kInBrowser && engine_.prefs().commitsCompleted() != copiedCommits_) CopySavedDataOut();
}

void WebPage::CopySavedDataOut() {
    // Hiding the page also updates this count, so the next AfterFrame doesn't copy the same
    // commits again.
    copiedCommits_ = engine_.prefs().commitsCompleted();
#ifdef __EMSCRIPTEN__
    EM_ASM({ if (Module.propstormSyncSavedData) Module.propstormSyncSavedData(); });
#endif
}

// The page went out of sight or back. The pause and its sound take effect at once (the
// services' queue is delivered here): no frame runs while the page is hidden to deliver it.
void WebPage::SetShown(bool shown) {
    PlatformServices& services = PlatformServices::Of(engine_);
    services.SetGameShown(shown);
    services.mailbox().Drain();
    // After the drain, so writes committed while the pause is delivered are copied too.
    if (!shown) CopySavedDataOut();
}

const char* WebPage::Status() {
    // Static, so the returned pointer outlives the call; the next call overwrites the text.
    static std::string status;
    std::string player = "null";
    if (const Player* p = engine_.FindFirst<Player>()) {
        const Vec3 at = p->object().position();
        // Doubled braces print as single ones: x 1.5, z -2 gives {"x": 1.500, "z": -2.000}.
        player = fmt::format(R"({{"x": {:.3f}, "z": {:.3f}}})", at.x, at.z);
    }
    const GameManager* round = GameManager::Instance();
    status = fmt::format(
        R"({{"frame": {}, "time": {}, "shown": {}, "scene": "{}", "player": {}, "coins": {:g}, "level": {}, "round": "{}"}})",
        frame_, engine_.time().time(), PlatformServices::Of(engine_).gameShown(),
        engine_.activeScene().name(), player, StaticData::Money(),
        round ? round->FakeCurrentLevel() : 0,
        !round ? "none"
               : round->roundState() == GameManager::RoundState::Go  ? "go"
               : round->roundState() == GameManager::RoundState::End ? "end"
                                                                     : "prepare");
    return status.c_str();
}

}  // namespace ps::app

// Runs the game in its window: SDL events into Input and the pointer queue, Engine::Frame with
// real frame times (or a fixed 1/60 s for --frames / --screenshot runs), then the scene, the UI
// and the developer overlay. Main thread only.
//
// The loop's state lives in one WindowedGame so that whoever owns the thread can drive it: the
// desktop calls Frame() until it says stop; the browser, whose main thread must return to the
// page between frames, calls it from its animation-frame callback. Nothing in a frame waits:
// the font atlas and the sound clips are made on workers and polled each frame (the window
// shows its clear colour until both are there and the first scene frame is played).
#pragma once

#include <memory>

#include "app/Options.h"

namespace ps::app {

class WindowedGame {
public:
    // Starts the engine and opens the window. Null when the game cannot run; `exitCode` then
    // says why: 2 for a scene that fails to load, 3 when no window can be opened (no display).
    static std::unique_ptr<WindowedGame> Start(const Options& options, int& exitCode);
    ~WindowedGame();
    WindowedGame(const WindowedGame&) = delete;
    WindowedGame& operator=(const WindowedGame&) = delete;

    // One pass of the loop. False once the game is over (quit, --frames reached, a fatal error).
    bool Frame();
    // After the last frame: prints the timing report when asked for and releases the GL
    // objects. The process exit code: 0, 2 for a scene that fails to load, 1 when the
    // screenshot cannot be written.
    int Finish();

    struct State;

private:
    explicit WindowedGame(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

// The desktop's loop: Start, Frame until done, Finish. Returns the exit code.
int RunWindowed(const Options& options);

}  // namespace ps::app

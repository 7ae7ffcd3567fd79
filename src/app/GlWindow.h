// The game's window: an SDL2 window with an OpenGL 3.3 core context (functions through
// libepoxy), or in the browser the page's canvas with a WebGL2 context; portrait 540 x 960 by
// default and resizable. On a high-density screen (a phone's pixel ratio, a HiDPI desktop) the
// drawable has more pixels than the window has points: the game lays out and draws in drawable
// pixels, and pointer positions, which SDL gives in points, are scaled by pixelScale(). Life cycle: Open() once at start-up,
// destroyed at exit (the context goes with it). Main thread only: SDL video and GL calls must
// stay on the thread that opened the window.
#pragma once

#include <memory>
#include <string>

#include <tl/expected.hpp>

struct SDL_Window;

namespace ps::app {

class GlWindow {
public:
    struct Config {
        int width = 540;   // [px] [Limit: >= 64]
        int height = 960;  // [px] [Limit: >= 64]
        bool vsync = true;
        bool hidden = false;
    };

    // Initialises SDL video and opens the window; the error says why (no display, no GL 3.3).
    // A video driver that shows nothing (SDL's offscreen, dummy and evdev fallbacks when there is
    // no display) counts as no display unless SDL_VIDEODRIVER names it.
    static tl::expected<std::unique_ptr<GlWindow>, std::string> Open(const Config& config);
    ~GlWindow();
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    SDL_Window* sdl() const { return window_; }
    void* glContext() const { return context_; }
    // Size of the drawable area in pixels (what glViewport and screenshots use).
    int drawableWidth() const;
    int drawableHeight() const;
    // Drawable pixels per window point, across and down (1 on an ordinary screen).
    float pixelScaleX() const;
    float pixelScaleY() const;
    void Swap();
    // Starts SDL's game controllers. Called once the first frame is up, since it is not needed
    // before: SDL then reports every controller already plugged in as an added device.
    void StartControllers();

private:
    GlWindow(SDL_Window* window, void* context) : window_(window), context_(context) {}
    SDL_Window* window_;
    void* context_;
};

}  // namespace ps::app

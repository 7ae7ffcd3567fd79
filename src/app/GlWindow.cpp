/*
 * Opens the SDL window with its OpenGL context, and closes both with SDL itself when the GlWindow
 * is destroyed. Open goes step by step through the video driver, the context attributes, the
 * window and the context; a failing step undoes the earlier ones and returns a message instead of
 * an object. The sizes are asked from SDL at each call, so they follow a resize.
 */
#include "app/GlWindow.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include <SDL.h>
#include "app/Gl.h"
#include "platform/core/Log.h"

namespace ps::app {

namespace {

// Video drivers that draw nowhere. Without a display SDL falls back to one of them and the game
// would run unseen for ever, so they are used only when the user names them in SDL_VIDEODRIVER.
bool ShowsNoWindow(std::string_view driver) {
    return driver == "offscreen" || driver == "dummy" || driver == "evdev";
}

bool SameName(std::string_view a, std::string_view b) {
    // The sizes are compared first, so std::equal cannot run past the end of b. The casts are
    // needed because tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// SDL_VIDEODRIVER may list several drivers, separated by commas.
bool AskedFor(std::string_view driver) {
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    std::string_view list = asked ? asked : "";
    while (!list.empty()) {
        // Without a comma find returns npos, which min turns into the rest of the list. For
        // "x11,dummy" the first pass compares "x11" and drops 4 characters; the second compares
        // "dummy" and drops all 5, which ends the loop.
        const std::size_t comma = std::min(list.find(','), list.size());
        if (SameName(list.substr(0, comma), driver)) return true;
        list.remove_prefix(std::min(comma + 1, list.size()));
    }
    return false;
}

}  // namespace

tl::expected<std::unique_ptr<GlWindow>, std::string> GlWindow::Open(const Config& config) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        return tl::unexpected(std::string("cannot initialise the display: ") + SDL_GetError());
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && ShowsNoWindow(driver) && !AskedFor(driver)) {
        // The message is put together before SDL_Quit, since the driver name belongs to SDL.
        std::string error = std::string("SDL found no display, only its '") + driver +
                            "' video driver, which shows no window (SDL_VIDEODRIVER=" + driver +
                            " uses it anyway)";
        SDL_Quit();
        return tl::unexpected(error);
    }
    // OpenGL 3.3 core on the desktop, OpenGL ES 3.0 (WebGL2) in the browser.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    // SDL reads these attributes when it creates the window and the context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, kOpenGlEs ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        kOpenGlEs ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);

    // With high DPI allowed, the drawable may have more pixels than the window has units;
    // pixelScaleX and pixelScaleY give the ratio.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (config.hidden) flags |= SDL_WINDOW_HIDDEN;
    SDL_Window* window = SDL_CreateWindow("Propstorm", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          std::max(64, config.width), std::max(64, config.height), flags);
    if (!window) {
        std::string error = std::string("cannot open a window: ") + SDL_GetError();
        SDL_Quit();
        return tl::unexpected(error);
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
#ifdef __EMSCRIPTEN__
    const bool enough = context != nullptr;  // SDL asked the browser for WebGL2 and got it
#else
    // epoxy reports the version as major times 10 plus minor, so 33 is 3.3. It asks the current
    // context, which SDL_GL_CreateContext has just set, and the null check keeps it from being
    // asked without one.
    const bool enough = context && epoxy_gl_version() >= 33;
#endif
    if (!enough) {
        // Two cases end here: no context at all, where SDL has the reason, or a context that is
        // too old, where SDL has no error to give.
        std::string error = std::string(kOpenGlEs ? "cannot create a WebGL2 (OpenGL ES 3.0) context: "
                                                  : "cannot create an OpenGL 3.3 core context: ") +
                            (context ? "the driver offers less" : SDL_GetError());
        if (context) SDL_GL_DeleteContext(context);
        SDL_DestroyWindow(window);
        SDL_Quit();
        return tl::unexpected(error);
    }
    SDL_GL_MakeCurrent(window, context);
    SDL_GL_SetSwapInterval(config.vsync ? 1 : 0);
    int drawableW = 0, drawableH = 0;  // a page's canvas takes the page's size, not config's
    SDL_GL_GetDrawableSize(window, &drawableW, &drawableH);
    log::Info("window: {}x{} pixels, OpenGL {} ({})", drawableW, drawableH,
              reinterpret_cast<const char*>(glGetString(GL_VERSION)),
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    // From here the GlWindow owns the window and the context; until now each failing path had to
    // release them itself.
    return std::unique_ptr<GlWindow>(new GlWindow(window, context));
}

GlWindow::~GlWindow() {
    // The context goes before its window, and SDL last. SDL_Quit shuts down every SDL subsystem,
    // the controllers included, so nothing may use SDL after this.
    SDL_GL_DeleteContext(context_);
    SDL_DestroyWindow(window_);
    SDL_Quit();
}

int GlWindow::drawableWidth() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return w;
}

int GlWindow::drawableHeight() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return h;
}

float GlWindow::pixelScaleX() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    // Drawable pixels per window unit: 1600 pixels across an 800 unit window give 2. A width of 0
    // gives 1 instead of a division by zero.
    return w > 0 ? static_cast<float>(drawableWidth()) / static_cast<float>(w) : 1.0f;
}

float GlWindow::pixelScaleY() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return h > 0 ? static_cast<float>(drawableHeight()) / static_cast<float>(h) : 1.0f;
}

void GlWindow::Swap() { SDL_GL_SwapWindow(window_); }

void GlWindow::StartControllers() {
    // A failure is only logged, and the game runs on without controllers.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        log::Warn("input: no game controller support ({})", SDL_GetError());
}

}  // namespace ps::app

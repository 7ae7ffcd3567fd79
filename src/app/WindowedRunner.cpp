/*
 * Drives a windowed session from start-up to exit code. Fonts and sound clips are prepared in the
 * background while the engine starts and the window opens, and are collected before the first
 * frame. A pass of the loop turns SDL events into input, advances the engine once, draws the
 * scene, then draws the UI and overlays within one ImGui frame and swaps. The locals of
 * RunWindowed are declared in dependency order, since they are destroyed in reverse: the measurer
 * is uninstalled before it dies, and ImGui shuts down before its fonts and window go.
 */
#include "app/WindowedRunner.h"

#include "game/Autopilot.h"

#include <sys/resource.h>

#include <algorithm>
#include <optional>
#include <chrono>
#include <future>
#include <cstdio>
#include <vector>

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <epoxy/gl.h>
#include <imgui.h>
#include <stb_image_write.h>

#include "app/AdOverlay.h"
#include "app/DevOverlay.h"
#include "app/GlWindow.h"
#include "app/GameStart.h"
#include "app/IndicatorRenderer.h"
#include "app/SceneRenderer.h"
#include "app/SdlInput.h"
#include "app/UiFonts.h"
#include "app/UiRenderer.h"
#include "app/UiSample.h"
#include "platform/ads/AdServiceSystem.h"
#include "platform/audio/ClipLoader.h"
#include "platform/audio/SoundManager.h"
#include "platform/core/Device.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/input/Input.h"
#include "platform/prefs/DataDir.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/render/Camera.h"
#include "platform/scene/Engine.h"
#include "platform/services/PlatformServices.h"
#include "platform/ui/Ui.h"
#include "platform/ui/UiRenderSystem.h"

namespace ps::app {

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFixedFrame = 1.0 / 60.0;
constexpr double kMaxFrame = 0.25;  // [s] a longer stall (a debugger, a drag) counts as this

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Takes a copy, so sorting leaves the caller's order alone. An even count gives the upper of the
// two middle values: for 1, 2, 3, 4 it is 3.
double Median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Reads the back buffer, so it must run after drawing and before the swap, which leaves that
// buffer undefined. Returns false when the file cannot be written.
bool WriteScreenshot(const std::string& path, int width, int height) {
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 3);
    // The buffer holds rows without padding; the default alignment of 4 would pad a 541-pixel row
    // from 1623 to 1624 bytes and run past its end.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    stbi_flip_vertically_on_write(1);  // GL rows run bottom to top
    return stbi_write_png(path.c_str(), width, height, 3, pixels.data(), width * 3) != 0;
}

void UpdateScreen(const GlWindow& window) {
    float dpi = 0.0f;
    // Falls back to the dpi Device already holds when SDL fails or reports zero; the negated test
    // also rejects NaN.
    if (SDL_GetDisplayDPI(0, &dpi, nullptr, nullptr) != 0 || !(dpi > 0.0f)) dpi = Device::Dpi();
    Device::SetScreen(window.drawableWidth(), window.drawableHeight(), dpi);
}

// The ImGui context with its SDL and OpenGL backends; shut down in reverse order.
struct ImGuiSession {
    ImGuiSession(const GlWindow& window, ImFontAtlas& fonts) {
        IMGUI_CHECKVERSION();
        // The context borrows the atlas and does not free it.
        ImGui::CreateContext(&fonts);
        // Keeps ImGui from reading or writing its imgui.ini file.
        ImGui::GetIO().IniFilename = nullptr;
        ImGui::StyleColorsDark();
        ImGui_ImplSDL2_InitForOpenGL(window.sdl(), window.glContext());
        ImGui_ImplOpenGL3_Init("#version 330");
    }
    ~ImGuiSession() {
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
    }
};

// The UI lays text out with the window's font while the font lives; the estimate before and after.
struct MeasurerInstall {
    explicit MeasurerInstall(const TextMeasurer* m) {
        // A shared_ptr with no owner: it points at m but never deletes it, so the measurer must
        // outlive this object.
        Ui::SetTextMeasurer(std::shared_ptr<const TextMeasurer>(std::shared_ptr<void>{}, m));
    }
    ~MeasurerInstall() { Ui::SetTextMeasurer(nullptr); }
};

}  // namespace

int RunWindowed(const Options& options) {
    // The font atlas and the sound clips are made on workers while the scenes are checked and
    // the window opens.
    std::future<UiFonts> fontsMade;
    std::optional<ClipLoader> clips;
    const std::filesystem::path cacheDir = ResolveCacheDir(options.cacheDir);
    std::unique_ptr<Engine> started = StartEngine(options, [&](const Engine& engine) {
        // Starts at once on its own thread. If start-up fails below, the return still waits for
        // it, as a future from std::async blocks in its destructor.
        fontsMade = std::async(std::launch::async, LoadUiFonts, engine.assetRoot(), UiSampleTexts(),
                               cacheDir);
        clips.emplace(engine.assetRoot() / "sounds");
    });
    if (!started) return 2;
    Engine& engine = *started;

    // Runs for a screenshot or a set number of frames step by exactly 1/60 s, so their game time
    // does not depend on the machine's speed.
    const bool fixedStep = !options.screenshot.empty() || options.framesSet;
    // A negative limit means none. A screenshot without a frame count is taken on the 60th frame,
    // after one second of game time.
    const long long frameLimit = options.framesSet ? options.frames : (options.screenshot.empty() ? -1 : 60);
    // Without vsync a fixed-step run is not held to the display's rate.
    auto opened = GlWindow::Open({.width = 540, .height = 960, .vsync = !fixedStep});
    const double windowOpenAt = MsSinceProgramStart();
    if (!opened) {
        std::fprintf(stderr,
                     "propstorm: %s\npropstorm: no display to open a window on; run with --headless to play "
                     "without a window.\n",
                     opened.error().c_str());
        return 3;
    }
    std::unique_ptr<GlWindow> window = std::move(*opened);
    UpdateScreen(*window);

    OpenSavedData(engine, options);
    if (options.screenshot.empty()) engine.SetSound(std::make_unique<SoundManager>());
    LoadSounds(engine, *clips);

    const UiFonts fonts = fontsMade.get();  // outlives the ImGui context made on it
    ImGuiSession imgui(*window, *fonts.atlas);
    ImGuiTextMeasurer measurer(fonts.ui);
    MeasurerInstall install(&measurer);
    UiRenderer ui(fonts.ui);
    DevOverlay overlay;
    AdOverlay adOverlay(fonts.ui);
    IAdService& ads = engine.GetSystem<AdServiceSystem>()->service();  // OpenSavedData installed it
    SdlInput input;
    std::optional<Autopilot> pilot;
    if (options.autoplay) pilot.emplace();
    auto renderer = std::make_unique<SceneRenderer>();

    Ui::Install(engine);
    engine.LoadScene(options.scene);
    std::vector<double> frameMs, updateMs, renderMs;
    // Set just before the loop, so the first frame's real delta is close to zero and leaves out
    // the loading time.
    auto last = Clock::now();
    bool running = true;
    int exitCode = 0;
    for (long long frame = 0; running && (frameLimit < 0 || frame < frameLimit); ++frame) {
        const auto start = Clock::now();
        const double realDelta = std::clamp(std::chrono::duration<double>(start - last).count(), 0.0, kMaxFrame);
        last = start;
        const double delta = fixedStep ? kFixedFrame : realDelta;

        // Events: ImGui sees them all; a press on the overlay's window is the overlay's, judged
        // by where the press is (ImGui's own capture flag is a frame old: a mouse that jumps
        // from the overlay to the stick and presses in one frame would lose the press).
        // Esc or closing the window quits.
        Input::BeginFrame();
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            ImGui_ImplSDL2_ProcessEvent(&event);
            // Quitting only clears the loop's condition: the frame in hand is still run and drawn.
            if (event.type == SDL_QUIT) running = false;
            if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                UpdateScreen(*window);
            // A minimised or hidden window stands the game still until it is shown again.
            if (event.type == SDL_WINDOWEVENT) {
                const auto what = event.window.event;
                if (what == SDL_WINDOWEVENT_MINIMIZED || what == SDL_WINDOWEVENT_HIDDEN)
                    PlatformServices::Of(engine).SetGameShown(false);
                if (what == SDL_WINDOWEVENT_RESTORED || what == SDL_WINDOWEVENT_SHOWN)
                    PlatformServices::Of(engine).SetGameShown(true);
            }
            // Key repeats are left out, so holding F1 toggles the overlay once.
            if (event.type == SDL_KEYDOWN && !event.key.repeat) {
                if (event.key.keysym.sym == SDLK_F1) overlay.Toggle();
                if (event.key.keysym.sym == SDLK_ESCAPE) running = false;
            }
            // The quit, resize and key checks above come first, so they work under an ad too.
            if (adOverlay.Handle(event, ads)) continue;  // under a full-screen ad: the ad's
            const bool onOverlay = event.type == SDL_MOUSEBUTTONDOWN &&
                                   overlay.Covers(static_cast<float>(event.button.x),
                                                  static_cast<float>(event.button.y));
            input.Handle(event, engine, onOverlay);
        }
        input.EndEvents(static_cast<float>(delta));
        // Goes after the real events have been taken in, and stands aside while a full-screen ad
        // is up.
        if (pilot && !FullScreenAdUp(engine)) pilot->BeforeFrame(engine);

        engine.Frame(delta);
        // Leaves before anything is drawn, so a fatal error writes no screenshot and the timing
        // lists lack this frame.
        if (StoppedByFatalError(engine)) {
            exitCode = 2;
            break;
        }
        const auto updated = Clock::now();

        // Read after the events, so a resize takes effect in this same frame.
        const int width = window->drawableWidth(), height = window->drawableHeight();
        renderer->Draw(engine, Camera::Main(engine), width, height);
        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplSDL2_NewFrame();
        ImGui::NewFrame();
        if (const auto* uiSystem = engine.GetSystem<UiRenderSystem>()) ui.Draw(uiSystem->Current());
        DrawOffscreenIndicators(engine, Camera::Main(engine));
        // Goes into the same draw list after the game's UI, so the sample lies on top of it.
        if (options.uiSample)
            ui.Draw(BuildUiSample(Device::ScreenWidth(), Device::ScreenHeight(),
                                  static_cast<float>(engine.time().time()), measurer));
        adOverlay.Draw(ads, width, height);
        overlay.Draw(engine, renderer->drawnLastFrame());
        ImGui::Render();
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        if (options.reportTiming) glFinish();  // count the GPU's (llvmpipe's) work in the frame
        const auto rendered = Clock::now();

        // With a limit of 60 this is frame 59. A run that is quit before then writes no
        // screenshot.
        const bool lastFrame = frameLimit >= 0 && frame + 1 == frameLimit;
        if (lastFrame && !options.screenshot.empty()) {
            if (!WriteScreenshot(options.screenshot, width, height)) {
                std::fprintf(stderr, "propstorm: cannot write the screenshot %s\n", options.screenshot.c_str());
                exitCode = 1;
            } else {
                log::Info("screenshot: {} ({}x{})", options.screenshot, width, height);
            }
        }
        window->Swap();
        if (frame == 0)
            log::Info("start-up: first frame (scene {}) drawn {:.0f} ms after the program started, "
                      "the window open at {:.0f} ms",
                      engine.activeScene().name(), MsSinceProgramStart(), windowOpenAt);
        overlay.RecordFrame(static_cast<float>(Ms(updated - start)), static_cast<float>(Ms(rendered - updated)));
        // Taken after the swap, so it includes any wait for vsync, which the update and render
        // times leave out; the three medians need not add up.
        frameMs.push_back(Ms(Clock::now() - start));
        updateMs.push_back(Ms(updated - start));
        renderMs.push_back(Ms(rendered - updated));
    }

    if (options.reportTiming) {
        // Linux gives ru_maxrss in KiB, hence the division by 1024 below.
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("timing: %zu frames at %dx%d, frame median %.2f ms (update %.2f ms, render %.2f ms), "
                    "peak RSS %.1f MB\n",
                    frameMs.size(), Device::ScreenWidth(), Device::ScreenHeight(), Median(frameMs),
                    Median(updateMs), Median(renderMs), static_cast<double>(usage.ru_maxrss) / 1024.0);
    }
    renderer.reset();  // GL objects go before the context
    return exitCode;
}

}  // namespace ps::app

#include "app/WindowedRunner.h"

#include "game/Autopilot.h"

#include <sys/resource.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/html5.h>
#endif

#include <algorithm>
#include <optional>
#include <chrono>
#include <cmath>
#include <future>
#include <cstdio>
#include <vector>

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#include <stb_image_write.h>

#include "app/AdOverlay.h"
#include "app/DevOverlay.h"
#include "app/Gl.h"
#include "app/GlWindow.h"
#include "app/GameStart.h"
#include "app/Replay.h"
#include "app/IndicatorRenderer.h"
#include "app/SceneRenderer.h"
#include "app/ScreenTour.h"
#include "app/SdlInput.h"
#include "app/UiFonts.h"
#include "app/UiRenderer.h"
#include "app/UiSample.h"
#include "app/WebPage.h"
#include "platform/ads/AdServiceSystem.h"
#include "platform/audio/ClipLoader.h"
#include "platform/audio/SoundSystem.h"
#include "platform/core/Device.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/WorkerPool.h"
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

bool WriteScreenshot(const std::string& path, int width, int height) {
    // RGBA: the one read format that OpenGL ES guarantees.
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    for (std::size_t i = 0, o = 0; i < pixels.size(); i += 4, o += 3)  // RGB, as the desktop wrote
        pixels[o] = pixels[i], pixels[o + 1] = pixels[i + 1], pixels[o + 2] = pixels[i + 2];
    stbi_flip_vertically_on_write(1);  // GL rows run bottom to top
    return stbi_write_png(path.c_str(), width, height, 3, pixels.data(), width * 3) != 0;
}

void UpdateScreen(const GlWindow& window) {
    float dpi = 0.0f;
#ifdef __EMSCRIPTEN__
    // A page point is a phone's density-independent pixel (a 360-point-wide phone is about
    // 2.3 inches across), so the density is 160 points per inch times the pixel ratio; SDL's
    // 96 would shrink everything sized in inches, such as the banner, by two fifths.
    dpi = static_cast<float>(160.0 * emscripten_get_device_pixel_ratio());
#else
    if (SDL_GetDisplayDPI(0, &dpi, nullptr, nullptr) != 0 || !(dpi > 0.0f)) dpi = Device::Dpi();
#endif
    Device::SetScreen(window.drawableWidth(), window.drawableHeight(), dpi);
}

// The ImGui context with its SDL and OpenGL backends; shut down in reverse order.
struct ImGuiSession {
    ImGuiSession(const GlWindow& window, ImFontAtlas& fonts) {
        IMGUI_CHECKVERSION();
        ImGui::CreateContext(&fonts);
        ImGui::GetIO().IniFilename = nullptr;
        ImGui::StyleColorsDark();
        ImGui_ImplSDL2_InitForOpenGL(window.sdl(), window.glContext());
        ImGui_ImplOpenGL3_Init(kGlslVersion);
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

// Pointer positions in drawable pixels, where the UI is laid out (SDL gives window points).
void ToDrawablePixels(SDL_Event& event, float sx, float sy) {
    auto scale = [](Sint32& v, float s) { v = static_cast<Sint32>(std::lround(static_cast<float>(v) * s)); };
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            scale(event.button.x, sx), scale(event.button.y, sy);
            break;
        case SDL_MOUSEMOTION:
            scale(event.motion.x, sx), scale(event.motion.y, sy);
            scale(event.motion.xrel, sx), scale(event.motion.yrel, sy);
            break;
        default: break;
    }
}

}  // namespace


// Everything the loop keeps from one frame to the next. Members are declared in the order they
// are made, so they go in reverse: the GL objects before the window, ImGui before its fonts.
struct WindowedGame::State {
    Options options;
    std::optional<ReplaySession> replay;  // goes after the engine: it may own the data folder
    std::unique_ptr<Engine> engine;
    std::future<UiFonts> fontsMade;
    std::optional<ClipLoader> clips;
    std::unique_ptr<GlWindow> window;
    double windowOpenAt = 0.0;
    bool fixedStep = false;
    long long frameLimit = -1;

    // Made once the fonts and the clips are there (BeginPlay).
    std::optional<UiFonts> fonts;
    std::optional<ImGuiSession> imgui;
    std::optional<ImGuiTextMeasurer> measurer;
    std::optional<MeasurerInstall> install;
    std::optional<UiRenderer> ui;
    std::optional<AdOverlay> adOverlay;
    IAdService* ads = nullptr;  // the engine's, installed by OpenSavedData; lives as long as it
    DevOverlay overlay;
    std::optional<SdlInput> input;
    std::optional<Autopilot> pilot;
    std::optional<ScreenTour> tour;
    std::unique_ptr<SceneRenderer> renderer;
    std::optional<WebPage> page;

    bool playing = false;
    long long frame = 0;
    Clock::time_point last{};
    bool running = true;
    int exitCode = 0;
    std::vector<double> frameMs, updateMs, renderMs;

    bool Ready() const {
        return fontsMade.wait_for(std::chrono::seconds(0)) == std::future_status::ready && clips->Ready();
    }
    void BeginPlay();
    void Wait();
    void Play();
};

std::unique_ptr<WindowedGame> WindowedGame::Start(const Options& options, int& exitCode) {
    auto state = std::make_unique<State>();
    State& s = *state;
    s.options = options;
    auto replay = ReplaySession::Begin(s.options);
    if (!replay) {
        std::fprintf(stderr, "propstorm: %s\n", replay.error().c_str());
        exitCode = 2;
        return nullptr;
    }
    s.replay.emplace(std::move(*replay));
    // The font atlas and the sound clips are made on workers while the start scene is built and
    // the window opens.
    const std::filesystem::path cacheDir = ResolveCacheDir(options.cacheDir);
    s.engine = StartEngine(options, [&](const Engine& engine) {
        s.fontsMade = WorkerPool::Shared().Run(
            [root = engine.assetRoot(), texts = UiSampleTexts(), cacheDir] { return LoadUiFonts(root, texts, cacheDir); });
        s.clips.emplace(engine.assetRoot() / "sounds");
    });
    if (!s.engine) {
        exitCode = 2;
        return nullptr;
    }
    s.fixedStep = !options.screenshot.empty() || options.framesSet || !options.show.empty();
    // A tour ends when its last screen was shown, or after a minute that never brought the game up.
    const long long tourLimit = 60 * 60;
    s.frameLimit = options.framesSet           ? options.frames
                   : !options.show.empty()     ? tourLimit
                   : options.screenshot.empty() ? -1
                                                : 60;
    if (!options.show.empty()) s.tour.emplace(options.show);
    auto opened = GlWindow::Open(
        {.width = options.windowWidth, .height = options.windowHeight, .vsync = !s.fixedStep});
    s.windowOpenAt = MsSinceProgramStart();
    if (!opened) {
        std::fprintf(stderr,
                     "propstorm: %s\npropstorm: no display to open a window on; run with --headless to play "
                     "without a window.\n",
                     opened.error().c_str());
        exitCode = 3;
        return nullptr;
    }
    s.window = std::move(*opened);
    UpdateScreen(*s.window);
    if (!OpenSavedData(*s.engine, s.options)) {
        exitCode = kExitDataFolderInUse;
        return nullptr;
    }
    if (!s.replay->Opened(*s.engine, s.fixedStep)) {
        exitCode = 2;
        return nullptr;
    }
    s.page.emplace(*s.engine);
    exitCode = 0;
    return std::unique_ptr<WindowedGame>(new WindowedGame(std::move(state)));
}

WindowedGame::WindowedGame(std::unique_ptr<State> state) : state_(std::move(state)) {}

WindowedGame::~WindowedGame() = default;

// The rest of start-up, once the workers are done: sound, ImGui on the fonts, the first scene.
void WindowedGame::State::BeginPlay() {
    if (options.screenshot.empty()) SetSound(*engine, std::make_unique<SoundManager>());
    LoadSounds(*engine, *clips);
    fonts.emplace(fontsMade.get());  // outlives the ImGui context made on it
    imgui.emplace(*window, *fonts->atlas);
    measurer.emplace(fonts->ui);
    install.emplace(&*measurer);
    ui.emplace(fonts->ui);
    adOverlay.emplace(fonts->ui);
    ads = &engine->GetSystem<AdServiceSystem>()->service();
    input.emplace();
    if (options.autoplay) pilot.emplace(*options.autoplay);
    renderer = std::make_unique<SceneRenderer>();
    Ui::Install(*engine);  // the start scene, built by StartEngine, comes up in the first frame
    last = Clock::now();
    playing = true;
}

// Before play: the window keeps answering (quit, resize) and shows its clear colour.
void WindowedGame::State::Wait() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) running = false;
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            UpdateScreen(*window);
    }
    glViewport(0, 0, window->drawableWidth(), window->drawableHeight());
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    window->Swap();
}

void WindowedGame::State::Play() {
    const auto start = Clock::now();
    const double realDelta = std::clamp(std::chrono::duration<double>(start - last).count(), 0.0, kMaxFrame);
    last = start;
    const double delta = fixedStep ? kFixedFrame : realDelta;
    IAdService& ads = *this->ads;

    // Events: ImGui sees them all; a press on the overlay's window is the overlay's, judged
    // by where the press is (ImGui's own capture flag is a frame old: a mouse that jumps
    // from the overlay to the stick and presses in one frame would lose the press).
    // Esc or closing the window quits (on the desktop; a page is closed by its browser).
    Input::BeginFrame();
    const float sx = window->pixelScaleX(), sy = window->pixelScaleY();
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        ToDrawablePixels(event, sx, sy);
        ImGui_ImplSDL2_ProcessEvent(&event);
        if (event.type == SDL_QUIT) running = false;
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            UpdateScreen(*window);
        // A minimised or hidden window stands the game still until it is shown again.
        if (event.type == SDL_WINDOWEVENT) {
            const auto what = event.window.event;
            if (what == SDL_WINDOWEVENT_MINIMIZED || what == SDL_WINDOWEVENT_HIDDEN)
                PlatformServices::Of(*engine).SetGameShown(false);
            if (what == SDL_WINDOWEVENT_RESTORED || what == SDL_WINDOWEVENT_SHOWN)
                PlatformServices::Of(*engine).SetGameShown(true);
        }
        if (event.type == SDL_KEYDOWN && !event.key.repeat) {
            if (event.key.keysym.sym == SDLK_F1) overlay.Toggle();
            if (event.key.keysym.sym == SDLK_ESCAPE && !WebPage::kInBrowser) running = false;
        }
        if (replay->replaying()) continue;  // the recording's input, none of the devices'
        if (adOverlay->Handle(event, ads)) continue;  // under a full-screen ad: the ad's
        const bool onOverlay = event.type == SDL_MOUSEBUTTONDOWN &&
                               overlay.Covers(static_cast<float>(event.button.x),
                                              static_cast<float>(event.button.y));
        input->Handle(event, *engine, onOverlay);
    }
    if (!replay->replaying()) input->EndEvents(static_cast<float>(delta));
    if (pilot && !FullScreenAdUp(*engine)) pilot->BeforeFrame(*engine);
    if (tour) {
        tour->BeforeFrame(*engine);
        if (tour->Done()) {
            running = false;
            return;
        }
    }

    engine->Frame(replay->BeforeFrame(*engine, delta));
    if (StoppedByFatalError(*engine)) {
        exitCode = 2;
        running = false;
        return;
    }
    if (!replay->AfterFrame(*engine)) exitCode = 1;
    if (exitCode != 0 || replay->Done()) running = false;
    const auto updated = Clock::now();

    const int width = window->drawableWidth(), height = window->drawableHeight();
    renderer->Draw(*engine, Camera::Main(*engine), width, height);
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    // ImGui draws in drawable pixels, as the UI is laid out (its SDL back end assumes points).
    ImGui::GetIO().DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
    ImGui::GetIO().DisplayFramebufferScale = ImVec2(1.0f, 1.0f);
    ImGui::NewFrame();
    if (const auto* uiSystem = engine->GetSystem<UiRenderSystem>()) ui->Draw(uiSystem->Current());
    DrawOffscreenIndicators(*engine, Camera::Main(*engine));
    DrawScorePopups(renderer->feedback(), Camera::Main(*engine), renderer->reducedMotion());
    if (options.uiSample)
        ui->Draw(BuildUiSample(Device::ScreenWidth(), Device::ScreenHeight(),
                               static_cast<float>(engine->time().time()), *measurer));
    adOverlay->Draw(ads, width, height);
    overlay.Draw(*engine, renderer->drawnLastFrame());
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    if (options.reportTiming) glFinish();  // count the GPU's (llvmpipe's) work in the frame
    const auto rendered = Clock::now();

    const bool lastFrame = frameLimit >= 0 && frame + 1 == frameLimit;
    std::string shot;
    if (tour) {
        if (const auto screen = tour->ScreenEndingNow(); screen && !options.screenshot.empty())
            shot = ShotPath(options.screenshot, *screen);
        if (lastFrame) {
            std::fprintf(stderr, "propstorm: --show: the game's screens did not come up in %lld frames\n",
                         frameLimit);
            exitCode = 1;
        }
    } else if (lastFrame) {
        shot = options.screenshot;
    }
    if (!shot.empty()) {
        if (!WriteScreenshot(shot, width, height)) {
            std::fprintf(stderr, "propstorm: cannot write the screenshot %s\n", shot.c_str());
            exitCode = 1;
        } else {
            log::Info("screenshot: {} ({}x{})", shot, width, height);
        }
    }
    window->Swap();
    if (frame == 0) {
        log::Info("start-up: first frame (scene {}) drawn {:.0f} ms after the program started, "
                  "the window open at {:.0f} ms",
                  engine->activeScene().name(), MsSinceProgramStart(), windowOpenAt);
        page->FirstFrameDrawn();
        window->StartControllers();
    }
    page->AfterFrame(frame);
    overlay.RecordFrame(static_cast<float>(Ms(updated - start)), static_cast<float>(Ms(rendered - updated)));
    if (options.reportTiming) {
        frameMs.push_back(Ms(Clock::now() - start));
        updateMs.push_back(Ms(updated - start));
        renderMs.push_back(Ms(rendered - updated));
    }
    if (tour) tour->AfterFrame();
    ++frame;
    if (frameLimit >= 0 && frame >= frameLimit) running = false;
}

bool WindowedGame::Frame() {
    State& s = *state_;
    if (!s.running) return false;
    if (!s.playing) {
        if (!s.Ready()) {
            s.Wait();
            return s.running;
        }
        s.BeginPlay();
    }
    s.Play();
    return s.running;
}

int WindowedGame::Finish() {
    State& s = *state_;
    if (s.options.reportTiming) {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("timing: %zu frames at %dx%d, frame median %.2f ms (update %.2f ms, render %.2f ms), "
                    "peak RSS %.1f MB\n",
                    s.frameMs.size(), Device::ScreenWidth(), Device::ScreenHeight(), Median(s.frameMs),
                    Median(s.updateMs), Median(s.renderMs), static_cast<double>(usage.ru_maxrss) / 1024.0);
    }
    s.renderer.reset();  // GL objects go before the context
    if (s.exitCode == 0) s.exitCode = s.replay->Finish(*s.engine);
    return s.exitCode;
}

int RunWindowed(const Options& options) {
    int exitCode = 0;
    std::unique_ptr<WindowedGame> game = WindowedGame::Start(options, exitCode);
    if (!game) return exitCode;
    while (game->Frame()) {
    }
    return game->Finish();
}

}  // namespace ps::app

#include <cstdio>
#include <optional>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#ifndef PROPSTORM_NO_CRASH_HANDLER
#include <backward.hpp>
#endif

#include "app/GameStart.h"
#include "app/HeadlessRunner.h"
#include "app/Options.h"
#include "app/WindowedRunner.h"
#include "game/RegisterGameTypes.h"
#include "platform/audio/OpenAlBackend.h"
#include "platform/core/Log.h"
#include "round/GameManager.h"

#ifndef PROPSTORM_NO_CRASH_HANDLER
namespace {
backward::SignalHandling crashReporter;  // prints a stack trace if the game crashes
}
#endif

#ifdef __EMSCRIPTEN__
// The browser owns the page's main thread: the game runs a frame per animation frame and returns
// to the page in between. main() returns at once; the game lives on until the page closes.
static void RunInPage(const ps::app::Options& options) {
    int exitCode = 0;
    auto game = ps::app::WindowedGame::Start(options, exitCode);
    if (!game) {
        emscripten_force_exit(exitCode);
        return;
    }
    emscripten_set_main_loop_arg(
        [](void* arg) {
            auto* game = static_cast<ps::app::WindowedGame*>(arg);
            if (game->Frame()) return;
            emscripten_cancel_main_loop();
            const int code = game->Finish();
            delete game;
            emscripten_force_exit(code);
        },
        game.release(), 0, false);
}
#endif

namespace {

// Returns the exit code, or nothing while the game goes on in the page.
std::optional<int> Run(int argc, char** argv) {
    ps::app::Options options;
    if (auto exitCode = ps::app::ParseOptions(argc, argv, options)) return *exitCode;
    if (!options.headless) ps::OpenAlBackend::QuietDriverMessages();  // before any thread starts
    ps::log::SetLevel(options.logLevel);
    ps::RegisterGameTypes();
    if (options.level > 0) ps::GameManager::RequestLevel(options.level - 1);
    if (options.headless) {
        if (!options.screenshot.empty()) {
            std::fprintf(stderr, "propstorm: --screenshot needs the window; drop --headless\n");
            return 1;
        }
        return ps::app::RunHeadless(options);
    }
#ifdef __EMSCRIPTEN__
    RunInPage(options);
    return std::nullopt;
#else
    return ps::app::RunWindowed(options);
#endif
}

}  // namespace

int main(int argc, char** argv) {
    ps::app::MarkProgramStart();
    const std::optional<int> exitCode = Run(argc, argv);
#ifdef __EMSCRIPTEN__
    // Under node the worker threads would keep the process alive after main returns.
    if (exitCode) emscripten_force_exit(*exitCode);
#endif
    return exitCode.value_or(0);
}

/*
 * Parses the command line, applies the settings both modes share, then hands control to the
 * headless or the windowed runner, whose result becomes the exit code.
 */
#include <cstdio>

#ifndef PROPSTORM_NO_CRASH_HANDLER
#include <backward.hpp>
#endif

#include "app/ArenaDirector.h"
#include "app/GameStart.h"
#include "app/HeadlessRunner.h"
#include "app/Options.h"
#include "app/WindowedRunner.h"
#include "game/GameTypes.h"
#include "platform/audio/OpenAlBackend.h"
#include "platform/core/Log.h"

#ifndef PROPSTORM_NO_CRASH_HANDLER
namespace {
backward::SignalHandling crashReporter;  // prints a stack trace if the game crashes
}
#endif

int main(int argc, char** argv) {
    ps::app::MarkProgramStart();
    ps::app::Options options;
    // A value here means stop at once, which covers --help (code 0) as well as bad arguments.
    if (auto exitCode = ps::app::ParseOptions(argc, argv, options)) return *exitCode;
    if (!options.headless) ps::OpenAlBackend::QuietDriverMessages();  // before any thread starts
    ps::log::SetLevel(options.logLevel);
    ps::RegisterGameTypes();
    ps::RegisterAppTypes();
    // The option counts from 1 and the request from 0, so --level 1 asks for 0.
    if (options.level > 0) ps::ArenaDirector::RequestLevel(options.level - 1);
    if (options.headless) {
        if (!options.screenshot.empty()) {
            std::fprintf(stderr, "propstorm: --screenshot needs the window; drop --headless\n");
            return 1;
        }
        return ps::app::RunHeadless(options);
    }
    return ps::app::RunWindowed(options);
}

#include "app/Options.h"

#include <CLI/CLI.hpp>

namespace ps::app {

std::optional<int> ParseOptions(int argc, char** argv, Options& options) {
    CLI::App cli{"Propstorm: smash the arena's props before the others do."};
    cli.add_flag("--headless", options.headless, "Run without window or audio device");
    auto* frames = cli.add_option("--frames", options.frames, "Frames to run, then exit")->check(CLI::PositiveNumber);
    cli.add_option("--scene", options.scene, "Scene to start in (assets/scenes/<NAME>.json)");
    cli.add_option("--screenshot", options.screenshot,
                   "Render --frames frames at a fixed 1/60 s, write the last one as PNG and exit");
    cli.add_flag("--report-timing", options.reportTiming, "Print the median frame time and peak memory at exit");
    cli.add_flag("--ui-sample", options.uiSample, "Draw a hand-built sample UI over the scene");
    cli.add_option("--seed", options.seed, "Seed of the game's random numbers");
    cli.add_option("--lang", options.lang, "Language code (en, ru, de, es, zh, ja, ...)");
    cli.add_option("--data-dir", options.dataDir, "Folder for saved preferences");
    cli.add_option("--assets", options.assets, "Folder holding scenes, prefabs and configs");
    cli.add_option("--log-level", options.logLevel, "info, warn, error or off")
        ->check(CLI::IsMember({"trace", "debug", "info", "warn", "error", "off"}));
    try {
        cli.parse(argc, argv);
        options.framesSet = frames->count() > 0;
    } catch (const CLI::ParseError& e) {
        return cli.exit(e);
    }
    return std::nullopt;
}

}  // namespace ps::app

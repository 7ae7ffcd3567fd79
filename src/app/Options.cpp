#include "app/Options.h"

#include <CLI/CLI.hpp>

namespace ps::app {

std::optional<int> ParseOptions(int argc, char** argv, Options& options) {
    CLI::App cli{"Propstorm: smash the arena's props before the others do."};
    cli.add_flag("--headless", options.headless, "Run without window or audio device");
    cli.add_option("--frames", options.frames, "Frames to run, then exit")->check(CLI::PositiveNumber);
    cli.add_option("--seed", options.seed, "Seed of the game's random numbers");
    cli.add_option("--lang", options.lang, "Language code (en, ru, de, es, zh, ja, ...)");
    cli.add_option("--data-dir", options.dataDir, "Folder for saved preferences");
    cli.add_option("--assets", options.assets, "Folder holding scenes, prefabs and configs");
    cli.add_option("--log-level", options.logLevel, "info, warn, error or off")
        ->check(CLI::IsMember({"trace", "debug", "info", "warn", "error", "off"}));
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return cli.exit(e);
    }
    return std::nullopt;
}

}  // namespace ps::app

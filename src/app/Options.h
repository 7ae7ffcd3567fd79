// The program's command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace ps::app {

struct Options {
    bool headless = false;
    int frames = 600;                    // frames a headless run lasts [Limit: >= 1]
    std::uint64_t seed = 1;
    std::optional<std::string> lang;     // overrides the locale environment
    std::optional<std::string> dataDir;  // overrides PROPSTORM_DATA_DIR and XDG
    std::string assets;                  // empty: the build's asset folder
    std::string logLevel = "info";
};

// Parses argv; returns the exit code to stop with (0 for --help) when the program should not run.
std::optional<int> ParseOptions(int argc, char** argv, Options& options);

}  // namespace ps::app

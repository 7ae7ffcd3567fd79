/*
 * Turns the command line into an Options value with CLI11 and refuses what can't run. Single
 * values are checked by validators attached to their options; combinations are checked after
 * parsing, when it is known which options were given. The pilot, the seed and the window size are
 * first held as text and converted once parsing has succeeded. With --replay the recording fills
 * in the run's options before the later checks, which therefore see the final values.
 */
#include "app/Options.h"

#include <charconv>
#include <cstdio>
#include <limits>

#include <CLI/CLI.hpp>

#include "app/Replay.h"
#include "app/ScreenTour.h"

namespace ps::app {

namespace {

// A seed is a plain decimal number: no sign (a "-1" would wrap to 2^64 - 1), nothing after it.
std::string CheckSeed(const std::string& text) {
    // from_chars on an unsigned type takes no sign and no leading space and reports overflow, so
    // 18446744073709551616 is refused; comparing `stop` with `end` catches "12x". The number is
    // dropped here: only the text is judged, and ParseOptions converts it again later.
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end)
        return "a seed is a whole number from 0 to " +
               std::to_string(std::numeric_limits<std::uint64_t>::max()) + ", found '" + text + "'";
    return {};
}

// A window size is WIDTHxHEIGHT in pixels, each from kMinWindow to kMaxWindow.
constexpr int kMinWindow = 64, kMaxWindow = 8192;
// Returns an empty string when the text is good, as CLI11 expects of a validator, and otherwise
// the message to show.
std::string ParseWindow(const std::string& text, int& width, int& height) {
    const std::string error = "a window size is WIDTHxHEIGHT, each " + std::to_string(kMinWindow) +
                              " to " + std::to_string(kMaxWindow) + " pixels (e.g. 960x540), found '" +
                              text + "'";
    // Splits at the first 'x'. In "960x540x2" the height part is "540x2", which fails because the
    // number ends early; "x540" fails on its empty width, and a capital X is no separator.
    const std::size_t x = text.find('x');
    if (x == std::string::npos) return error;
    // `out` may be written even when the part is refused: "60x960" stores 60 and then fails the
    // range check. Callers must not use the sizes after an error.
    const auto number = [](std::string_view part, int& out) {
        const auto [stop, failed] = std::from_chars(part.data(), part.data() + part.size(), out);
        return !part.empty() && failed == std::errc() && stop == part.data() + part.size() &&
               out >= kMinWindow && out <= kMaxWindow;
    };
    const std::string_view all(text);
    if (!number(all.substr(0, x), width) || !number(all.substr(x + 1), height)) return error;
    return {};
}

}  // namespace

// The name becomes part of a file path, so only ASCII letters, digits, '_' and '-' pass: "../Demo"
// fails on its first dot. Comparing ranges keeps the answer independent of the locale, which
// isalpha would not.
bool IsSceneName(std::string_view name) {
    if (name.empty()) return false;
    for (const char c : name) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !digit && c != '_' && c != '-') return false;
    }
    return true;
}

// Returns an exit code when the program should stop, or nothing when it should go on. `options`
// must come in holding the defaults: an option that isn't given leaves its field alone, apart from
// the values worked out after parsing.
std::optional<int> ParseOptions(int argc, char** argv, Options& options) {
    CLI::App cli{"Propstorm: smash the arena's props before the others do."};
    cli.add_flag("--headless", options.headless, "Run without window or audio device");
    auto* frames = cli.add_option("--frames", options.frames, "Frames to run, then exit")
                       ->check(CLI::Range(0, std::numeric_limits<int>::max()));
    // A flag with an optional value: `--autoplay` alone is the skilled pilot.
    std::string pilot;
    auto* autoplay =
        cli.add_option("--autoplay", pilot,
                       "A built-in pilot plays: it drags the on-screen stick, fires the tornado and "
                       "taps the buttons; KIND is skilled (the default) or novice")
            ->expected(0, 1)
            ->type_name("[KIND]")
            ->check(CLI::Validator(
                [](std::string& name) -> std::string {
                    // An empty name is accepted because it stands for a bare --autoplay. Any other
                    // name must be known to PilotKindNamed, which the conversion after parsing
                    // relies on.
                    if (name.empty() || PilotKindNamed(name)) return {};
                    return "'" + name + "' is not a pilot: choose skilled or novice";
                },
                ""));
    auto* rounds = cli.add_option("--rounds", options.rounds,
                                  "With --headless --autoplay: play this many rounds, print one line "
                                  "each, then exit")
                       ->check(CLI::Range(1, 100000));
    // The upper limit is only a coarse check, since the arena's levels aren't known yet; RunLevel
    // compares the number with the real count once the scene is up.
    cli.add_option("--level", options.level,
                   "Play level N (1 for the first) with computer fighters only, in the arena "
                   "scene; headless, print each fighter's broken props and the level's time")
        ->check(CLI::Range(1, 1000));
    auto* scene = cli.add_option("--scene", options.scene,
                   "Scene to start in: the name of a file assets/scenes/<NAME>.json")
        ->check(CLI::Validator(
            [](std::string& name) -> std::string {
                if (IsSceneName(name)) return {};
                return "'" + name +
                       "' is not a scene name: scene names are made of letters, digits, '_' and "
                       "'-'";
            },
            "NAME"));
    auto* screenshot = cli.add_option(
        "--screenshot", options.screenshot,
        "Render --frames frames at a fixed 1/60 s, write the last one as PNG and exit");
    cli.add_flag("--report-timing", options.reportTiming,
                 "Print the median frame time and peak memory at exit");
    cli.add_flag("--ui-sample", options.uiSample, "Draw a hand-built sample UI over the scene");
    std::string window;
    cli.add_option("--window", window, "Size of the window in pixels (default 540x960)")
        ->type_name("WxH")
        ->check(CLI::Validator(
            [&](std::string& text) {
                // Parses into throwaway variables, so the validator only judges the text; the
                // sizes in `options` are set after the whole command line has been accepted.
                int w = 0, h = 0;
                return ParseWindow(text, w, h);
            },
            ""));
    // The delimiter splits "menu,hud" into two entries and the validator sees each by itself, so
    // the message names just the wrong one.
    auto* show = cli.add_option(
        "--show", options.show,
        "Show these screens one after another once the game is up, each for " +
            std::to_string(ScreenTour::kHoldFrames) +
            " frames at a fixed 1/60 s, then exit: menu, settings, hud, win, toast (over the win "
            "popup) or lose; with --screenshot FILE.png each one's last frame goes to "
            "FILE-<screen>.png")
        ->delimiter(',')
        ->type_name("SCREEN,...")
        ->check(CLI::Validator(
            [](std::string& name) -> std::string {
                if (ScreenTour::IsScreen(name)) return {};
                return "'" + name +
                       "' is not a screen: choose menu, settings, hud, win, toast or lose";
            },
            ""));
    // Kept as text so that CheckSeed sees exactly what was typed, and so that an empty string can
    // mean "not given" while "0" remains a proper seed.
    std::string seed;
    cli.add_option("--seed", seed, "Seed of the game's random numbers (0 to 2^64 - 1)")
        ->check(CLI::Validator([](std::string& text) { return CheckSeed(text); }, "UINT"));
    cli.add_option(
        "--lang", options.lang,
        "Language of the texts: en, ru, zh (Simplified Chinese), ja, de or pt; any other, "
        "zh-TW included, shows English");
    cli.add_option("--data-dir", options.dataDir, "Folder for saved preferences");
    cli.add_option("--cache-dir", options.cacheDir,
                   "Folder for files the game can make again (the baked font atlas)");
    cli.add_option("--assets", options.assets, "Folder holding scenes, prefabs and configs");
    cli.add_option("--log-level", options.logLevel,
                   "debug, info, warn, error or off (default info)")
        ->check(CLI::IsMember({"trace", "debug", "info", "warn", "error", "off"}));
    auto* startLevel = cli.add_option(
        "--start-level", options.startLevel,
        "The player's rounds start at level N (1 for the first): written to a fresh data folder")
        ->check(CLI::Range(1, 1000));
    cli.add_option("--record", options.record,
                   "Write the run (its start, every input event and a state hash every game "
                   "second) to FILE; needs a fresh data folder")
        ->type_name("FILE");
    auto* replay = cli.add_option("--replay", options.replay,
                                  "Play the recording FILE back headless on a fresh data folder, "
                                  "checking its state hashes; exit 1 at the first that differs")
                       ->type_name("FILE");
    bool inWindow = false;
    auto* inWindowFlag =
        cli.add_flag("--in-window", inWindow, "With --replay: play it back in the window");
    // ValidationError derives from ParseError, so the combinations refused below end in the same
    // catch as CLI11's own errors and are reported the same way. The order matters: the replay
    // part comes first because it settles `headless` and loads options that later checks read.
    try {
        cli.parse(argc, argv);
        if (replay->count() > 0) {
            // The run's start comes from the recording; the input from nowhere else.
            for (const char* other : {"--autoplay", "--seed", "--scene", "--level", "--start-level",
                                      "--rounds", "--frames", "--lang", "--show", "--record"})
                if (cli.count(other) > 0)
                    throw CLI::ValidationError(other, "the recording gives it; drop it or --replay");
            // Runs only after the conflicting options are ruled out. A recording that can't be
            // loaded is not a usage error, so it prints its own message and returns 2 without
            // going through cli.exit.
            if (const std::string error = LoadReplayOptions(options); !error.empty()) {
                std::fprintf(stderr, "propstorm: %s\n", error.c_str());
                return 2;
            }
            if (inWindow && options.headless)
                throw CLI::ValidationError("--in-window", "plays in the window; drop --headless");
            // A replay is headless unless --in-window was given, even without --headless on the
            // command line.
            options.headless = !inWindow;
        } else if (inWindowFlag->count() > 0) {
            throw CLI::ValidationError("--in-window", "needs --replay");
        }
        if (startLevel->count() > 0 && options.level > 0 && replay->count() == 0)
            throw CLI::ValidationError("--start-level", "is for the player's rounds; --level has none");
        // Tells a typed --frames from the default, even when both are the same number. A level run
        // depends on it: without --frames it gets 5 * 60 * 60 = 18000 frames, while --level 3
        // --frames 600 stops after 600.
        options.framesSet = frames->count() > 0;
        // The dereference relies on the validator, which let through only an empty name or one
        // PilotKindNamed knows.
        if (autoplay->count() > 0)
            options.autoplay = pilot.empty() ? PilotKind::Skilled : *PilotKindNamed(pilot);
        // Must follow the lines that settle `autoplay` and `headless`, since it tests their final
        // values and not the flags.
        if (rounds->count() > 0 && !(options.autoplay && options.headless))
            throw CLI::ValidationError("--rounds", "needs --headless --autoplay");
        // Only a default: an explicit --scene stays, and a replay keeps the scene of its
        // recording.
        if (options.level > 0 && scene->count() == 0 && replay->count() == 0) options.scene = "Demo";
        // A level run lasts until the level is cleared, five game minutes at most by default.
        if (options.level > 0 && !options.framesSet) options.frames = 5 * 60 * 60;
        // The result can be ignored because the validator has already accepted the same text.
        if (!window.empty()) ParseWindow(window, options.windowWidth, options.windowHeight);
        if (show->count() > 0 && options.headless)
            throw CLI::ValidationError("--show", "needs the window; drop --headless");
        // Needs no error check, since CheckSeed has passed the whole text; without --seed the
        // field keeps its value.
        if (!seed.empty()) std::from_chars(seed.data(), seed.data() + seed.size(), options.seed);
        // Refuses only a typed --frames 0, because the picture is of the last frame drawn and
        // there would be none.
        if (screenshot->count() > 0 && options.framesSet && options.frames == 0)
            throw CLI::ValidationError("--screenshot",
                                       "needs at least one frame to draw; give --frames 1 or more");
    } catch (const CLI::ParseError& e) {
        // Prints the message and gives the matching exit code. --help arrives here as well, since
        // CLI11 reports it as a ParseError, and yields 0.
        return cli.exit(e);
    }
    return std::nullopt;
}

}  // namespace ps::app

// Runs the real program headless, as a player's bug report or CI would.
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "game/RegisterGameTypes.h"
#include "persistence/GameKeys.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/prefs/PrefsTestSupport.h"
#include "platform/scene/Engine.h"
#include "support/TestWorld.h"

namespace {

// Starts the game's binary as a separate process through a shell and judges it by its exit code,
// its printed text and the files it leaves in the data folder. RunProgram fills a Result;
// SummaryLine, StateOf, Printed and PlayedRounds then cut out the parts that the tests compare.
// Runs with separate temporary data folders start alike, while runs sharing one folder let the
// later one see what the earlier one stored, so the choice of folder is part of what a test says.
// Checks made with ASSERT often guard the parsing that follows them.
struct Result {
    int exitCode = -1;
    std::string output;  // stdout and stderr together
};

// Runs the game with `arguments`, or (withBinary false) the whole command line given.
Result RunProgram(const std::string& arguments, bool withBinary = true) {
    // The redirection stands last so that stderr joins the pipe too; popen alone would capture
    // only stdout.
    const std::string command =
        (withBinary ? std::string(PROPSTORM_BINARY) + " " : std::string()) + arguments + " 2>&1";
    Result result;
    FILE* pipe = popen(command.c_str(), "r");
    // Without a pipe the exit code stays -1, a value no process can return by a normal exit.
    if (!pipe) return result;
    // A line longer than 511 characters arrives in several pieces, and appending them joins it
    // again unchanged.
    std::array<char, 512> buffer;
    while (fgets(buffer.data(), buffer.size(), pipe)) result.output += buffer.data();
    // The loop above has read to the end of the output first, so the child cannot block on a full
    // pipe while pclose waits for it. The wait status is not the exit code itself: WEXITSTATUS has
    // a meaning only after a normal exit, and an end by a signal becomes -1.
    const int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Gives the text from the first "headless:" up to its line break, or an empty string when there is
// none. If no line break follows, find returns npos and substr cuts the huge length down to the
// end of the text.
std::string SummaryLine(const std::string& output) {
    const auto at = output.find("headless:");
    return at == std::string::npos ? "" : output.substr(at, output.find('\n', at) - at);
}

// Takes all that follows "state " (6 characters) on the summary line, so a line ending in "state
// 1f" gives "1f". A missing summary or state gives an empty string, which must not be taken for a
// hash.
std::string StateOf(const std::string& output) {
    const std::string line = SummaryLine(output);
    const auto at = line.find("state ");
    return at == std::string::npos ? "" : line.substr(at + 6);
}

// The demo arena hands out scores with the game's random numbers, so there the seed matters.
TEST(HeadlessProgram, SameSeedGivesTheSameRun) {
    // Both runs share this folder, so the second one starts with the first one's saved data and
    // must still print the same summary.
    ps::test::TempDir data;
    const std::string args = "--headless --scene Demo --frames 240 --seed 7 --lang ru --data-dir " +
                             data.path().string();
    const Result first = RunProgram(args);
    const Result second = RunProgram(args);
    ASSERT_EQ(first.exitCode, 0) << first.output;
    ASSERT_EQ(second.exitCode, 0) << second.output;
    // Two outputs without a summary would compare equal below, so the first is required to have a
    // state.
    EXPECT_NE(StateOf(first.output), "");
    EXPECT_EQ(SummaryLine(first.output), SummaryLine(second.output));
    EXPECT_NE(first.output.find("240 frames"), std::string::npos);
    EXPECT_NE(first.output.find("language ru (texts RU)"), std::string::npos) << first.output;
    EXPECT_TRUE(std::filesystem::exists(data.path() / "prefs.db"));
}

// The state hash covers every registered field (the scoreboard's score labels among them), so
// runs whose scores differ never share a hash.
TEST(HeadlessProgram, DifferentSeedsGiveDifferentStates) {
    ps::test::TempDir data;
    std::set<std::string> states;
    for (int seed = 1; seed <= 12; ++seed) {
        const Result run = RunProgram("--headless --scene Demo --frames 600 --seed " +
                                      std::to_string(seed) + " --data-dir " + data.path().string());
        ASSERT_EQ(run.exitCode, 0) << run.output;
        // The set drops duplicates, so its size reaches 12 only if no two seeds gave the same
        // text.
        states.insert(StateOf(run.output));
    }
    EXPECT_EQ(states.size(), 12u);
}

// The language as a user's locale gives it: the region tells Traditional Chinese, which has no
// texts of its own and reads English, from Simplified.
TEST(HeadlessProgram, LanguageFollowsTheLocaleWithItsRegion) {
    const struct {
        const char* lang;
        const char* summary;
    } cases[] = {
        {"zh_CN.UTF-8", "language zh-CN (texts CN)"}, {"zh_SG.UTF-8", "language zh-SG (texts CN)"},
        {"zh_TW.UTF-8", "language zh-TW (texts EN)"}, {"zh_HK.UTF-8", "language zh-HK (texts EN)"},
        {"ru_RU.UTF-8", "language ru-RU (texts RU)"}, {"pt_BR.UTF-8", "language pt-BR (texts PT)"},
        {"fr_FR.UTF-8", "language fr-FR (texts EN)"}, {"C.UTF-8", "language en (texts EN)"},
    };
    ps::test::TempDir data;
    for (const auto& c : cases) {
        // LANGUAGE, LC_ALL and LC_MESSAGES take precedence over LANG, so they are removed;
        // otherwise the locale of the machine running the tests could decide. env has to stand
        // before the binary, which is why the whole command line is passed. Zero frames are
        // enough, as the language is read from the summary line.
        const Result run = RunProgram(
            "env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG=" + std::string(c.lang) + " " +
                PROPSTORM_BINARY + " --headless --frames 0 --data-dir " + data.path().string(),
            /*withBinary=*/false);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_NE(SummaryLine(run.output).find(c.summary), std::string::npos)
            << c.lang << ": " << run.output;
    }
}

TEST(HeadlessProgram, MalformedSceneStopsWithTheFileAndFieldAndTouchesNoSavedData) {
    // The assets are copied so that the shipped scene stays as it is, and saved data gets a folder
    // of its own so that the emptiness check at the end speaks of nothing else.
    ps::test::TempDir assets, data;
    std::filesystem::copy(PROPSTORM_ASSET_DIR, assets.path(), std::filesystem::copy_options::recursive);
    // The stream is a temporary that closes at the semicolon, so the broken scene is written out
    // before the program starts. DDOL gets a text where a boolean is expected, in the first
    // component of the first object, hence the two zeros in the expected message.
    std::ofstream(assets.path() / "scenes" / "Loading.json")
        << R"({"objects": [{"name": "Pool", "components": [{"type": "ObjectPooler", "DDOL": "yes"}]}]})";
    const Result result = RunProgram("--headless --frames 5 --assets " + assets.path().string() +
                              " --data-dir " + data.path().string());
    EXPECT_NE(result.exitCode, 0);
    EXPECT_NE(result.output.find("scenes/Loading.json: objects[0].components[0].DDOL: expected true or false"),
              std::string::npos)
        << result.output;
    EXPECT_TRUE(std::filesystem::is_empty(data.path()));
}

// The program builds only the scene it starts in before the saved data opens; this keeps every
// other shipped scene checked.
TEST(ShippedScenes, EveryOneBuilds) {
    ps::RegisterGameTypes();
    ps::test::TestWorld world;
    std::filesystem::copy(PROPSTORM_ASSET_DIR, world.assets().path(),
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
    std::size_t scenes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(world.assets().path() / "scenes")) {
        if (entry.path().extension() != ".json") continue;
        ++scenes;
        EXPECT_EQ(world.engine().ValidateScene(entry.path().stem().string()), "");
    }
    EXPECT_GE(scenes, 3u);  // Loading, Game, Demo at least
}

// A bad scene met after the start (here the game scene, which the loading scene builds in the
// background) stops the game with the same message through the engine's fatal error, once, and
// what was saved before stays saved.
TEST(HeadlessProgram, ABadSceneLoadedLaterStopsTheGameAndKeepsTheSavedData) {
    ps::test::TempDir assets, data;
    std::filesystem::copy(PROPSTORM_ASSET_DIR, assets.path(), std::filesystem::copy_options::recursive);
    std::ofstream(assets.path() / "scenes" / "Game.json")
        << R"({"objects": [{"name": "Pool", "components": [{"type": "ObjectPooler", "DDOL": "yes"}]}]})";
    {
        auto prefs = ps::PrefsStore::Open(data.path());
        ASSERT_TRUE(prefs->SetFloat(ps::GameKeys::COINS, 123.0f));
    }
    const Result result = RunProgram("--headless --frames 600 --assets " + assets.path().string() +
                                     " --data-dir " + data.path().string());
    EXPECT_EQ(result.exitCode, 2) << result.output;
    const std::string message =
        "scenes/Game.json: objects[0].components[0].DDOL: expected true or false";
    const auto first = result.output.find(message);
    EXPECT_NE(first, std::string::npos) << result.output;
    EXPECT_EQ(result.output.find(message, first + 1), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find("headless:"), std::string::npos) << result.output;
    EXPECT_EQ(ps::PrefsStore::Open(data.path())->GetFloat(ps::GameKeys::COINS, -1.0f), 123.0f);
}

TEST(HeadlessProgram, DemoArenaRunsHeadless) {
    ps::test::TempDir data;
    const Result result = RunProgram("--headless --scene Demo --frames 240 --data-dir " + data.path().string());
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("scene Demo"), std::string::npos) << result.output;
    // A run can end with exit code 0 and still have logged errors, so these are looked for
    // separately.
    EXPECT_EQ(result.output.find("[error]"), std::string::npos) << result.output;
}

// The program's own lines, without the log's (which carry times of day).
std::string Printed(const std::string& output) {
    std::string kept;
    std::istringstream in(output);
    // rfind with position 0 can match only at the start of the line, so "[error] x" is dropped
    // while "a [b]" is kept.
    for (std::string line; std::getline(in, line);)
        if (line.rfind("[", 0) != 0) kept += line + "\n";
    return kept;
}

// Each shipped level, played headless by computer fighters: a line per fighter, then the result.
// The same seed plays the same level the same way.
TEST(HeadlessProgram, ComputerFightersClearEveryLevel) {
    for (int level = 1; level <= 6; ++level) {
        SCOPED_TRACE(level);
        ps::test::TempDir data;
        const std::string args = "--headless --level " + std::to_string(level) + " --seed 3 --data-dir " +
                                 data.path().string();
        const Result run = RunProgram(args);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        // Ends right before the number, so stod can start just behind it and stops at the first
        // character that does not belong to the number.
        const std::string done = "level " + std::to_string(level) + ": completed in ";
        const auto at = run.output.find(done);
        ASSERT_NE(at, std::string::npos) << run.output;
        EXPECT_GT(std::stod(run.output.substr(at + done.size())), 0.0) << run.output;
        int props = 0;
        for (const char* fighter : {"  Red: ", "  Blue: ", "  Green: "}) {
            const auto line = run.output.find(fighter);
            // A miss has to stop the test here: npos plus the 7 characters of "  Red: " wraps
            // round to 6, and stoi would read from an unrelated place.
            ASSERT_NE(line, std::string::npos) << fighter << run.output;
            props += std::stoi(run.output.substr(line + std::string(fighter).size()));
        }
        EXPECT_GE(props, 20) << "every level has 20 props or more" << run.output;
        EXPECT_EQ(run.output.find("[error]"), std::string::npos) << run.output;
        // The repeat uses the same data folder, so the level has to come out the same with
        // whatever the first run stored there.
        if (level == 4) { EXPECT_EQ(Printed(RunProgram(args).output), Printed(run.output)) << "same seed, same round"; }
    }
}

// The pilot plays whole rounds through the real scenes: the same seed on a fresh data directory
// prints the same lines; a later run on the same directory goes on from the level left stored.
TEST(HeadlessProgram, AutoplayedRoundsRepeatAndTheNextRunGoesOnWhereTheLastStopped) {
    ps::test::TempDir first, second;
    const std::string args = "--headless --autoplay --rounds 3 --seed 4 --data-dir ";
    const Result a = RunProgram(args + first.path().string());
    const Result b = RunProgram(args + second.path().string());
    ASSERT_EQ(a.exitCode, 0) << a.output;
    ASSERT_EQ(b.exitCode, 0) << b.output;
    const std::string lines = Printed(a.output);
    EXPECT_EQ(lines, Printed(b.output));
    std::istringstream in(lines);
    int count = 0;
    for (std::string line; std::getline(in, line); ++count) {
        SCOPED_TRACE(line);
        EXPECT_EQ(line.rfind("round " + std::to_string(count + 1) + ": level ", 0), 0u);
        for (const char* part : {" (shown ", ", winner ", ", player ", ", best-ai ", ", coins "})
            EXPECT_NE(line.find(part), std::string::npos) << part;
        EXPECT_EQ(line.substr(line.size() - 2), " s");
    }
    EXPECT_EQ(count, 3);
    EXPECT_EQ(a.output.find("[error]"), std::string::npos) << a.output;

    int stored = 0;
    {
        auto prefs = ps::PrefsStore::Open(first.path());
        ASSERT_TRUE(prefs);
        stored = prefs->GetInt("fake_current_level", 1);
    }
    const Result next = RunProgram("--headless --autoplay --rounds 1 --seed 4 --data-dir " + first.path().string());
    ASSERT_EQ(next.exitCode, 0) << next.output;
    EXPECT_NE(next.output.find("round 1: level "), std::string::npos) << next.output;
    EXPECT_NE(next.output.find("(shown " + std::to_string(stored) + ")"), std::string::npos)
        << "stored " << stored << "\n" << next.output;
}

// The program runs with the local ad service, set up from the player's ads.json: with short ads
// the pilot still plays its rounds, a seed repeats them, and a bad file names itself and the
// field and changes nothing else.
TEST(HeadlessProgram, RoundsRunWithTheAdServiceAndThePlayersAdSettings) {
    constexpr const char* kQuickAds =
        R"({"initLatency": 0.1, "loadLatency": 0.2, "showLength": 0.5, "closeDelay": 0.1})";
    ps::test::TempDir first, second, bad;
    first.Write("ads.json", kQuickAds);
    second.Write("ads.json", kQuickAds);
    bad.Write("ads.json", R"({"showLength": -3})");
    const std::string args = "--headless --autoplay --rounds 2 --seed 9 --data-dir ";
    const Result a = RunProgram(args + first.path().string());
    const Result b = RunProgram(args + second.path().string());
    ASSERT_EQ(a.exitCode, 0) << a.output;
    ASSERT_EQ(b.exitCode, 0) << b.output;
    // Reaching the second round shows that play goes on after a finished round with these ad
    // times.
    EXPECT_NE(a.output.find("round 2: level "), std::string::npos) << a.output;
    EXPECT_EQ(Printed(a.output), Printed(b.output));
    EXPECT_EQ(a.output.find("[error]"), std::string::npos) << a.output;

    const Result c =
        RunProgram("--headless --autoplay --rounds 1 --seed 9 --data-dir " + bad.path().string());
    EXPECT_EQ(c.exitCode, 0) << c.output;
    EXPECT_NE(c.output.find((bad.path() / "ads.json").string() + ": showLength: expected a number"),
              std::string::npos)
        << c.output;
    EXPECT_NE(c.output.find("round 1: level "), std::string::npos) << c.output;
}

// One "round N: ..." line of an autoplayed run.
struct PlayedRound {
    int shown = 0;
    bool won = false;
    std::string winner;
    // Coins picked up in this round alone, not the purse so far.
    int coins = 0;
};

std::vector<PlayedRound> PlayedRounds(const std::string& output) {
    std::vector<PlayedRound> rounds;
    std::istringstream in(output);
    for (std::string text; std::getline(in, text);) {
        int number = 0, shown = 0, coins = 0, end = 0;
        std::array<char, 8> verdict{};
        std::array<char, 64> winner{};
        if (std::sscanf(text.c_str(),
                        "round %d: level %*d (shown %d), %7[^,], winner %63[^,], player %*d, "
                        "best-ai %*d, coins %d, %*f s%n",
                        &number, &shown, verdict.data(), winner.data(), &coins, &end) != 5)
            continue;
        EXPECT_EQ(number, static_cast<int>(rounds.size()) + 1) << text;
        EXPECT_TRUE(std::string(verdict.data()) == "won" || std::string(verdict.data()) == "lost")
            << text;
        // A lost round says what it was lost to; a won one ends at its time.
        const std::string rest = text.substr(static_cast<std::size_t>(end));
        if (std::string(verdict.data()) == "won")
            EXPECT_EQ(rest, "") << text;
        else
            EXPECT_TRUE((std::set<std::string>{", lost to outscored", ", lost to struck",
                                               ", lost to hammer", ", lost to tornado",
                                               ", lost to barrel", ", lost to fall"}
                             .count(rest)))
                << text;
        rounds.push_back({shown, std::string(verdict.data()) == "won", winner.data(), coins});
    }
    return rounds;
}

// The pilot against the three computer fighters from a fresh start: it wins some rounds (the shown
// level counts up) and loses some (the level is played again), its purse grows with the coins it
// picks up, and the same seed plays the same rounds.
TEST(HeadlessProgram, AutopilotWinsSomeRoundsAndLosesSome) {
    constexpr int kRounds = 8;
    ps::test::TempDir first, second;
    const std::string args =
        "--headless --autoplay --rounds " + std::to_string(kRounds) + " --seed 7 --data-dir ";
    const Result a = RunProgram(args + first.path().string());
    const Result b = RunProgram(args + second.path().string());
    ASSERT_EQ(a.exitCode, 0) << a.output;
    ASSERT_EQ(b.exitCode, 0) << b.output;
    EXPECT_EQ(Printed(a.output), Printed(b.output)) << "same seed, same rounds";
    EXPECT_EQ(a.output.find("[error]"), std::string::npos) << a.output;

    const std::vector<PlayedRound> rounds = PlayedRounds(a.output);
    ASSERT_EQ(rounds.size(), static_cast<std::size_t>(kRounds)) << a.output;
    EXPECT_EQ(rounds.front().shown, 1);
    int wins = 0, losses = 0, coins = 0;
    for (std::size_t i = 0; i < rounds.size(); ++i) {
        SCOPED_TRACE(i + 1);
        coins += rounds[i].coins;
        if (i + 1 == rounds.size()) break;
        const int step = rounds[i + 1].shown - rounds[i].shown;
        EXPECT_TRUE(step == 0 || step == 1) << a.output;
        EXPECT_EQ(step == 1, rounds[i].won) << "a round advances the level when it is won";
        if (step == 1) {
            ++wins;
            EXPECT_EQ(rounds[i].winner, "You") << "a won round is the player's";
        } else {
            ++losses;
        }
    }
    EXPECT_GE(wins, 1) << a.output;
    EXPECT_GE(losses, 1) << a.output;
    EXPECT_GT(coins, 0) << a.output;

    auto prefs = ps::PrefsStore::Open(first.path());
    ASSERT_TRUE(prefs);
    EXPECT_EQ(prefs->GetFloat("coins", 0.0f), static_cast<float>(coins))
        << "the purse holds every coin picked up";
    const int stored = prefs->GetInt("fake_current_level", 1);
    EXPECT_TRUE(stored == rounds.back().shown || stored == rounds.back().shown + 1) << stored;
}

// The novice plays its own way: a seed repeats its rounds, and they are not the skilled pilot's
// (which `--autoplay` alone and `--autoplay skilled` both name).
TEST(HeadlessProgram, TheNovicePilotRepeatsItsRoundsAndPlaysOtherwiseThanTheSkilledOne) {
    auto rounds = [](const std::string& kind) {
        ps::test::TempDir data;
        const Result run = RunProgram("--headless --autoplay " + kind +
                                      " --rounds 3 --seed 4 --data-dir " + data.path().string());
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(PlayedRounds(run.output).size(), 3u) << run.output;
        return Printed(run.output);
    };
    const std::string novice = rounds("novice");
    EXPECT_EQ(rounds("novice"), novice);
    const std::string skilled = rounds("");
    EXPECT_EQ(rounds("skilled"), skilled);
    EXPECT_NE(novice, skilled);
}

// Every file of a folder with its bytes.
std::map<std::string, std::string> FilesOf(const std::filesystem::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        files[entry.path().filename().string()] = ps::testing::ReadFile(entry.path());
    return files;
}

// A second game on a data folder in use stops at once with its own exit code and one line naming
// the folder, and leaves the folder's files as they were; once the folder is free it runs.
TEST(HeadlessProgram, ASecondGameOnTheSameDataFolderStopsAndTouchesNothing) {
    ps::test::TempDir data;
    const std::string args = "--headless --autoplay --rounds 1 --seed 4 --data-dir " + data.path().string();
    ASSERT_EQ(RunProgram(args).exitCode, 0);

    // Held as a running game holds it.
    const int held = ::open((data / "propstorm.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    const auto before = FilesOf(data.path());
    ASSERT_TRUE(before.count("prefs.db"));
    const Result second = RunProgram(args);
    EXPECT_EQ(second.exitCode, 4) << second.output;
    const std::string message =
        "propstorm: the data folder " + data.path().string() + " is in use by another running game";
    std::size_t count = 0;
    for (auto at = second.output.find(message); at != std::string::npos;
         at = second.output.find(message, at + 1))
        ++count;
    EXPECT_EQ(count, 1u) << second.output;
    EXPECT_EQ(second.output.find("round 1:"), std::string::npos) << second.output;
    EXPECT_EQ(FilesOf(data.path()), before);
    ::close(held);

    const Result free = RunProgram(args);
    EXPECT_EQ(free.exitCode, 0) << free.output;
    EXPECT_NE(free.output.find("round 1:"), std::string::npos) << free.output;
}

TEST(HeadlessProgram, LevelsThatDoNotExistAreRefused) {
    ps::test::TempDir data;
    // Level 7 is one past the last and 0 one before the first. For 7 the exact exit code and
    // message are fixed; for 0 any failure that names the option will do.
    const Result beyond = RunProgram("--headless --level 7 --data-dir " + data.path().string());
    EXPECT_EQ(beyond.exitCode, 2) << beyond.output;
    EXPECT_NE(beyond.output.find("--level 7: the arena has 6 levels"), std::string::npos) << beyond.output;
    const Result zero = RunProgram("--headless --level 0 --data-dir " + data.path().string());
    EXPECT_NE(zero.exitCode, 0);
    EXPECT_NE(zero.output.find("--level"), std::string::npos) << zero.output;
}

// Every refusal is one clear message and stops before anything is saved; accepted values run.
TEST(HeadlessProgram, CommandLine) {
    const struct {
        const char* arguments;
        bool runs;
        const char* message;  // what the output says, once
    } cases[] = {
        {"--frames 0", true, "headless: 0 frames"},
        {"--frames -3", false, "--frames: Value -3 not in range 0 to 2147483647"},
        {"--frames 1e400", false, "--frames"},
        {"--seed 0", true, "seed 0,"},
        {"--seed 18446744073709551615", true, "seed 18446744073709551615,"},
        {"--seed -1", false, "a seed is a whole number from 0 to 18446744073709551615, found '-1'"},
        {"--seed 18446744073709551616", false, "found '18446744073709551616'"},
        {"--seed 7x", false, "found '7x'"},
        {"--lang ja", true, "language ja (texts JP)"},
        {"--lang xx", true,
         "--lang xx: there are no texts in that language; the game uses English (EN)"},
        {"--scene Demo --frames 1", true, "scene Demo,"},
        {"--scene Nope", false, "there is no scene 'Nope'"},
        {"--scene /etc/passwd", false, "'/etc/passwd' is not a scene name"},
        {"--scene ../scenes/Demo", false, "'../scenes/Demo' is not a scene name"},
        {"--scene Demo.json", false, "'Demo.json' is not a scene name"},
        {"--screenshot out.png --frames 0", false,
         "--screenshot: needs at least one frame to draw"},
        {"--window 960x540", true, "headless: 0 frames"},
        {"--window 10x10", false, "each 64 to 8192 pixels (e.g. 960x540), found '10x10'"},
        {"--window 960", false, "found '960'"},
        {"--show menu", false, "--show: needs the window; drop --headless"},
        {"--show win,credits", false, "'credits' is not a screen: choose menu, settings, hud, win, toast or lose"},
        {"--autoplay", true, "headless: 0 frames"},
        {"--autoplay skilled", true, "headless: 0 frames"},
        {"--autoplay novice", true, "headless: 0 frames"},
        {"--autoplay clumsy", false, "--autoplay: 'clumsy' is not a pilot: choose skilled or novice"},
        {"--no-such-option", false, "--no-such-option"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        ps::test::TempDir data;
        const std::string args = std::string(c.arguments).find("--frames") == std::string::npos
                                     ? std::string(c.arguments) + " --frames 0"
                                     : std::string(c.arguments);
        const Result run = RunProgram("--headless " + args + " --data-dir " + data.path().string());
        EXPECT_EQ(run.exitCode == 0, c.runs) << run.output;
        std::size_t count = 0;
        for (auto at = run.output.find(c.message); at != std::string::npos;
             at = run.output.find(c.message, at + 1))
            ++count;
        EXPECT_EQ(count, 1u) << run.output;
        if (!c.runs) {
            EXPECT_TRUE(std::filesystem::is_empty(data.path())) << "nothing is saved";
        }
    }
}

}  // namespace

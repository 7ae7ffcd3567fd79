// Recordings: the real program records a run and plays it back; a changed recording is caught at
// its frame; the reader refuses damaged files naming line and field.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/wait.h>

#include <gtest/gtest.h>

#include "app/ReplayFile.h"
#include "support/TestWorld.h"

namespace {

// What one finished shell command left behind. The -1 stays when no pipe could be opened, and it
// also stands for a shell that did not exit normally, so it never equals an exit code a test
// expects.
struct Result {
    int exitCode = -1;
    std::string output;  // stdout and stderr together
};

// Goes through the shell, so callers may use quotes and leading environment assignments. It blocks
// until the output ends. The pipe is read to its end before pclose, because a child that still
// writes into a closed pipe would be stopped by SIGPIPE.
Result RunCommandLine(const std::string& commandLine) {
    const std::string command = commandLine + " 2>&1";
    Result result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    std::array<char, 512> buffer;
    while (fgets(buffer.data(), buffer.size(), pipe)) result.output += buffer.data();
    const int status = pclose(pipe);
    // pclose gives a wait status, not an exit code: on Linux a program that exits with 2 arrives
    // here as 512, and WEXITSTATUS turns that back into 2.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// The arguments reach the shell unquoted, so it splits them at spaces; paths put into them must
// contain none.
Result RunProgram(const std::string& arguments) {
    return RunCommandLine(std::string(PROPSTORM_BINARY) + " " + arguments);
}

// Binary mode keeps the bytes as they are on disk, which the exact comparisons with FormatReplay
// need. A file that cannot be opened reads as an empty string.
std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The stream is a temporary that closes at the end of the statement, so the text is on disk before
// a program started next reads it. An existing file is overwritten.
void WriteAll(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The lines the game prints (log lines aside).
std::string Printed(const std::string& output) {
    std::istringstream in(output);
    std::string lines;
    // rfind with position 0 can match only at the start, so a line counts as a log line when its
    // first character is '['; a bracket further in keeps the line.
    for (std::string line; std::getline(in, line);)
        if (line.rfind('[', 0) != 0) lines += line + "\n";
    return lines;
}

// One recorded autopilot round on level 2 (the menu is tapped through there), shared by the
// tests that change a copy of it.
class RecordedRound : public testing::Test {
protected:
    // Runs once for the whole suite, so the round is played only once. The results sit in static
    // pointers because GoogleTest builds a new fixture object for each test.
    static void SetUpTestSuite() {
        folder_ = new ps::test::TempDir;
        const std::string data = (folder_->path() / "data").string();
        // The data folder starts empty, since recording refuses one that was already used. The
        // recording goes beside it, not into it.
        std::filesystem::create_directory(data);
        // Nothing is asserted here; each test of the fixture first checks recorded_->exitCode, as
        // the file may be absent after a failed run.
        recorded_ = new Result(RunProgram("--headless --autoplay --rounds 1 --start-level 2 --seed 5 --log-level warn "
                                   "--data-dir " + data + " --record " + File().string()));
    }
    static void TearDownTestSuite() {
        delete recorded_;
        delete folder_;
    }
    static std::filesystem::path File() { return folder_->path() / "round.replay"; }

    // A copy of the recording with its line `n` (from 1) replaced.
    static std::filesystem::path WithLine(std::size_t n, const std::string& replacement) {
        std::istringstream in(ReadAll(File()));
        std::string text;
        std::size_t i = 0;
        // Counting starts at 1 because i is raised before the comparison. With n 0 or past the
        // last line nothing is replaced and the copy equals the recording.
        for (std::string line; std::getline(in, line);) text += (++i == n ? replacement : line) + "\n";
        // The name depends on n alone, so a second change to the same line overwrites the first
        // copy.
        const auto copy = folder_->path() / ("changed-" + std::to_string(n) + ".replay");
        WriteAll(copy, text);
        return copy;
    }
    // The number of the first line that matches `pred`, from 1.
    template <class Pred>
    static std::size_t LineWhere(Pred pred, std::string* found = nullptr) {
        // Returns 0 when no line matches. Callers must rule that out before WithLine, which would
        // otherwise hand back an unchanged recording that replays without a mismatch.
        std::istringstream in(ReadAll(File()));
        std::size_t i = 0;
        for (std::string line; std::getline(in, line);)
            if (++i, pred(line)) {
                if (found) *found = line;
                return i;
            }
        return 0;
    }

    static inline ps::test::TempDir* folder_ = nullptr;
    static inline Result* recorded_ = nullptr;
};

TEST_F(RecordedRound, PlaysBackWithTheSameHashesAndRecordingChangesNothing) {
    ASSERT_EQ(recorded_->exitCode, 0) << recorded_->output;
    // The same run without --record prints the same round.
    ps::test::TempDir plain;
    // These arguments repeat those of SetUpTestSuite apart from the data folder and --record;
    // change both together or the printed rounds no longer compare.
    const Result unrecorded =
        RunProgram("--headless --autoplay --rounds 1 --start-level 2 --seed 5 --log-level warn --data-dir " +
            plain.path().string());
    ASSERT_EQ(unrecorded.exitCode, 0) << unrecorded.output;
    EXPECT_EQ(Printed(recorded_->output), Printed(unrecorded.output));
    // Equal output alone would also hold if both runs ignored --start-level, so the level is
    // checked by itself.
    EXPECT_NE(unrecorded.output.find("level 2 (shown 2)"), std::string::npos) << unrecorded.output;

    const auto file = ps::app::ReadReplay(File().string());
    ASSERT_TRUE(file) << file.error();
    EXPECT_EQ(file->header.startLevel, 2);
    // A recording with hardly any hashes would match on replay without proving much.
    EXPECT_GT(file->hashes.size(), 10u);
    EXPECT_LT(std::filesystem::file_size(File()), 300'000u);
    // Every number reads back as it was recorded (a float read through a double can miss).
    EXPECT_EQ(ps::app::FormatReplay(*file), ReadAll(File()));

    const Result replayed = RunProgram("--replay " + File().string() + " --log-level warn");
    ASSERT_EQ(replayed.exitCode, 0) << replayed.output;
    // Sixteen hex digits and the terminating null. The cast makes the argument fit %llx on
    // platforms where a 64-bit integer is unsigned long.
    char state[17] = {};
    std::snprintf(state, sizeof state, "%016llx", static_cast<unsigned long long>(file->finalHash));
    // The final hash is compared as well, hence the + 1: 20 hashes along the way are reported as
    // 21 matches.
    EXPECT_NE(replayed.output.find(std::to_string(file->hashes.size() + 1) + " state hashes match, state " + state),
              std::string::npos)
        << replayed.output;
}

TEST_F(RecordedRound, AChangedEventOrHashNamesTheFrameThatWentAnotherWay) {
    ASSERT_EQ(recorded_->exitCode, 0) << recorded_->output;
    // A hash: exactly its frame, with both hashes.
    std::string hashLine;
    const std::size_t hashAt = LineWhere([](const std::string& l) { return l.find(" hash ") != std::string::npos; },
                                         &hashLine);
    ASSERT_GT(hashAt, 0u);
    // An event line starts with its frame number: "1 hash 00000000000000ff" gives "1".
    const std::string frame = hashLine.substr(0, hashLine.find(' '));
    const Result badHash = RunProgram("--replay " + WithLine(hashAt, frame + " hash 0123456789abcdef").string());
    // Exit code 1 means the replay went another way than the recording; a recording that cannot be
    // opened gives 2, as the table in the next test shows.
    EXPECT_EQ(badHash.exitCode, 1) << badHash.output;
    // The " (" after the number keeps frame 12 from matching a message about frame 120.
    EXPECT_NE(badHash.output.find("frame " + frame + " ("), std::string::npos) << badHash.output;
    EXPECT_NE(badHash.output.find("the recording has 0123456789abcdef"), std::string::npos) << badHash.output;
    // Only the recorded value was changed, so the replayed game still reaches the original hash,
    // the last word of the line that was replaced.
    EXPECT_NE(badHash.output.find("state " + hashLine.substr(hashLine.rfind(' ') + 1)), std::string::npos)
        << badHash.output;

    // The tap on the menu's play button moved off it: the round never starts, and the next hash
    // after the tap says so.
    std::string tap;
    // The spaces and the pointer id keep out key and button lines, which end in "down".
    const std::size_t tapAt = LineWhere([](const std::string& l) { return l.find(" down 0 ") != std::string::npos; },
                                        &tap);
    ASSERT_GT(tapAt, 0u);
    const std::string tapFrame = tap.substr(0, tap.find(' '));
    const Result badTap = RunProgram("--replay " + WithLine(tapAt, tapFrame + " down 0 1 1").string());
    EXPECT_EQ(badTap.exitCode, 1) << badTap.output;
    const auto at = badTap.output.find(": frame ");
    ASSERT_NE(at, std::string::npos) << badTap.output;
    // Skips the 8 characters of ": frame "; stoi then stops at the first non-digit. The mismatch
    // shows only at a later hash, so the test can ask for no more than a frame not before the tap.
    EXPECT_GE(std::stoi(badTap.output.substr(at + 8)), std::stoi(tapFrame)) << badTap.output;
}

TEST(Replay, TheCommandLineRefusesWhatTheRecordingDecidesAndDataItWouldLose) {
    ps::test::TempDir folder;
    const std::string used = (folder.path() / "used").string();
    // This run turns the folder into a used one and is the reason the first two cases are refused.
    ASSERT_EQ(RunProgram("--headless --frames 1 --log-level warn --data-dir " + used).exitCode, 0);
    const std::string prefs = ReadAll(folder.path() / "used" / "prefs.db");
    const std::string file = (folder.path() / "run.replay").string();
    // Exit code 105 goes with options that do not fit together, 2 with what is found on disk. The
    // --seed case names a recording that does not exist and still expects 105, so the options must
    // be judged before the file is opened.
    const struct {
        std::string arguments;
        int exitCode;
        std::string says;
    } cases[] = {
        {"--headless --frames 5 --record " + file + " --data-dir " + used, 2, "needs a fresh data folder"},
        {"--headless --frames 5 --start-level 3 --data-dir " + used, 2, "needs a fresh data folder"},
        {"--headless --level 2 --start-level 3", 105, "--start-level"},
        {"--replay " + file + " --seed 3", 105, "--seed"},
        {"--in-window", 105, "needs --replay"},
        {"--replay " + (folder.path() / "none.replay").string(), 2, "cannot open the recording"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const Result result = RunProgram(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.output;
        EXPECT_NE(result.output.find(c.says), std::string::npos) << result.output;
    }
    // The refused runs must leave no trace: the saved preferences are unchanged byte for byte and
    // no recording was begun.
    EXPECT_EQ(ReadAll(folder.path() / "used" / "prefs.db"), prefs);
    EXPECT_FALSE(std::filesystem::exists(file));
}

// A windowed game steps real time: keys, a mouse drag and the frame times recorded there replay
// exactly, headless and in the window.
TEST(Replay, AWindowedGameReplaysHeadlessAndInTheWindow) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xvfb-run or xdotool is not installed (packages xvfb, xdotool)";
    ps::test::TempDir dir;
    const auto file = dir.path() / "window.replay";
    const auto script = dir.path() / "session.sh";
    std::filesystem::create_directory(dir.path() / "data");
    // The game runs in the background so that xdotool can drive it. If a step fails or a 60-second
    // limit runs out, set -e ends the script and the trap kills the game. The final wait makes the
    // game's exit code the script's own.
    std::ofstream(script)
        << "set -e\n"
        << PROPSTORM_BINARY << " --log-level warn --data-dir " << (dir.path() / "data").string()
        << " --record " << file.string() << " &\n"
        << "game=$!\n"
        << "trap 'kill $game 2>/dev/null || true' EXIT\n"
        << "window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Propstorm$' | head -1)\n"
        << "xdotool windowfocus \"$window\"; sleep 3\n"
        << "xdotool keydown w; sleep 1; xdotool keyup w; sleep 0.5\n"
        << "xdotool mousemove --window \"$window\" 270 800 mousedown 1; sleep 0.5\n"
        << "xdotool mousemove --window \"$window\" 330 700; sleep 1; xdotool mouseup 1; sleep 1\n"
        << "xdotool key Escape\n"
        << "timeout 60 tail --pid=$game -f /dev/null\n"
        << "wait $game\n";
    // -a picks a free display number, so parallel runs do not collide. The trailing space matters,
    // as the command is appended directly.
    const std::string xvfb = "ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s \"-screen 0 1280x1024x24\" ";
    const Result recorded = RunCommandLine(xvfb + "bash " + script.string());
    ASSERT_EQ(recorded.exitCode, 0) << recorded.output;
    const std::string text = ReadAll(file);
    // Shows that the input really reached the recording, since a session without any would replay
    // just as well. The mouse drag is recorded as pointer -1, while the autopilot's tap above is
    // pointer 0.
    for (const char* part : {"\nstep real\n", " key W down\n", " key W up\n", " down -1 ", " up -1 ", " dt "})
        EXPECT_NE(text.find(part), std::string::npos) << part;

    const Result headless = RunProgram("--replay " + file.string() + " --log-level warn");
    EXPECT_EQ(headless.exitCode, 0) << headless.output;
    EXPECT_NE(headless.output.find("state hashes match"), std::string::npos) << headless.output;
    // No xdotool runs this time, so the input has to come from the recording.
    const Result windowed =
        RunCommandLine(xvfb + PROPSTORM_BINARY + " --replay " + file.string() + " --in-window --log-level warn");
    EXPECT_EQ(windowed.exitCode, 0) << windowed.output;
    EXPECT_NE(windowed.output.find("state hashes match"), std::string::npos) << windowed.output;
}

// Every kind of line, as the recorder writes them.
const char* const kSample =
    "propstorm-replay 1\nbuild 0.9.0\nseed 18446744073709551615\nscene Loading\nlevel 0\n"
    "start-level 3\nlang de\npilot novice\nscreen 540 960 160\nstep real\n"
    "0 dt 0.016\n0 mouse 270 480.5\n0 key Escape down\n0 key Escape up\n0 button 1 down\n"
    "1 dt 0.25\n1 down 0 270 680\n1 move 0 -3.5e-05 99999\n1 up -1 1 2\n1 stick -1 0.25\n"
    "1 screen 1080 1920 320\n1 hash 00000000000000ff\n2 dt 0\n2 sync\nend 3 ffffffffffffffff\n";

TEST(ReplayFile, ReadsWhatItWritesAndRefusesDamagedFilesNamingLineAndField) {
    const auto sample = ps::app::ParseReplay(kSample, "sample");
    ASSERT_TRUE(sample) << sample.error();
    EXPECT_EQ(ps::app::FormatReplay(*sample), kSample);
    // The dt and hash lines are not events: four events in frame 0, five in frame 1 and the sync
    // in frame 2 make 10.
    EXPECT_EQ(sample->events.size(), 10u);
    // The largest 64-bit value, which a signed integer or a double on the way would not keep.
    EXPECT_EQ(sample->header.seed, 18446744073709551615u);

    // Line n of the sample replaced (or, with n 0, the whole text given).
    const auto with = [](std::size_t n, const std::string& line) {
        std::istringstream in(kSample);
        std::string text;
        std::size_t i = 0;
        for (std::string l; std::getline(in, l);) text += (++i == n ? line : l) + "\n";
        return text;
    };
    const std::string sampleText = kSample;
    const struct {
        std::string text;
        std::string says;
    } cases[] = {
        {"", "line 1: propstorm-replay: an empty file"},
        {with(1, "propstorm-replay 2"), "line 1: version: format version '2', this build reads version 1"},
        {with(1, "{\"objects\": []}"), "line 1: format: not a recording"},
        {with(3, "seed -1"), "line 3: seed"},
        {with(4, "scene ../../etc"), "line 4: scene"},
        {with(5, "lang de"), "line 5: level: expected the 'level' line, found 'lang'"},
        {with(9, "screen 0 960 160"), "line 9: screen"},
        {with(9, "screen 540 960"), "line 9: screen: 3 words, expected 4"},
        {with(12, "0 mouse nan 1"), "line 12: mouse"},
        {with(12, "0 mouse 1e39 1"), "line 12: mouse"},
        {with(12, "0 mouse 0x10 1"), "line 12: mouse"},
        {with(13, "0 key Meta down"), "line 13: key: not a key: 'Meta'"},
        {with(15, "0 button 3 down"), "line 15: button"},
        {with(17, "1 down 64 270 680"), "line 17: down: pointer id"},
        {with(17, "0 down 0 270 680"), "line 17: frame: frame 0 after frame 1"},
        {with(17, "1 tap 0 270 680"), "line 17: event: unknown event 'tap'"},
        {with(18, "1 move 0 1 " + std::string(300, '9')), "line 18: line: 311 bytes"},
        {with(20, "1 stick 1.5 0"), "line 20: stick"},
        {with(22, "1 hash 00ff"), "line 22: hash: 16 hex digits"},
        {with(25, "end 2 ffffffffffffffff"), "line 25: end: 2 frames, but a line names frame 2"},
        {with(23, "2 move 0 1 1"), "line 23: dt: frame 2 has no time before its events"},
        {with(23, "2 dt 5"), "line 23: dt"},
        {with(25, "end 3"), "line 25: end: 2 words, expected 3"},
        {with(24, "2 sync now"), "line 24: sync: 3 words, expected 2"},
        {sampleText + "0 mouse 1 1\n", "line 26: end: a line after the 'end' line"},
        {sampleText.substr(0, sampleText.size() - 1), "line 25: line: the file ends inside a line"},
        {sampleText.substr(0, sampleText.find("end ")), "line 25: end: the file stops before its 'end' line"},
        {sampleText.substr(0, 40), "line 3: line: the file ends inside a line"},
        {with(10, "step fixed"), "line 11: dt: a frame time in a recording of fixed steps"},
        {with(3, std::string("seed 1\0", 7)), "line 3: seed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        // The second argument only labels the messages here; the text itself comes from memory,
        // and no such file is written.
        const auto parsed = ps::app::ParseReplay(c.text, "bad.replay");
        ASSERT_FALSE(parsed);
        EXPECT_EQ(parsed.error().rfind("bad.replay: ", 0), 0u) << parsed.error();
        EXPECT_NE(parsed.error().find(c.says), std::string::npos) << parsed.error();
    }
}

}  // namespace

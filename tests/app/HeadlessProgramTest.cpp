// Runs the real program headless, as a player's bug report or CI would.
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "support/TestWorld.h"

namespace {

struct Result {
    int exitCode = -1;
    std::string output;  // stdout and stderr together
};

Result RunProgram(const std::string& arguments) {
    const std::string command = std::string(PROPSTORM_BINARY) + " " + arguments + " 2>&1";
    Result result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    std::array<char, 512> buffer;
    while (fgets(buffer.data(), buffer.size(), pipe)) result.output += buffer.data();
    const int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string SummaryLine(const std::string& output) {
    const auto at = output.find("headless:");
    return at == std::string::npos ? "" : output.substr(at, output.find('\n', at) - at);
}

TEST(HeadlessProgram, SameSeedGivesTheSameRun) {
    ps::test::TempDir data;
    const std::string args = "--headless --frames 90 --seed 7 --lang ru --data-dir " + data.path().string();
    const Result first = RunProgram(args);
    const Result second = RunProgram(args);
    ASSERT_EQ(first.exitCode, 0) << first.output;
    ASSERT_EQ(second.exitCode, 0) << second.output;
    EXPECT_NE(SummaryLine(first.output), "");
    EXPECT_EQ(SummaryLine(first.output), SummaryLine(second.output));
    EXPECT_NE(first.output.find("90 frames"), std::string::npos);
    EXPECT_NE(first.output.find("language ru"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(data.path() / "prefs.db"));
}

TEST(HeadlessProgram, MalformedSceneStopsWithTheFileAndFieldAndTouchesNoSavedData) {
    ps::test::TempDir assets, data;
    std::filesystem::copy(PROPSTORM_ASSET_DIR, assets.path(), std::filesystem::copy_options::recursive);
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

TEST(HeadlessProgram, DemoArenaRunsHeadless) {
    ps::test::TempDir data;
    const Result result = RunProgram("--headless --scene Demo --frames 240 --data-dir " + data.path().string());
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("scene Demo"), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find("[error]"), std::string::npos) << result.output;
}

TEST(HeadlessProgram, BadCommandLineIsRefused) {
    EXPECT_NE(RunProgram("--headless --frames -3").exitCode, 0);
    EXPECT_NE(RunProgram("--no-such-option").exitCode, 0);
}

}  // namespace

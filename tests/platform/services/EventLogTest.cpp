#include "platform/services/EventLog.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <fstream>
#include <set>
#include <thread>

#include "support/LogCapture.h"
#include "support/TestWorld.h"

using namespace ps;

namespace {

std::vector<std::string> FileLines(const std::filesystem::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(EventLogTest, EveryEventIsOneLineOfJsonWhateverItsTexts) {
    test::TempDir dir;
    EventLog events(dir / "new folder");  // made on the first write
    const double value = 7.25, nan = std::nan("");
    ASSERT_TRUE(events.Append("app_open", {}));
    ASSERT_TRUE(events.Append("quote \" and\nnewline",
                              {{"text", std::string("a\"b\\c\n")},
                               {"count", std::int64_t{-3}},
                               {"ratio", 0.5},
                               {"nan", nan},
                               {"on", true}},
                              &value));
    ASSERT_TRUE(events.Append(std::string("bad utf-8 \xff\xfe"), {}, &nan));

    const auto lines = FileLines(dir / "new folder" / EventLog::kFileName);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], R"({"t":1,"event":"app_open","params":{}})");
    const auto second = nlohmann::json::parse(lines[1]);
    EXPECT_EQ(second.at("t"), 2);
    EXPECT_EQ(second.at("event"), "quote \" and\nnewline");
    EXPECT_EQ(second.at("value"), 7.25);
    EXPECT_EQ(
        second.at("params"),
        (nlohmann::json{
            {"text", "a\"b\\c\n"}, {"count", -3}, {"ratio", 0.5}, {"nan", nullptr}, {"on", true}}));
    const auto third = nlohmann::json::parse(lines[2]);
    EXPECT_TRUE(third.at("value").is_null());
    EXPECT_EQ(events.Lines(), lines);
}

TEST(EventLogTest, WritersOnSeveralThreadsNeverShareALine) {
    test::TempDir dir;
    EventLog events(dir.path());
    constexpr int kThreads = 4, kEach = 250;
    std::vector<std::thread> writers;
    for (int w = 0; w < kThreads; ++w)
        writers.emplace_back([&events, w] {
            for (int i = 0; i < kEach; ++i)
                events.Append("writer" + std::to_string(w), {{"i", std::int64_t{i}}});
        });
    for (auto& t : writers) t.join();

    const auto lines = FileLines(dir / EventLog::kFileName);
    ASSERT_EQ(lines.size(), std::size_t{kThreads * kEach});
    std::set<std::int64_t> stamps;
    std::vector<int> next(kThreads, 0);
    for (const auto& line : lines) {
        const auto json = nlohmann::json::parse(line);
        stamps.insert(json.at("t").get<std::int64_t>());
        const int w = std::stoi(json.at("event").get<std::string>().substr(6));
        EXPECT_EQ(json.at("params").at("i"), next[w]++);  // each writer's events in its order
    }
    EXPECT_EQ(stamps.size(), lines.size());
    EXPECT_EQ(*stamps.begin(), 1);
    EXPECT_EQ(*stamps.rbegin(), kThreads * kEach);
}

TEST(EventLogTest, AFileThatCannotBeWrittenWarnsOnceAndKeepsTheEventsInMemory) {
    test::TempDir dir;
    const auto blocker = dir.Write("blocker", "");  // the data directory would be below a file
    test::LogCapture log;
    EventLog events(blocker / "data");
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(events.Append("e", {}));
    EXPECT_TRUE(events.failed());
    EXPECT_EQ(log.CountAt("warning", "cannot write analytics events"), 1) << log.Text();
    EXPECT_EQ(events.Lines().size(), 3u);
}

TEST(EventLogTest, AFullDiskWarnsOnce) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    test::TempDir dir;
    std::filesystem::create_symlink("/dev/full", dir / EventLog::kFileName);
    test::LogCapture log;
    EventLog events(dir.path());
    EXPECT_FALSE(events.Append("a", {}));
    EXPECT_FALSE(events.Append("b", {}));
    EXPECT_EQ(log.CountAt("warning", "cannot write analytics events"), 1) << log.Text();
}

// A game killed while it reports loses at most the line being written: every line before the
// last is whole JSON, numbered without a gap.
TEST(EventLogTest, AKilledWriterLosesAtMostTheLastLine) {
    test::TempDir dir;
    const auto file = dir / EventLog::kFileName;
    for (int round = 0; round < 5; ++round) {
        std::filesystem::remove(file);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            EventLog events(dir.path());
            const std::string padding(200 + round * 97, 'x');
            for (;;) events.Append("tick", {{"padding", padding}});
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline &&
               (!std::filesystem::exists(file) ||
                std::filesystem::file_size(file) < static_cast<std::uintmax_t>(64 * 1024 + round * 4096)))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));

        std::ifstream in(file, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        std::size_t start = 0;
        std::int64_t expected = 1;
        for (std::size_t end; (end = text.find('\n', start)) != std::string::npos;
             start = end + 1) {
            const auto json = nlohmann::json::parse(text.substr(start, end - start));
            ASSERT_EQ(json.at("t"), expected++);
        }
        EXPECT_GT(expected, 100);
        // What follows the last newline is at most one unfinished line.
        EXPECT_LT(text.size() - start, 200u + round * 97 + 64);
    }
}

}  // namespace

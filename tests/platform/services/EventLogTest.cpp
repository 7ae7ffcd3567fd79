#include "platform/services/EventLog.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <future>
#include <set>
#include <thread>

#include "support/LogCapture.h"
#include "support/TestWorld.h"

using namespace ps;

namespace {

// Returns the lines without their newlines. A last line lacking its newline is returned too, and a
// file that cannot be opened gives an empty list.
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
    // The raw newlines in the name and in the text have to be escaped, or this one event would
    // spread over several lines and the count of three below would fail.
    ASSERT_TRUE(events.Append("quote \" and\nnewline",
                              {{"text", std::string("a\"b\\c\n")},
                               {"count", std::int64_t{-3}},
                               {"ratio", 0.5},
                               {"nan", nan},
                               {"on", true}},
                              &value));
    // The bytes 0xff and 0xfe can't occur in valid UTF-8, yet the line must still parse as JSON.
    ASSERT_TRUE(events.Append(std::string("bad utf-8 \xff\xfe"), {}, &nan));

    const auto lines = FileLines(dir / "new folder" / EventLog::kFileName);
    ASSERT_EQ(lines.size(), 3u);
    // Compared as exact text, which fixes the order of the keys. Without a value pointer the
    // "value" key is left out altogether.
    EXPECT_EQ(lines[0], R"({"t":1,"event":"app_open","params":{}})");
    const auto second = nlohmann::json::parse(lines[1]);
    EXPECT_EQ(second.at("t"), 2);
    EXPECT_EQ(second.at("event"), "quote \" and\nnewline");
    EXPECT_EQ(second.at("value"), 7.25);
    // Compared as parsed JSON, so the order of the parameters doesn't matter. JSON has no NaN, so
    // it is stored as null.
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
            // The running index goes into the event so that the order of each writer can be
            // checked afterwards.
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
        // Drops the six letters of "writer", so "writer3" gives 3.
        const int w = std::stoi(json.at("event").get<std::string>().substr(6));
        EXPECT_EQ(json.at("params").at("i"), next[w]++);  // each writer's events in its order
    }
    // 1000 different stamps with 1 as the smallest and 1000 as the largest leave no room for a gap
    // or a repeat.
    EXPECT_EQ(stamps.size(), lines.size());
    EXPECT_EQ(*stamps.begin(), 1);
    EXPECT_EQ(*stamps.rbegin(), kThreads * kEach);
}

TEST(EventLogTest, AFileThatCannotBeWrittenWarnsOnceAndKeepsTheEventsInMemory) {
    test::TempDir dir;
    // A directory can't be created below a regular file, so every write fails whatever rights the
    // test runs with.
    const auto blocker = dir.Write("blocker", "");  // the data directory would be below a file
    test::LogCapture log;
    EventLog events(blocker / "data");
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(events.Append("e", {}));
    EXPECT_TRUE(events.failed());
    EXPECT_EQ(log.CountAt("warning", "cannot write analytics events"), 1) << log.Text();
    // Failed writes still leave their events readable through Lines().
    EXPECT_EQ(events.Lines().size(), 3u);
}

// Whatever stands at the path that is not a regular file (a FIFO with or without a reader, a
// device, a folder) is refused at once with one warning; nothing is written to it and the game
// goes on. A FIFO without a reader used to hold the writer in open(2) for ever, so the writes run
// on a thread watched for a hang (not a timing: a healthy run takes microseconds).
TEST(EventLogTest, WhatIsNotARegularFileIsRefusedWithoutWaiting) {
    enum class Kind { FifoAlone, FifoWithReader, DeviceLink, Folder };
    const struct {
        const char* name;
        Kind kind;
    } cases[] = {
        {"FIFO without a reader", Kind::FifoAlone},
        {"FIFO with a reader", Kind::FifoWithReader},
        {"link to /dev/full", Kind::DeviceLink},
        {"folder", Kind::Folder},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const auto file = dir / EventLog::kFileName;
        int reader = -1;
        switch (c.kind) {
            case Kind::FifoAlone:
            case Kind::FifoWithReader:
                ASSERT_EQ(mkfifo(file.c_str(), 0644), 0) << std::strerror(errno);
                if (c.kind == Kind::FifoWithReader) reader = open(file.c_str(), O_RDONLY | O_NONBLOCK);
                break;
            case Kind::DeviceLink:
                if (!std::filesystem::exists("/dev/full")) continue;
                std::filesystem::create_symlink("/dev/full", file);
                break;
            case Kind::Folder:
                std::filesystem::create_directory(file);
                break;
        }
        test::LogCapture log;
        EventLog events(dir.path());
        auto writes = std::async(std::launch::async, [&events] {
            return std::vector<bool>{events.Append("a", {}), events.Append("b", {})};
        });
        if (writes.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ADD_FAILURE() << "Append is stuck in the file's open";
            // Let the stuck open through, so that the test ends.
            if (reader < 0) reader = open(file.c_str(), O_RDONLY | O_NONBLOCK);
        }
        EXPECT_EQ(writes.get(), (std::vector<bool>{false, false}));
        EXPECT_TRUE(events.failed());
        EXPECT_EQ(log.CountAt("warning", "cannot write analytics events"), 1) << log.Text();
        EXPECT_EQ(events.Lines().size(), 2u);  // kept in memory
        if (reader >= 0) {
            char byte;
            EXPECT_LE(read(reader, &byte, 1), 0) << "a line went into the FIFO";
            close(reader);
        }
    }
}

// The bytes of `file`.
std::string FileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Every line of `text` ends in a newline and is an event; returns their numbers ("t").
std::vector<std::int64_t> WholeLines(const std::string& text) {
    std::vector<std::int64_t> stamps;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        const auto json = nlohmann::json::parse(text.substr(start, end - start), nullptr, false);
        EXPECT_FALSE(json.is_discarded()) << "not a whole line: " << text.substr(start, end - start);
        if (!json.is_discarded()) stamps.push_back(json.at("t").get<std::int64_t>());
    }
    EXPECT_EQ(start, text.size()) << "half a line at the end: " << text.substr(start);
    return stamps;
}

// A full disk, for real: a child process may not make files larger than a few kilobytes
// (RLIMIT_FSIZE; its SIGXFSZ ignored, so write(2) comes back short, then with EFBIG). The file
// keeps whole lines only, and the next run's first event starts a line of its own.
TEST(EventLogTest, AFullDiskLeavesOnlyWholeLinesAndTheNextRunStartsALine) {
    test::TempDir dir;
    const auto file = dir / EventLog::kFileName;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{3000, 3000};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(2);
        test::LogCapture log;
        EventLog events(dir.path());
        const std::string padding(97, 'x');
        int written = 0;
        while (events.Append("tick", {{"padding", padding}})) ++written;
        for (int i = 0; i < 3; ++i)
            if (events.Append("tick", {{"padding", padding}})) _exit(3);
        const bool warnedOnce = log.CountAt("warning", "cannot write analytics events") == 1;
        _exit(written > 10 && warnedOnce ? 0 : 4);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    const auto before = WholeLines(FileText(file));
    ASSERT_GT(before.size(), 10u);
    for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(before[i], std::int64_t(i + 1));

    {
        EventLog next(dir.path());
        ASSERT_TRUE(next.Append("next_run", {}));
    }
    const auto after = WholeLines(FileText(file));
    ASSERT_EQ(after.size(), before.size() + 1);
    EXPECT_EQ(after.back(), 1);
}

// A game that died in the middle of a line (or an older build on a full disk) left an
// unfinished last line: the next run drops it and keeps every whole line before it.
TEST(EventLogTest, ARunDropsAnUnfinishedLastLine) {
    const std::string whole = R"({"t":1,"event":"a","params":{}})" "\n";
    const struct {
        const char* name;
        std::string before;
        std::string kept;
    } cases[] = {
        {"empty", "", ""},
        {"whole lines", whole + whole, whole + whole},
        {"half a line after whole ones", whole + R"({"t":2,"ev)", whole},
        {"only half a line", R"({"t":1,"event":"a","par)", ""},
        {"a long line without an end", std::string(10000, 'x'), ""},
        {"a long last line cut", whole + std::string(10000, 'x'), whole},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        dir.Write(EventLog::kFileName, c.before);
        {
            EventLog events(dir.path());
            ASSERT_TRUE(events.Append("b", {}));
        }
        EXPECT_EQ(FileText(dir / EventLog::kFileName), c.kept + R"({"t":1,"event":"b","params":{}})" "\n");
    }
}

// The file is bounded: a line that would take it past kMaxBytes first moves it to
// analytics.jsonl.1 (replacing an older one) and starts a new file.
TEST(EventLogTest, AFullFileMovesToOneOldGeneration) {
    test::TempDir dir;
    const auto file = dir / EventLog::kFileName;
    const auto old = dir / EventLog::kOldFileName;
    dir.Write(EventLog::kOldFileName, "older\n");
    const std::string line = R"({"t":1,"event":"old","params":{"padding":")" + std::string(150, 'x') + "\"}}\n";
    std::string full;
    while (full.size() + line.size() <= EventLog::kMaxBytes) full += line;
    dir.Write(EventLog::kFileName, full);

    EventLog events(dir.path());
    const std::string padding(std::size_t(EventLog::kMaxBytes - full.size()), 'p');  // past the limit
    ASSERT_TRUE(events.Append("first", {{"padding", padding}}));
    EXPECT_TRUE(FileText(old) == full);  // (not printed: a megabyte)
    EXPECT_EQ(WholeLines(FileText(file)), (std::vector<std::int64_t>{1}));

    // Writing on: the file never passes the limit, and only one old generation stays.
    const std::string chunk(1000, 'c');
    for (int i = 0; i < 2500; ++i) ASSERT_TRUE(events.Append("more", {{"padding", chunk}}));
    EXPECT_LE(std::filesystem::file_size(file), EventLog::kMaxBytes);
    EXPECT_LE(std::filesystem::file_size(old), EventLog::kMaxBytes);
    const auto newer = WholeLines(FileText(file)), older = WholeLines(FileText(old));
    ASSERT_FALSE(newer.empty());
    ASSERT_FALSE(older.empty());
    EXPECT_EQ(older.back() + 1, newer.front());  // nothing lost between the two
    EXPECT_EQ(newer.back(), 2501);
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, 2u);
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

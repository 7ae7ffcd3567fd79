// Process-level tests: a writer in a child process that exits, or is killed mid-write.
// They fork, so the parent holds no store (and so no worker thread) when it forks.
#include "platform/prefs/PrefsStore.h"

#include "platform/prefs/PrefsTestSupport.h"
#include "support/TestWorld.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <pcg_random.hpp>

#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

namespace ps {
namespace {

using test::TempDir;
using testing::FilesStartingWith;
using testing::RawDb;

// Runs `body` in a child process and returns its pid; the child exits with body's result.
template <typename Body>
pid_t Spawn(Body body) {
    const pid_t pid = fork();
    if (pid == 0) _exit(body());
    return pid;
}

int WaitExitCode(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(PrefsStoreProcess, ValuesWrittenByAnExitedProcessAreReadBack) {
    TempDir dir;
    const pid_t child = Spawn([&] {
        auto store = PrefsStore::Open(dir.path());
        const bool ok = store->persistent() && store->SetInt("music", 0) &&
                        store->SetFloat("volume", 0.75f) && store->SetString("player", "Ada");
        return ok ? 0 : 1;
    });
    ASSERT_EQ(WaitExitCode(child), 0);

    auto store = PrefsStore::Open(dir.path());
    EXPECT_EQ(store->GetInt("music", 1), 0);
    EXPECT_EQ(store->GetFloat("volume", 0.0f), 0.75f);
    EXPECT_EQ(store->GetString("player", ""), "Ada");
}

// The writer below stores counter c, then half = c / 2, then label "step c", one commit each.
// Whenever it stops, the file holds one of three states for its counter c: half and label of
// c - 1 (both absent when c - 1 is 0), half of c and label of c - 1, or half and label of c. A
// writer that starts again first completes the keys of the counter it finds.
// Returns "" when the three keys agree so, else a description of what the file holds.
std::string AgreeingKeys(std::int64_t counter, std::optional<double> half,
                         std::optional<std::string> label) {
    auto halfOf = [](std::int64_t c) { return c > 0 ? std::optional(c * 0.5) : std::nullopt; };
    auto labelOf = [](std::int64_t c) {
        return c > 0 ? std::optional("step " + std::to_string(c)) : std::nullopt;
    };
    const bool agree = (half == halfOf(counter - 1) && label == labelOf(counter - 1)) ||
                       (half == halfOf(counter) && label == labelOf(counter - 1)) ||
                       (half == halfOf(counter) && label == labelOf(counter));
    if (agree) return "";
    return fmt::format("counter {}, half {}, label {}", counter,
                       half ? std::to_string(*half) : "absent", label.value_or("absent"));
}

// The child counts up, writing a few keys per step and reporting each counter value through a
// pipe once SetInt has returned true. The parent kills it at a random moment (often during
// open), then checks that the file is intact, holds at least the last reported value and that
// the other two keys agree with it.
TEST(PrefsStoreProcess, KilledWriterLosesNoAcknowledgedValue) {
    constexpr int kRounds = 300;
    constexpr std::uint64_t kSeed = 20240611;
    pcg32 rng(kSeed);
    TempDir dir;
    const auto file = dir / "prefs.db";
    std::int32_t lastAcknowledged = 0;
    int killedWhileWriting = 0;

    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("seed " + std::to_string(kSeed) + ", round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = Spawn([&] {
            close(fds[0]);
            auto store = PrefsStore::Open(dir.path());
            if (!store->persistent()) return 3;
            std::int32_t counter = store->GetInt("crash.counter", 0);
            if (counter > 0 &&
                !(store->SetFloat("crash.half", counter * 0.5f) &&
                  store->SetString("crash.label", "step " + std::to_string(counter))))
                return 4;
            const auto stopAt = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (std::chrono::steady_clock::now() < stopAt) {
                ++counter;
                if (!store->SetInt("crash.counter", counter)) return 4;
                if (write(fds[1], &counter, sizeof counter) != sizeof counter) return 5;
                if (!store->SetFloat("crash.half", counter * 0.5f)) return 4;
                if (!store->SetString("crash.label", "step " + std::to_string(counter))) return 4;
            }
            return 0;
        });
        close(fds[1]);

        // A quarter of the kills land within 300 us of the fork (usually inside Open); the others
        // wait for the child's first acknowledged write, then up to 5 ms more, so they hit the
        // write loop however slow the machine is.
        std::int32_t value = 0;
        const bool early = rng(4) == 0;
        if (!early) {
            ASSERT_EQ(read(fds[0], &value, sizeof value), static_cast<ssize_t>(sizeof value))
                << "child wrote nothing";
            lastAcknowledged = value;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(early ? rng(300) : rng(5000)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);
        while (read(fds[0], &value, sizeof value) == sizeof value) lastAcknowledged = value;
        close(fds[0]);
        killedWhileWriting += !early;

        if (!std::filesystem::exists(file)) {
            ASSERT_EQ(lastAcknowledged, 0);
            continue;
        }
        RawDb raw(file);
        ASSERT_TRUE(raw.ok()) << raw.error();
        ASSERT_EQ(raw.QueryText("PRAGMA integrity_check"), "ok");
        auto column = [&raw](const char* key) {
            return raw.QueryText(fmt::format("SELECT value FROM prefs WHERE key = '{}'", key));
        };
        const auto stored = column("crash.counter");
        const auto half = column("crash.half");
        ASSERT_EQ(AgreeingKeys(stored ? std::stoll(*stored) : 0,
                               half ? std::optional<double>(std::stod(*half)) : std::nullopt,
                               column("crash.label")),
                  "");
        if (lastAcknowledged == 0) continue;
        ASSERT_TRUE(stored.has_value());
        ASSERT_GE(std::stoll(*stored), lastAcknowledged);
    }
    EXPECT_TRUE(FilesStartingWith(dir.path(), "prefs.db.corrupt-").empty());
    EXPECT_GT(killedWhileWriting, kRounds / 2);
    auto store = PrefsStore::Open(dir.path());
    const std::int32_t counter = store->GetInt("crash.counter", 0);
    EXPECT_GE(counter, lastAcknowledged);
    auto has = [&store](const char* key) { return store->HasKey(key); };
    EXPECT_EQ(
        AgreeingKeys(
            counter,
            has("crash.half") ? std::optional<double>(store->GetFloat("crash.half", 0))
                              : std::nullopt,
            has("crash.label") ? std::optional(store->GetString("crash.label", "")) : std::nullopt),
        "");
}

}  // namespace
}  // namespace ps

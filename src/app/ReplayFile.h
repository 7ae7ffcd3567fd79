// The recording file of `--record` / `--replay`: what a run was started with, every input event
// as the game read it, frame by frame, and state hashes to check. Plain data, its text form and
// its reader; no engine. In app/ beside the runners that write and play it (docs/data-files.md,
// "Recordings", describes the format). Any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

namespace ps::app {

struct ReplayHeader {
    static constexpr int kFormatVersion = 1;

    std::string build;                // the program's version that recorded it (information only)
    std::uint64_t seed = 1;           // --seed
    std::string scene = "Loading";    // the scene the run started in
    int level = 0;                    // --level N (a computer-only run), else 0
    int startLevel = 0;               // --start-level N, else 0: the fresh data folder's own
    std::optional<std::string> lang;  // --lang, or none: the locale's language
    std::string pilot = "none";       // the built-in pilot that played (skilled, novice or none)
    int screenWidth = 0, screenHeight = 0;  // the screen the pointer positions refer to
    float dpi = 0.0f;
    bool fixedStep = true;  // every frame 1/60 s; otherwise each frame's delta is recorded
};

struct ReplayEvent {
    enum class Kind : std::uint8_t { Down, Move, Up, Key, Button, Mouse, Stick, Screen, Sync };
    std::int32_t frame = 0;
    Kind kind = Kind::Down;
    int a = 0;       // pointer id, key code, mouse button or screen width
    int b = 0;       // key or button: 1 down, 0 up; screen height
    float x = 0.0f;  // position, stick or the screen's dpi (x)
    float y = 0.0f;
};

struct ReplayHash {
    std::int32_t frame = 0;  // checked after this frame
    std::uint64_t hash = 0;
};

struct ReplayFile {
    ReplayHeader header;
    std::vector<ReplayEvent> events;  // by frame, in the order they were fed
    std::vector<double> deltas;       // one per frame when the step is not fixed
    std::vector<ReplayHash> hashes;   // by frame
    std::int32_t frames = 0;          // frames played
    std::uint64_t finalHash = 0;      // the state after the last frame
};

namespace replay_limits {
inline constexpr std::size_t kMaxFileBytes = 64u << 20;  // about 25 hours of an autopilot's play
inline constexpr std::size_t kMaxLineBytes = 256;
inline constexpr std::int32_t kMaxFrames = 60 * 60 * 60 * 24;  // a day at 60 frames a second
inline constexpr std::size_t kMaxEvents = 8'000'000;
inline constexpr int kMaxPointerId = 63;        // touches count from 0, the mouse is -1
inline constexpr double kMaxPosition = 1e5;     // [pixels] each coordinate, as UI sizes
inline constexpr int kMaxScreen = 16384;        // [pixels] each side
inline constexpr double kMaxDpi = 10000.0;
inline constexpr double kMaxDelta = 1.0;        // [s] the windowed loop clamps far below this
inline constexpr int kMaxLevel = 1000;          // as --level and --start-level
inline constexpr std::size_t kMaxNameBytes = 64;
}  // namespace replay_limits

// The header's lines, and one event's, hash's or delta's line (each with its '\n').
std::string FormatReplayHeader(const ReplayHeader& header);
std::string FormatReplayEvent(const ReplayEvent& event);
std::string FormatReplayHash(std::int32_t frame, std::uint64_t hash);
std::string FormatReplayDelta(std::int32_t frame, double delta);
std::string FormatReplayEnd(std::int32_t frames, std::uint64_t hash);

// The whole file as the recorder writes it.
std::string FormatReplay(const ReplayFile& file);

// Reads a recording; `label` names it in messages ("FILE: line N: field: problem").
tl::expected<ReplayFile, std::string> ParseReplay(std::string_view text, std::string_view label);
// Reads the file at `path` (at most kMaxFileBytes), then parses it.
tl::expected<ReplayFile, std::string> ReadReplay(const std::string& path);

}  // namespace ps::app

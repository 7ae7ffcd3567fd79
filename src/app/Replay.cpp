/*
 * Writes the input a run gets as lines of text, or feeds such lines back frame by frame while
 * comparing state hashes. Begin runs before the engine starts and sets record_ or play_, never
 * both; Opened follows once the saved data is open, then BeforeFrame and AfterFrame surround each
 * engine frame, and Finish ends the run. The frame counter in Record or Play moves on in
 * AfterFrame and ties each line to its frame. With neither pointer set, frame times pass through
 * unchanged.
 */
#include "app/Replay.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include <fmt/format.h>

#include "persistence/GameKeys.h"
#include "platform/core/Device.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/input/Input.h"
#include "platform/input/PointerEvent.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/prefs/DataDir.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/render/Camera.h"
#include "platform/scene/Engine.h"
#include "platform/scene/StateHash.h"

#ifndef PROPSTORM_VERSION
#define PROPSTORM_VERSION "unknown"
#endif

namespace ps::app {

namespace {

constexpr double kFixedFrame = 1.0 / 60.0;  // the runners' fixed step
constexpr int kKeys = static_cast<int>(KeyCode::Count);
using Kind = ReplayEvent::Kind;

// Saved data a run would start from instead of a fresh folder's defaults.
std::string SavedDataIn(const std::filesystem::path& dataDir) {
    std::error_code ec;
    for (const char* name : {"prefs.db", "ads.json"})
        if (std::filesystem::exists(dataDir / name, ec)) return (dataDir / name).string();
    return {};
}

// The SetKey calls that take a key (or button) from `was` to `held` with exactly these edges.
template <class Emit>
void Presses(bool was, bool held, bool down, bool up, Emit&& emit) {
    // Each pass flips the state and clears the edge it made. A tap within one frame (up before, up
    // after, both edges set) gives down, then up. Two flips clear both edges and end where they
    // began, so at most a third is needed to reach `held`.
    bool now = was;
    for (int i = 0; i < 3 && (down || up || now != held); ++i) {
        now = !now;
        emit(now);
        (now ? down : up) = false;
    }
}

}  // namespace

// The recorder's side: the open file, the number of the frame at hand, and the values last
// written, so that BeforeFrame writes changes alone. At the start nothing is pressed and mouse and
// stick are at zero.
struct ReplaySession::Record {
    std::string path;
    // Owned. Opened sets it, Finish closes it and puts null back, and the destructor closes it if
    // Finish was not reached. While it is null, the frame methods record nothing.
    std::FILE* out = nullptr;
    ReplayHeader header;
    std::int32_t frame = 0;
    long long lastSecond = 0;
    std::array<bool, kKeys> keys{};
    std::array<bool, Input::kMouseButtons> buttons{};
    Vec2 mouse{0.0f}, stick{0.0f};
    int screenWidth = 0, screenHeight = 0;
    float dpi = 0.0f;
    std::vector<PointerEvent> pointers;
    std::uint64_t syncs = 0;  // the physics world's SyncTransforms count after the last frame
    // Stays set after the first short write: later lines are dropped and Finish reports the
    // failure.
    bool failed = false;

    void Write(const std::string& line) {
        if (!failed && std::fwrite(line.data(), 1, line.size(), out) != line.size()) failed = true;
    }
    void Event(Kind kind, int a, int b, float x, float y) { Write(FormatReplayEvent({frame, kind, a, b, x, y})); }
};

// The player's side. Both cursors only move forward, which works because ParseReplay accepts no
// frame number lower than the one before. `frame` is the next frame to play and so also the count
// of those played.
struct ReplaySession::Play {
    std::string path;
    std::shared_ptr<const ReplayFile> file;
    std::int32_t frame = 0;
    std::size_t nextEvent = 0, nextHash = 0, checked = 0;
    bool pilotDrawn = false;
};

// Defaulted here, where Record and Play are complete types, since unique_ptr needs that to delete
// them.
ReplaySession::ReplaySession(ReplaySession&&) noexcept = default;
ReplaySession& ReplaySession::operator=(ReplaySession&&) noexcept = default;

ReplaySession::~ReplaySession() {
    if (record_ && record_->out) std::fclose(record_->out);
    if (!tempDataDir_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(tempDataDir_, ec);
    }
}

std::string LoadReplayOptions(Options& options) {
    auto file = ReadReplay(options.replay);
    if (!file) return file.error();
    const ReplayHeader& h = file->header;
    options.seed = h.seed;
    options.scene = h.scene;
    options.level = h.level;
    options.startLevel = h.startLevel;
    options.lang = h.lang;
    // The window keeps to the range Options allows, while Opened gives Device the recorded size: a
    // recording 32 pixels wide opens a window 64 wide, yet Device is told 32.
    options.windowWidth = std::clamp(h.screenWidth, 64, 8192);
    options.windowHeight = std::clamp(h.screenHeight, 64, 8192);
    // Comes last, because `h` refers into the file that is moved from here.
    options.replayFile = std::make_shared<const ReplayFile>(std::move(*file));
    return {};
}

tl::expected<ReplaySession, std::string> ReplaySession::Begin(Options& options) {
    ReplaySession session;
    session.startLevel_ = options.startLevel;
    if (options.replayFile && !options.dataDir) {
        // A fresh folder of its own, as the recording had; gone when the replay ends.
        std::string pattern = (std::filesystem::temp_directory_path() / "propstorm-replay-XXXXXX").string();
        // mkdtemp makes the folder and writes its name over the six X's in place, so `pattern`
        // holds the real path afterwards.
        if (!mkdtemp(pattern.data()))
            return tl::unexpected(fmt::format("cannot make a data folder for the replay in {}: {}",
                                              std::filesystem::temp_directory_path().string(),
                                              std::strerror(errno)));
        session.tempDataDir_ = pattern;
        options.dataDir = pattern;
    } else if (!options.record.empty() || options.replayFile || options.startLevel > 0) {
        const std::filesystem::path dataDir = ResolveDataDir(options.dataDir);
        // Saved data would be a starting state the recording says nothing about, so the run stops
        // here.
        if (const std::string saved = SavedDataIn(dataDir); !saved.empty())
            return tl::unexpected(fmt::format(
                "{} needs a fresh data folder, and {} holds saved data; give --data-dir an empty "
                "or new folder",
                !options.record.empty() ? "--record" : options.replayFile ? "--replay" : "--start-level",
                saved));
    }
    // A replay takes precedence over --record, which keeps record_ and play_ from being set
    // together; the later methods rely on this.
    if (options.replayFile) {
        session.play_ = std::make_unique<Play>();
        session.play_->path = options.replay;
        session.play_->file = options.replayFile;
    } else if (!options.record.empty()) {
        session.record_ = std::make_unique<Record>();
        session.record_->path = options.record;
        ReplayHeader& h = session.record_->header;
        h.build = PROPSTORM_VERSION;
        h.seed = options.seed;
        h.scene = options.scene;
        h.level = options.level;
        h.startLevel = options.startLevel;
        h.lang = options.lang;
        h.pilot = !options.autoplay                           ? "none"
                  : *options.autoplay == PilotKind::Novice ? "novice"
                                                           : "skilled";
    }
    return session;
}

bool ReplaySession::Opened(Engine& engine, bool fixedStep) {
    if (startLevel_ > 0) {
        // The level the player's rounds go on from, as a fresh folder holding these keys would.
        PrefsStore& prefs = engine.prefs();
        // Start level 5 is stored as 4 under CURRENT_LEVEL and 5 under FAKE_CURRENT_LEVEL. A
        // replay takes the level from the recording's header, so both runs start with the same
        // keys.
        if (!prefs.SetInt(GameKeys::CURRENT_LEVEL, startLevel_ - 1) ||
            !prefs.SetInt(GameKeys::FAKE_CURRENT_LEVEL, startLevel_)) {
            std::fprintf(stderr, "propstorm: --start-level: the data folder takes no writes\n");
            return false;
        }
    }
    if (play_) {
        const ReplayHeader& h = play_->file->header;
        // The first frame must already see the recorded screen, as BeforeFrame changes it only at
        // a Screen event.
        Device::SetScreen(h.screenWidth, h.screenHeight, h.dpi);
        return true;
    }
    if (!record_) return true;
    Record& r = *record_;
    r.out = std::fopen(r.path.c_str(), "wb");
    if (!r.out) {
        std::fprintf(stderr, "propstorm: cannot write the recording %s: %s\n", r.path.c_str(),
                     std::strerror(errno));
        return false;
    }
    r.header.fixedStep = fixedStep;
    r.header.screenWidth = r.screenWidth = Device::ScreenWidth();
    r.header.screenHeight = r.screenHeight = Device::ScreenHeight();
    r.header.dpi = r.dpi = Device::Dpi();
    r.Write(FormatReplayHeader(r.header));
    return true;
}

// A recording of 0 frames is done at once. Ask before BeforeFrame: past the end, a real-step
// recording has no frame time to read.
bool ReplaySession::Done() const { return play_ && play_->frame >= play_->file->frames; }

double ReplaySession::BeforeFrame(Engine& engine, double delta) {
    if (record_ && record_->out) {
        Record& r = *record_;
        // First of the frame's lines, since ParseReplay refuses an event whose frame has no time
        // yet.
        if (!r.header.fixedStep) r.Write(FormatReplayDelta(r.frame, delta));
        // A query between frames (the pilot's rays) brought physics up to date early, which
        // can change how the next step goes.
        if (const PhysicsWorld* world = engine.GetSystem<PhysicsWorld>(); world && world->syncCount() != r.syncs)
            r.Event(Kind::Sync, 0, 0, 0.0f, 0.0f);
        if (const int w = Device::ScreenWidth(), h = Device::ScreenHeight(); w != r.screenWidth ||
                                                                             h != r.screenHeight ||
                                                                             Device::Dpi() != r.dpi) {
            r.screenWidth = w, r.screenHeight = h, r.dpi = Device::Dpi();
            r.Event(Kind::Screen, w, h, r.dpi, 0.0f);
        }
        for (int k = 1; k < kKeys; ++k) {
            const auto key = static_cast<KeyCode>(k);
            const bool held = Input::GetKey(key);
            // The edges matter beside the held state: a key pressed and released within one frame
            // is up both before and after it, and comparing held states alone would lose the tap.
            Presses(r.keys[static_cast<std::size_t>(k)], held, Input::GetKeyDown(key), Input::GetKeyUp(key),
                    [&](bool down) { r.Event(Kind::Key, k, down ? 1 : 0, 0.0f, 0.0f); });
            r.keys[static_cast<std::size_t>(k)] = held;
        }
        for (int b = 0; b < Input::kMouseButtons; ++b) {
            const bool held = Input::GetMouseButton(b);
            Presses(r.buttons[static_cast<std::size_t>(b)], held, Input::GetMouseButtonDown(b),
                    Input::GetMouseButtonUp(b),
                    [&](bool down) { r.Event(Kind::Button, b, down ? 1 : 0, 0.0f, 0.0f); });
            r.buttons[static_cast<std::size_t>(b)] = held;
        }
        if (const Vec2 mouse = Input::MousePosition(); mouse != r.mouse) {
            r.mouse = mouse;
            r.Event(Kind::Mouse, 0, 0, mouse.x, mouse.y);
        }
        if (const Vec2 stick = Input::GamepadStick(); stick != r.stick) {
            r.stick = stick;
            r.Event(Kind::Stick, 0, 0, stick.x, stick.y);
        }
        // The queue is read and put back as it was, so the frame sees the same events.
        r.pointers.clear();
        PointerEvents::DrainInto(r.pointers);
        // Push adds to the queue, not to r.pointers, so the loop ends and the order is kept. The
        // camera is not written; the replay puts in Camera::Main.
        for (const PointerEvent& e : r.pointers) {
            const Kind kind = e.phase == PointerEvent::Phase::Down ? Kind::Down
                              : e.phase == PointerEvent::Phase::Move ? Kind::Move
                                                                     : Kind::Up;
            r.Event(kind, e.pointerId, 0, e.position.x, e.position.y);
            PointerEvents::Push(e);
        }
        return delta;
    }
    if (!play_) return delta;
    Play& p = *play_;
    const ReplayFile& file = *p.file;
    if (!p.pilotDrawn) {
        // The pilot took one number from the run's generator before the first frame.
        p.pilotDrawn = true;
        // Without this draw the game would get the number the pilot took, with the rest shifted by
        // one.
        if (file.header.pilot != "none") (void)Random::Global().NextU32();
    }
    // The caller's `delta` is ignored in a replay. The index holds while Done() is false, as
    // ParseReplay demands one time per frame.
    const double step = file.header.fixedStep ? kFixedFrame : file.deltas[static_cast<std::size_t>(p.frame)];
    Input::BeginFrame();
    // The cursor stops at the first event of a later frame. A skipped frame number would leave it
    // stuck on an older event, so AfterFrame has to run once per frame.
    for (; p.nextEvent < file.events.size() && file.events[p.nextEvent].frame == p.frame; ++p.nextEvent) {
        const ReplayEvent& e = file.events[p.nextEvent];
        switch (e.kind) {
            case Kind::Down:
            case Kind::Move:
            case Kind::Up: {
                const auto phase = e.kind == Kind::Down   ? PointerEvent::Phase::Down
                                   : e.kind == Kind::Move ? PointerEvent::Phase::Move
                                                          : PointerEvent::Phase::Up;
                PointerEvents::Push({e.a, phase, {e.x, e.y}, Camera::Main(engine)});
                break;
            }
            case Kind::Key: Input::SetKey(static_cast<KeyCode>(e.a), e.b != 0); break;
            case Kind::Button: Input::SetMouseButton(e.a, e.b != 0); break;
            case Kind::Mouse: Input::SetMousePosition({e.x, e.y}); break;
            case Kind::Stick: Input::SetGamepadStick({e.x, e.y}); break;
            case Kind::Screen: Device::SetScreen(e.a, e.b, e.x); break;
            case Kind::Sync:
                if (PhysicsWorld* world = engine.GetSystem<PhysicsWorld>()) world->SyncTransforms();
                break;
        }
    }
    Input::UpdateAxes(static_cast<float>(step));
    return step;
}

bool ReplaySession::AfterFrame(Engine& engine) {
    if (record_ && record_->out) {
        Record& r = *record_;
        // One hash when a new whole second is reached: time going from 0.98 to 1.01 writes one,
        // and a jump from 0.9 to 3.1 also writes just one. lastSecond starts at 0, so nothing is
        // written before 1 s.
        const auto second = static_cast<long long>(std::floor(engine.time().time()));
        if (second > r.lastSecond) {
            r.lastSecond = second;
            r.Write(FormatReplayHash(r.frame, StateHash(engine)));
        }
        // Taken after the frame's own syncs, so that a different count in BeforeFrame points to
        // one made between frames.
        if (const PhysicsWorld* world = engine.GetSystem<PhysicsWorld>()) r.syncs = world->syncCount();
        ++r.frame;
        return true;
    }
    if (!play_) return true;
    Play& p = *play_;
    const ReplayFile& file = *p.file;
    const std::int32_t frame = p.frame++;
    if (p.nextHash < file.hashes.size() && file.hashes[p.nextHash].frame == frame) {
        const std::uint64_t expected = file.hashes[p.nextHash++].hash;
        const std::uint64_t state = StateHash(engine);
        if (state != expected) {
            std::fprintf(stderr,
                         "propstorm: %s: frame %d (%.2f game s) went another way: state %016llx, "
                         "the recording has %016llx (recorded by build %s)\n",
                         p.path.c_str(), frame, engine.time().time(),
                         static_cast<unsigned long long>(state),
                         static_cast<unsigned long long>(expected), file.header.build.c_str());
            return false;
        }
        ++p.checked;
    }
    return true;
}

int ReplaySession::Finish(Engine& engine) {
    if (record_ && record_->out) {
        Record& r = *record_;
        r.Write(FormatReplayEnd(r.frame, StateHash(engine)));
        // Buffered lines may reach the disk only at fclose, so its result counts as much as that
        // of fwrite.
        const bool closed = std::fclose(r.out) == 0;
        r.out = nullptr;
        if (r.failed || !closed) {
            std::fprintf(stderr, "propstorm: cannot write the recording %s: %s\n", r.path.c_str(),
                         std::strerror(errno));
            return 1;
        }
        log::Info("recording: {}: {} frames", r.path, r.frame);
        return 0;
    }
    if (!play_) return 0;
    const Play& p = *play_;
    const ReplayFile& file = *p.file;
    const std::uint64_t state = StateHash(engine);
    if (p.frame < file.frames) {
        std::fprintf(stderr, "propstorm: %s: stopped at frame %d of %d\n", p.path.c_str(), p.frame,
                     file.frames);
        return 1;
    }
    if (state != file.finalHash) {
        std::fprintf(stderr,
                     "propstorm: %s: frame %d (the last, %.2f game s) went another way: state "
                     "%016llx, the recording has %016llx (recorded by build %s)\n",
                     p.path.c_str(), file.frames - 1, engine.time().time(),
                     static_cast<unsigned long long>(state),
                     static_cast<unsigned long long>(file.finalHash), file.header.build.c_str());
        return 1;
    }
    // The final hash is the extra one: 12 matches during the run are printed as 13.
    std::printf("%s\n", fmt::format("replay: {}: {} frames, {:.2f} game s, {} state hashes match, "
                                    "state {:016x}",
                                    p.path, file.frames, engine.time().time(), p.checked + 1, state)
                            .c_str());
    std::fflush(stdout);
    return 0;
}

}  // namespace ps::app

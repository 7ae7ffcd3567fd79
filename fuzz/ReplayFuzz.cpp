// Recordings (`propstorm --replay FILE`). Each input is read by ParseReplay as the program reads
// a recording.
// Properties: no crash or sanitizer report; a refused file gets an error naming it; a file it
// takes holds only what the limits allow (frames in order and within the run, numbers finite and
// in range, one frame time per frame when the step is not fixed), and writing it out and reading
// that again gives the same text.
#include <cmath>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "app/ReplayFile.h"

namespace ps::fuzz {
namespace {

namespace lim = app::replay_limits;
using app::ReplayEvent;

void CheckEvent(const ReplayEvent& e, std::int32_t frames) {
    Require(e.frame >= 0 && e.frame < frames, "an event outside the run's frames");
    Require(std::isfinite(e.x) && std::isfinite(e.y), "an event with a number that is not finite");
    switch (e.kind) {
        case ReplayEvent::Kind::Down:
        case ReplayEvent::Kind::Move:
        case ReplayEvent::Kind::Up:
            Require(e.a >= -1 && e.a <= lim::kMaxPointerId, "a pointer id out of range");
            Require(std::abs(e.x) <= lim::kMaxPosition && std::abs(e.y) <= lim::kMaxPosition,
                    "a pointer position out of range");
            break;
        case ReplayEvent::Kind::Key: Require(e.a > 0 && (e.b == 0 || e.b == 1), "a key out of range"); break;
        case ReplayEvent::Kind::Button: Require(e.a >= 0 && e.a <= 2, "a mouse button out of range"); break;
        case ReplayEvent::Kind::Mouse:
            Require(std::abs(e.x) <= lim::kMaxPosition && std::abs(e.y) <= lim::kMaxPosition,
                    "a mouse position out of range");
            break;
        case ReplayEvent::Kind::Stick: Require(std::abs(e.x) <= 1 && std::abs(e.y) <= 1, "a stick out of range"); break;
        case ReplayEvent::Kind::Sync: break;
        case ReplayEvent::Kind::Screen:
            Require(e.a >= 1 && e.a <= lim::kMaxScreen && e.b >= 1 && e.b <= lim::kMaxScreen && e.x > 0 &&
                        e.x <= lim::kMaxDpi,
                    "a screen out of range");
            break;
    }
}

}  // namespace
}  // namespace ps::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ps::fuzz;
    const auto file = ps::app::ParseReplay(AsText(data, size), "FuzzInput.replay");
    if (!file) {
        RequireClearError(file.error(), "FuzzInput.replay");
        return 0;
    }
    const std::int32_t frames = file->frames;
    Require(frames >= 0 && frames <= lim::kMaxFrames, "frames out of range");
    const ps::app::ReplayHeader& h = file->header;
    Require(h.level >= 0 && h.level <= lim::kMaxLevel && h.startLevel >= 0 && h.startLevel <= lim::kMaxLevel,
            "a level out of range");
    Require(h.screenWidth >= 1 && h.screenWidth <= lim::kMaxScreen && h.screenHeight >= 1 &&
                h.screenHeight <= lim::kMaxScreen && std::isfinite(h.dpi) && h.dpi > 0,
            "the screen out of range");
    std::int32_t last = 0;
    for (const ReplayEvent& e : file->events) {
        Require(e.frame >= last, "events out of frame order");
        last = e.frame;
        CheckEvent(e, frames);
    }
    Require(h.fixedStep ? file->deltas.empty() : file->deltas.size() == static_cast<std::size_t>(frames),
            "frame times that do not match the frames");
    for (const double d : file->deltas) Require(std::isfinite(d) && d >= 0 && d <= lim::kMaxDelta, "a frame time out of range");
    for (std::size_t i = 0; i < file->hashes.size(); ++i) {
        Require(file->hashes[i].frame >= 0 && file->hashes[i].frame < frames, "a hash outside the run's frames");
        Require(i == 0 || file->hashes[i].frame > file->hashes[i - 1].frame, "hashes out of frame order");
    }
    const std::string written = ps::app::FormatReplay(*file);
    const auto again = ps::app::ParseReplay(written, "FuzzInput.replay");
    Require(again.has_value(), [&] { return "its own text is refused: " + again.error(); });
    Require(ps::app::FormatReplay(*again) == written, "its own text reads back otherwise");
    return 0;
}

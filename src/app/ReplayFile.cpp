/*
 * Turns a recorded run into lines of text and such text back into a ReplayFile. A recording is ten
 * header lines in a fixed order, then lines that start with a frame number, then one 'end' line.
 * Most Format functions make a single piece, so the recorder can write as it goes, and
 * FormatReplay joins the same pieces for a whole file. ReadReplay loads a file under a size limit
 * and hands it to ParseReplay, which stops at the first line that breaks a rule; the player later
 * relies on the order and ranges enforced there.
 */
#include "app/ReplayFile.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <type_traits>

#include <fmt/format.h>

#include "platform/input/KeyCode.h"
#include "platform/registry/JsonInput.h"

namespace ps::app {

namespace {

namespace lim = replay_limits;
constexpr std::string_view kMagic = "propstorm-replay";

constexpr int kKeys = static_cast<int>(KeyCode::Count);

// KeyCode's names, in its order.
const std::array<std::string, kKeys>& KeyNames() {
    // Built once, on the first call. The steps below fill 62 slots by position (None, 26 letters,
    // 10 digits, 13 named keys, 12 function keys), so KeyCode must keep this order and a new code
    // needs its name at the same place; a shift would make the file name the wrong keys.
    static const std::array<std::string, kKeys> names = [] {
        std::array<std::string, kKeys> n;
        n[0] = "None";
        int i = 1;
        // Letters take slots 1 to 26 and the digits, as Alpha0 to Alpha9, slots 27 to 36.
        for (char c = 'A'; c <= 'Z'; ++c) n[i++].assign(1, c);
        for (char c = '0'; c <= '9'; ++c) n[i++].assign("Alpha").push_back(c);
        for (const char* name :
             {"Space", "Return", "Escape", "Backspace", "Tab", "LeftShift", "RightShift",
              "LeftControl", "RightControl", "LeftArrow", "RightArrow", "UpArrow", "DownArrow"})
            n[i++] = name;
        for (const char* name : {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"})
            n[i++] = name;
        return n;
    }();
    return names;
}

const char* PhaseWord(ReplayEvent::Kind kind) {
    switch (kind) {
        case ReplayEvent::Kind::Down: return "down";
        case ReplayEvent::Kind::Move: return "move";
        case ReplayEvent::Kind::Up: return "up";
        default: return "";
    }
}

// Empty names are refused, and so are spaces, which would split the name into two words. The
// letter tests are plain ASCII, whatever the locale. `allowDot` admits '+' as well as '.', for a
// build such as 1.2.0+abc.
bool IsName(std::string_view text, bool allowDot) {
    if (text.empty() || text.size() > lim::kMaxNameBytes) return false;
    for (const char c : text) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '_' || c == '-' || (allowDot && (c == '.' || c == '+'));
        if (!ok) return false;
    }
    return true;
}

// One line cut into words at single spaces.
std::vector<std::string_view> Words(std::string_view line) {
    // The words are views into `line` and live no longer than its text. Spaces are not merged: two
    // in a row give an empty word between them, and a trailing space gives an empty last word, so
    // the word counts in ParseReplay catch stray spaces. An empty line gives one empty word, which
    // is why w[0] can be read without a check.
    std::vector<std::string_view> words;
    std::size_t start = 0;
    while (start <= line.size()) {
        const std::size_t space = line.find(' ', start);
        const std::size_t end = space == std::string_view::npos ? line.size() : space;
        words.push_back(line.substr(start, end - start));
        if (space == std::string_view::npos) break;
        start = space + 1;
    }
    return words;
}

// Strict parsers for single words, with the file's label for messages. Each returns false and
// leaves `out` unchanged when the word does not fit, and the caller words the error.
class Reader {
public:
    explicit Reader(std::string_view label) : label_(label) {}

    std::string Error(std::size_t line, std::string_view field, const std::string& problem) const {
        return fmt::format("{}: line {}: {}: {}", label_, line, field, problem);
    }

    template <class Int>
    bool Integer(std::string_view word, Int low, Int high, Int& out) const {
        Int value{};
        // from_chars takes no leading space or '+', and reports a number too big for Int as an
        // error. Comparing `stop` with the word's end refuses "12x", of which it would read 12.
        const auto [stop, error] = std::from_chars(word.data(), word.data() + word.size(), value);
        if (word.empty() || error != std::errc() || stop != word.data() + word.size()) return false;
        // Refuses "007" but lets "0" through.
        if (word.size() > 1 && word[0] == '0') return false;  // one spelling per number
        if (value < low || value > high) return false;
        out = value;
        return true;
    }

    // A finite number within [low, high], as the recorder writes it (no hex, inf or nan).
    template <class Real>
    bool Number(std::string_view word, double low, double high, Real& out) const {
        if (word.empty() || word.size() > 40) return false;
        // Has to come before strtof and strtod, which by themselves accept leading spaces, hex,
        // inf and nan.
        for (const char c : word)
            if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e'))
                return false;
        const std::string text(word);
        char* end = nullptr;
        // A float straight from the text: through a double it could round twice and miss the
        // recorded value by one step, and the replay would go another way.
        Real value{};
        if constexpr (std::is_same_v<Real, float>)
            value = std::strtof(text.c_str(), &end);
        else
            value = std::strtod(text.c_str(), &end);
        // "1.2.3" passes the character test, but reading stops after "1.2"; "1e999" is read to its
        // end and becomes infinite. Both are refused here.
        if (end != text.c_str() + text.size() || !std::isfinite(value)) return false;
        if (value < low || value > high) return false;
        out = value;
        return true;
    }

    bool Float(std::string_view word, double limit, float& out) const {
        return Number(word, -limit, limit, out);
    }

    bool Hash(std::string_view word, std::uint64_t& out) const {
        // Exactly the form {:016x} writes: 16 lower-case digits. That many always fit 64 bits, so
        // the result of from_chars needs no check.
        if (word.size() != 16) return false;
        for (const char c : word)
            if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
        std::from_chars(word.data(), word.data() + word.size(), out, 16);
        return true;
    }

private:
    std::string label_;
};

std::string Range(double low, double high) { return fmt::format("a number from {} to {}", low, high); }

}  // namespace

std::string FormatReplayHeader(const ReplayHeader& h) {
    // The lines must come in the order of kHeader in ParseReplay. An empty build becomes "unknown"
    // and a missing language "-", because an empty word would be refused on reading. fmt prints a
    // float with the fewest digits that read back to the same value, so the dpi survives the round
    // trip.
    return fmt::format(
        "{} {}\nbuild {}\nseed {}\nscene {}\nlevel {}\nstart-level {}\nlang {}\npilot {}\n"
        "screen {} {} {}\nstep {}\n",
        kMagic, ReplayHeader::kFormatVersion, h.build.empty() ? "unknown" : h.build, h.seed,
        h.scene, h.level, h.startLevel, h.lang.value_or("-"), h.pilot, h.screenWidth,
        h.screenHeight, h.dpi, h.fixedStep ? "fixed" : "real");
}

std::string FormatReplayEvent(const ReplayEvent& e) {
    using Kind = ReplayEvent::Kind;
    switch (e.kind) {
        case Kind::Down:
        case Kind::Move:
        case Kind::Up: return fmt::format("{} {} {} {} {}\n", e.frame, PhaseWord(e.kind), e.a, e.x, e.y);
        case Kind::Key:
            // Keys go by name, so a file does not depend on KeyCode's numbers. e.a indexes the
            // table and must be from 1 to kKeys - 1, as ParseReplay refuses None.
            return fmt::format("{} key {} {}\n", e.frame, KeyNames()[static_cast<std::size_t>(e.a)],
                               e.b ? "down" : "up");
        case Kind::Button: return fmt::format("{} button {} {}\n", e.frame, e.a, e.b ? "down" : "up");
        case Kind::Mouse: return fmt::format("{} mouse {} {}\n", e.frame, e.x, e.y);
        case Kind::Stick: return fmt::format("{} stick {} {}\n", e.frame, e.x, e.y);
        case Kind::Screen: return fmt::format("{} screen {} {} {}\n", e.frame, e.a, e.b, e.x);
        case Kind::Sync: return fmt::format("{} sync\n", e.frame);
    }
    return {};
}

std::string FormatReplayHash(std::int32_t frame, std::uint64_t hash) {
    // Padded to the 16 digits that Reader::Hash demands: 0xab is written as 00000000000000ab.
    return fmt::format("{} hash {:016x}\n", frame, hash);
}

std::string FormatReplayDelta(std::int32_t frame, double delta) {
    return fmt::format("{} dt {}\n", frame, delta);
}

std::string FormatReplayEnd(std::int32_t frames, std::uint64_t hash) {
    // `frames` is a count: after frames 0 to 99 the line says 100.
    return fmt::format("end {} {:016x}\n", frames, hash);
}

std::string FormatReplay(const ReplayFile& file) {
    std::string out = FormatReplayHeader(file.header);
    // Both cursors expect events and hashes sorted by frame. Each frame gives its time, its
    // events, then its hash, as the live recorder does; ParseReplay insists on the time coming
    // before the events. Entries of a frame at or past file.frames are not written.
    std::size_t e = 0, h = 0;
    for (std::int32_t frame = 0; frame < file.frames; ++frame) {
        if (!file.header.fixedStep && static_cast<std::size_t>(frame) < file.deltas.size())
            out += FormatReplayDelta(frame, file.deltas[static_cast<std::size_t>(frame)]);
        for (; e < file.events.size() && file.events[e].frame == frame; ++e)
            out += FormatReplayEvent(file.events[e]);
        for (; h < file.hashes.size() && file.hashes[h].frame == frame; ++h)
            out += FormatReplayHash(frame, file.hashes[h].hash);
    }
    return out + FormatReplayEnd(file.frames, file.finalHash);
}

tl::expected<ReplayFile, std::string> ParseReplay(std::string_view text, std::string_view label) {
    using Kind = ReplayEvent::Kind;
    const Reader r(label);
    if (text.size() > lim::kMaxFileBytes)
        return tl::unexpected(fmt::format("{}: {} bytes: a recording holds at most {} bytes", label,
                                          text.size(), lim::kMaxFileBytes));
    ReplayFile file;
    ReplayHeader& h = file.header;
    // The header's lines, in this order.
    static constexpr std::array<std::string_view, 11> kHeader = {
        kMagic, "build", "seed", "scene", "level", "start-level", "lang", "pilot", "screen", "step",
        ""};
    // The index of the header line expected next. kHeader ends in an empty entry, so its size less
    // one, 10, is the number of real header lines, and reaching it means that frame lines begin.
    std::size_t headerLine = 0;
    std::int32_t lastFrame = 0;
    // anyFrame tells a file that names frame 0 from one that names no frame; lastFrame is 0 in
    // both.
    bool anyFrame = false, ended = false;
    std::size_t lineNo = 0, at = 0;
    while (at < text.size()) {
        ++lineNo;
        const std::size_t newline = text.find('\n', at);
        // The last line too must end in '\n', so a file cut within a line is noticed even if the
        // part left reads as valid, such as "12 mouse 3 45" out of "12 mouse 3 456".
        if (newline == std::string_view::npos)
            return tl::unexpected(r.Error(lineNo, "line", "the file ends inside a line (cut short?)"));
        const std::string_view line = text.substr(at, newline - at);
        at = newline + 1;
        if (line.size() > lim::kMaxLineBytes)
            return tl::unexpected(r.Error(lineNo, "line",
                                          fmt::format("{} bytes: a line holds at most {}", line.size(),
                                                      lim::kMaxLineBytes)));
        // Even an empty line after 'end' is refused.
        if (ended) return tl::unexpected(r.Error(lineNo, "end", "a line after the 'end' line"));
        const std::vector<std::string_view> w = Words(line);
        // Gives an empty string when the line has n words, otherwise the finished error message.
        // Callers run it before they read the line's values.
        auto count = [&](std::size_t n, std::string_view field) -> std::string {
            if (w.size() == n) return {};
            return r.Error(lineNo, field,
                           fmt::format("{} words, expected {} (found {})", w.size(), n, QuoteInput(line)));
        };

        if (headerLine < kHeader.size() - 1) {
            const std::string_view field = kHeader[headerLine];
            if (w[0] != field)
                return tl::unexpected(
                    headerLine == 0
                        ? r.Error(lineNo, "format", "not a recording (it does not start with '" +
                                                        std::string(kMagic) + "')")
                        : r.Error(lineNo, field,
                                  fmt::format("expected the '{}' line, found {}", field,
                                              QuoteInput(w[0]))));
            const std::size_t words = field == "screen" ? 4 : 2;
            if (std::string e = count(words, field); !e.empty()) return tl::unexpected(e);
            ++headerLine;
            if (field == kMagic) {
                int version = 0;
                if (!r.Integer(w[1], 0, std::numeric_limits<int>::max(), version) ||
                    version != ReplayHeader::kFormatVersion)
                    return tl::unexpected(r.Error(
                        lineNo, "version",
                        fmt::format("format version {}, this build reads version {} only",
                                    QuoteInput(w[1]), ReplayHeader::kFormatVersion)));
            } else if (field == "build") {
                // PROPSTORM_VERSION has to be made of these characters, or the recordings of that
                // build could not be read back.
                if (!IsName(w[1], true))
                    return tl::unexpected(r.Error(lineNo, field, "not a version: " + QuoteInput(w[1])));
                h.build = w[1];
            } else if (field == "seed") {
                if (!r.Integer(w[1], std::uint64_t{0}, std::numeric_limits<std::uint64_t>::max(), h.seed))
                    return tl::unexpected(r.Error(lineNo, field,
                                                  "a whole number from 0 to 2^64 - 1, found " +
                                                      QuoteInput(w[1])));
            } else if (field == "scene") {
                if (!IsName(w[1], false))
                    return tl::unexpected(r.Error(
                        lineNo, field, "not a scene name (letters, digits, '_', '-'): " + QuoteInput(w[1])));
                h.scene = w[1];
            } else if (field == "level" || field == "start-level") {
                int& out = field == "level" ? h.level : h.startLevel;
                if (!r.Integer(w[1], 0, lim::kMaxLevel, out))
                    return tl::unexpected(r.Error(lineNo, field,
                                                  fmt::format("a whole number from 0 to {}, found {}",
                                                              lim::kMaxLevel, QuoteInput(w[1]))));
            } else if (field == "lang") {
                // "-" leaves h.lang unset. It is tested first because IsName would take a lone '-'
                // as a valid name.
                if (w[1] != "-") {
                    if (!IsName(w[1], false) || w[1].size() > 16)
                        return tl::unexpected(
                            r.Error(lineNo, field, "not a language code: " + QuoteInput(w[1])));
                    h.lang = std::string(w[1]);
                }
            } else if (field == "pilot") {
                if (w[1] != "none" && w[1] != "skilled" && w[1] != "novice")
                    return tl::unexpected(r.Error(lineNo, field,
                                                  "none, skilled or novice, found " + QuoteInput(w[1])));
                h.pilot = w[1];
            } else if (field == "screen") {
                float dpi = 0.0f;
                if (!r.Integer(w[1], 1, lim::kMaxScreen, h.screenWidth) ||
                    !r.Integer(w[2], 1, lim::kMaxScreen, h.screenHeight) ||
                    !r.Number(w[3], 1e-3, lim::kMaxDpi, dpi))
                    return tl::unexpected(r.Error(
                        lineNo, field,
                        fmt::format("WIDTH HEIGHT DPI: sides 1 to {} pixels, dpi up to {}, found {}",
                                    lim::kMaxScreen, lim::kMaxDpi, QuoteInput(line))));
                h.dpi = dpi;
            } else if (field == "step") {
                if (w[1] != "fixed" && w[1] != "real")
                    return tl::unexpected(
                        r.Error(lineNo, field, "fixed or real, found " + QuoteInput(w[1])));
                // Decides the rule for the frame lines: fixed recordings hold no 'dt' lines, real
                // ones need one for each frame.
                h.fixedStep = w[1] == "fixed";
            }
            continue;
        }

        if (w[0] == "end") {
            if (std::string e = count(3, "end"); !e.empty()) return tl::unexpected(e);
            if (!r.Integer(w[1], 0, lim::kMaxFrames, file.frames))
                return tl::unexpected(r.Error(lineNo, "end",
                                              fmt::format("frames: a whole number from 0 to {}, found {}",
                                                          lim::kMaxFrames, QuoteInput(w[1]))));
            // Frames count from 0, so a line for frame 99 needs an 'end' of at least 100. An 'end'
            // of 0 is valid when no line names a frame.
            if (anyFrame && lastFrame >= file.frames)
                return tl::unexpected(r.Error(
                    lineNo, "end", fmt::format("{} frames, but a line names frame {}", file.frames, lastFrame)));
            if (!r.Hash(w[2], file.finalHash))
                return tl::unexpected(
                    r.Error(lineNo, "end", "hash: 16 hex digits, found " + QuoteInput(w[2])));
            // The times arrive in order without gaps, so the count alone shows that each frame has
            // one. This is what lets BeforeFrame index deltas by frame number.
            if (!h.fixedStep && file.deltas.size() != static_cast<std::size_t>(file.frames))
                return tl::unexpected(
                    r.Error(lineNo, "dt",
                            fmt::format("{} frame times for {} frames", file.deltas.size(), file.frames)));
            ended = true;
            continue;
        }

        std::int32_t frame = 0;
        if (!r.Integer(w[0], 0, lim::kMaxFrames - 1, frame))
            return tl::unexpected(r.Error(
                lineNo, "frame",
                fmt::format("a frame number from 0 to {}, or 'end', found {}", lim::kMaxFrames - 1,
                            QuoteInput(w[0]))));
        // Equal numbers are allowed, as a frame may have several lines. The player's cursors and
        // the check at 'end' depend on numbers that never go down.
        if (frame < lastFrame)
            return tl::unexpected(r.Error(
                lineNo, "frame", fmt::format("frame {} after frame {}: frames only go up", frame, lastFrame)));
        lastFrame = frame;
        anyFrame = true;
        if (w.size() < 2) return tl::unexpected(r.Error(lineNo, "event", "a frame number and nothing else"));
        const std::string_view what = w[1];
        ReplayEvent e;
        e.frame = frame;
        if (what == "hash") {
            if (std::string err = count(3, "hash"); !err.empty()) return tl::unexpected(err);
            ReplayHash hash{frame, 0};
            if (!r.Hash(w[2], hash.hash))
                return tl::unexpected(r.Error(lineNo, "hash", "16 hex digits, found " + QuoteInput(w[2])));
            // AfterFrame compares at most one hash per frame, so a second one for the same frame
            // would hold its cursor there for the rest of the run.
            if (!file.hashes.empty() && file.hashes.back().frame >= frame)
                return tl::unexpected(r.Error(lineNo, "hash", "a second hash for one frame"));
            if (file.hashes.size() >= static_cast<std::size_t>(lim::kMaxFrames))
                return tl::unexpected(r.Error(lineNo, "hash", "more hashes than frames"));
            file.hashes.push_back(hash);
            continue;
        }
        if (what == "dt") {
            if (std::string err = count(3, "dt"); !err.empty()) return tl::unexpected(err);
            if (h.fixedStep)
                return tl::unexpected(r.Error(lineNo, "dt", "a frame time in a recording of fixed steps"));
            // deltas.size() is the frame whose time is due: after the times of frames 0 to 2 it is
            // 3. A repeated or left-out frame is refused, even one without events.
            if (file.deltas.size() != static_cast<std::size_t>(frame))
                return tl::unexpected(r.Error(
                    lineNo, "dt", fmt::format("frame {}'s time, expected frame {}'s", frame, file.deltas.size())));
            double delta = 0.0;
            if (!r.Number(w[2], 0.0, lim::kMaxDelta, delta))
                return tl::unexpected(r.Error(lineNo, "dt", Range(0.0, lim::kMaxDelta) + " seconds, found " +
                                                                QuoteInput(w[2])));
            file.deltas.push_back(delta);
            continue;
        }
        // The frame's own time must already be there: an event of frame 4 needs five times. Hash
        // lines were handled above and are not held to this.
        if (!h.fixedStep && file.deltas.size() != static_cast<std::size_t>(frame) + 1)
            return tl::unexpected(r.Error(lineNo, "dt", fmt::format("frame {} has no time before its events", frame)));
        if (file.events.size() >= lim::kMaxEvents)
            return tl::unexpected(r.Error(lineNo, "event", fmt::format("more than {} events", lim::kMaxEvents)));
        if (what == "down" || what == "move" || what == "up") {
            if (std::string err = count(5, what); !err.empty()) return tl::unexpected(err);
            e.kind = what == "down" ? Kind::Down : what == "move" ? Kind::Move : Kind::Up;
            if (!r.Integer(w[2], -1, lim::kMaxPointerId, e.a))
                return tl::unexpected(r.Error(lineNo, what,
                                              fmt::format("pointer id: -1 (the mouse) to {}, found {}",
                                                          lim::kMaxPointerId, QuoteInput(w[2]))));
            if (!r.Float(w[3], lim::kMaxPosition, e.x) || !r.Float(w[4], lim::kMaxPosition, e.y))
                return tl::unexpected(r.Error(lineNo, what,
                                              "position: each " + Range(-lim::kMaxPosition, lim::kMaxPosition) +
                                                  " pixels, found " + QuoteInput(line)));
        } else if (what == "key" || what == "button") {
            if (std::string err = count(4, what); !err.empty()) return tl::unexpected(err);
            if (w[3] != "down" && w[3] != "up")
                return tl::unexpected(r.Error(lineNo, what, "down or up, found " + QuoteInput(w[3])));
            e.b = w[3] == "down" ? 1 : 0;
            if (what == "key") {
                e.kind = Kind::Key;
                e.a = 0;
                // The search starts at 1 and 0 stands for not found, so the name None is refused
                // like an unknown one.
                for (int k = 1; k < kKeys && e.a == 0; ++k)
                    if (KeyNames()[static_cast<std::size_t>(k)] == w[2]) e.a = k;
                if (e.a == 0)
                    return tl::unexpected(r.Error(lineNo, "key", "not a key: " + QuoteInput(w[2])));
            } else {
                e.kind = Kind::Button;
                if (!r.Integer(w[2], 0, 2, e.a))
                    return tl::unexpected(r.Error(lineNo, "button",
                                                  "0 (left), 1 (right) or 2 (middle), found " + QuoteInput(w[2])));
            }
        } else if (what == "mouse" || what == "stick") {
            if (std::string err = count(4, what); !err.empty()) return tl::unexpected(err);
            e.kind = what == "mouse" ? Kind::Mouse : Kind::Stick;
            // Each stick axis runs from -1 to 1; the mouse has the same limit as a pointer.
            const double limit = what == "mouse" ? lim::kMaxPosition : 1.0;
            if (!r.Float(w[2], limit, e.x) || !r.Float(w[3], limit, e.y))
                return tl::unexpected(r.Error(lineNo, what, "each " + Range(-limit, limit) + ", found " +
                                                                QuoteInput(line)));
        } else if (what == "sync") {
            if (std::string err = count(2, what); !err.empty()) return tl::unexpected(err);
            e.kind = Kind::Sync;
        } else if (what == "screen") {
            if (std::string err = count(5, what); !err.empty()) return tl::unexpected(err);
            e.kind = Kind::Screen;
            if (!r.Integer(w[2], 1, lim::kMaxScreen, e.a) || !r.Integer(w[3], 1, lim::kMaxScreen, e.b) ||
                !r.Number(w[4], 1e-3, lim::kMaxDpi, e.x))
                return tl::unexpected(r.Error(
                    lineNo, "screen",
                    fmt::format("WIDTH HEIGHT DPI: sides 1 to {} pixels, dpi up to {}, found {}",
                                lim::kMaxScreen, lim::kMaxDpi, QuoteInput(line))));
        } else {
            return tl::unexpected(r.Error(lineNo, "event", "unknown event " + QuoteInput(what)));
        }
        // Reached by input, screen and sync lines; 'hash' and 'dt' went into their own lists. The
        // events stay in file order, which is the order in which the player feeds them.
        file.events.push_back(e);
    }
    if (headerLine < kHeader.size() - 1)
        return tl::unexpected(r.Error(lineNo + 1, kHeader[headerLine],
                                      headerLine == 0 ? "an empty file" : "the header stops before this line"));
    // A recorder stopped before Finish can leave whole lines without an 'end', which would
    // otherwise pass as a shorter run.
    if (!ended)
        return tl::unexpected(r.Error(lineNo + 1, "end", "the file stops before its 'end' line (cut short?)"));
    return file;
}

tl::expected<ReplayFile, std::string> ReadReplay(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return tl::unexpected(fmt::format("{}: cannot open the recording", path));
    std::string text;
    std::array<char, 1 << 16> buffer;
    // read fails on the last, partly filled buffer, and gcount then still tells how much it got. A
    // file of 100000 bytes comes as 65536, then 34464, then 0, which ends the loop.
    while (in.read(buffer.data(), buffer.size()) || in.gcount() > 0) {
        text.append(buffer.data(), static_cast<std::size_t>(in.gcount()));
        // Tested inside the loop, so that a huge file is given up after at most one buffer beyond
        // the limit.
        if (text.size() > replay_limits::kMaxFileBytes)
            return tl::unexpected(fmt::format("{}: more than {} bytes: not a recording this build reads",
                                              path, replay_limits::kMaxFileBytes));
    }
    // Reaching the end of the file sets eof and fail but not bad, so bad means a real read error.
    if (in.bad()) return tl::unexpected(fmt::format("{}: cannot read the recording", path));
    return ParseReplay(text, path);
}

}  // namespace ps::app

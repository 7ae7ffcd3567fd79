// Shared pieces of the loader fuzz targets (libFuzzer): the property check that aborts so that
// libFuzzer keeps the input, finiteness tests, the check of a load error, and a scratch asset
// folder that looks like the shipped one with the fuzzed file put in place.
// Life cycle: one process per fuzz run; each target builds its fixed parts once (the first input)
// and reuses them. Threading: the fuzzing thread only.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/core/Math.h"

namespace ps::fuzz {

// Prints "<target>: property violated: <what>" on stderr and aborts.
[[noreturn]] void Violated(const std::string& what);
// Checks a property. A message that takes work to build is passed as a function returning it,
// so that it is built only when the property fails (the checks run millions of times).
inline void Require(bool holds, std::string_view what) {
    if (!holds) Violated(std::string(what));
}
template <std::invocable Message>
void Require(bool holds, Message&& what) {
    if (!holds) Violated(std::string(what()));
}

inline bool Finite(double v) {
    return std::isfinite(v);
}
inline bool Finite(const Vec3& v) {
    return IsFinite(v);
}
inline bool Finite(const Quat& q) {
    return IsFinite(q);
}
inline bool Finite(const Vec4& v) {
    return IsFinite(v.x) && IsFinite(v.y) && IsFinite(v.z) && IsFinite(v.w);
}

// A failed load must say what went wrong and in which file: `error` is not empty and contains
// `file` (the name the loader was given for it).
void RequireClearError(const std::string& error, std::string_view file);

// The bytes of one fuzz input as text.
inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Turns the game's log off: every input would print its load errors otherwise. The targets
// check the errors they are handed instead.
void QuietLogs();

// A folder of its own under the system temp folder, removed when the process ends normally. A
// run that crashed or was killed leaves its folder behind; the next run of the same target
// removes the folders whose process is gone.
class ScratchDir {
public:
    explicit ScratchDir(std::string_view target);
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Writes a file below the folder, creating folders; a link in its place (to a shipped file)
    // is replaced. Returns the file's path.
    std::filesystem::path Write(const std::string& relative, std::string_view bytes) const;

private:
    std::filesystem::path path_;
};

// Fills `root` with the shipped asset folder: every entry is a symbolic link to the shipped one,
// except the folders named in `ownFolders`, which become real folders of links to each shipped
// file, so that a target can add or replace files in them without touching the source tree.
void MirrorShippedAssets(const std::filesystem::path& root,
                         std::initializer_list<std::string_view> ownFolders);

// The shipped asset folder of this build.
std::filesystem::path ShippedAssets();

}  // namespace ps::fuzz

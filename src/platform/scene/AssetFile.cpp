/*
 * Turns a relative asset name into a path under the root folder and reads the whole file as bytes.
 * Failures come back as text that starts with the asset name, except for an empty name.
 */
#include "platform/scene/AssetFile.h"

#include <fmt/format.h>

#include "platform/registry/JsonInput.h"

#include <fstream>
#include <sstream>

namespace ps {

tl::expected<std::filesystem::path, std::string> ResolveAssetPath(
    const std::filesystem::path& root, std::string_view relative) {
    if (relative.empty()) return tl::make_unexpected(std::string("empty asset path"));
    const std::filesystem::path rel(relative);
    // Joining a rooted path with operator/ could discard root, so such paths are refused first.
    if (rel.is_absolute() || rel.has_root_name() || rel.has_root_directory())
        return tl::make_unexpected(
            fmt::format("{}: asset paths are relative to the asset folder", CutInput(relative)));
    // Compares whole components: "a..b" passes, while "x/../y" is refused even though it would
    // stay inside.
    for (const auto& part : rel)
        if (part == "..")
            return tl::make_unexpected(
                fmt::format("{}: asset paths may not leave the asset folder", CutInput(relative)));
    return root / rel;
}

tl::expected<std::string, std::string> ReadAssetText(const std::filesystem::path& root,
                                                     std::string_view relative) {
    auto path = ResolveAssetPath(root, relative);
    if (!path) return tl::make_unexpected(path.error());
    std::ifstream in(*path, std::ios::binary);
    if (!in)
        return tl::make_unexpected(fmt::format("{}: cannot open the file", CutInput(relative)));
    std::ostringstream text;
    // An empty file sets failbit on text, not on in, and so yields an empty string.
    text << in.rdbuf();
    if (in.bad()) return tl::make_unexpected(fmt::format("{}: read error", CutInput(relative)));
    return text.str();
}

}  // namespace ps

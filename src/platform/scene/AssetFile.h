// Reading a data file of the asset folder by its relative path ("animation/Fighter.json"), as
// components name them in scene data. Paths that are absolute or climb out of the folder ("..")
// are refused, so scene data can only reach the game's own assets.
// Plain functions; any thread (they only read files).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include <tl/expected.hpp>

namespace ps {

// The file's full path under `root`, or an error naming `relative`.
tl::expected<std::filesystem::path, std::string> ResolveAssetPath(
    const std::filesystem::path& root, std::string_view relative);

// The whole file as text, or an error that starts with `relative` ("effects/x.json: cannot open
// the file").
tl::expected<std::string, std::string> ReadAssetText(const std::filesystem::path& root,
                                                     std::string_view relative);

}  // namespace ps

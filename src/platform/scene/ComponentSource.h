// Where a component was read from: the asset file and the entry in it that made it, so that the
// developer inspector can write an edited field back there. Recorded by SceneBuilder, shared by
// copies (a copy of a prefab template points at the template's file). Kept with the scene, whose
// files it describes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace ps {

// A file as it was when it was read, to tell whether it changed on disk since.
struct AssetStamp {
    std::string file;  // relative to the asset folder: "scenes/Game.json"
    std::filesystem::file_time_type modified{};
    std::uintmax_t size = 0;
};

struct ComponentSource {
    std::shared_ptr<const AssetStamp> file;
    // The path of the entry in the file, as load messages write it: a component entry
    // ("objects[0].components[1]"), or for a component a prefab template made, the entry that
    // places the prefab instance ("objects[3]"), whose "overrides" its edits go to.
    std::string entry;
    bool instance = false;
    // For an instance: the object's path below the instance root ("" the root, "a/b"), the
    // component's type name and its index among the object's components of that type.
    std::string object;
    std::string type;
    std::size_t index = 0;
};

}  // namespace ps

/*
 * Stops a fuzz run at the first broken property and gives a target its own asset folder to load
 * from. The folder is filled in order: ScratchDir creates it empty, MirrorShippedAssets links the
 * shipped assets into it, and Write then puts fuzzed files in place. Violated aborts without
 * running destructors, so a failed run leaves its folder for a later ScratchDir of the same target
 * to clear.
 */
#include "FuzzSupport.h"

#include <unistd.h>

#include <cerrno>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "platform/core/Log.h"

#ifndef PROPSTORM_ASSET_DIR
#error "the fuzz targets read the shipped assets through PROPSTORM_ASSET_DIR"
#endif

namespace ps::fuzz {

namespace fs = std::filesystem;

void Violated(const std::string& what) {
    std::fprintf(stderr, "\n%s: property violated: %s\n", program_invocation_short_name,
                 what.c_str());
    std::fflush(stderr);
    std::abort();
}

void RequireClearError(const std::string& error, std::string_view file) {
    Require(!error.empty(), "a failed load gave an empty error message");
    Require(error.find(file) != std::string::npos, [&] {
        return "the error does not name the file '" + std::string(file) + "': " + error;
    });
}

void QuietLogs() {
    log::SetLevel("off");
}

ScratchDir::ScratchDir(std::string_view target) {
    const std::string prefix = "propstorm-fuzz-" + std::string(target) + "-";
    const fs::path temp = fs::temp_directory_path();
    path_ = temp / (prefix + std::to_string(::getpid()));
    std::error_code ignored;
    // Process ids come round again, so an earlier run may have left a folder with this very name.
    fs::remove_all(path_, ignored);
    // Folders of runs that crashed or were killed (their process is gone) are removed here.
    std::error_code listing;
    for (fs::directory_iterator it(temp, listing), end; !listing && it != end;
         it.increment(listing)) {
        const std::string name = it->path().filename().string();
        if (!name.starts_with(prefix)) continue;
        const std::string pid = name.substr(prefix.size());
        // Skips targets whose name merely starts the same: for target "a", the folder
        // "propstorm-fuzz-a-b-12" leaves "b-12", which is not all digits.
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code gone;
        // On Linux a running process has an entry under /proc, so the folder of a parallel run
        // stays. It also stays when the lookup itself fails.
        if (!fs::exists(fs::path("/proc") / pid, gone) && !gone) fs::remove_all(it->path(), gone);
    }
    fs::create_directories(path_);
}

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

fs::path ScratchDir::Write(const std::string& relative, std::string_view bytes) const {
    const fs::path file = path_ / relative;
    fs::create_directories(file.parent_path());
    // A link to a shipped file is replaced, never written through.
    std::error_code ignored;
    // symlink_status looks at the link itself. Opening the path instead would follow the link and
    // truncate the shipped file.
    if (fs::is_symlink(fs::symlink_status(file, ignored))) fs::remove(file);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so the test below also catches a write that fails late, as on a
    // full disk.
    out.close();
    if (!out) Violated("cannot write the scratch file " + file.string());
    return file;
}

fs::path ShippedAssets() {
    // A relative link target is resolved from the link's own folder, so the links made from this
    // path need it absolute.
    return fs::absolute(PROPSTORM_ASSET_DIR);
}

void MirrorShippedAssets(const fs::path& root, std::initializer_list<std::string_view> ownFolders) {
    const fs::path shipped = ShippedAssets();
    fs::create_directories(root);
    for (const fs::directory_entry& entry : fs::directory_iterator(shipped)) {
        const std::string name = entry.path().filename().string();
        const fs::path target = root / name;
        bool own = false;
        for (std::string_view folder : ownFolders) own = own || folder == name;
        if (!own) {
            fs::create_symlink(entry.path(), target);
            continue;
        }
        fs::create_directories(target);
        for (const fs::directory_entry& file : fs::directory_iterator(entry.path()))
            fs::create_symlink(file.path(), target / file.path().filename());
    }
    // Adds own folders that the shipped assets lack; those made above are left as they are.
    for (std::string_view folder : ownFolders) fs::create_directories(root / folder);
}

}  // namespace ps::fuzz

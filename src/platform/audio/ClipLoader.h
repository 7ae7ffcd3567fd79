// Reads and synthesises the clips of a sound folder away from the main thread, so that start-up
// can open its window meanwhile. DecodeClips is the pure part (files in, clips and error lines
// out); ClipLoader runs it on the shared worker pool from construction, a job per file, and
// InstallInto waits for the jobs and hands the clips to a SoundManager on the calling (main)
// thread. The program installs them before its first frame, so no sound can be asked for before
// its clip is there and a seeded run does not depend on how fast the workers were.
#pragma once

#include <filesystem>
#include <future>
#include <string>
#include <utility>
#include <vector>

#include <tl/expected.hpp>

#include "platform/audio/AudioClip.h"
#include "platform/audio/SoundManager.h"

namespace ps {

// One sound file read: its clip, or the line that says why it could not be used.
struct DecodedClip {
    std::filesystem::path file;
    tl::expected<AudioClip, std::string> clip;
};
struct DecodedClips {
    std::vector<DecodedClip>
        files;                // in file-name order (a later clip of a name replaces an earlier one)
    std::string folderError;  // set when the folder itself cannot be read
};

// Every *.json recipe (synthesised) and *.wav file of `directory`, clip name = file stem.
// Touches no shared state: safe on any thread.
DecodedClips DecodeClips(const std::filesystem::path& directory);

class ClipLoader {
public:
    // Lists `directory` and starts decoding its files on the worker threads.
    explicit ClipLoader(std::filesystem::path directory);
    ~ClipLoader();  // waits for the workers
    ClipLoader(const ClipLoader&) = delete;
    ClipLoader& operator=(const ClipLoader&) = delete;

    // True once the workers are done (InstallInto then does not wait). For a loop that must not
    // block, such as the browser's.
    bool Ready() const;

    // Waits for the workers, then adds its clips to `sound` (main thread) and logs the errors, as
    // SoundManager::LoadClips does. Once only; a second call installs nothing.
    ClipLoadReport InstallInto(SoundManager& sound);

private:
    std::string folderError_;
    std::vector<std::pair<std::filesystem::path, std::future<tl::expected<AudioClip, std::string>>>>
        work_;  // in file-name order
    bool installed_ = false;
};

}  // namespace ps

/*
 * Turns a sound folder into clips, either in one blocking pass (DecodeClips) or as one pool job
 * per file (ClipLoader). Both share the listing and decoding functions, so entries come in the
 * same order. A file that fails to decode keeps its error in its own entry, and InstallInto
 * gathers the futures into one batch.
 */
#include "platform/audio/ClipLoader.h"

#include <algorithm>
#include <cctype>
#include <chrono>

#include "platform/audio/ClipRecipe.h"
#include "platform/audio/ClipSynth.h"
#include "platform/audio/WavLoader.h"
#include "platform/core/WorkerPool.h"

namespace ps {
namespace {

std::string Lowercase(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

namespace {

struct ClipFiles {
    std::vector<std::filesystem::path> files;  // the recipes and wave files, in name order
    std::string folderError;
};

ClipFiles ListClipFiles(const std::filesystem::path& directory) {
    ClipFiles list;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(directory, ec), end; !ec && it != end;
         it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        const std::string extension = Lowercase(it->path().extension().string());
        if (extension == ".json" || extension == ".wav") list.files.push_back(it->path());
    }
    // Reached after a failure to open the folder or one midway through it; names already gathered
    // are dropped, so the list is whole or empty.
    if (ec) {
        list.folderError =
            directory.string() + ": cannot read the sound directory (" + ec.message() + ")";
        list.files.clear();
        return list;
    }
    // With both present, coin.json sorts before coin.wav, so the wave file's clip replaces the
    // recipe's.
    std::sort(list.files.begin(), list.files.end());  // the same order, and the same winner, everywhere
    return list;
}

tl::expected<AudioClip, std::string> DecodeClipFile(const std::filesystem::path& file) {
    if (Lowercase(file.extension().string()) == ".wav") return LoadWav(file);
    return LoadClipRecipe(file).map(
        [&](const ClipRecipe& recipe) { return SynthesizeClip(recipe, file.stem().string()); });
}

}  // namespace

DecodedClips DecodeClips(const std::filesystem::path& directory) {
    ClipFiles list = ListClipFiles(directory);
    DecodedClips decoded;
    decoded.folderError = std::move(list.folderError);
    for (std::filesystem::path& file : list.files) {
        auto clip = DecodeClipFile(file);
        decoded.files.push_back({std::move(file), std::move(clip)});
    }
    return decoded;
}

// One job per file: synthesis is most of a headless start, and the pool's threads share it.
ClipLoader::ClipLoader(std::filesystem::path directory) {
    ClipFiles list = ListClipFiles(directory);
    folderError_ = std::move(list.folderError);
    for (std::filesystem::path& file : list.files) {
        // The job captures its own copy of the path because the next line moves the original away.
        auto job = WorkerPool::Shared().Run([file] { return DecodeClipFile(file); });
        work_.push_back({std::move(file), std::move(job)});
    }
}

bool ClipLoader::Ready() const {
    // A future already consumed by get() is no longer valid and counts as done; waiting on it
    // would be undefined.
    for (const auto& [file, job] : work_)
        if (job.valid() && job.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return false;
    return true;
}

ClipLoader::~ClipLoader() {
    for (auto& [file, job] : work_)
        if (job.valid()) job.wait();
}

ClipLoadReport ClipLoader::InstallInto(SoundManager& sound) {
    // get() empties each future, so a second pass must not reach it.
    if (installed_) return {};
    installed_ = true;
    DecodedClips decoded;
    decoded.folderError = std::move(folderError_);
    // Blocks on each job in list order, so the order in which workers finish does not matter.
    for (auto& [file, job] : work_) decoded.files.push_back({file, job.get()});
    return sound.AddClips(std::move(decoded));
}

}  // namespace ps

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

DecodedClips DecodeClips(const std::filesystem::path& directory) {
    DecodedClips decoded;
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    for (std::filesystem::directory_iterator it(directory, ec), end; !ec && it != end;
         it.increment(ec))
        if (it->is_regular_file()) files.push_back(it->path());
    if (ec) {
        decoded.folderError =
            directory.string() + ": cannot read the sound directory (" + ec.message() + ")";
        return decoded;
    }
    std::sort(files.begin(), files.end());  // the same order, and the same winner, everywhere

    for (const std::filesystem::path& file : files) {
        const std::string extension = Lowercase(file.extension().string());
        tl::expected<AudioClip, std::string> clip = tl::unexpected(std::string());
        if (extension == ".json") {
            clip = LoadClipRecipe(file).map([&](const ClipRecipe& recipe) {
                return SynthesizeClip(recipe, file.stem().string());
            });
        } else if (extension == ".wav") {
            clip = LoadWav(file);
        } else {
            continue;
        }
        decoded.files.push_back({file, std::move(clip)});
    }
    return decoded;
}

ClipLoader::ClipLoader(std::filesystem::path directory)
    : work_(WorkerPool::Shared().Run([directory = std::move(directory)] { return DecodeClips(directory); })) {}

bool ClipLoader::Ready() const {
    return !work_.valid() || work_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

ClipLoader::~ClipLoader() {
    if (work_.valid()) work_.wait();
}

ClipLoadReport ClipLoader::InstallInto(SoundManager& sound) {
    if (!work_.valid()) return {};
    return sound.AddClips(work_.get());
}

}  // namespace ps

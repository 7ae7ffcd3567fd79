// The game's sound manager: plays clips once or looped, 2D or at a world position, in three
// categories with their own global volumes, and keeps the same bookkeeping (ids, playback time,
// fades, voice reuse) whether an OpenAL device is heard or the silent backend stands in.
// Life cycle: construct once (it opens the device or falls back to silence), LoadClips at
// start-up, Update(realDelta) once per frame; destroying it stops every sound and frees the device.
// Threading: main thread only. It knows nothing of scene objects: callers that follow a transform
// call SetPosition each frame.
#pragma once

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Math.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace ps {

// Sound = the game's global sounds, UI = interface sounds, Music. Each has a global volume.
enum class SoundCategory { Sound, UI, Music };

using SoundId = std::int32_t;
inline constexpr SoundId kNoSound = 0;  // what Play returns when it fails

// Zero-initialised values are the defaults.
struct PlayParams {
    float volume = 1.0f;                   // 0..1, clamped
    bool loop = false;
    SoundCategory category = SoundCategory::Sound;
    std::optional<Vec3> position{};        // absent: 2D, never attenuated
    float maxDistance = 50.0f;             // world units where linear rolloff reaches 0 [Limit: > 0]
    float pitch = 1.0f;                    // playback speed factor [Limit: 0.1..4, clamped]
};

struct SoundInfo {
    SoundId id = kNoSound;
    std::string clip;
    SoundCategory category = SoundCategory::Sound;
    float volume = 1.0f;                   // the sound's own volume
    float effectiveGain = 1.0f;            // volume × category volume × listener volume × fade
    float distanceGain = 1.0f;             // linear rolloff at the listener's position (1 for 2D)
    bool loop = false;
    std::optional<Vec3> position;
    float maxDistance = 50.0f;
    float pitch = 1.0f;
    float time = 0.0f;                     // seconds into the clip (wraps for loops)
    bool playing = false;                  // running (also while fading out)
    bool paused = false;                   // held by PauseAll
    bool fadingOut = false;                // Stop with a fade is in progress
};

struct SoundManagerOptions {
    bool forceSilent = false;              // headless runs: never open a device
    int maxVoices = 32;                    // simultaneous sounds [Limit: 1..256]
    std::string deviceName{};              // empty = the default device
};

struct DecodedClips;  // platform/audio/ClipLoader.h

struct ClipLoadReport {
    int loaded = 0;
    std::vector<std::string> errors;       // one line per skipped file, naming it (and the field)
};

class SoundManager {
public:
    explicit SoundManager(const SoundManagerOptions& options = {});
    // Uses the given backend (tests and tools); null means the silent one.
    SoundManager(std::unique_ptr<AudioBackend> backend, const SoundManagerOptions& options);
    ~SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    bool IsAudible() const { return backend_->IsAudible(); }
    const char* BackendName() const { return backend_->Name(); }

    // Loads every *.json recipe and *.wav file of `directory` (clip name = file stem). Bad files
    // are logged and skipped; a clip whose name is already loaded replaces the old one.
    ClipLoadReport LoadClips(const std::filesystem::path& directory);
    // Adds clips read beforehand (DecodeClips, ClipLoader), logging and reporting as LoadClips.
    ClipLoadReport AddClips(DecodedClips decoded);
    // Registers a clip under clip.name; false (logged) when it holds no playable samples.
    bool AddClip(AudioClip clip);
    const AudioClip* FindClip(const std::string& name) const;

    // Starts a clip; kNoSound (logged) for an unknown clip, absurd parameters, or when every
    // voice is busy with a loop. At the voice cap the oldest non-looping sound is stolen.
    SoundId Play(const std::string& clip, const PlayParams& params = {});
    std::optional<SoundInfo> Find(SoundId id) const;
    // True while the sound runs (including its fade-out); false when paused, finished or unknown.
    bool IsPlaying(SoundId id) const;
    // Fades the sound to silence over `fadeSeconds` of real time, then frees it. A fade of 0 (or
    // a paused sound) stops at once. A second Stop can shorten a fade, never lengthen it.
    void Stop(SoundId id, float fadeSeconds = 0.0f);
    void StopAll();
    void SetVolume(SoundId id, float volume);
    void SetPosition(SoundId id, const Vec3& position);
    void SetMaxDistance(SoundId id, float maxDistance);

    // Holds every running sound (time and fades stop advancing); sounds started while paused
    // play normally. ResumeAll restarts the held ones.
    void PauseAll();
    void ResumeAll();

    float GlobalSoundsVolume() const { return categoryVolume_[0]; }
    float GlobalUISoundsVolume() const { return categoryVolume_[1]; }
    float GlobalMusicVolume() const { return categoryVolume_[2]; }
    void SetGlobalSoundsVolume(float volume) { SetCategoryVolume(SoundCategory::Sound, volume); }
    void SetGlobalUISoundsVolume(float volume) { SetCategoryVolume(SoundCategory::UI, volume); }
    void SetGlobalMusicVolume(float volume) { SetCategoryVolume(SoundCategory::Music, volume); }
    float ListenerVolume() const { return listenerVolume_; }
    void SetListenerVolume(float volume);
    void SetListener(const Vec3& position, const Vec3& forward, const Vec3& up);

    // Once per frame with the real (unscaled) frame time: advances playback and fades, frees
    // finished one-shots and faded sounds.
    void Update(float realDelta);

    int ActiveCount() const { return static_cast<int>(voices_.size()); }
    int MaxVoices() const { return maxVoices_; }

private:
    struct ClipEntry {
        AudioClip clip;
        BufferHandle buffer = 0;
        BufferHandle monoBuffer = 0;   // stereo clips only, made the first time one is positioned
    };
    struct Voice {
        SoundId id = kNoSound;
        VoiceHandle handle = 0;
        std::string clip;
        float duration = 0.0f;
        SoundCategory category = SoundCategory::Sound;
        float volume = 1.0f;
        bool loop = false;
        std::optional<Vec3> position;
        float maxDistance = 50.0f;
        float pitch = 1.0f;
        float time = 0.0f;
        bool paused = false;
        bool fadingOut = false;
        float fade = 1.0f;             // fade-out multiplier, 1 → 0
        float fadeRate = 0.0f;         // fade lost per real second
        std::uint64_t order = 0;       // start order, for voice stealing
    };

    void SetCategoryVolume(SoundCategory category, float volume);
    float CategoryVolume(SoundCategory category) const;
    float BackendGain(const Voice& voice) const;
    Voice* FindVoice(SoundId id);
    const Voice* FindVoice(SoundId id) const;
    void FreeVoiceAt(std::size_t index);
    bool MakeRoomForVoice();
    BufferHandle BufferFor(ClipEntry& entry, bool positioned);
    void ForgetClip(const std::string& name);
    SoundId NextId();

    std::unique_ptr<AudioBackend> backend_;
    int maxVoices_ = 32;
    std::unordered_map<std::string, ClipEntry> clips_;
    std::vector<Voice> voices_;
    float categoryVolume_[3] = {1.0f, 1.0f, 1.0f};
    float listenerVolume_ = 1.0f;
    Vec3 listenerPosition_{0.0f};
    SoundId nextId_ = 1;
    std::uint64_t nextOrder_ = 0;
};

}  // namespace ps

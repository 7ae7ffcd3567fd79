// The audio backend over OpenAL Soft: one device and context, one AL buffer per clip, a pool of
// AL sources reused as voices, linear distance clamped rolloff. Every AL call is followed by an
// alGetError check that logs and carries on; nothing here aborts on an AL error.
// Life cycle: Open() returns null when no device or context can be had (the caller falls back to
// SilentBackend). Main thread only: the context is made current on the opening thread.
#pragma once

#include "platform/audio/AudioBackend.h"

#include <AL/alc.h>

#include <memory>
#include <string>
#include <vector>

namespace ps {

class OpenAlBackend final : public AudioBackend {
public:
    // Without a sound card, opening a device makes OpenAL Soft and ALSA print a dozen lines of
    // their own on stderr. This quiets them: ALSA's go to the game's log at debug level, OpenAL
    // Soft's are off unless the user set ALSOFT_LOGLEVEL (1 errors, 2 warnings, 3 everything).
    // The game then says once that sound is off. Sets an environment variable, so call it at
    // the start of main, before any thread exists.
    static void QuietDriverMessages();

    // Opens the default device (or the named one); null, with one line logged, when none opens.
    static std::unique_ptr<OpenAlBackend> Open(const std::string& deviceName = {});
    ~OpenAlBackend() override;
    OpenAlBackend(const OpenAlBackend&) = delete;
    OpenAlBackend& operator=(const OpenAlBackend&) = delete;

    const char* Name() const override { return "openal"; }
    bool IsAudible() const override { return true; }
    const std::string& DeviceName() const { return deviceName_; }

    BufferHandle CreateBuffer(const AudioClip& clip) override;
    void DestroyBuffer(BufferHandle buffer) override;
    VoiceHandle AcquireVoice() override;
    void ReleaseVoice(VoiceHandle voice) override;

    void StartVoice(VoiceHandle voice, BufferHandle buffer, const VoiceSettings& settings) override;
    void SetVoiceGain(VoiceHandle voice, float gain) override;
    void SetVoicePosition(VoiceHandle voice, const std::optional<Vec3>& position) override;
    void SetVoiceDistance(VoiceHandle voice, float referenceDistance, float maxDistance) override;
    void PauseVoice(VoiceHandle voice) override;
    void ResumeVoice(VoiceHandle voice) override;

    void SetListener(const Vec3& position, const Vec3& forward, const Vec3& up) override;
    void SetListenerGain(float gain) override;

private:
    OpenAlBackend(ALCdevice* device, ALCcontext* context, std::string deviceName);

    ALCdevice* device_ = nullptr;
    ALCcontext* context_ = nullptr;
    std::string deviceName_;
    std::vector<VoiceHandle> idleVoices_;  // sources made earlier and free again
    std::vector<VoiceHandle> allVoices_;
};

}  // namespace ps

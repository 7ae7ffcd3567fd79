// The backend used when no audio device opens, or when a headless run asks for silence: it hands
// out buffer and voice handles and plays nothing, so the sound manager's bookkeeping is unchanged.
// Life cycle: owned by the SoundManager. Main thread only.
#pragma once

#include "platform/audio/AudioBackend.h"

namespace ps {

class SilentBackend final : public AudioBackend {
public:
    const char* Name() const override { return "silent"; }
    bool IsAudible() const override { return false; }

    BufferHandle CreateBuffer(const AudioClip& clip) override;
    void DestroyBuffer(BufferHandle) override {}
    VoiceHandle AcquireVoice() override;
    void ReleaseVoice(VoiceHandle) override {}

    void StartVoice(VoiceHandle, BufferHandle, const VoiceSettings&) override {}
    void SetVoiceGain(VoiceHandle, float) override {}
    void SetVoicePosition(VoiceHandle, const std::optional<Vec3>&) override {}
    void SetVoiceDistance(VoiceHandle, float, float) override {}
    void PauseVoice(VoiceHandle) override {}
    void ResumeVoice(VoiceHandle) override {}

    void SetListener(const Vec3&, const Vec3&, const Vec3&) override {}
    void SetListenerGain(float) override {}

private:
    std::uint32_t NextHandle();

    std::uint32_t nextHandle_ = 1;
};

}  // namespace ps

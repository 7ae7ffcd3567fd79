// What the sound manager asks of an audio output: clip buffers, voices that play them, and the
// listener. Implementations: OpenAlBackend (a real device) and SilentBackend (no device).
// Life cycle: owned by one SoundManager; every buffer and voice it hands out is returned before
// it is destroyed. Main thread only, like the manager.
#pragma once

#include "platform/audio/AudioClip.h"
#include "platform/core/Math.h"

#include <cstdint>
#include <optional>

namespace ps {

using BufferHandle = std::uint32_t;  // 0 = none
using VoiceHandle = std::uint32_t;   // 0 = none

struct VoiceSettings {
    float gain = 1.0f;                 // the sound's gain before the listener's, 0..1
    float pitch = 1.0f;
    bool loop = false;
    std::optional<Vec3> position;      // absent: 2D (relative to the listener, not attenuated)
    float referenceDistance = 1.0f;    // full volume up to here
    float maxDistance = 50.0f;         // linear rolloff reaches silence here
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    virtual const char* Name() const = 0;
    // False for the silent backend: nothing is heard, bookkeeping goes on.
    virtual bool IsAudible() const = 0;

    // Uploads a clip's samples; 0 when the backend refuses (the reason is logged).
    virtual BufferHandle CreateBuffer(const AudioClip& clip) = 0;
    virtual void DestroyBuffer(BufferHandle buffer) = 0;

    // A voice is an idle source; 0 when none can be had (logged).
    virtual VoiceHandle AcquireVoice() = 0;
    // Stops the voice, detaches its buffer and takes it back.
    virtual void ReleaseVoice(VoiceHandle voice) = 0;

    virtual void StartVoice(VoiceHandle voice, BufferHandle buffer, const VoiceSettings& settings) = 0;
    virtual void SetVoiceGain(VoiceHandle voice, float gain) = 0;
    virtual void SetVoicePosition(VoiceHandle voice, const std::optional<Vec3>& position) = 0;
    virtual void SetVoiceDistance(VoiceHandle voice, float referenceDistance, float maxDistance) = 0;
    virtual void PauseVoice(VoiceHandle voice) = 0;
    virtual void ResumeVoice(VoiceHandle voice) = 0;

    virtual void SetListener(const Vec3& position, const Vec3& forward, const Vec3& up) = 0;
    virtual void SetListenerGain(float gain) = 0;
};

}  // namespace ps

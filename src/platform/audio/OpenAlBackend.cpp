#include "platform/audio/OpenAlBackend.h"

#include "platform/core/Log.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#if defined(__linux__)
#include <dlfcn.h>
#endif

namespace ps {
namespace {

#if defined(__linux__)
// ALSA's library prints its errors straight to stderr: about ten "ALSA lib ..." lines when a
// machine has no sound card, whoever asked. It has a hook for them, snd_lib_error_set_handler;
// ours sends them to the game's log at debug level.
void AlsaToLog(const char* file, int line, const char* function, int /*error*/, const char* format,
               ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    log::Debug("audio: ALSA {}:{} ({}): {}", file ? file : "?", line, function ? function : "?",
               text);
}

using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);

// OpenAL Soft loads libasound at run time, so the game does not link it either: it is opened
// here only to set the hook (and stays loaded, the hook lives in it). Without it there is
// nothing to quiet.
void RouteAlsaMessagesToLog() {
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa) return;
    using SetHandler = int (*)(AlsaErrorHandler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
        set(&AlsaToLog);
}
#endif

const char* AlErrorName(ALenum error) {
    switch (error) {
        case AL_INVALID_NAME: return "AL_INVALID_NAME";
        case AL_INVALID_ENUM: return "AL_INVALID_ENUM";
        case AL_INVALID_VALUE: return "AL_INVALID_VALUE";
        case AL_INVALID_OPERATION: return "AL_INVALID_OPERATION";
        case AL_OUT_OF_MEMORY: return "AL_OUT_OF_MEMORY";
        default: return "unknown AL error";
    }
}

// Logs a pending AL error after `what`; true when there was none.
bool AlOk(const char* what) {
    const ALenum error = alGetError();
    if (error == AL_NO_ERROR) return true;
    log::Error("audio: {} failed: {} (0x{:x})", what, AlErrorName(error), error);
    return false;
}

}  // namespace

void OpenAlBackend::QuietDriverMessages() {
    // OpenAL Soft's own log ("AL lib: (EE) ...") is read from ALSOFT_LOGLEVEL when the first
    // device opens; a level the user set is kept.
    setenv("ALSOFT_LOGLEVEL", "0", /*overwrite=*/0);
#if defined(__linux__)
    RouteAlsaMessagesToLog();
#endif
}

std::unique_ptr<OpenAlBackend> OpenAlBackend::Open(const std::string& deviceName) {
    ALCdevice* device = alcOpenDevice(deviceName.empty() ? nullptr : deviceName.c_str());
    if (device == nullptr) return nullptr;
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (context == nullptr || alcMakeContextCurrent(context) == ALC_FALSE) {
        log::Error("audio: the device opened but no OpenAL context could be made current (ALC 0x{:x})",
                   alcGetError(device));
        if (context != nullptr) alcDestroyContext(context);
        alcCloseDevice(device);
        return nullptr;
    }
    const ALCchar* name = alcGetString(device, ALC_DEVICE_SPECIFIER);
    alGetError();  // start with a clean error state
    alDistanceModel(AL_LINEAR_DISTANCE_CLAMPED);
    AlOk("alDistanceModel");
    return std::unique_ptr<OpenAlBackend>(
        new OpenAlBackend(device, context, name != nullptr ? name : "default"));
}

OpenAlBackend::OpenAlBackend(ALCdevice* device, ALCcontext* context, std::string deviceName)
    : device_(device), context_(context), deviceName_(std::move(deviceName)) {}

OpenAlBackend::~OpenAlBackend() {
    alcMakeContextCurrent(context_);
    for (const VoiceHandle v : allVoices_) {
        const ALuint source = v;
        alSourceStop(source);
        alDeleteSources(1, &source);
    }
    AlOk("alDeleteSources");
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
}

BufferHandle OpenAlBackend::CreateBuffer(const AudioClip& clip) {
    if (clip.samples.empty() || (clip.channels != 1 && clip.channels != 2)) {
        log::Error("audio: clip '{}' has no playable samples", clip.name);
        return 0;
    }
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (!AlOk("alGenBuffers")) return 0;
    const ALenum format = clip.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    alBufferData(buffer, format, clip.samples.data(),
                 static_cast<ALsizei>(clip.samples.size() * sizeof(std::int16_t)), clip.sampleRate);
    if (!AlOk("alBufferData")) {
        alDeleteBuffers(1, &buffer);
        alGetError();
        return 0;
    }
    return buffer;
}

void OpenAlBackend::DestroyBuffer(BufferHandle buffer) {
    const ALuint b = buffer;
    alDeleteBuffers(1, &b);
    AlOk("alDeleteBuffers");
}

VoiceHandle OpenAlBackend::AcquireVoice() {
    if (!idleVoices_.empty()) {
        const VoiceHandle v = idleVoices_.back();
        idleVoices_.pop_back();
        return v;
    }
    ALuint source = 0;
    alGenSources(1, &source);
    if (!AlOk("alGenSources")) return 0;
    allVoices_.push_back(source);
    return source;
}

void OpenAlBackend::ReleaseVoice(VoiceHandle voice) {
    alSourceStop(voice);
    alSourcei(voice, AL_BUFFER, 0);
    AlOk("releasing a source");
    idleVoices_.push_back(voice);
}

void OpenAlBackend::StartVoice(VoiceHandle voice, BufferHandle buffer, const VoiceSettings& s) {
    alSourcei(voice, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcei(voice, AL_LOOPING, s.loop ? AL_TRUE : AL_FALSE);
    alSourcef(voice, AL_PITCH, s.pitch);
    alSourcef(voice, AL_GAIN, s.gain);
    alSourcef(voice, AL_ROLLOFF_FACTOR, 1.0f);
    if (!AlOk("setting up a source")) return;
    SetVoicePosition(voice, s.position);
    SetVoiceDistance(voice, s.referenceDistance, s.maxDistance);
    alSourcePlay(voice);
    AlOk("alSourcePlay");
}

void OpenAlBackend::SetVoiceGain(VoiceHandle voice, float gain) {
    alSourcef(voice, AL_GAIN, gain);
    AlOk("setting AL_GAIN");
}

void OpenAlBackend::SetVoicePosition(VoiceHandle voice, const std::optional<Vec3>& position) {
    // A 2D sound sits on the listener, so the clamped linear model leaves it at full gain.
    const Vec3 p = position.value_or(Vec3(0.0f));
    alSourcei(voice, AL_SOURCE_RELATIVE, position ? AL_FALSE : AL_TRUE);
    alSource3f(voice, AL_POSITION, p.x, p.y, p.z);
    AlOk("setting AL_POSITION");
}

void OpenAlBackend::SetVoiceDistance(VoiceHandle voice, float referenceDistance, float maxDistance) {
    alSourcef(voice, AL_REFERENCE_DISTANCE, referenceDistance);
    alSourcef(voice, AL_MAX_DISTANCE, maxDistance);
    AlOk("setting the source distances");
}

void OpenAlBackend::PauseVoice(VoiceHandle voice) {
    alSourcePause(voice);
    AlOk("alSourcePause");
}

void OpenAlBackend::ResumeVoice(VoiceHandle voice) {
    alSourcePlay(voice);
    AlOk("alSourcePlay");
}

void OpenAlBackend::SetListener(const Vec3& position, const Vec3& forward, const Vec3& up) {
    const ALfloat orientation[6] = {forward.x, forward.y, forward.z, up.x, up.y, up.z};
    alListener3f(AL_POSITION, position.x, position.y, position.z);
    alListenerfv(AL_ORIENTATION, orientation);
    AlOk("setting the listener");
}

void OpenAlBackend::SetListenerGain(float gain) {
    alListenerf(AL_GAIN, gain);
    AlOk("setting the listener gain");
}

}  // namespace ps

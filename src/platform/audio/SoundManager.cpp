/*
 * Tracks sounds in voices_ and drives the backend from that list, so playback time and fades come
 * from its own clock rather than from the device. Play looks up a loaded clip, makes room if the
 * voice cap is reached, picks a buffer, starts a backend voice and appends a Voice. Setters change
 * the stored state first and then pass the result to the backend. Update advances the clock and,
 * like Stop and ForgetClip, removes voices through FreeVoiceAt, which releases the backend handle
 * together with the entry.
 */
#include "platform/audio/SoundManager.h"

#include "platform/audio/ClipLoader.h"
#include "platform/audio/OpenAlBackend.h"
#include "platform/audio/SilentBackend.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>

namespace ps {
namespace {

constexpr float kReferenceDistance = 1.0f;
constexpr float kMinPitch = 0.1f;
constexpr float kMaxPitch = 4.0f;
constexpr int kVoiceLimit = 256;

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Full volume up to the reference distance; for short ranges, half the maximum.
float ReferenceDistanceFor(float maxDistance) { return std::min(kReferenceDistance, maxDistance * 0.5f); }

std::unique_ptr<AudioBackend> OpenBackend(const SoundManagerOptions& options) {
    if (options.forceSilent) {
        log::Debug("audio: silent backend requested; sounds are tracked but not heard");
        return std::make_unique<SilentBackend>();
    }
    if (auto openAl = OpenAlBackend::Open(options.deviceName)) {
        log::Info("audio: OpenAL device '{}'", openAl->DeviceName());
        return openAl;
    }
    log::Warn("audio: no audio device could be opened; sounds are tracked but not heard");
    return std::make_unique<SilentBackend>();
}

}  // namespace

SoundManager::SoundManager(const SoundManagerOptions& options)
    : SoundManager(OpenBackend(options), options) {}

// A null backend is replaced here, which is why the other methods use backend_ without a check.
SoundManager::SoundManager(std::unique_ptr<AudioBackend> backend, const SoundManagerOptions& options)
    : backend_(backend ? std::move(backend) : std::make_unique<SilentBackend>()) {
    maxVoices_ = std::clamp(options.maxVoices, 1, kVoiceLimit);
    if (maxVoices_ != options.maxVoices)
        log::Warn("audio: maxVoices {} is outside [1, {}]; using {}", options.maxVoices, kVoiceLimit,
                  maxVoices_);
    // Play never lets the list grow past maxVoices_, so after this reserve adding a voice does not
    // reallocate.
    voices_.reserve(maxVoices_);
    backend_->SetListenerGain(listenerVolume_);
}

SoundManager::~SoundManager() {
    StopAll();
    // Voices were released by StopAll above, so no buffer is destroyed while a tracked voice still
    // plays it.
    for (auto& [name, entry] : clips_) {
        backend_->DestroyBuffer(entry.buffer);
        if (entry.monoBuffer != 0) backend_->DestroyBuffer(entry.monoBuffer);
    }
}

// --- clips -------------------------------------------------------------------------------------

ClipLoadReport SoundManager::LoadClips(const std::filesystem::path& directory) {
    return AddClips(DecodeClips(directory));
}

ClipLoadReport SoundManager::AddClips(DecodedClips decoded) {
    ClipLoadReport report;
    auto fail = [&](std::string message) {
        log::Error("audio: {}", message);
        report.errors.push_back(std::move(message));
    };
    if (!decoded.folderError.empty()) fail(std::move(decoded.folderError));
    for (DecodedClip& file : decoded.files) {
        if (!file.clip) {
            fail(std::move(file.clip.error()));
        } else if (AddClip(std::move(*file.clip))) {
            ++report.loaded;
        } else {
            report.errors.push_back(file.file.string() + ": the audio backend refused the clip");
        }
    }
    return report;
}

bool SoundManager::AddClip(AudioClip clip) {
    // The channel test comes before the modulo, so a channel count of 0 never divides. A stereo
    // clip with 7 samples is rejected because its last frame would be half a frame.
    if (clip.samples.empty() || (clip.channels != 1 && clip.channels != 2) ||
        clip.samples.size() % clip.channels != 0 || clip.sampleRate < 1000 || clip.sampleRate > 192000) {
        log::Error("audio: clip '{}' holds no playable samples", clip.name);
        return false;
    }
    if (clips_.count(clip.name) != 0) {
        log::Warn("audio: clip '{}' is loaded again; the new one replaces it", clip.name);
        ForgetClip(clip.name);
    }
    const BufferHandle buffer = backend_->CreateBuffer(clip);
    if (buffer == 0) return false;  // the backend logged why
    // The name is copied out because the clip, name included, is moved into the entry by the same
    // emplace call.
    std::string name = clip.name;
    clips_.emplace(std::move(name), ClipEntry{std::move(clip), buffer, 0});
    return true;
}

const AudioClip* SoundManager::FindClip(const std::string& name) const {
    const auto it = clips_.find(name);
    return it == clips_.end() ? nullptr : &it->second.clip;
}

void SoundManager::ForgetClip(const std::string& name) {
    // Voices go before the buffers and the map entry: SetPosition looks up a voice's clip with
    // at(), which relies on no voice outliving its clip. Walking backwards keeps the remaining
    // indices valid while entries are erased.
    for (std::size_t i = voices_.size(); i-- > 0;)
        if (voices_[i].clip == name) FreeVoiceAt(i);
    const auto it = clips_.find(name);
    if (it == clips_.end()) return;
    backend_->DestroyBuffer(it->second.buffer);
    if (it->second.monoBuffer != 0) backend_->DestroyBuffer(it->second.monoBuffer);
    clips_.erase(it);
}

BufferHandle SoundManager::BufferFor(ClipEntry& entry, bool positioned) {
    // OpenAL only places mono sources in space, so a positioned stereo clip plays its downmix.
    if (!positioned || entry.clip.channels == 1) return entry.buffer;
    // A monoBuffer of 0 means "not made yet", so the downmix is created once and reused; if
    // creation returns 0, the next positioned Play tries again.
    if (entry.monoBuffer == 0) entry.monoBuffer = backend_->CreateBuffer(entry.clip.DownmixedToMono());
    return entry.monoBuffer;
}

// --- playing -----------------------------------------------------------------------------------

SoundId SoundManager::Play(const std::string& clip, const PlayParams& params) {
    const auto it = clips_.find(clip);
    if (it == clips_.end()) {
        log::Error("audio: cannot play unknown clip '{}'", clip);
        return kNoSound;
    }
    // NaN must be refused here because std::clamp would let it through. Finite values outside the
    // range are accepted and clamped further down, so a pitch of 10 plays at 4 and a volume of 1.7
    // at 1.
    if (!IsFinite(params.volume) || !IsFinite(params.pitch) || params.pitch <= 0.0f ||
        !IsFinite(params.maxDistance) || params.maxDistance <= 0.0f ||
        (params.position && !IsFinite(*params.position))) {
        log::Error("audio: cannot play '{}': volume {}, pitch {} and max distance {} must be finite "
                   "(pitch and distance > 0), and the position finite", clip, params.volume,
                   params.pitch, params.maxDistance);
        return kNoSound;
    }
    // Stealing waits until the clip name and parameters have passed, so a call refused for those
    // does not cost a playing sound its voice.
    if (static_cast<int>(voices_.size()) >= maxVoices_ && !MakeRoomForVoice()) {
        log::Warn("audio: cannot play '{}': all {} voices hold looping sounds", clip, maxVoices_);
        return kNoSound;
    }
    const BufferHandle buffer = BufferFor(it->second, params.position.has_value());
    // Without a buffer no voice is acquired, so the early return below has nothing to release.
    const VoiceHandle handle = buffer != 0 ? backend_->AcquireVoice() : 0;
    if (handle == 0) {
        log::Error("audio: cannot play '{}': the backend has no voice or buffer for it", clip);
        return kNoSound;
    }

    Voice voice;
    voice.id = NextId();
    voice.handle = handle;
    voice.clip = clip;
    voice.duration = it->second.clip.Duration();
    voice.category = params.category;
    voice.volume = Clamp01(params.volume);
    voice.loop = params.loop;
    voice.position = params.position;
    voice.maxDistance = params.maxDistance;
    voice.pitch = std::clamp(params.pitch, kMinPitch, kMaxPitch);
    voice.order = nextOrder_++;

    VoiceSettings settings;
    settings.gain = BackendGain(voice);
    settings.pitch = voice.pitch;
    settings.loop = voice.loop;
    settings.position = voice.position;
    settings.referenceDistance = ReferenceDistanceFor(voice.maxDistance);
    settings.maxDistance = voice.maxDistance;
    backend_->StartVoice(handle, buffer, settings);
    voices_.push_back(std::move(voice));
    return voices_.back().id;
}

// Steals the oldest non-looping voice; false when every voice loops.
bool SoundManager::MakeRoomForVoice() {
    // An index equal to the size means "none found yet". With orders 7 (looping), 9 and 12 the
    // voice with order 9 is taken; paused and fading one-shots are candidates too.
    std::size_t oldest = voices_.size();
    for (std::size_t i = 0; i < voices_.size(); ++i)
        if (!voices_[i].loop && (oldest == voices_.size() || voices_[i].order < voices_[oldest].order))
            oldest = i;
    if (oldest == voices_.size()) return false;
    FreeVoiceAt(oldest);
    return true;
}

SoundId SoundManager::NextId() {
    // Ids are never reused while a sound could still hold one; wrapping takes 2^31 plays.
    for (;;) {
        const SoundId id = nextId_;
        // Wrapping by hand avoids signed overflow and restarts at 1, since 0 is kNoSound. After a
        // wrap, ids still held by long-running loops are skipped by the FindVoice test.
        nextId_ = nextId_ == INT32_MAX ? 1 : nextId_ + 1;
        if (FindVoice(id) == nullptr) return id;
    }
}

// Erasing shifts later voices down, so pointers, references and indices at or beyond this position
// no longer mean the same voice after the call.
void SoundManager::FreeVoiceAt(std::size_t index) {
    backend_->ReleaseVoice(voices_[index].handle);
    voices_.erase(voices_.begin() + static_cast<std::ptrdiff_t>(index));
}

SoundManager::Voice* SoundManager::FindVoice(SoundId id) {
    for (Voice& v : voices_)
        if (v.id == id) return &v;
    return nullptr;
}

const SoundManager::Voice* SoundManager::FindVoice(SoundId id) const {
    for (const Voice& v : voices_)
        if (v.id == id) return &v;
    return nullptr;
}

std::optional<SoundInfo> SoundManager::Find(SoundId id) const {
    const Voice* v = FindVoice(id);
    if (v == nullptr) return std::nullopt;
    SoundInfo info;
    info.id = v->id;
    info.clip = v->clip;
    info.category = v->category;
    info.volume = v->volume;
    // BackendGain leaves out the listener volume, so it is multiplied in here to report what is
    // heard before distance is applied.
    info.effectiveGain = BackendGain(*v) * listenerVolume_;
    if (v->position) {
        const float reference = ReferenceDistanceFor(v->maxDistance);
        const float d = std::clamp(glm::length(*v->position - listenerPosition_), reference, v->maxDistance);
        // The reference distance is at most half the maximum, so the divisor stays above 0. With a
        // maximum of 50 the reference is 1, and a sound 25.5 away gets 1 - 24.5 / 49 = 0.5.
        info.distanceGain = 1.0f - (d - reference) / (v->maxDistance - reference);
    }
    info.loop = v->loop;
    info.position = v->position;
    info.maxDistance = v->maxDistance;
    info.pitch = v->pitch;
    info.time = v->time;
    info.playing = !v->paused;
    info.paused = v->paused;
    info.fadingOut = v->fadingOut;
    return info;
}

bool SoundManager::IsPlaying(SoundId id) const {
    const Voice* v = FindVoice(id);
    return v != nullptr && !v->paused;
}

void SoundManager::Stop(SoundId id, float fadeSeconds) {
    Voice* v = FindVoice(id);
    if (v == nullptr) return;
    // A paused voice is freed at once because Update skips paused voices and its fade would not
    // advance.
    if (!IsFinite(fadeSeconds) || fadeSeconds <= 0.0f || v->paused) {
        FreeVoiceAt(static_cast<std::size_t>(v - voices_.data()));
        return;
    }
    v->fadingOut = true;
    // The rate is based on the fade still left, and the faster one wins. Stop with 2 s gives 0.5
    // per second; one second later, with 0.5 left, a Stop with 0.5 s raises it to 1, while one
    // with 4 s would give 0.125 and changes nothing.
    v->fadeRate = std::max(v->fadeRate, v->fade / fadeSeconds);
}

void SoundManager::StopAll() {
    while (!voices_.empty()) FreeVoiceAt(voices_.size() - 1);
}

void SoundManager::SetVolume(SoundId id, float volume) {
    Voice* v = FindVoice(id);
    if (v == nullptr) return;
    if (!IsFinite(volume)) {
        log::Error("audio: SetVolume({}, {}) ignored: the volume must be finite", id, volume);
        return;
    }
    v->volume = Clamp01(volume);
    // The full product is sent, not the bare volume, so a change during a fade-out does not undo
    // the fade.
    backend_->SetVoiceGain(v->handle, BackendGain(*v));
}

void SoundManager::SetPosition(SoundId id, const Vec3& position) {
    Voice* v = FindVoice(id);
    if (v == nullptr) return;
    if (!IsFinite(position)) {
        log::Error("audio: SetPosition({}) ignored: the position is not finite", id);
        return;
    }
    // A stereo clip started with a position plays its downmix and passes this test. A mono clip
    // started 2D passes as well and is positioned from here on.
    if (!v->position && clips_.at(v->clip).clip.channels == 2) {
        // Its voice is already playing the stereo buffer, which OpenAL cannot place in space.
        log::Warn("audio: stereo clip '{}' was started 2D and stays unpositioned", v->clip);
        return;
    }
    v->position = position;
    backend_->SetVoicePosition(v->handle, position);
}

void SoundManager::SetMaxDistance(SoundId id, float maxDistance) {
    Voice* v = FindVoice(id);
    if (v == nullptr) return;
    if (!IsFinite(maxDistance) || maxDistance <= 0.0f) {
        log::Error("audio: SetMaxDistance({}, {}) ignored: the distance must be finite and > 0", id,
                   maxDistance);
        return;
    }
    v->maxDistance = maxDistance;
    // The reference distance follows the maximum: shrinking the maximum from 50 to 1 moves the
    // reference from 1 to 0.5.
    backend_->SetVoiceDistance(v->handle, ReferenceDistanceFor(maxDistance), maxDistance);
}

void SoundManager::PauseAll() {
    for (Voice& v : voices_) {
        if (v.paused) continue;
        v.paused = true;
        backend_->PauseVoice(v.handle);
    }
}

// Pausing is a flag, not a count, so one ResumeAll undoes several PauseAll calls.
void SoundManager::ResumeAll() {
    for (Voice& v : voices_) {
        if (!v.paused) continue;
        v.paused = false;
        backend_->ResumeVoice(v.handle);
    }
}

// --- volumes and listener ----------------------------------------------------------------------

float SoundManager::CategoryVolume(SoundCategory category) const {
    // The enum value is the array index, so the order of SoundCategory must match the fixed
    // indices 0, 1 and 2 in the header's volume getters.
    return categoryVolume_[static_cast<int>(category)];
}

// The listener volume is left out because the backend receives it separately through
// SetListenerGain; including it here would apply it twice. Volume 0.5 in a category at 0.5 without
// a fade gives 0.25.
float SoundManager::BackendGain(const Voice& voice) const {
    return voice.volume * CategoryVolume(voice.category) * voice.fade;
}

void SoundManager::SetCategoryVolume(SoundCategory category, float volume) {
    if (!IsFinite(volume)) {
        log::Error("audio: a global volume of {} is ignored: it must be finite", volume);
        return;
    }
    categoryVolume_[static_cast<int>(category)] = Clamp01(volume);
    // The backend holds gains already multiplied by the category volume, so voices in this
    // category, paused ones included, need theirs sent again.
    for (const Voice& v : voices_)
        if (v.category == category) backend_->SetVoiceGain(v.handle, BackendGain(v));
}

void SoundManager::SetListenerVolume(float volume) {
    if (!IsFinite(volume)) {
        log::Error("audio: a listener volume of {} is ignored: it must be finite", volume);
        return;
    }
    listenerVolume_ = Clamp01(volume);
    backend_->SetListenerGain(listenerVolume_);
}

void SoundManager::SetListener(const Vec3& position, const Vec3& forward, const Vec3& up) {
    if (!IsFinite(position) || !IsFinite(forward) || !IsFinite(up) || SqrLength(forward) == 0.0f ||
        SqrLength(up) == 0.0f) {
        log::Error("audio: SetListener ignored: position, forward and up must be finite, the "
                   "directions non-zero");
        return;
    }
    // Find needs this copy to work out distanceGain.
    listenerPosition_ = position;
    backend_->SetListener(position, forward, up);
}

// --- frame -------------------------------------------------------------------------------------

void SoundManager::Update(float realDelta) {
    const float dt = IsFinite(realDelta) && realDelta > 0.0f ? realDelta : 0.0f;
    // Walking backwards lets FreeVoiceAt erase the current entry without skipping one. The
    // reference v is stale after that call, hence the continue statements.
    for (std::size_t i = voices_.size(); i-- > 0;) {
        Voice& v = voices_[i];
        if (v.paused) continue;
        // Time counts seconds of the clip, not real seconds: a 3 s one-shot at pitch 2 is freed
        // after 1.5 s.
        v.time += dt * v.pitch;
        if (!v.loop && v.time >= v.duration) {
            FreeVoiceAt(i);
            continue;
        }
        // fmod keeps the overshoot and copes with a frame longer than the clip: with a duration of
        // 2, a time of 2.4 becomes 0.4. A zero duration would turn the time into NaN, so it is
        // excluded.
        if (v.loop && v.duration > 0.0f && v.time >= v.duration) v.time = std::fmod(v.time, v.duration);
        if (v.fadingOut) {
            // Fades use real time without the pitch factor, so a fade lasts equally long at any
            // playback speed.
            v.fade -= v.fadeRate * dt;
            if (v.fade <= 0.0f) {
                FreeVoiceAt(i);
                continue;
            }
            backend_->SetVoiceGain(v.handle, BackendGain(v));
        }
    }
}

}  // namespace ps

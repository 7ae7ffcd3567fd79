// ParticleSystem: the component that owns one ParticleSimulation and emits at its object's world
// pose. The emitter comes from an asset file ("effects/break.json", relative to assets/) when
// `asset` is set, otherwise from the inline `config` object of the scene data (absent: the
// emitter defaults). The config's own "playOnAwake" is ignored here: the component's field
// decides, so one effect file serves prefabs that play at once and prefabs that wait for Play.
// Life cycle: the simulation is built on the first enable; every enable with playOnAwake plays;
// disabling or deactivating the object stops emission and clears the live particles. Advanced
// by ParticleSystemRunner in frame phase 7 (Render, before drawing) with the game delta.
// Threading: main thread only.
#pragma once

#include "platform/particles/ParticleEmitterConfig.h"
#include "platform/particles/ParticleSimulation.h"
#include "platform/registry/TypeRegistry.h"
#include "platform/scene/Component.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace ps {

class ParticleSystemRunner;

// An emitter written inline in scene data: checked when the scene is read (a bad field fails the
// load with file and field), kept as written for the inspector.
struct InlineEmitter {
    Json json;                     // as written; null when absent
    ParticleEmitterConfig config;  // parsed from json
};

template <>
struct FieldCodec<InlineEmitter> {
    static constexpr FieldKind kKind = FieldKind::Json;
    static std::string Read(InlineEmitter& out, const Json& v, ReadContext&, const std::string&) {
        auto config = ParticleEmitterConfig::FromJson(v);
        if (!config) return config.error();
        out.json = v;
        out.config = std::move(*config);
        return {};
    }
    static Json Write(const InlineEmitter& v) { return v.json.is_null() ? Json::object() : v.json; }
    static void Copy(InlineEmitter& d, const InlineEmitter& s, const RemapTable&) { d = s; }
};

class ParticleSystem : public Component {
public:
    std::string asset;            // "effects/break.json"; empty: use `config`
    InlineEmitter config;         // the inline emitter
    bool playOnAwake = true;      // play on every enable
    std::int32_t seed = 0;        // 0: the runner hands out seeds in creation order

    static void Reflect(TypeBuilder<ParticleSystem>& t);

    void onEnabled() override;
    void onDisabled() override;
    void onDestroyed() override;

    // Registered operations. Play starts a fresh cycle (no effect while playing, or while the
    // component is not active and enabled); Stop ends emission, live particles finish their lives.
    void Play();
    void Stop();
    // Stops and removes the live particles at once.
    void Clear();

    bool IsPlaying() const { return simulation_ && simulation_->IsPlaying(); }
    // Playing, or particles left.
    bool IsAlive() const { return simulation_ && simulation_->IsAlive(); }
    bool IsLooping() const { return simulation_ && simulation_->Config().looping; }
    void SetLooping(bool looping) {
        if (simulation_) simulation_->SetLooping(looping);
    }
    // False when the emitter could not be loaded (the component is inert, the error was logged).
    bool IsValid() const { return simulation_.has_value(); }
    // Live particles for drawing; null while inert.
    const ParticleSimulation* simulation() const { return simulation_ ? &*simulation_ : nullptr; }

    // One frame (called by ParticleSystemRunner).
    void Advance(float dt);

private:
    bool Build();

    ParticleSystemRunner* runner_ = nullptr;
    std::optional<ParticleSimulation> simulation_;
    bool built_ = false;
};

}  // namespace ps

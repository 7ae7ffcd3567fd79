// The frame system that plays every enabled AnimatorComponent: in phase 6 (AfterRoutines: after
// the frame's ticks, routines, delayed calls and tweens, before onLateTick) it advances each one
// by the game delta time, in the order the components were created. It also holds the engine's
// controller cache: each asset path is read and parsed once per engine; a file that fails is
// logged once and stays failed for the run.
// Life cycle: created on first use by Of(engine), lives as long as the engine.
// Threading: main thread only. Components may enable, disable or create animators from inside
// the update (events, behaviours): removal takes effect at once, additions from the next frame.
#pragma once

#include "platform/animation/AnimatorControllerAsset.h"
#include "platform/scene/FrameSystem.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace ps {

class AnimatorComponent;
class Engine;

class AnimationSystem : public FrameSystem {
public:
    explicit AnimationSystem(Engine& engine) : engine_(engine) {}

    // The engine's animation system, created on first call.
    static AnimationSystem& Of(Engine& engine);

    // The controller at `path` (relative to the asset root, e.g. "animation/Fighter.json"), or
    // null when it is missing or malformed (logged once per path, naming the file and field).
    std::shared_ptr<const AnimatorControllerAsset> Controller(const std::string& path);

    void Add(AnimatorComponent& animator);
    void Remove(AnimatorComponent& animator);
    // Enabled animators in update order.
    std::size_t Count() const;

    // Logs `message` unless the same key was logged before in this engine.
    void ErrorOnce(const std::string& key, const std::string& message);

    void AfterRoutines(Engine& engine) override;

private:
    Engine& engine_;
    std::unordered_map<std::string, std::shared_ptr<const AnimatorControllerAsset>> cache_;
    std::vector<AnimatorComponent*> animators_;  // by creation serial; null = removed mid-update
    std::vector<AnimatorComponent*> incoming_;   // enabled during an update
    std::set<std::string, std::less<>> logged_;
    bool updating_ = false;
};

}  // namespace ps

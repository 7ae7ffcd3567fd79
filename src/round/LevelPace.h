// LevelPace: how fast a level's computer fighters walk, as a factor of their configured speed, so
// the first levels can give a newcomer time while the fighters keep one config. It sits on the
// level root beside Level (round/, above ai/) and applies when the level is switched on. Main
// thread only.
#pragma once

#include "platform/registry/TypeRegistry.h"
#include "platform/scene/Component.h"

namespace ps {

class LevelPace : public Component {
public:
    static constexpr double kMinFactor = 0.1;
    static constexpr double kMaxFactor = 2.0;

    float _fighterSpeedFactor = 1.0f;  // times each computer fighter's configured walking speed

    // Sets every active computer fighter's walking speed to its configured speed times the
    // factor. The fighters apply their configured speed at their own onBegin, so this runs
    // after it: the round controller switches the level on after the fighters have begun.
    void Apply();

    void onBegin() override { Apply(); }

    static void Reflect(TypeBuilder<LevelPace>& t);
};

}  // namespace ps

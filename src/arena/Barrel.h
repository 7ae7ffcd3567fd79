// Barrel: a prop that explodes when it breaks. At onBegin it subscribes CreateAoe to the OnDestroy
// of the Prop on its object; the explosion strikes every damage receiver with a collider on the
// "Player" layer within 2 units and plays _destroySound without a position. The prop's own break
// sound plays as well. Until it breaks the windowed front end draws its blast radius on the
// floor (ShowsBlastRing). Main thread only.
#pragma once

#include <string>

#include "platform/core/Event.h"
#include "platform/registry/TypeRegistry.h"
#include "platform/scene/Component.h"

namespace ps {

class Prop;

class Barrel : public Component {
public:
    static constexpr float kRadius = 2.0f;

    std::string _destroySound;  // clip name, played unpositioned when the barrel explodes

    void CreateAoe();
    // While the blast ring is drawn on the floor under the barrel (radius kRadius): from the
    // barrel's onBegin until its prop breaks, and never while its object is switched off.
    bool ShowsBlastRing() const;

    void onBegin() override;
    void onDestroyed() override;

    static void Reflect(TypeBuilder<Barrel>& t);

private:
    Ref<Prop> _prop;  // whose OnDestroy we follow
    EventToken _token = 0;
};

}  // namespace ps

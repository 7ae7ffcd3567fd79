#include "arena/DropableCoin.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Random.h"
#include "platform/scene/Engine.h"

namespace ps {

void DropableCoin::Reflect(TypeBuilder<DropableCoin>& t) {
    Coin::ReflectAs(t);
    t.Field("_height", &DropableCoin::_height);
    t.Field("_landingHeight", &DropableCoin::_landingHeight);
    t.Operation("Init", &DropableCoin::Init);
}

void DropableCoin::Init() {
    const Vec3 p = object().position();
    const int a = Random::Global().Range(2, 358);  // whole degrees, 2 to 357
    const Quat turn = glm::angleAxis(glm::radians(static_cast<float>(a)), Vec3(0.0f, 1.0f, 0.0f));
    _target = p + turn * Vec3(1.0f, 0.0f, 0.0f);
    _target.y = _landingHeight;
    _startPos = p;
    _go = true;
}

void DropableCoin::onTick() {
    if (!_go) return;
    float d = _target.x - _startPos.x;
    if (d == 0.0f) d = 0.05f;
    const Vec3 current = object().position();
    const float step = engine().time().deltaTime();
    const float toGo = _target.x - current.x;
    const float x = std::abs(toGo) <= step ? _target.x : current.x + std::copysign(step, toGo);
    // At the landing x the flight is over, also when the start had that x already (d is then
    // the stand-in above, and the quotient would stay 0 for ever); a paused game moves no coin.
    const float factor = x == _target.x && step > 0.0f
                             ? 1.0f
                             : std::clamp((x - _startPos.x) / d, 0.0f, 1.0f);
    // Written so that the ends are exact: factor 1 gives the landing height itself.
    const float base = (1.0f - factor) * _startPos.y + factor * _target.y;
    const float arc = (x - _target.x) * ((x - _startPos.x) * _height) / (d * (d * -0.25f));
    _nextPos = Vec3(x, base + arc, current.z);
    object().SetPosition(_nextPos);
    if (_nextPos.y <= _landingHeight) _go = false;
}

}  // namespace ps

/*
 * Turns presses, drags and releases of one pointer into two virtual axes from -1 to 1. onCreate
 * records the rest positions and onEnabled registers the axes with Input. A press claims the
 * stick, a drag moves its image and derives the axes from the offset to
 * _intermediateStickPosition, and a release runs the stored action and resets everything. That
 * centre must move together with the base image, or the axes no longer match what is shown.
 */
#include "fighters/SimpleJoystick.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RectUtility.h"

namespace ps {

void SimpleJoystick::SetCurrentEventCamera(const Camera* camera) {
    currentEventCamera_ = camera;
}

void SimpleJoystick::Reflect(TypeBuilder<SimpleJoystick>& t) {
    // The limit lets 0 through; onCreate replaces it by 50 before dividing by it.
    t.Field("MovementRange", &SimpleJoystick::MovementRange).AtLeast(0).AtMost(limits::kUiSize);
    t.Field("HorizontalAxisName", &SimpleJoystick::HorizontalAxisName);
    t.Field("VerticalAxisName", &SimpleJoystick::VerticalAxisName);
    t.Field("ResetOnRelease", &SimpleJoystick::ResetOnRelease);
    t.Field("MoveBase", &SimpleJoystick::MoveBase);
    t.Field("SnapsToFinger", &SimpleJoystick::SnapsToFinger);
    t.Field("JoystickMoveAxis", &SimpleJoystick::JoystickMoveAxis);
    t.Field("JoystickBase", &SimpleJoystick::JoystickBase);
    t.Field("Stick", &SimpleJoystick::Stick);
    t.Field("TouchZone", &SimpleJoystick::TouchZone);
    t.Field("_catchPointerUp", &SimpleJoystick::_catchPointerUp);
    t.Field("_deadZone", &SimpleJoystick::_deadZone).AtLeast(0).AtMost(limits::kUiSize);
}

void SimpleJoystick::onCreate() {
    // A missing image or transform leaves a null here, and the stick then ignores drags.
    _stickTransform = Stick ? Stick->GetComponent<RectTransform>() : nullptr;
    _baseTransform = JoystickBase ? JoystickBase->GetComponent<RectTransform>() : nullptr;
    _rectTransform = GetComponent<RectTransform>();
    if (!_stickTransform || !_baseTransform)
        log::Error(
            "SimpleJoystick on '{}': Stick and JoystickBase must be images with a RectTransform",
            object().name());

    if (_stickTransform) _initialStickPosition = _stickTransform->anchoredPosition;
    // The centre that drags are measured from. It starts at the stick's rest position and shifts
    // when a press or a long drag moves the base.
    _intermediateStickPosition = _initialStickPosition;
    if (_baseTransform) _initialBasePosition = _baseTransform->anchoredPosition;
    if (_stickTransform) _stickTransform->anchoredPosition = _initialStickPosition;
    if (_baseTransform) _baseTransform->anchoredPosition = _initialBasePosition;

    // Written as a negated comparison so that NaN fails too. Zero would make the reciprocal below
    // infinite.
    if (!(MovementRange > 0.0f) || !std::isfinite(MovementRange)) {
        log::Error("SimpleJoystick on '{}': MovementRange must be positive, found {}; using 50",
                   object().name(), MovementRange);
        MovementRange = 50.0f;
    }
    _oneOverMovementRange = 1.0f / MovementRange;
    if (_rectTransform) _startPosition = Vec3(_rectTransform->anchoredPosition, 0.0f);
}

void SimpleJoystick::onEnabled() {
    // The axes are created once and outlive a disable, so enabling again registers the same
    // objects.
    if (!HorizintalAxis)
        HorizintalAxis = std::make_unique<VirtualAxis>(VirtualAxis{HorizontalAxisName, 0.0f});
    if (!VerticalAxis)
        VerticalAxis = std::make_unique<VirtualAxis>(VirtualAxis{VerticalAxisName, 0.0f});
    if (registered_) return;
    Input::RegisterVirtualAxis(*HorizintalAxis);
    Input::RegisterVirtualAxis(*VerticalAxis);
    registered_ = true;
}

void SimpleJoystick::onDisabled() {
    Unregister();
    heldBy_.reset();  // a release that comes while disabled never arrives
}
void SimpleJoystick::onDestroyed() {
    Unregister();
}

void SimpleJoystick::Unregister() {
    // Both onDisabled and onDestroyed come here, so a second call must find nothing left to do.
    if (!registered_) return;
    Input::UnregisterVirtualAxis(*HorizintalAxis);
    Input::UnregisterVirtualAxis(*VerticalAxis);
    registered_ = false;
}

void SimpleJoystick::TakeCamera(const PointerEventData& event) {
    // An event without a camera keeps the one taken earlier.
    if (event.pressCamera) currentEventCamera_ = event.pressCamera;
}

// False while nobody holds the stick. Once one finger has pressed, the events of a second are
// refused until the first lets go.
bool SimpleJoystick::HeldByAnother(int pointerId) const { return heldBy_ && *heldBy_ != pointerId; }

void SimpleJoystick::OnPointerDown(const PointerEventData& event) {
    if (HeldByAnother(event.pointerId)) return;
    // Claimed before the snap test, so a stick that stays in place also belongs to one pointer.
    heldBy_ = event.pointerId;
    if (!SnapsToFinger) return;
    TakeCamera(event);
    if (!_stickTransform || !_baseTransform) return;
    Vec3 stickPoint{0.0f}, basePoint{0.0f};
    // Both points are worked out before either image moves, so neither depends on the other's new
    // position.
    const bool stickHit = ScreenPointToWorldPointInRectangle(*_stickTransform, event.position,
                                                             currentEventCamera_.get(), stickPoint);
    const bool baseHit = ScreenPointToWorldPointInRectangle(*_baseTransform, event.position,
                                                            currentEventCamera_.get(), basePoint);
    if (baseHit) _baseTransform->SetPosition(basePoint);
    if (stickHit) _stickTransform->SetPosition(stickPoint);
    // The pressed point becomes the centre, so a press alone gives no deflection.
    _intermediateStickPosition = _stickTransform->anchoredPosition;
}

void SimpleJoystick::OnDrag(const PointerEventData& event) {
    if (HeldByAnother(event.pointerId)) return;
    TakeCamera(event);
    if (!_stickTransform || !_baseTransform) return;
    Vec3 stickPoint{0.0f};
    if (ScreenPointToWorldPointInRectangle(*_stickTransform, event.position,
                                           currentEventCamera_.get(), stickPoint))
        _stickTransform->SetPosition(stickPoint);

    Vec2 p = _stickTransform->anchoredPosition;
    // A locked axis takes the centre's coordinate, which makes its offset 0.
    if (!HasFlag(JoystickMoveAxis, ControlMovementDirection::Horizontal))
        p.x = _intermediateStickPosition.x;
    if (!HasFlag(JoystickMoveAxis, ControlMovementDirection::Vertical))
        p.y = _intermediateStickPosition.y;
    _stickTransform->anchoredPosition = p;

    const Vec2 diff = p - _intermediateStickPosition;
    const float len = glm::length(diff);
    // With a range of 50 and an offset of (60, 80), len is 100 and dir is (0.6, 0.8). A following
    // base moves by (30, 40) together with the centre; otherwise the stick is pulled back. Either
    // way the remaining offset is (30, 40) and the axes read 0.6 and 0.8. As the range is
    // positive, len cannot be zero in the division.
    if (len > MovementRange) {
        const Vec2 dir = diff / len;
        if (MoveBase && SnapsToFinger) {
            const Vec2 shift = dir * (len - MovementRange);
            _baseTransform->anchoredPosition += shift;
            _intermediateStickPosition += shift;
        } else {
            _stickTransform->anchoredPosition = _intermediateStickPosition + dir * MovementRange;
        }
    }

    const Vec2 final = _stickTransform->anchoredPosition - _intermediateStickPosition;
    const float h = std::clamp(final.x * _oneOverMovementRange, -1.0f, 1.0f);
    const float v = std::clamp(final.y * _oneOverMovementRange, -1.0f, 1.0f);
    // Once a drag has left the dead zone, _wasDrag keeps the axes following until release; without
    // it they would freeze at their last value when the stick came back into the zone.
    if (!CheckDeadZone(_stickTransform->anchoredPosition) || _wasDrag) {
        if (HorizintalAxis) HorizintalAxis->value = h;
        if (VerticalAxis) VerticalAxis->value = v;
        _wasDrag = true;
    }
}

void SimpleJoystick::OnPointerUp(const PointerEventData& event) {
    if (HeldByAnother(event.pointerId)) return;
    heldBy_.reset();
    // Runs before StickReset, so the action still finds the axes at their last dragged values.
    if (_catchPointerUp && OnPointerUpAction) OnPointerUpAction();
    StickReset();
    _wasDrag = false;
}

void SimpleJoystick::StickReset() {
    if (_baseTransform) _baseTransform->anchoredPosition = _initialBasePosition;
    if (_stickTransform) _stickTransform->anchoredPosition = _initialStickPosition;
    // The centre returns with the images, or the next drag would be measured from where the last
    // one left it.
    _intermediateStickPosition = _initialStickPosition;
    if (VerticalAxis) VerticalAxis->value = 0.0f;
    if (HorizintalAxis) HorizintalAxis->value = 0.0f;
    if (ResetOnRelease && _rectTransform) _rectTransform->anchoredPosition = Vec2(_startPosition);
}

void SimpleJoystick::SetStickPosition(Vec2 v) {
    if (!_stickTransform) return;
    // Moves only the image and leaves the axes alone. With the centre at the origin and a range of
    // 50, (1, 1) becomes (50, 50), about 70.7 long, and is cut to about (35.4, 35.4).
    _stickTransform->anchoredPosition = v * MovementRange;
    const Vec2 diff = _stickTransform->anchoredPosition - _intermediateStickPosition;
    const float len = glm::length(diff);
    if (len > MovementRange)
        _stickTransform->anchoredPosition =
            _intermediateStickPosition + (diff / len) * MovementRange;
}

void SimpleJoystick::Hide(bool isHidden) {
    if (JoystickBase) JoystickBase->object().SetActive(!isHidden);
}

bool SimpleJoystick::CheckDeadZone(Vec2 point) const {
    // A point exactly on the edge counts as inside, so with a zone of 0 only the origin does.
    return glm::length(point) <= _deadZone;
}

}  // namespace ps

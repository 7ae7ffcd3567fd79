// Interfaces a component implements to receive pointer events from the UiEventSystem. Each is
// called on the main thread in the Input phase, for active and enabled components only, on the
// object found by walking up from the raycast hit to the first object with such a handler.
// Press, drag and release go to the object that was pressed even when the pointer has left it;
// a click follows the release when it happens over the same click handler.
#pragma once

#include "platform/ui/PointerEvent.h"

namespace ps {

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& event) = 0;
};

class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(const PointerEventData& event) = 0;  // each move while pressed
};

class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData& event) = 0;
};

class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& event) = 0;  // after OnPointerUp
};

}  // namespace ps

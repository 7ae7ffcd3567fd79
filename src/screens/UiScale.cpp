/*
 * Turns the stored percentage into the canvas factor (120 becomes 1.2); without a Canvas nothing
 * happens.
 */
#include "screens/UiScale.h"

#include "persistence/StaticData.h"
#include "platform/ui/Canvas.h"

namespace ps {

void UiScale::Apply() {
    if (Canvas* canvas = GetComponent<Canvas>())
        canvas->userScale = static_cast<float>(StaticData::UiScalePercent()) / 100.0f;
}

}  // namespace ps

// A hand-built UiDrawData (a HUD bar, fill bars, a radial timer and text in Latin, Cyrillic and
// CJK) for checking the UI drawing path until the UI model feeds the renderer (--ui-sample).
// Pure function of the screen size and the measurer; main thread.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/UiDrawData.h"

namespace ps::app {

// Texts the sample draws (their glyphs must be in the atlas).
const std::vector<std::string>& UiSampleTexts();
UiDrawData BuildUiSample(int width, int height, float time, const TextMeasurer& measurer);

}  // namespace ps::app

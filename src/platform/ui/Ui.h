// Ui: process-wide pieces of the UI model. The text measurer slot (the front end installs one
// backed by its font atlas; until then, and after a reset, the estimating measurer is used) and
// Install, which adds the UI frame systems to an engine. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/ui/UiDrawData.h"

namespace ps {

class Engine;

class Ui {
public:
    // Null restores the estimating measurer.
    static void SetTextMeasurer(std::shared_ptr<const TextMeasurer> measurer);
    static const TextMeasurer& Measurer();
    // Changes whenever the measurer is set or reset: text laid out with an older one is stale.
    static std::uint64_t MeasurerVersion();

    // Adds the UiEventSystem (Input phase) and the UiRenderSystem (Render phase) unless present.
    static void Install(Engine& engine);
};

}  // namespace ps

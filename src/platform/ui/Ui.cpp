/*
 * Holds the process-wide text measurer and adds the UI frame systems to an engine. Setting or
 * resetting the measurer also raises a version, so a caller that keeps laid-out text can compare
 * versions.
 */
#include "platform/ui/Ui.h"

#include "platform/core/StaticState.h"
#include "platform/scene/Engine.h"
#include "platform/ui/EstimatingTextMeasurer.h"
#include "platform/ui/UiEventSystem.h"
#include "platform/ui/UiRenderSystem.h"

namespace ps {

namespace {

std::uint64_t measurerVersion = 1;

// The slot is built on first use, and its reset callback is registered that one time. The callback
// raises the version as well, because dropping the measurer changes text sizes.
std::shared_ptr<const TextMeasurer>& Slot() {
    static std::shared_ptr<const TextMeasurer> slot;
    static const bool registered = StaticState::Register([] {
        slot.reset();
        ++measurerVersion;
    });
    (void)registered;
    return slot;
}

}  // namespace

void Ui::SetTextMeasurer(std::shared_ptr<const TextMeasurer> measurer) {
    Slot() = std::move(measurer);
    ++measurerVersion;
}

std::uint64_t Ui::MeasurerVersion() {
    return measurerVersion;
}

const TextMeasurer& Ui::Measurer() {
    static const EstimatingTextMeasurer estimate;
    const auto& slot = Slot();
    return slot ? *slot : estimate;
}

void Ui::Install(Engine& engine) {
    // The lookup makes a second Install on the same engine add nothing.
    if (!engine.GetSystem<UiEventSystem>()) engine.AddSystem<UiEventSystem>(engine);
    if (!engine.GetSystem<UiRenderSystem>()) engine.AddSystem<UiRenderSystem>();
}

}  // namespace ps

// Builds the frame's UiDrawData from the scene: every active root canvas in sort order, each
// tree in hierarchy order (an object's Image, then its Label, then its children), in window
// pixels, with UiGroup alpha multiplied into every colour, button tints applied, and label text
// split into positioned runs. Fully transparent commands are left out. Layouts are not applied
// here (the UiRenderSystem does that first). Main thread only.
#pragma once

#include "platform/ui/UiDrawData.h"

namespace ps {

class Engine;

// Fills `out` with this frame's commands, written over the ones it holds (their storage is
// reused: drawing what the last build drew allocates nothing).
void BuildDrawData(Engine& engine, UiDrawData& out);
UiDrawData BuildDrawData(Engine& engine);

}  // namespace ps

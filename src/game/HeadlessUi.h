// HeadlessUi: the UI frame systems of a run that draws nothing (the headless program and the
// benchmarks that play like it). Pointer events reach the UI as in a window (the autopilot taps
// and drags through them) and the layouts are applied in the Render phase as in a window, so
// everything the game and the pilot read between frames is the same; only the draw list, which
// nobody reads without a window, is not built. Install once per engine, instead of Ui::Install.
// Main thread only.
#pragma once

namespace ps {

class Engine;

// Adds the UI's event system and a layout-only render step unless present.
void InstallHeadlessUi(Engine& engine);

}  // namespace ps

// Draws the off-screen indicators: for every active, enabled OffscreenIndicator (the engine's
// enabled list, in enable order) whose object the main camera does not see, an arrow in the marker's colour at the screen edge (inset by its
// margin) pointing toward the object. Drawn on ImGui's background draw list after the UI, so
// arrows sit over the UI. Main thread only, between ImGui::NewFrame and ImGui::Render.
// Also draws the score popups ("+5" where a strike broke a prop), in the same pass.
#pragma once

namespace ps {
class ArenaFeedback;
class Engine;
class Camera;
}  // namespace ps

namespace ps::app {

// Returns how many arrows were drawn; nothing without a camera.
int DrawOffscreenIndicators(Engine& engine, const Camera* camera);
// Draws every live popup of `feedback` through `camera` (still, only fading, with reduced
// motion); returns how many were drawn.
int DrawScorePopups(const ArenaFeedback& feedback, const Camera* camera, bool reducedMotion);

}  // namespace ps::app

// Registers the rendering components (Camera, MeshRenderer, Light, OffscreenIndicator) with the
// type registry.
// Called once at start-up from RegisterGameTypes(), main thread.
#pragma once

namespace ps {

void RegisterRenderTypes();

}  // namespace ps

// Turns SDL events into the engine's input: keys and mouse buttons into ps::Input, the first game
// controller's left stick into its axes, and mouse presses / drags / releases and touches into
// PointerEvents (window pixels, top-left origin). Called once a frame before Engine::Frame.
// Main thread only.
#pragma once

#include <cstdint>
#include <map>

union SDL_Event;
struct _SDL_GameController;

namespace ps {
class Engine;
}

namespace ps::app {

class SdlInput {
public:
    SdlInput();
    ~SdlInput();
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    // Feeds one event. `pressOnOverlay`: a mouse press that landed on the developer overlay; the
    // game gets nothing of that press (its drag and release stay with the overlay too).
    void Handle(const SDL_Event& event, Engine& engine, bool pressOnOverlay);
    // After all events of the frame: reads the stick and advances the axes.
    void EndEvents(float dt);

private:
    int FingerIndex(std::int64_t finger, bool allocate);
    _SDL_GameController* controller_ = nullptr;
    std::map<std::int64_t, int> fingers_;
    bool mouseDown_ = false;
};

}  // namespace ps::app

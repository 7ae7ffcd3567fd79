// Autopilot: a built-in pilot that plays the game through the same input a person gives: it puts
// a finger on the on-screen stick and drags it toward where the player should go (the nearest
// coin close by, else the nearest intact prop, steering clear of computer fighters' hammers),
// lifts the finger when the tornado is charged (a release fires it), and taps the menu's play
// button and the popups' buttons. Everything it does is a pointer event in window pixels, pushed
// before the frame like the front end's; its choices depend only on the game's state, so a
// seeded run plays the same every time. Main thread only.
#pragma once

#include <cstdint>

namespace ps {

class Engine;

class Autopilot {
public:
    // Call once before each engine frame.
    void BeforeFrame(Engine& engine);

private:
    void Steer(Engine& engine);
    bool TapVisibleButton(Engine& engine);
    void Press(Engine& engine, float x, float y);
    void MoveTo(Engine& engine, float x, float y);
    void Release(Engine& engine);

    bool pressed_ = false;
    float pressX_ = 0.0f, pressY_ = 0.0f;
    int tapCooldown_ = 0;  // frames before the next tap
    int heldFrames_ = 0;   // frames the stick has been held since the last release
};

}  // namespace ps

// DropableCoin: a coin that a broken prop throws out. Init starts a flight from where the coin
// is: the landing point lies one unit away in a random direction (2 to 357 degrees about the
// vertical) at _landingHeight; each frame the coin moves along x toward it at 1 unit per game
// second on an arc _height above the straight line, and the flight ends in the first frame the
// coin is at or below _landingHeight, at the latest when x reaches the landing x (in the first
// frame when the landing point has the start's x). Only x and the height change: the coin keeps
// its z.
// The coin template sets _landingHeight to where coins lie on the arena floor.
// Main thread only.
#pragma once

#include "arena/Coin.h"
#include "platform/core/Math.h"

namespace ps {

class DropableCoin : public Coin {
public:
    // The landing height a coin has unless its template says otherwise.
    static constexpr float kDefaultLandingHeight = 249.9f;

    float _height = 2.0f;                          // arc height above the straight line [m]
    float _landingHeight = kDefaultLandingHeight;  // world height where the flight ends [m]

    Vec3 _target{0.0f};    // the landing point
    Vec3 _startPos{0.0f};  // where the flight started
    Vec3 _nextPos{0.0f};   // the position computed in the last frame
    bool _go = false;      // the flight is in progress

    // Starts a flight from the current position.
    void Init();

    void onTick() override;

    static void Reflect(TypeBuilder<DropableCoin>& t);
};

}  // namespace ps

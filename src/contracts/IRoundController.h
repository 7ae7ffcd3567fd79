// Implemented by the round controller (round/GameManager); called by the player (fighters) when it
// dies, the double-coins offer (ads) and the screens (menu, win and lose popups), which sit below
// round. Holds the live controller: set at its onCreate, cleared when it is destroyed and by
// StaticState::ResetAll. Main thread only.
#pragma once

namespace ps {

class IRoundController {
public:
    // The live round controller, or null when none is in the loaded scenes.
    static IRoundController* Instance() { return _instance; }

    // Starts the countdown; once per round.
    virtual void StartGame() = 0;
    // Asks for the end of the round; it is decided when the frame is over.
    virtual void End() = 0;
    // The next round: the game scene again.
    virtual void NextLevel() = 0;
    // Reloads the game scene; after a won round (`win`) it first undoes that round's advance.
    virtual void Restart(bool win) = 0;
    // Coins the player picked up in this round.
    virtual float RoundCoins() const = 0;

    virtual ~IRoundController() = default;

protected:
    // Defined beside its reset, so that every user links the reset in.
    static IRoundController* _instance;
};

}  // namespace ps

// Implemented by the fighters (fighters) and the round controller itself; called by the round
// controller (round). Round events it broadcasts to every fighter (and to itself): fighting begins,
// and the round is over with the fighter at the top of the score table (who may be dead and need
// not be the player). Pause and continue exist but are never broadcast. Main thread only.
#pragma once

namespace ps {

class Character;

class IGlobalListener {
public:
    virtual ~IGlobalListener() = default;
    virtual void OnRoundStart() = 0;
    virtual void OnRoundEnd(Character* winner) = 0;
    virtual void OnPause() = 0;
    virtual void OnContinue() = 0;
};

}  // namespace ps

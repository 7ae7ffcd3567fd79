// VirtualAxis: an axis value that something other than the device produces (an on-screen
// joystick, a replay, a test), read through Input::GetAxis under its name. The registrant owns
// the record, keeps it alive while registered and writes `value` whenever it likes; Input only
// reads it. Main thread only.
#pragma once

#include <string>

namespace ps {

struct VirtualAxis {
    std::string name;
    float value = 0.0f;  // -1..1 by convention; read as given
};

}  // namespace ps

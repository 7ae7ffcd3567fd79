// The names under which the game's lasting values are stored in the preferences.
// Booleans are stored as the integers 1 and 0.
#pragma once

namespace ps {

struct GameKeys {
    static constexpr const char* CURRENT_LEVEL = "current_level";            // int, default 0
    static constexpr const char* FAKE_CURRENT_LEVEL = "fake_current_level";  // int, default 1
    static constexpr const char* COINS = "coins";                            // float, default 0
    static constexpr const char* SOUND_SETTINGS = "sounds";                  // 1/0, default 1
    static constexpr const char* VIBRATION = "vibration";                    // 1/0, default 1
    static constexpr const char* ADS_DISABLED = "ads_disabled";              // 1/0, default 0
    static constexpr const char* FIRST_LOAD = "first_load";                  // 1/0, default 1
};

}  // namespace ps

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
    // The settings panel (screens/SettingsPanel).
    static constexpr const char* COLOUR_BLIND_PALETTE = "colour_blind_palette";  // 1/0, default 0
    static constexpr const char* UI_SCALE = "ui_scale";  // int percent, 100..150, default 100
    // Also read every frame by camera/CameraShake, which cannot see this file.
    static constexpr const char* REDUCED_MOTION = "reduced_motion";  // 1/0, default 0
};

}  // namespace ps

// GameText: the text keys the game's code looks up itself. Labels placed in scenes carry their
// own keys as scene data; every key here and there must exist in assets/Localization.xml.
#pragma once

namespace ps::QvTools {

struct GameText {
    static constexpr const char* LEVEL = "level";  // level labels (HUD, main menu)
    static constexpr const char* SCORE = "score";
    static constexpr const char* COMBO = "combo";
    static constexpr const char* TOTAL_SCORE = "Total_score";
    static constexpr const char* LOADING = "loading";  // the loading screen's label
    // Why a round was lost (the lose popup); FIGHTER is replaced by the fighter's name.
    static constexpr const char* LOSE_STRUCK = "lose_struck";
    static constexpr const char* LOSE_HAMMER = "lose_hammer";
    static constexpr const char* LOSE_TORNADO = "lose_tornado";
    static constexpr const char* LOSE_BARREL = "lose_barrel";
    static constexpr const char* LOSE_FALL = "lose_fall";
    static constexpr const char* LOSE_POINTS = "lose_points";
    static constexpr const char* FIGHTER = "{fighter}";
    // The round's coins on the win popup; COINS is replaced by the number.
    static constexpr const char* ROUND_COINS = "round_coins";
    static constexpr const char* COINS = "{coins}";
    // A setting's value on the settings panel.
    static constexpr const char* ON = "setting_on";
    static constexpr const char* OFF = "setting_off";
};

}  // namespace ps::QvTools

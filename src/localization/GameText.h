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
};

}  // namespace ps::QvTools

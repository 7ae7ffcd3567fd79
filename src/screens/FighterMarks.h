// FighterMarks: the colour-blind-safe look of a round's fighters, owned by the HUD. While the
// setting is on, the computer fighters wear the palette below (body, scoreboard name, and so the
// "+5" popups and the lose popup's name, which read those), and every fighter also gets what
// tells it apart without colour: a tag with its scoreboard name over its head (a HUD label that
// follows it on screen) and a ring on the floor under it (scene meshes, so any renderer draws
// it). Off, everything is as the scene made it and nothing extra exists. It sits with the screens
// because the scoreboard's rows are where a fighter's name and colour come from. Main thread only.
#pragma once

#include <array>
#include <span>
#include <utility>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace ps {

class Character;
class GameplayScreen;
class Label;
class MeshRenderer;
class RectTransform;
class SceneObject;

class FighterMarks {
public:
    // The Okabe-Ito colours, one per scoreboard row (You, Red, Blue, Green, Gold, Pink): chosen to
    // stay apart under red-green and blue-yellow colour blindness. Row 0, the player, keeps its
    // own look; its tag and ring are white.
    static constexpr std::array<Color, 6> kPalette{{
        {1.0f, 1.0f, 1.0f, 1.0f},        // You: white
        {0.835f, 0.369f, 0.0f, 1.0f},    // Red: vermillion #D55E00
        {0.337f, 0.706f, 0.914f, 1.0f},  // Blue: sky blue #56B4E9
        {0.0f, 0.62f, 0.451f, 1.0f},     // Green: bluish green #009E73
        {0.941f, 0.894f, 0.259f, 1.0f},  // Gold: yellow #F0E442
        {0.8f, 0.475f, 0.655f, 1.0f},    // Pink: reddish purple #CC79A7
    }};
    // The body parts a scene colours per fighter.
    static constexpr const char* kBodyParts[] = {"Model/body/Torso", "Model/body/arm_l/Sleeve",
                                                 "Model/body/arm_r/Sleeve"};

    // Fighter i wears palette colour i and row name label i's text (null: no row).
    void Bind(std::span<Character* const> fighters, std::span<Label* const> rowNames);
    // Every frame the HUD ticks: puts the look on or takes it off, and moves the tags.
    void Update(GameplayScreen& hud, bool on);
    bool applied() const { return applied_; }

private:
    struct Entry {
        Ref<Character> fighter;
        Ref<Label> rowName;
        Color rowColour{1.0f};
        Color colour{1.0f};
        bool recolour = false;  // a computer fighter: its body takes the palette
        std::vector<std::pair<Ref<MeshRenderer>, Color>> body;  // each part and the scene's colour
        Ref<SceneObject> ring;
        Ref<RectTransform> tag;
    };
    void PutOn(GameplayScreen& hud, Entry& e);
    void TakeOff(Entry& e);
    static void Follow(GameplayScreen& hud, Entry& e);

    std::vector<Entry> entries_;
    bool applied_ = false;
};

}  // namespace ps

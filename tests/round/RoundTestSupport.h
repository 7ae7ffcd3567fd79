// A small game scene for the round controller and the player's fighter: a floor, the game's
// Player prefab, two test fighters that write down the round events they hear, a level list of
// one-prop levels, a HUD screen with a countdown label, a main menu with its play button and
// win / lose popups that count how often they are shown, a screen manager and the GameManager.
// The world's asset folder is a copy of the game's assets; the preferences are the engine's own
// (in memory) unless a test gives it a store on disk.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "arena/Prop.h"
#include "fighters/FighterTestSupport.h"
#include "fighters/Player.h"
#include "round/GameManager.h"
#include "round/Level.h"
#include "round/LevelsController.h"
#include "screens/GameplayScreen.h"
#include "screens/LosePopup.h"
#include "screens/MainMenuScreen.h"
#include "screens/WinPopup.h"
#include "ui/GuiManager.h"

namespace ps::test {

// What the probe fighters heard, in order: "Red start (Prepare, countdown hidden)",
// "Blue end: Red", ...
inline std::vector<std::string>& RoundJournal() {
    static std::vector<std::string> lines;
    return lines;
}

class ProbeFighter : public TestFighter {
public:
    void OnRoundStart() override {
        const GameManager* round = GameManager::Instance();
        const auto* hud =
            GuiManager::Instance()
                ? static_cast<GameplayScreen*>(GuiManager::Instance()->GetScreen<GameplayScreen>())
                : nullptr;
        const bool hidden =
            hud && hud->_startCountdown && !hud->_startCountdown->object().activeSelf();
        RoundJournal().push_back(
            object().name() + " start (" +
            (round && round->roundState() == GameManager::RoundState::Prepare ? "Prepare" : "?") +
            (hidden ? ", countdown hidden)" : ", countdown shown)"));
        TestFighter::OnRoundStart();
    }
    void OnRoundEnd(Character* winner) override {
        RoundJournal().push_back(object().name() +
                                 " end: " + (winner ? winner->object().name() : "none"));
        TestFighter::OnRoundEnd(winner);
    }
    static void Reflect(TypeBuilder<ProbeFighter>& t) { ReflectAs(t); }
};

template <typename Base>
class CountingPopup : public Base {
public:
    int shows = 0;
    void OnShow() override {
        ++shows;
        Base::OnShow();
    }
    static void Reflect(TypeBuilder<CountingPopup>& t) {
        GuiScreen::ReflectAs(t);
        if constexpr (std::is_base_of_v<WinPopup, Base>) {
            t.Field("_coins", &WinPopup::_coins);
            t.Field("_doubleCoins", &WinPopup::_doubleCoins);
        }
        if constexpr (std::is_base_of_v<LosePopup, Base>) t.Field("_cause", &LosePopup::_cause);
    }
};
using CountingWinPopup = CountingPopup<WinPopup>;
using CountingLosePopup = CountingPopup<LosePopup>;

class RoundWorld : public FighterWorld {
public:
    RoundWorld() {
        RoundJournal().clear();
        auto& types = TypeRegistry::Global();
        types.Register<ProbeFighter>("ProbeFighter");
        types.Register<CountingWinPopup>("CountingWinPopup");
        types.Register<CountingLosePopup>("CountingLosePopup");
        std::string probe = kTestFighterPrefab;
        const std::string from = R"("type": "TestFighter")";
        probe.replace(probe.find(from), from.size(), R"("type": "ProbeFighter")");
        world.assets().Write("prefabs/ProbeFighter.json", probe);
        world.assets().Write("prefabs/Fx.json", R"({"name": "Fx"})");
    }

    // The game scene with `levels` one-prop levels; `playerExtra` adds fields to the player's
    // entry (overrides), `extra` adds scene objects (each followed by a comma). Written as "Game"
    // so that NextLevel and Restart load it again.
    static std::string Scene(int levels, const std::string& playerExtra = "",
                             const std::string& extra = "") {
        std::string objects, ids;
        for (int i = 0; i < levels; ++i) {
            const std::string n = std::to_string(i);
            objects +=
                R"({"id": "L)" + n + R"(", "name": "L)" + n +
                R"(", "active": false, "components": [{"type": "Level", "_props": ["P)" + n +
                R"("]}], "children": [{"id": "P)" + n + R"(", "name": "P)" + n +
                R"(", "position": [0, 0, 8], "components": [{"type": "Prop", "_lootContainer": "P)" +
                n + R"(", "_destroyEffects": [{"prefab": "Fx"}]}, {"type": "LootContainer"}]}]},)";
            ids += (i ? ", \"L" : "\"L") + n + "\"";
        }
        return R"({"objects": [
          {"name": "Pool", "components": [{"type": "ObjectPooler"}]},
          {"name": "Floor", "layer": "Ground", "components": [
             {"type": "BoxCollider", "size": [40, 0.2, 40], "center": [0, -0.1, 0]}]},
          )" + objects +
               R"(
          {"id": "levels", "name": "Levels", "components": [{"type": "LevelsController", "_levels": [)" +
               ids + R"(]}]},
          {"id": "player", "prefab": "Player", "name": "You")" +
               playerExtra + R"(},
          {"id": "red", "prefab": "ProbeFighter", "name": "Red", "position": [4, 0, 0]},
          {"id": "blue", "prefab": "ProbeFighter", "name": "Blue", "position": [-4, 0, 0]},
          {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
            {"id": "hud", "name": "Hud", "active": false, "components": [{"type": "RectTransform"},
               {"type": "UiGroup", "alpha": 0}, {"type": "GameplayScreen", "_canvasGroup": "hud",
                "_animDuration": 0, "_startCountdown": "countdown", "_tornadoAlert": "alert",
                "_level": "level", "_money": "money", "_purse": "purse", "_flyingCoin": "fly", "_hint": "hint"}],
             "children": [
               {"id": "countdown", "name": "Countdown", "active": false,
                "components": [{"type": "RectTransform"}, {"type": "Label"}]},
               {"id": "level", "name": "Level", "components": [{"type": "RectTransform"}, {"type": "Label"},
                {"type": "QvLocalizeMe", "code": "{fake_level} {level}", "substitutes": [
                  {"code": "{fake_level}", "result": "fake_level"}, {"code": "{level}", "result": "level"}]}]},
               {"id": "money", "name": "Money", "components": [{"type": "RectTransform"}, {"type": "Label"}]},
               {"id": "purse", "name": "Purse", "components": [{"type": "RectTransform"}]},
               {"id": "hint", "name": "Hint", "active": false, "components": [{"type": "RectTransform"}]},
               {"id": "fly", "name": "Fly", "active": false, "components": [{"type": "RectTransform"}, {"type": "Image"}]},
               {"id": "alert", "name": "Alert", "components": [{"type": "RectTransform"},
                {"type": "Label", "color": [1, 1, 1, 0]}]}]},
            {"id": "menu", "name": "Menu", "components": [{"type": "RectTransform"},
               {"type": "UiGroup", "alpha": 1, "catchesInput": true},
               {"type": "MainMenuScreen", "_canvasGroup": "menu", "_animDuration": 0, "_playButton": "play"}],
             "children": [{"id": "play", "name": "Play", "components": [{"type": "RectTransform"},
               {"type": "Image"}, {"type": "Button"}]}]},
            {"id": "win", "name": "Win", "active": false, "components": [{"type": "RectTransform"},
               {"type": "UiGroup", "alpha": 0}, {"type": "CountingWinPopup", "_canvasGroup": "win", "_animDuration": 0, "_coins": "win_coins"}],
             "children": [{"id": "win_coins", "name": "WinCoins", "components": [{"type": "RectTransform"}, {"type": "Label"}]}]},
            {"id": "lose", "name": "Lose", "active": false, "components": [{"type": "RectTransform"},
               {"type": "UiGroup", "alpha": 0}, {"type": "CountingLosePopup", "_canvasGroup": "lose", "_animDuration": 0, "_cause": "lose_cause"}],
             "children": [{"id": "lose_cause", "name": "Cause", "components": [{"type": "RectTransform"}, {"type": "RichLabel"}]}]}
          ]},
          )" + extra +
               R"(
          {"name": "Gui", "components": [{"type": "GuiManager", "_guiScreens": ["hud", "menu", "win", "lose"]}]},
          {"id": "round", "name": "Round", "components": [{"type": "GameManager",
             "_characters": ["player", "red", "blue"], "_player": "player", "_levelsController": "levels"}]}
        ]})";
    }

    // Writes and loads the game scene (one frame runs: every onCreate and onBegin).
    void Load(int levels, const std::string& playerExtra = "", const std::string& extra = "") {
        world.LoadScene("Game", Scene(levels, playerExtra, extra));
    }
    // Loads the scene file already written, as NextLevel and Restart do, and runs that frame.
    void Reload() {
        world.engine().LoadScene("Game");
        world.Step();
        ASSERT_FALSE(world.engine().fatalError()) << *world.engine().fatalError();
    }

    // After NextLevel or Restart: steps through the loading scene until the game scene is back.
    void ThroughLoading() {
        for (int frame = 0; frame < 60 * 20; ++frame) {
            world.Step();
            if (world.engine().activeScene().name() == "Game" && GameManager::Instance()) return;
        }
        FAIL() << "the game scene did not come back through the loading scene";
    }

    GameManager& round() { return *GameManager::Instance(); }
    Player& player() { return *world.engine().FindFirst<Player>(); }
    Character& fighter(const std::string& name) {
        return *world.engine().FindObject(name, true)->GetComponent<Character>();
    }
    LevelsController& levels() { return *world.engine().FindFirst<LevelsController>(); }
    std::string activeLevel() {
        const Level* level = levels().currentLevel();
        return level ? level->object().name() : "none";
    }
    template <typename T>
    T& screen() {
        return *world.engine().FindFirst<T>(true);
    }
    Label& countdown() {
        return *world.engine().FindObject("Countdown", true)->GetComponent<Label>();
    }
    // A score gain reported by the fighter's combo tracker.
    void Score(const std::string& name, float value) {
        Character& c = fighter(name);
        c._comboController->OnScoreChanged.Raise(&c, value);
    }
    int Stored(const char* key, int fallback = -99) {
        return world.engine().prefs().GetInt(key, fallback);
    }
};

}  // namespace ps::test

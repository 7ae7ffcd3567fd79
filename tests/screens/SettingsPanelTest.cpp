// The settings panel of the shipped HUD, opened from the main menu and used with taps, and what
// each setting changes: the HUD canvas's scale, the camera shake, and the fighters' palette look
// (body colour, scoreboard name, tag over the head, ring on the floor).
#include <filesystem>
#include <string>
#include <vector>

#include "camera/CameraShake.h"
#include "fighters/Character.h"
#include "persistence/GameKeys.h"
#include "persistence/StaticData.h"
#include "platform/input/PointerEvent.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/PrefabLibrary.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiEventSystem.h"
#include "screens/FighterMarks.h"
#include "screens/GameplayScreen.h"
#include "screens/LosePopup.h"
#include "screens/MainMenuScreen.h"
#include "screens/SettingsPanel.h"
#include "ui/GuiManager.h"
#include "ui/ScreenTestSupport.h"

namespace ps {
namespace {

class SettingsPanelTest : public test::ScreenTest {
protected:
    SettingsPanelTest() {
        const std::filesystem::path shipped = PROPSTORM_ASSET_DIR;
        for (const char* file : {"Localization.xml", "prefabs/Hud.json"}) {
            std::filesystem::create_directories((world.assets().path() / file).parent_path());
            std::filesystem::copy_file(shipped / file, world.assets().path() / file,
                                       std::filesystem::copy_options::overwrite_existing);
        }
        StaticData::Init();
        auto prefab = world.engine().prefabs().Load("Hud");
        EXPECT_TRUE(prefab) << prefab.error();
        hud = &world.engine().Instantiate(**prefab);
        world.Step();
        gui = GuiManager::Instance();
        panel = static_cast<SettingsPanel*>(gui->GetScreen<SettingsPanel>());
    }
    // A click in the middle of the button, through the event system.
    void Tap(const Button& button) {
        const UiRect r = button.GetComponent<RectTransform>()->pixelRect();
        const Vec2 centre{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
        auto& events = *world.engine().GetSystem<UiEventSystem>();
        events.InjectPointer({PointerEvent::kMouseId, PointerEvent::Phase::Down, centre, nullptr});
        events.InjectPointer({PointerEvent::kMouseId, PointerEvent::Phase::Up, centre, nullptr});
        world.Step();
    }
    void OpenPanel() {
        auto* menu = static_cast<MainMenuScreen*>(gui->GetScreen<MainMenuScreen>());
        Tap(*menu->_settingsButton);
        world.StepSeconds(0.6);  // its fade in: the buttons catch input once it is over
    }
    PrefsStore& prefs() { return world.engine().prefs(); }

    SceneObject* hud = nullptr;
    GuiManager* gui = nullptr;
    SettingsPanel* panel = nullptr;
};

TEST_F(SettingsPanelTest, TheMenuOpensThePanelWhoseButtonsStoreEachSettingAtOnce) {
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->object().activeSelf());
    OpenPanel();
    ASSERT_TRUE(panel->object().activeSelf());
    EXPECT_EQ(panel->_paletteValue->text, "Off");
    EXPECT_EQ(panel->_scaleValue->text, "100%");
    EXPECT_EQ(panel->_motionValue->text, "Off");
    EXPECT_FALSE(panel->_scaleDown->interactable);

    Tap(*panel->_palette);
    EXPECT_EQ(prefs().GetInt(GameKeys::COLOUR_BLIND_PALETTE, -1), 1);
    EXPECT_EQ(panel->_paletteValue->text, "On");
    Tap(*panel->_motion);
    EXPECT_EQ(prefs().GetInt(GameKeys::REDUCED_MOTION, -1), 1);
    EXPECT_EQ(panel->_motionValue->text, "On");

    // The scale, in steps, up to its limit; the canvas follows in the next frame.
    const Canvas& canvas = *hud->GetComponent<Canvas>();
    const float designed = canvas.scaleFactor();
    Tap(*panel->_scaleUp);
    Tap(*panel->_scaleUp);
    EXPECT_EQ(prefs().GetInt(GameKeys::UI_SCALE, -1), 120);
    EXPECT_EQ(panel->_scaleValue->text, "120%");
    EXPECT_FLOAT_EQ(canvas.scaleFactor(), designed * 1.2f);
    for (int i = 0; i < 4; ++i) Tap(*panel->_scaleUp);  // the last one is not interactable
    EXPECT_EQ(prefs().GetInt(GameKeys::UI_SCALE, -1), 150);
    EXPECT_FALSE(panel->_scaleUp->interactable);
    // A 540x960 window has room for a fifth more (Hud.json's minimumSize), not for half.
    EXPECT_FLOAT_EQ(canvas.appliedUserScale(), 1.2f);
    Tap(*panel->_scaleDown);
    EXPECT_EQ(prefs().GetInt(GameKeys::UI_SCALE, -1), 140);

    // Reduced motion is the preference the camera shake reads every frame.
    CameraShake shake;
    shake.ReadPreference(prefs());
    shake.Kick();
    EXPECT_FALSE(shake.shaking());

    Tap(*panel->_close);
    world.StepSeconds(0.6);
    EXPECT_FALSE(panel->object().activeSelf());
    // Taken off again, the scale is the designed one to the pixel.
    StaticData::SetUiScalePercent(100);
    world.Step();
    EXPECT_EQ(canvas.scaleFactor(), designed);
}

// A fighter without its companions (move, weapon, tornado): only what the HUD reads of it.
struct BareFighter : Character {
    void onCreate() override {}
    void onBegin() override {}
    void onDestroyed() override {}
};

// Fighters with the body parts a scene colours, before a camera at the origin looking along +Z.
class FighterMarksTest : public SettingsPanelTest {
protected:
    FighterMarksTest() {
        SceneObject& cam = world.Create("Camera");
        cam.SetTag("MainCamera");
        cam.AddComponent<Camera>();
        for (int i = 0; i < 3; ++i) {
            SceneObject& f = world.Create("Fighter" + std::to_string(i));
            f.SetPosition(Vec3(static_cast<float>(i) - 1.0f, 0.0f, 10.0f));
            SceneObject& body = world.Create("body", &world.Create("Model", &f));
            for (const char* part : {"Torso", "arm_l", "arm_r"}) {
                SceneObject& o = world.Create(part, &body);
                SceneObject& mesh = part[0] == 'T' ? o : world.Create("Sleeve", &o);
                mesh.AddComponent<MeshRenderer>().color = kSceneColour;
            }
            fighters.push_back(&f.AddComponent<BareFighter>());
        }
        gui->HideScreen<MainMenuScreen>();
        gui->ShowScreen<GameplayScreen>();
        world.Step();
        screen = static_cast<GameplayScreen*>(gui->GetScreen<GameplayScreen>());
        screen->SetScoreboard(fighters);
        world.Step();
    }
    Color Part(int fighter, const char* path) const {
        return fighters[fighter]->object().FindChild(path)->GetComponent<MeshRenderer>()->color;
    }
    const SceneObject* Ring(int fighter) const { return fighters[fighter]->object().FindChild("PaletteRing"); }
    // The tag over a fighter: the HUD label with its scoreboard name, if one is shown.
    const Label* ShownTag(const std::string& name) const {
        for (const SceneObject* o : screen->object().children())
            if (const auto* label = o->GetComponent<Label>();
                label && o->activeSelf() && o->name().rfind("Tag ", 0) == 0 && label->text == name)
                return label;
        return nullptr;
    }

    static constexpr Color kSceneColour{0.85f, 0.22f, 0.2f, 1.0f};
    std::vector<Character*> fighters;
    GameplayScreen* screen = nullptr;
};

TEST_F(FighterMarksTest, ThePaletteRecoloursTagsAndRingsTheFightersAndComesOffAgain) {
    // Off (the default): the scene's look and nothing added.
    EXPECT_EQ(Part(1, "Model/body/Torso"), kSceneColour);
    EXPECT_EQ(Ring(1), nullptr);
    EXPECT_EQ(ShownTag("Red"), nullptr);
    const Color rowColour = screen->NameLabelOf(fighters[1])->color;

    StaticData::SetColourBlindPalette(true);
    world.Step();
    for (int i = 1; i < 3; ++i) {
        SCOPED_TRACE(i);
        const Color palette = FighterMarks::kPalette[static_cast<std::size_t>(i)];
        for (const char* part : FighterMarks::kBodyParts) EXPECT_EQ(Part(i, part), palette) << part;
        EXPECT_EQ(screen->NameLabelOf(fighters[i])->color, palette);  // so the lose popup's name too
        ASSERT_NE(Ring(i), nullptr);
        EXPECT_TRUE(Ring(i)->activeSelf());
        EXPECT_EQ(Ring(i)->FindChild("Fill")->GetComponent<MeshRenderer>()->color, palette);
    }
    const Label* red = ShownTag("Red");  // the row's name as the scoreboard shows it
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->color, FighterMarks::kPalette[1]);
    EXPECT_NE(LosePopup::CauseText({DeathCause::Kind::Hammer, fighters[1]}, nullptr).find("#d55e00"),
              std::string::npos);
    // Over its head on screen, and hidden once it is behind the camera.
    const UiRect tagRect = red->GetComponent<RectTransform>()->pixelRect();
    EXPECT_GT(tagRect.y + tagRect.height, 0.0f);
    EXPECT_LT(tagRect.y, 480.0f);  // window y runs down: above the middle
    fighters[1]->object().SetPosition(Vec3(0.0f, 0.0f, -5.0f));
    world.Step();
    EXPECT_EQ(ShownTag("Red"), nullptr);

    StaticData::SetColourBlindPalette(false);
    world.Step();
    EXPECT_EQ(Part(1, "Model/body/Torso"), kSceneColour);
    EXPECT_EQ(screen->NameLabelOf(fighters[1])->color, rowColour);
    EXPECT_FALSE(Ring(1)->activeSelf());
    EXPECT_EQ(ShownTag("Blue"), nullptr);
}

}  // namespace
}  // namespace ps

// Every screen of the shipped HUD, in every window shape and language, measured with the shipped
// fonts: no two texts or buttons overlap and nothing leaves the window. The elements are found by
// walking what is drawn, so widgets added to Hud.json later are covered as they come.
//
// What counts (docs/ui-screens.md, "Layout check"):
// - a label's rectangle is the extent of its drawn text, not its box (a box may be wider than
//   its words, and only the words can cover anything);
// - a button's rectangle is its whole box (a thumb lands anywhere on it), and the text of a label
//   inside a button must stay within that button;
// - the stick's base and the banner strip are rectangles too;
// - an element and its own ancestors never count as overlapping;
// - a full-window image at least half opaque (a popup's dim, the menu's backdrop) hides
//   everything drawn before it.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>

#include <fontconfig/fontconfig.h>

#include "ads/AdsController.h"
#include "ads/BannerStrip.h"
#include "app/UiFonts.h"
#include "app/UiRenderer.h"
#include "fighters/Character.h"
#include "fighters/SimpleJoystick.h"
#include "persistence/GameKeys.h"
#include "persistence/StaticData.h"
#include "platform/ads/AdSettings.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/scene/PrefabLibrary.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectFrame.h"
#include "platform/ui/RectTransform.h"
#include "screens/GameplayScreen.h"
#include "screens/LosePopup.h"
#include "screens/MainMenuScreen.h"
#include "screens/SettingsPanel.h"
#include "screens/WinPopup.h"
#include "ui/GuiManager.h"
#include "ui/ScreenTestSupport.h"
#include "localization/QvLocalizationManager.h"
#include "ui/ToastMessage.h"

namespace ps {
namespace {

constexpr float kSlack = 0.5f;  // [px] rounding of the layout; less is not an overlap

struct Element {
    std::string name;  // the object's path under the canvas
    const SceneObject* object = nullptr;
    UiRect rect;
    const SceneObject* button = nullptr;  // a label's nearest button ancestor
};

std::string PathOf(const SceneObject& o) {
    std::string path = o.name();
    for (const SceneObject* p = o.parent(); p && p->parent(); p = p->parent())
        path = p->name() + "/" + path;
    return path;
}

bool IsAncestor(const SceneObject* maybe, const SceneObject* of) {
    for (const SceneObject* p = of; p; p = p->parent())
        if (p == maybe) return true;
    return false;
}

float Overlap(const UiRect& a, const UiRect& b) {
    const float w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    const float h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return std::min(w, h);
}

bool Inside(const UiRect& inner, const UiRect& outer) {
    return inner.x >= outer.x - kSlack && inner.y >= outer.y - kSlack &&
           inner.x + inner.width <= outer.x + outer.width + kSlack &&
           inner.y + inner.height <= outer.y + outer.height + kSlack;
}

std::string Describe(const UiRect& r) {
    std::ostringstream out;
    out << "(" << r.x << ", " << r.y << " " << r.width << "x" << r.height << ")";
    return out.str();
}

// The elements of what the canvases draw now, walked as the draw data is built.
class ElementWalk {
public:
    ElementWalk(float width, float height) : window_{0, 0, width, height} {}

    std::vector<Element> Run() {
        Canvas::ForEachRootInDrawOrder([&](Canvas& canvas) {
            Visit(canvas.object(), canvas.RootFrame(), UiGroup::State{}, nullptr, nullptr);
        });
        return std::move(elements_);
    }

private:
    void Visit(const SceneObject& o, const RectFrame& frame, UiGroup::State state,
               const SceneObject* button, const SimpleJoystick* stick) {
        for (const auto& c : o.components())
            if (const auto* group = dynamic_cast<const UiGroup*>(c.get()); group && group->enabled())
                state = group->Combine(state);
        const UiRect rect = frame.ToWindow();
        const float scale = std::abs(frame.scale.y);
        if (const auto* s = o.GetComponent<SimpleJoystick>(); s && s->enabled()) stick = s;
        const auto* image = o.GetComponent<Image>();
        const float imageAlpha = image && image->enabled() ? image->color.a * state.alpha : 0.0f;
        if (imageAlpha >= 0.5f && Inside(window_, rect)) elements_.clear();  // a backdrop
        const auto* ownButton = o.GetComponent<Button>();
        const bool isButton = ownButton && ownButton->enabled() && state.alpha > 0.0f;
        const bool isStickBase = stick && image && stick->JoystickBase.get() == image && imageAlpha > 0;
        bool isStrip = false;
        for (const auto& c : o.components())
            if (const auto* strip = dynamic_cast<const Bottom*>(c.get()))
                isStrip = strip->_bannerBack.get() == image && rect.height > 0.0f;
        if (isButton || isStickBase || isStrip) elements_.push_back({PathOf(o), &o, rect, nullptr});
        if (isButton) button = &o;
        if (const auto* label = o.GetComponent<Label>();
            label && label->enabled() && !label->text.empty() && label->color.a * state.alpha > 0.0f) {
            const TextBlock& block = label->Layout(rect, scale);
            bool any = false;
            float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            for (const UiTextRun& run : block.runs) {
                const Vec2 size = Ui::Measurer().Measure(run.text, run.size, run.bold);
                if (!any) x0 = run.x, y0 = run.y, x1 = run.x + size.x, y1 = run.y + size.y;
                x0 = std::min(x0, run.x), y0 = std::min(y0, run.y);
                x1 = std::max(x1, run.x + size.x), y1 = std::max(y1, run.y + size.y);
                any = true;
            }
            if (any)
                elements_.push_back({PathOf(o) + " \"" + label->text + "\"", &o,
                                     {x0, y0, x1 - x0, y1 - y0}, button});
        }
        for (const SceneObject* child : o.children()) {
            if (!child->activeInHierarchy() || child->IsDestroyed()) continue;
            const auto* childRect = child->GetComponent<RectTransform>();
            Visit(*child, childRect ? childRect->ChildFrame(frame) : frame, state, button, stick);
        }
    }

    UiRect window_;
    std::vector<Element> elements_;
};

// Every fault of one screen, one line each.
std::vector<std::string> Faults(const std::vector<Element>& elements, const UiRect& window) {
    std::vector<std::string> faults;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const Element& a = elements[i];
        if (!Inside(a.rect, window))
            faults.push_back(a.name + " " + Describe(a.rect) + " leaves the window");
        if (a.button) {
            const auto* rt = a.button->GetComponent<RectTransform>();
            if (rt && !Inside(a.rect, rt->pixelRect()))
                faults.push_back(a.name + " " + Describe(a.rect) + " spills out of its button " +
                                 Describe(rt->pixelRect()));
        }
        for (std::size_t j = i + 1; j < elements.size(); ++j) {
            const Element& b = elements[j];
            if (IsAncestor(a.object, b.object) || IsAncestor(b.object, a.object)) continue;
            if (Overlap(a.rect, b.rect) > kSlack)
                faults.push_back(a.name + " " + Describe(a.rect) + " overlaps " + b.name + " " +
                                 Describe(b.rect));
        }
    }
    return faults;
}

class HudLayoutTest : public test::ScreenTest {
protected:
    // The shipped fonts, baked once: the same atlas the window draws with.
    static void SetUpTestSuite() {
        fonts_ = std::make_unique<app::UiFonts>(app::LoadUiFonts(PROPSTORM_ASSET_DIR, {}, {}));
        measurer_ = std::make_shared<app::ImGuiTextMeasurer>(fonts_->ui);
    }
    static void TearDownTestSuite() {
        measurer_.reset();
        fonts_.reset();
        FcFini();  // the font lookup's configuration, kept by fontconfig until asked to let go
    }

    HudLayoutTest() {
        const std::filesystem::path shipped = PROPSTORM_ASSET_DIR;
        for (const char* file : {"Localization.xml", "prefabs/Hud.json", "prefabs/Joystick.json"}) {
            std::filesystem::create_directories((world.assets().path() / file).parent_path());
            std::filesystem::copy_file(shipped / file, world.assets().path() / file,
                                       std::filesystem::copy_options::overwrite_existing);
        }
        Ui::SetTextMeasurer(measurer_);
    }

    // The banner as the ad service sizes it for this window (docs/ads.md); the strip hears it
    // through the ads controller, as in the game.
    static float BannerPixels(int width) {
        const AdSettings s;
        const double density = Device::Dpi() / 160.0;
        const double dp =
            std::clamp(width / density * s.bannerWidthRatio, s.bannerMinHeight, s.bannerMaxHeight);
        return static_cast<float>(std::lround(dp * density));
    }

    static inline std::unique_ptr<app::UiFonts> fonts_;
    static inline std::shared_ptr<const TextMeasurer> measurer_;
};

TEST_F(HudLayoutTest, NoScreenOverlapsOrLeavesTheWindowInAnyShapeOrLanguage) {
    ASSERT_TRUE(fonts_->ui && fonts_->cjk)
        << "the shipped fonts (DejaVu Sans, WenQuanYi Micro Hei) are not installed";
    const struct {
        int width, height;
    } shapes[] = {{540, 960}, {360, 640}, {960, 540}, {1280, 720}};
    StaticData::Init();
    // As designed, and at the largest UI scale, held to the room each window has (Hud.json's
    // minimumSize): portrait windows grow by a fifth, the landscape ones have none to spare.
    for (const int scale : {100, 150}) {
        for (const char* lang : {"en", "ru", "zh", "ja", "de", "pt"}) {
            StaticData::SetUiScalePercent(scale);
            // A fresh HUD per language: labels read their texts when they begin.
            Device::SetScreen(540, 960, 160);
            Device::SetLanguageOverride(lang);
            StaticData::SetMoney(123456.0f);  // six digits: a rich player
            ASSERT_TRUE(world.engine().prefs().SetInt(GameKeys::FAKE_CURRENT_LEVEL, 128));
            auto& ads = world.Create("Ads").AddComponent<AdsController>();
            auto hudPrefab = world.engine().prefabs().Load("Hud");
            auto stickPrefab = world.engine().prefabs().Load("Joystick");
            ASSERT_TRUE(hudPrefab && stickPrefab);
            SceneObject& hud = world.engine().Instantiate(**hudPrefab);
            // As the game scene places it: over the gameplay screen, under the menu and popups.
            world.engine().Instantiate(**stickPrefab, {.parent = &hud}).SetSiblingIndex(1);
            world.Step();
            GuiManager* gui = GuiManager::Instance();
            ASSERT_NE(gui, nullptr);
            auto* play = static_cast<GameplayScreen*>(gui->GetScreen<GameplayScreen>());
            std::vector<Character*> fighters;
            for (int i = 0; i < 6; ++i) {
                SceneObject& o = world.Create("Fighter" + std::to_string(i));
                o.SetActive(false);
                fighters.push_back(&o.AddComponent<Character>());
            }
            // Each screen as the game shows it; `toast` lays the strip over the win popup, where
            // the rewarded video's "watch to the end" appears.
            const struct {
                const char* name;
                std::function<void()> show;
            } screens[] = {
                {"menu", [&] {}},
                {"settings", [&] { gui->ShowScreen<SettingsPanel>(); }},
                {"hud",
                 [&] {
                     gui->HideScreen<SettingsPanel>();
                     gui->HideScreen<MainMenuScreen>();
                     gui->ShowScreen<GameplayScreen>();
                     world.Step();
                     play->SetScoreboard(fighters);
                     play->SetCountdown(0);  // "START!", the widest
                     play->ShowTornadoAlert();
                 }},
                {"win", [&] { gui->ShowScreen<WinPopup>(); }},
                {"toast",
                 [&] {
                     ToastMessage::ShowCustom(
                         std::string(QvTools::QvLocalizationManager::Instance()->GetLocalText("ad_skipped")));
                 }},
                {"lose",
                 [&] {
                     world.StepSeconds(1.0);  // the toast is gone
                     gui->HideScreen<WinPopup>();
                     // The longest cause: a fighter named in its colour.
                     DeathCause cause{DeathCause::Kind::Hammer, {}};
                     cause.by = fighters[1];
                     static_cast<LosePopup*>(gui->GetScreen<LosePopup>())->ShowCause(cause, nullptr);
                     gui->ShowScreen<LosePopup>();
                 }},
            };
            for (const auto& screen : screens) {
                screen.show();
                world.StepSeconds(0.6);
                for (const auto& shape : shapes) {
                    Device::SetScreen(shape.width, shape.height, 160);
                    ads.OnSetAdBannerHeight.Raise(BannerPixels(shape.width));  // a banner loaded
                    const float applied = hud.GetComponent<Canvas>()->appliedUserScale();
                    EXPECT_GE(applied, scale == 100 || shape.width > shape.height ? 1.0f : 1.2f);
                    EXPECT_LE(applied, static_cast<float>(scale) / 100.0f);
                    const UiRect window{0, 0, static_cast<float>(shape.width),
                                        static_cast<float>(shape.height)};
                    const auto elements = ElementWalk(window.width, window.height).Run();
                    EXPECT_FALSE(elements.empty());
                    for (const std::string& fault : Faults(elements, window))
                        ADD_FAILURE() << scale << "% " << screen.name << " " << shape.width << "x" << shape.height
                                      << " " << lang << ": " << fault;
                }
            }
            world.engine().Destroy(hud);
            world.engine().Destroy(ads.object());
            for (Character* f : fighters) world.engine().Destroy(f->object());
            auto* texts = QvTools::QvLocalizationManager::Instance();
            world.engine().Destroy(texts->object());  // the next language's is made anew
            world.Step();
        }
    }
}

}  // namespace
}  // namespace ps

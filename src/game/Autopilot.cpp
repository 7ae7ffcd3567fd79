#include "game/Autopilot.h"

#include <limits>
#include <vector>

#include "ai/Ai.h"
#include "arena/Barrel.h"
#include "arena/Coin.h"
#include "arena/Prop.h"
#include "fighters/InputsManager.h"
#include "fighters/Player.h"
#include "platform/input/PointerEvent.h"
#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavigationWorld.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiGroup.h"
#include "round/GameManager.h"
#include "ui/GuiManager.h"
#include "ui/LosePopup.h"
#include "ui/MainMenuScreen.h"
#include "ui/WinPopup.h"

namespace ps {

namespace {

constexpr int kFinger = 0;
constexpr float kCoinReach = 1.5f;  // [m] a coin this close is worth the detour
constexpr float kHammerClearance = 2.6f;  // [m] keep this far from a computer fighter
constexpr float kBarrelClearance = 2.8f;  // [m] a barrel's blast reaches 2 m past its edge
constexpr int kTapEvery = 20;           // frames between taps on a button

// The button of the first screen that is fully shown and takes input, or null.
Button* VisibleButton() {
    GuiManager* gui = GuiManager::Instance();
    if (!gui) return nullptr;
    auto ready = [](GuiScreen* screen) {
        if (!screen || !screen->object().activeInHierarchy()) return false;
        const UiGroup::State state = UiGroup::EffectiveAt(screen->object());
        return state.alpha >= 1.0f && state.interactable && state.catchesInput;
    };
    if (auto* win = static_cast<WinPopup*>(gui->GetScreen<WinPopup>()); ready(win)) return win->_next.get();
    if (auto* lose = static_cast<LosePopup*>(gui->GetScreen<LosePopup>()); ready(lose))
        return lose->_restart.get();
    if (auto* menu = static_cast<MainMenuScreen*>(gui->GetScreen<MainMenuScreen>()); ready(menu))
        return menu->_playButton.get();
    return nullptr;
}

// The intact barrels.
std::vector<const Barrel*> IntactBarrels(Engine& engine) {
    std::vector<const Barrel*> out;
    for (Barrel* barrel : engine.FindAll<Barrel>())
        if (Prop* prop = barrel->object().GetComponent<Prop>(); prop && !prop->IsDead()) out.push_back(barrel);
    return out;
}

// The first of `barrels` within `radius` of `at` (across the floor), or null.
const Barrel* NearBarrel(const std::vector<const Barrel*>& barrels, const Vec3& at, float radius) {
    for (const Barrel* barrel : barrels) {
        const Vec3 d = barrel->object().position() - at;
        if (glm::length(Vec2(d.x, d.z)) < radius) return barrel;
    }
    return nullptr;
}

}  // namespace

void Autopilot::Press(Engine& engine, float x, float y) {
    PointerEvents::Push({kFinger, PointerEvent::Phase::Down, {x, y}, Camera::Main(engine)});
    pressed_ = true;
    pressX_ = x;
    pressY_ = y;
    heldFrames_ = 0;
}

void Autopilot::MoveTo(Engine& engine, float x, float y) {
    PointerEvents::Push({kFinger, PointerEvent::Phase::Move, {x, y}, Camera::Main(engine)});
}

void Autopilot::Release(Engine& engine) {
    if (!pressed_) return;
    PointerEvents::Push({kFinger, PointerEvent::Phase::Up, {pressX_, pressY_}, Camera::Main(engine)});
    pressed_ = false;
}

void Autopilot::BeforeFrame(Engine& engine) {
    if (tapCooldown_ > 0) --tapCooldown_;
    GameManager* round = GameManager::Instance();
    if (!round) {
        Release(engine);
        return;
    }
    if (round->roundState() == GameManager::RoundState::Go) {
        Steer(engine);
        return;
    }
    Release(engine);
    TapVisibleButton(engine);
}

bool Autopilot::TapVisibleButton(Engine& engine) {
    if (tapCooldown_ > 0) return false;
    Button* button = VisibleButton();
    auto* rect = button ? button->object().GetComponent<RectTransform>() : nullptr;
    if (!rect) return false;
    const UiRect r = rect->pixelRect();
    const float x = r.x + r.width / 2, y = r.y + r.height / 2;
    PointerEvents::Push({kFinger, PointerEvent::Phase::Down, {x, y}, Camera::Main(engine)});
    PointerEvents::Push({kFinger, PointerEvent::Phase::Up, {x, y}, Camera::Main(engine)});
    tapCooldown_ = kTapEvery;
    return true;
}

void Autopilot::Steer(Engine& engine) {
    GameManager* round = GameManager::Instance();
    Player* player = round->_player.get();
    InputsManager* inputs = InputsManager::Instance();
    SimpleJoystick* stick = inputs ? inputs->MoveJoystick() : nullptr;
    const Camera* camera = Camera::Main(engine);
    if (!player || player->IsDead() || !stick || !camera) {
        Release(engine);
        return;
    }
    const Vec3 at = player->object().position();
    const std::vector<const Barrel*> barrels = IntactBarrels(engine);
    auto flat = [](Vec3 v) { return Vec3(v.x, 0.0f, v.z); };

    // Where to: a coin close by, else the nearest intact prop.
    Vec3 goal = at;
    float best = std::numeric_limits<float>::max();
    for (Coin* coin : engine.FindAll<Coin>()) {
        const Collider* trigger = coin->_col.get();
        if (!trigger || !trigger->enabled()) continue;
        const float d = glm::length(flat(coin->object().position() - at));
        if (d < kCoinReach && d < best) best = d, goal = coin->object().position();
    }
    if (best == std::numeric_limits<float>::max())
        for (Prop* prop : engine.FindAll<Prop>()) {
            if (prop->IsDead() || prop->object().GetComponent<Barrel>() ||
                NearBarrel(barrels, prop->object().position(), kBarrelClearance))
                continue;
            const float d = glm::length(flat(prop->object().position() - at));
            if (d < best) best = d, goal = prop->object().position();
        }
    // Around obstacles: head for the next turn of the walk there.
    if (const NavMesh* mesh = NavigationWorld::Of(engine).mesh())
        if (auto next = mesh->NextWaypoint(at, goal, {3.0f, 2.0f, 3.0f})) goal = *next;
    Vec3 wish = flat(goal - at);
    if (glm::length(wish) > 0.0f) wish = glm::normalize(wish);
    // Away from every computer fighter's hammer and every barrel that comes too close (the
    // player's own hammer would set a barrel off right next to it).
    auto keepClear = [&](const Vec3& from, float clearance) {
        const Vec3 away = flat(at - from);
        const float d = glm::length(away);
        if (d > 0.0f && d < clearance) wish += away / d * (2.0f * (clearance - d) / clearance);
    };
    for (Ai* ai : engine.FindAll<Ai>()) keepClear(ai->object().position(), kHammerClearance);
    // A barrel in reach is a hard stop: the hammer strikes whatever is in front, and the blast
    // is wider than the hammer's reach. Walk straight away from it.
    if (const Barrel* barrel = NearBarrel(barrels, at, kBarrelClearance)) {
        wish = flat(at - barrel->object().position());
        if (glm::length(wish) == 0.0f) wish = Vec3(0, 0, -1);
    }

    // The stick is read through the camera: turn the wish back into the stick's own axes.
    const Vec3 right = glm::normalize(flat(camera->object().rotation() * Vec3(1, 0, 0)));
    const Vec3 forward = glm::normalize(flat(camera->object().rotation() * Vec3(0, 0, 1)));
    Vec2 axes(glm::dot(wish, right), glm::dot(wish, forward));
    if (glm::length(axes) > 0.0f) axes = glm::normalize(axes) * 0.9f;

    // Half a bar starts a (shorter) tornado: worth it at once.
    const bool charged = player->_ultimate && player->_ultimate->Charge() >= 50.0f &&
                         !player->_ultimate->enabled();
    if (pressed_ && charged && heldFrames_ > 2) {
        Release(engine);  // the release fires the tornado
        return;
    }
    auto* base = stick->JoystickBase ? stick->JoystickBase->object().GetComponent<RectTransform>() : nullptr;
    if (!base) return;
    if (!pressed_) {
        const UiRect r = base->pixelRect();
        Press(engine, r.x + r.width / 2, r.y + r.height / 2);
        return;
    }
    ++heldFrames_;
    const UiRect canvas = base->canvasRect();
    const float pixelsPerUnit = canvas.width > 0.0f ? base->pixelRect().width / canvas.width : 1.0f;
    const float range = stick->MovementRange * pixelsPerUnit;
    MoveTo(engine, pressX_ + axes.x * range, pressY_ - axes.y * range);
}

}  // namespace ps

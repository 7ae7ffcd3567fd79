#include "game/Autopilot.h"

#include <algorithm>
#include <cmath>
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
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Layers.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiGroup.h"
#include "round/GameManager.h"
#include "screens/LosePopup.h"
#include "screens/MainMenuScreen.h"
#include "screens/WinPopup.h"
#include "ui/GuiManager.h"

namespace ps {

namespace {

constexpr int kFinger = 0;
constexpr int kTapEvery = 20;            // frames between taps on a button
constexpr float kDeflection = 0.9f;      // of the stick's range
constexpr int kMaxReactionFrames = 600;  // ten seconds

// Where to go.
constexpr float kCoinReach = 1.5f;      // [m] a coin this close is worth the detour
constexpr float kClusterRadius = 2.0f;  // [m] props this close to a target count as its cluster
constexpr float kClusterWeight = 0.8f;  // [m] a neighbour makes a target look this much nearer
constexpr float kTornadoClusterWeight = 2.0f;  // [m] the same while the tornado runs
constexpr float kRivalPenalty = 6.0f;          // [m] added when a fighter gets there first
constexpr float kSpeedRatio = 3.2f / 5.5f;  // a fighter's speed over the player's (their configs)
constexpr float kKeepTarget = 1.0f;         // [m] a new target must look this much better
constexpr float kStrikeReach = 1.5f;        // [m] a walk ending this close to a prop reaches it
constexpr std::size_t kPathChecks = 4;      // best-looking targets whose walk is searched
const Vec3 kMeshSearch{3.0f, 2.0f, 3.0f};
constexpr float kBodyHalfWidth = 0.35f;  // [m] the player's capsule, a little narrower
constexpr float kRayHeight = 0.5f;       // [m] above the feet

// What to keep clear of.
constexpr float kHammerAhead = 0.9f;       // [m] a fighter's hammer strikes this far ahead
constexpr float kHammerClearance = 2.0f;   // [m] from that point
constexpr float kBodyClearance = 1.6f;     // [m] from a fighter's middle
constexpr float kTornadoClearance = 3.8f;  // [m] its tornado is 2.5 m wide, the player 0.4 m
constexpr float kTornadoSoon = 94.0f;      // a fighter this charged fires at its next prop
constexpr float kBlastClearance = 2.8f;    // [m] a barrel's blast reaches 2 m past its edge
constexpr float kHammerReach = 2.4f;      // [m] the player's hammer strikes a barrel this far ahead
constexpr float kHammerHalfWidth = 1.2f;  // [m] and this far to either side
constexpr float kStrikeStand = 1.3f;      // [m] where the player stands to strike a prop
constexpr float kFighterByBarrel = 2.6f;  // [m] a fighter this close may set a barrel off
constexpr float kRepulsion = 3.0f;        // strength of the push away from a danger
constexpr float kCloseShare = 0.7f;       // within this share of a clearance, only flee

// The tornado.
constexpr float kTornadoReach = 4.0f;        // [m] props this close are swept in a moment
constexpr int kTornadoProps = 1;             // fire with this many in reach
constexpr float kTornadoBarrelClear = 3.2f;  // [m] never fire with an intact barrel this close

// Headway.
constexpr int kHeadwayFrames = 30;  // the window
constexpr float kHeadway = 0.5f;    // [m] less than this in a window is being stuck
constexpr int kBanFrames = 120;     // a target without headway is left this long
constexpr int kSidestepFrames = 18;

Vec3 Flat(Vec3 v) {
    return Vec3(v.x, 0.0f, v.z);
}
float FlatDistance(const Vec3& a, const Vec3& b) {
    return glm::length(Flat(a - b));
}

// The button of the first screen that is fully shown and takes input, or null.
Button* VisibleButton() {
    GuiManager* gui = GuiManager::Instance();
    if (!gui) return nullptr;
    auto ready = [](GuiScreen* screen) {
        if (!screen || !screen->object().activeInHierarchy()) return false;
        const UiGroup::State state = UiGroup::EffectiveAt(screen->object());
        return state.alpha >= 1.0f && state.interactable && state.catchesInput;
    };
    if (auto* win = static_cast<WinPopup*>(gui->GetScreen<WinPopup>()); ready(win))
        return win->_next.get();
    if (auto* lose = static_cast<LosePopup*>(gui->GetScreen<LosePopup>()); ready(lose))
        return lose->_restart.get();
    if (auto* menu = static_cast<MainMenuScreen*>(gui->GetScreen<MainMenuScreen>()); ready(menu))
        return menu->_playButton.get();
    return nullptr;
}

// Listed (active or not) and still where a walk of the active objects would find it.
template <typename T>
T* Walked(const Ref<T>& ref) {
    T* t = ref.get();
    return t && !t->IsDestroyed() && t->object().activeInHierarchy() ? t : nullptr;
}

template <typename T>
void ListAll(Engine& engine, std::vector<Ref<T>>& out) {
    out.clear();
    for (T* t : engine.FindAll<T>(true)) out.emplace_back(t);
}

// What the pilot sees in one look.
struct View {
    std::vector<Vec3> barrels;  // intact barrels
    std::vector<Prop*> props;   // intact props that count (no barrels)
    struct Fighter {
        Vec3 at, forward;
        bool tornado;  // running, or about to
    };
    std::vector<Fighter> fighters;

    // Without look-ahead a tornado counts only once it runs.
    View(const std::vector<Ref<Prop>>& listedProps, const std::vector<Ref<Ai>>& listedFighters,
         bool lookAhead) {
        for (const Ref<Prop>& ref : listedProps) {
            Prop* prop = Walked(ref);
            if (!prop || prop->IsDead()) continue;
            if (prop->object().GetComponent<Barrel>())
                barrels.push_back(prop->object().position());
            else
                props.push_back(prop);
        }
        for (const Ref<Ai>& ref : listedFighters) {
            Ai* ai = Walked(ref);
            if (!ai) continue;
            const UltimateAttack* ultimate = ai->_ultimate.get();
            const bool tornado =
                ultimate &&
                (ultimate->enabled() || (lookAhead && ultimate->Charge() >= kTornadoSoon));
            Vec3 forward = Flat(ai->object().rotation() * Vec3(0, 0, 1));
            forward = glm::length(forward) > 0.0f ? glm::normalize(forward) : Vec3(0, 0, 1);
            fighters.push_back({ai->object().position(), forward, tornado});
        }
    }

    // A barrel lies where the player's hammer would strike it, standing at `at` and facing `facing`
    // (flat, unit length).
    bool BarrelAhead(const Vec3& at, const Vec3& facing) const {
        return std::any_of(barrels.begin(), barrels.end(), [&](const Vec3& b) {
            const Vec3 rel = Flat(b - at);
            const float ahead = glm::dot(rel, facing);
            const float aside = std::abs(rel.x * facing.z - rel.z * facing.x);
            return ahead > -0.5f && ahead < kHammerReach && aside < kHammerHalfWidth;
        });
    }
    // A barrel that a fighter may set off at any moment.
    bool Primed(const Vec3& barrel) const {
        return std::any_of(fighters.begin(), fighters.end(), [&](const Fighter& f) {
            return FlatDistance(f.at, barrel) < kFighterByBarrel;
        });
    }
    bool NearBarrel(const Vec3& at, float radius) const {
        return std::any_of(barrels.begin(), barrels.end(),
                           [&](const Vec3& b) { return FlatDistance(b, at) < radius; });
    }
    // A fighter's hammer or tornado could reach `at`.
    bool Dangerous(const Vec3& at) const {
        for (const Fighter& f : fighters) {
            if (f.tornado && FlatDistance(f.at, at) < kTornadoClearance) return true;
            if (FlatDistance(f.at + f.forward * kHammerAhead, at) < kHammerClearance) return true;
        }
        return false;
    }
    int PropsWithin(const Vec3& at, float radius, const Prop* except = nullptr) const {
        int n = 0;
        for (const Prop* p : props)
            if (p != except && FlatDistance(p->object().position(), at) < radius) ++n;
        return n;
    }
};

// A walk's length: to its first turn, then straight on.
float WalkLength(const NavMesh* mesh, const Vec3& from, const Vec3& to) {
    if (!mesh) return FlatDistance(from, to);
    const std::optional<Vec3> turn = mesh->NextWaypoint(from, to, kMeshSearch);
    if (!turn) return FlatDistance(from, to);
    return FlatDistance(from, *turn) + FlatDistance(*turn, to);
}

// What stops a walk: everything but the arena's floor, its props (the hammer breaks them on
// contact), fighters, coins and weapons.
LayerMask SolidLayers() {
    LayerMask mask{~0u};
    for (const char* name : {"Ground", "Prop", "Player", "Enemy", "Coin", "Weapon"})
        if (const std::optional<int> layer = Layers::NameToLayer(name))
            mask.bits &= ~(1u << *layer);
    return mask;
}

// The player fits along the straight line from `from` to `to`: nothing solid across it, at
// either side of the body.
bool ClearLine(PhysicsWorld& physics, LayerMask solid, const Vec3& from, const Vec3& to) {
    Vec3 along = Flat(to - from);
    const float length = glm::length(along);
    if (length < 0.01f) return true;
    along /= length;
    const Vec3 side = Vec3(-along.z, 0.0f, along.x) * kBodyHalfWidth;
    for (const Vec3& offset : {Vec3(0.0f), side, -side}) {
        const Vec3 origin = Vec3(from.x, from.y + kRayHeight, from.z) + offset;
        if (physics.Raycast(origin, along, length, solid)) return false;
    }
    return true;
}

// The prop to go for: the cheapest of the few best-looking that the player can walk up to, or
// `current` while it is nearly as good (a human does not dither between two). Without look-ahead
// it neither gives way to a fighter on the way to a prop nor minds a barrel by it.
template <typename IsBanned>
Prop* ChooseTarget(const View& view, const NavMesh* mesh, PhysicsWorld& physics, LayerMask solid,
                   const Vec3& at, bool tornado, bool lookAhead, Prop* current, IsBanned banned) {
    struct Candidate {
        Prop* prop;
        float cost;
        // In the props' list. Equal costs go later place first, on every C++ library: the order
        // the pilot's handicap was tuned with (the desktop's library happened to give it).
        std::size_t place;
    };
    // What a glance tells: the distance, less the cluster it stands in, more when a fighter will
    // be there first or stands guard by it.
    auto cost = [&](Prop* prop, float distance) {
        const Vec3 p = prop->object().position();
        float c = distance - (tornado ? kTornadoClusterWeight : kClusterWeight) *
                                 static_cast<float>(view.PropsWithin(p, kClusterRadius, prop));
        if (!tornado && lookAhead)
            for (const View::Fighter& f : view.fighters)
                if (FlatDistance(f.at, p) < distance * kSpeedRatio) {
                    c += kRivalPenalty;
                    break;
                }
        if (view.Dangerous(p)) c += kRivalPenalty;
        return c;
    };
    std::vector<Candidate> candidates;
    for (Prop* prop : view.props) {
        const Vec3 p = prop->object().position();
        if (banned(prop)) continue;
        // Struck from this side, would the hammer set a barrel off too?
        Vec3 facing = Flat(p - at);
        facing = glm::length(facing) > 0.01f ? glm::normalize(facing) : Vec3(0, 0, 1);
        if (lookAhead && view.BarrelAhead(p - facing * kStrikeStand, facing)) continue;
        candidates.push_back({prop, cost(prop, FlatDistance(at, p)), candidates.size()});
    }
    const std::size_t checks = std::min(kPathChecks, candidates.size());
    std::partial_sort(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(checks),
                      candidates.end(),
                      [](const Candidate& a, const Candidate& b) {
                          return a.cost < b.cost || (!(b.cost < a.cost) && a.place > b.place);
                      });
    // A closer look at the best few: can the player walk up to it, and how far is the walk?
    Prop* best = nullptr;
    float bestCost = std::numeric_limits<float>::max();
    float currentCost = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i < checks; ++i) {
        Prop* prop = candidates[i].prop;
        const Vec3 p = prop->object().position();
        float length = FlatDistance(at, p);
        if (!ClearLine(physics, solid, at, p) && mesh) {
            const std::optional<Vec3> end = mesh->WalkEnd(at, p, kMeshSearch);
            if (end && FlatDistance(*end, p) > kStrikeReach) continue;
            length = WalkLength(mesh, at, p);
        }
        const float c = cost(prop, length);
        if (prop == current) currentCost = c;
        if (c < bestCost) bestCost = c, best = prop;
    }
    if (current && currentCost < std::numeric_limits<float>::max() &&
        currentCost <= bestCost + kKeepTarget)
        return current;
    // Nothing within reach of the few: the nearest that is left, as a fighter would.
    if (!best && !candidates.empty()) best = candidates.front().prop;
    return best;
}

}  // namespace

std::optional<PilotKind> PilotKindNamed(std::string_view name) {
    if (name == "skilled") return PilotKind::Skilled;
    if (name == "novice") return PilotKind::Novice;
    return std::nullopt;
}

Autopilot::Profile Autopilot::ProfileOf(PilotKind kind) {
    switch (kind) {
        case PilotKind::Skilled:
            return {};
        case PilotKind::Novice:
            // A first-time player: 250 to 400 ms to take in the screen again, a thumb about 20
            // degrees off, and no thought of what comes next.
            return {.handicap = {.reactionMinFrames = 15,
                                 .reactionMaxFrames = 24,
                                 .aimNoiseDegrees = 20.0f},
                    .lookAhead = false};
    }
    return {};
}

Autopilot::Autopilot(PilotKind kind)
    : Autopilot(static_cast<std::uint64_t>(Random::Global().NextU32()) << 32 | 0x9e3779b9u,
                ProfileOf(kind)) {}

// The profile is the caller's, not a file's; still, keep it to what the pilot can use.
Autopilot::Autopilot(std::uint64_t seed, Profile profile) : profile_(profile), random_(seed) {
    Handicap& h = profile_.handicap;
    h.reactionMinFrames = std::clamp(h.reactionMinFrames, 1, kMaxReactionFrames);
    h.reactionMaxFrames = std::clamp(h.reactionMaxFrames, h.reactionMinFrames, kMaxReactionFrames);
    if (!std::isfinite(h.aimNoiseDegrees) || h.aimNoiseDegrees < 0.0f) h.aimNoiseDegrees = 0.0f;
    h.aimNoiseDegrees = std::min(h.aimNoiseDegrees, 180.0f);
}

Vec2 Autopilot::StickAxes(const Quat& cameraRotation, const Vec3& wish) {
    const Vec3 right = Flat(cameraRotation * Vec3(1, 0, 0));
    const Vec3 forward = Flat(cameraRotation * Vec3(0, 0, 1));
    const float det = right.x * forward.z - right.z * forward.x;
    if (std::abs(det) < 1e-4f || glm::length(Flat(wish)) == 0.0f) return Vec2(0.0f);
    const Vec2 axes((wish.x * forward.z - wish.z * forward.x) / det,
                    (right.x * wish.z - right.z * wish.x) / det);
    return glm::normalize(axes) * kDeflection;
}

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
    PointerEvents::Push(
        {kFinger, PointerEvent::Phase::Up, {pressX_, pressY_}, Camera::Main(engine)});
    pressed_ = false;
}

void Autopilot::ResetRound() {
    frame_ = 0;
    nextLook_ = 0;
    axes_ = Vec2(0.0f);
    fire_ = false;
    target_.reset();
    headwaySince_ = 0;
    headwayTarget_.reset();
    sidestepUntil_ = -1;
    banned_.clear();
    listed_.valid = false;
}

const Autopilot::Listing& Autopilot::Listed(Engine& engine) {
    if (listed_.valid && listed_.version == engine.hierarchyVersion()) return listed_;
    ListAll(engine, listed_.props);
    ListAll(engine, listed_.fighters);
    ListAll(engine, listed_.coins);
    listed_.version = engine.hierarchyVersion();
    listed_.valid = true;
    return listed_;
}

void Autopilot::BeforeFrame(Engine& engine) {
    if (tapCooldown_ > 0) --tapCooldown_;
    GameManager* round = GameManager::Instance();
    if (!round) {
        Release(engine);
        return;
    }
    if (round_ != round) {
        round_ = round;
        ResetRound();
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

bool Autopilot::Banned(const Prop* prop) const {
    return std::any_of(banned_.begin(), banned_.end(), [&](const Ban& ban) {
        return ban.prop.get() == prop && ban.until > frame_;
    });
}

void Autopilot::Look(Engine& engine) {
    GameManager* round = GameManager::Instance();
    Player* player = round->_player.get();
    const Vec3 at = player->object().position();
    const UltimateAttack* ultimate = player->_ultimate.get();
    const bool tornado = ultimate && ultimate->enabled();
    const bool lookAhead = profile_.lookAhead;
    const Listing& listed = Listed(engine);
    const View view(listed.props, listed.fighters, lookAhead);
    const NavMesh* mesh = NavigationWorld::Of(engine).mesh();

    // Headway: a target the player came no closer to is left for a while, and the pilot steps
    // aside (it may be caught on an edge, or kept off by a fighter in the way).
    if (Prop* current = target_.get(); current && current == headwayTarget_.get()) {
        const float distance = FlatDistance(at, current->object().position());
        if (frame_ - headwaySince_ >= kHeadwayFrames) {
            if (distance > headwayDistance_ - kHeadway) {
                banned_.push_back({Ref<Prop>(current), frame_ + kBanFrames});
                target_.reset();
                const float angle = random_.Range(0.0f, 6.2831853f);
                sidestep_ = Vec3(std::cos(angle), 0.0f, std::sin(angle));
                sidestepUntil_ = frame_ + kSidestepFrames;
            }
            headwayDistance_ = distance;
            headwaySince_ = frame_;
        }
    }
    std::erase_if(banned_, [&](const Ban& ban) { return !ban.prop || ban.until <= frame_; });

    // Where to: a coin close by and out of harm's way, else the best prop.
    PhysicsWorld& physics = PhysicsWorld::Of(engine);
    const LayerMask solid = SolidLayers();
    Prop* target = ChooseTarget(view, mesh, physics, solid, at, tornado, lookAhead, target_.get(),
                                [&](const Prop* p) { return Banned(p); });
    target_ = target;
    if (target && target != headwayTarget_.get()) {
        headwayTarget_ = target;
        headwayDistance_ = FlatDistance(at, target->object().position());
        headwaySince_ = frame_;
    }
    Vec3 goal = target ? target->object().position() : at;
    float coinDistance = kCoinReach;
    for (const Ref<Coin>& ref : listed.coins) {
        Coin* coin = Walked(ref);
        if (!coin) continue;
        const Collider* trigger = coin->_col.get();
        if (!trigger || !trigger->enabled()) continue;
        const Vec3 c = coin->object().position();
        const float d = FlatDistance(c, at);
        if (!tornado && d < coinDistance && !view.Dangerous(c) &&
            !(lookAhead && view.NearBarrel(c, kBlastClearance)))
            coinDistance = d, goal = c;
    }

    // Around obstacles: head for the next turn of the walk there.
    Vec3 wish(0.0f);
    if (frame_ < sidestepUntil_) {
        wish = sidestep_;
    } else if (FlatDistance(goal, at) > 0.05f) {
        if (mesh && !ClearLine(physics, solid, at, goal))
            if (auto next = mesh->NextWaypoint(at, goal, kMeshSearch)) goal = *next;
        wish = Flat(goal - at);
        if (glm::length(wish) > 0.0f) wish = glm::normalize(wish);
    }
    // Away from the fighters' hammers and tornadoes: a push that grows as the danger nears, and
    // nothing but the push once it is close.
    Vec3 push(0.0f);
    bool close = false;
    auto keepClear = [&](const Vec3& from, float clearance) {
        const Vec3 away = Flat(at - from);
        const float d = glm::length(away);
        if (d <= 0.0f || d >= clearance) return;
        push += away / d * (kRepulsion * (clearance - d) / clearance);
        close = close || d < clearance * kCloseShare;
    };
    for (const View::Fighter& f : view.fighters) {
        if (f.tornado) keepClear(f.at, kTornadoClearance);
        keepClear(f.at + f.forward * kHammerAhead, kHammerClearance);
        keepClear(f.at, kBodyClearance);
    }
    // Barrels: never where the hammer would strike one (turn along it instead), and away from one
    // a fighter may set off. Without look-ahead: out of a blast it is already in.
    for (const Vec3& barrel : view.barrels) {
        const Vec3 away = Flat(at - barrel);
        const float d = glm::length(away);
        const Vec3 out = d > 0.0f ? away / d : Vec3(0, 0, -1);
        if (!lookAhead) {
            if (d < Barrel::kRadius) {
                push += out * (kRepulsion * (Barrel::kRadius - d) / Barrel::kRadius);
                close = true;
            }
            continue;
        }
        if (d >= kBlastClearance) continue;
        if (glm::length(wish) > 0.0f && view.BarrelAhead(at, glm::normalize(wish)) &&
            glm::dot(wish, out) < 0.0f)
            wish -= out * glm::dot(wish, out);
        if (view.Primed(barrel) || d < kStrikeStand) {
            push += out * (kRepulsion * (kBlastClearance - d) / kBlastClearance);
            close = true;
        }
    }
    wish = close && glm::length(push) > 0.0f ? push : wish + push;

    // A thumb is a little off.
    const float noise =
        glm::radians(random_.Range(-profile_.handicap.aimNoiseDegrees,
                                   profile_.handicap.aimNoiseDegrees));
    const float c = std::cos(noise), s = std::sin(noise);
    wish = Vec3(c * wish.x - s * wish.z, 0.0f, s * wish.x + c * wish.z);
    const Vec2 axes = StickAxes(Camera::Main(engine)->object().rotation(), wish);
    axes_ = axes;

    // The tornado: as soon as it can start with props close by; never by a barrel.
    const float charge = ultimate ? ultimate->Charge() : 0.0f;
    const int inReach = view.PropsWithin(at, kTornadoReach);
    fire_ = !tornado && charge >= 50.0f &&
            !(lookAhead && view.NearBarrel(at, kTornadoBarrelClear)) && inReach >= kTornadoProps;

    nextLook_ = frame_ + random_.Range(profile_.handicap.reactionMinFrames,
                                       profile_.handicap.reactionMaxFrames + 1);
}

void Autopilot::Steer(Engine& engine) {
    GameManager* round = GameManager::Instance();
    Player* player = round->_player.get();
    InputsManager* inputs = InputsManager::Instance();
    SimpleJoystick* stick = inputs ? inputs->MoveJoystick() : nullptr;
    if (!player || player->IsDead() || !stick || !Camera::Main(engine)) {
        Release(engine);
        return;
    }
    if (frame_ >= nextLook_) Look(engine);
    ++frame_;

    if (pressed_ && fire_ && heldFrames_ > 2) {
        fire_ = false;
        Release(engine);  // the release fires the tornado
        return;
    }
    auto* base =
        stick->JoystickBase ? stick->JoystickBase->object().GetComponent<RectTransform>() : nullptr;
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
    MoveTo(engine, pressX_ + axes_.x * range, pressY_ - axes_.y * range);
}

}  // namespace ps

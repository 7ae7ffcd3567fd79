// Autopilot: a built-in pilot that plays the game through the same input a person gives: it puts
// a finger on the on-screen stick and drags it toward where the player should go, lifts the
// finger to fire the tornado (a release fires it), and taps the menu's play button and the
// popups' buttons. Everything it does is a pointer event in window pixels, pushed before the
// frame like the front end's.
//
// It plays like a quick human: it goes for the nearest props it can walk up to, preferring
// clusters and leaving alone the ones a computer fighter will reach first, picks up coins close
// by, keeps clear of the fighters' hammers and tornadoes and of barrels, fires the tornado when
// it is charged and many props stand around, and walks the navigation mesh's way around
// obstacles, choosing another target when it stops making headway. Like a human it looks again
// only every few frames (its reaction time) and its drag is a little off (aim noise); both come
// from its own generator, seeded from the run's, so a seeded run plays the same every time.
// A novice pilot (PilotKind::Novice) plays like a first-time player instead: slower, further
// off, and only reacting to where things are now.
// Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Random.h"
#include "platform/core/Ref.h"

namespace ps {

class Ai;
class Coin;
class Engine;
class GameManager;
class Prop;

// The kinds of pilot the command line offers (`--autoplay skilled`, the default, or `novice`).
enum class PilotKind : std::uint8_t { Skilled, Novice };

// The kind a name on the command line asks for, or none for an unknown name.
std::optional<PilotKind> PilotKindNamed(std::string_view name);

class Autopilot {
public:
    // How human the pilot is. The defaults win some rounds and lose some against the shipped
    // fighters; {1, 1, 0} plays as well as the pilot can.
    struct Handicap {
        int reactionMinFrames = 2;  // [frames, 1 to 600] shortest time between two looks
        int reactionMaxFrames = 6;  // [frames, reactionMinFrames to 600] longest time between looks
        float aimNoiseDegrees = 10.0f;  // [deg, 0 to 180] largest error of a drag's direction
    };

    // Everything that makes one kind of pilot play differently from another.
    struct Profile {
        Handicap handicap;
        // [on or off] On, it reads ahead: it leaves alone the props a fighter will reach first,
        // keeps clear of a tornado about to start, never strikes or walks with a barrel in its
        // hammer's way and steps away from a barrel a fighter may set off. Off, it reacts to
        // where things are now and steps out of a barrel's blast only once inside it.
        bool lookAhead = true;
    };
    static Profile ProfileOf(PilotKind kind);

    // Seeds the pilot's generator from the run's (Random::Global), taking one number from it.
    explicit Autopilot(PilotKind kind = PilotKind::Skilled);
    Autopilot(std::uint64_t seed, Profile profile);

    // Call once before each engine frame.
    void BeforeFrame(Engine& engine);

    // The stick's deflection (x right, y up; 0.9 of its range, or 0 when there is no wish or the
    // camera gives the stick no flat axes) that walks the player along the flat `wish`. The
    // game turns the stick's (x, 0, y) by the camera and drops the height, so the camera's pitch
    // shortens the forward part: the axes are solved for, not read off the camera's flat axes.
    static Vec2 StickAxes(const Quat& cameraRotation, const Vec3& wish);

private:
    void Steer(Engine& engine);
    // Looks at the game: picks what to go for and where to drag the stick.
    void Look(Engine& engine);
    bool Banned(const Prop* prop) const;
    bool TapVisibleButton(Engine& engine);
    void Press(Engine& engine, float x, float y);
    void MoveTo(Engine& engine, float x, float y);
    void Release(Engine& engine);
    void ResetRound();

    Profile profile_;
    Random random_;
    bool pressed_ = false;
    float pressX_ = 0.0f, pressY_ = 0.0f;
    int tapCooldown_ = 0;  // frames before the next tap
    int heldFrames_ = 0;   // frames the stick has been held since the last release
    long long frame_ = 0;  // frames steered in this round

    // What the last look decided.
    long long nextLook_ = 0;
    Vec2 axes_{0.0f};    // the stick's deflection, in its own axes (x right, y up), length <= 1
    bool fire_ = false;  // lift the finger to fire the tornado
    Ref<Prop> target_;

    // Headway: the target and the distance to it when the window began; a target that brings no
    // headway is banned for a while and the pilot sidesteps.
    Ref<Prop> headwayTarget_;
    float headwayDistance_ = 0.0f;
    long long headwaySince_ = 0;
    long long sidestepUntil_ = -1;
    Vec3 sidestep_{0.0f};
    struct Ban {
        Ref<Prop> prop;
        long long until = 0;
    };
    std::vector<Ban> banned_;
    Ref<GameManager> round_;  // the round being played

    // The props, fighters and coins in the order a walk of the scenes gives them, held by Ref
    // and listed again only when the engine's hierarchy changed (a pool copy made mid-round, a
    // scene activated): a look filters them instead of walking the scenes.
    struct Listing {
        std::uint64_t version = 0;
        bool valid = false;
        std::vector<Ref<Prop>> props;
        std::vector<Ref<Ai>> fighters;
        std::vector<Ref<Coin>> coins;
    };
    const Listing& Listed(Engine& engine);
    Listing listed_;
};

}  // namespace ps

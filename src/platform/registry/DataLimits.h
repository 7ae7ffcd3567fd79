// Upper limits for what data files may ask of the game. Each is far above anything the game's
// own assets use, and low enough that no edited value can freeze or crash the game: every count,
// size and duration read from a file is checked against one of these at load, and the error names
// the file and the field. docs/data-files.md lists them with the fields they apply to.
#pragma once

#include <cstddef>

namespace ps::limits {

// --- scene and prefab files ------------------------------------------------------------------
// Objects nested inside each other (a root is level 1), prefab instances counted with their
// template's own levels.
inline constexpr std::size_t kObjectDepth = 256;
// Objects one scene or prefab file may build, copies of prefab templates included.
inline constexpr std::size_t kObjectsPerFile = 20'000;
// Prefab files that load other prefab files while they load.
inline constexpr std::size_t kPrefabNesting = 32;

// --- values of fields --------------------------------------------------------------------------
// [s] every duration, delay and lifetime: an hour.
inline constexpr double kDuration = 3600.0;
// [scene units] positions and offsets, each coordinate: a thousand kilometres.
inline constexpr double kDistance = 1e6;
// [scene units] sizes, radii and scales, each coordinate: ten kilometres.
inline constexpr double kSize = 1e4;
// [UI units] sizes, positions and spacings of UI rectangles and markers.
inline constexpr double kUiSize = 1e5;
// [kg] mass of a rigid body.
inline constexpr double kMass = 1e6;
// [/s] speed factors of animations and their multipliers.
inline constexpr double kSpeedFactor = 100.0;
// [m/s] and [m/s^2] linear speeds, velocity changes and gravity.
inline constexpr double kSpeed = 1e4;
// [deg/s] turning speeds.
inline constexpr double kTurnSpeed = 1e5;
// Scores, charges and amounts handed out per event.
inline constexpr double kAmount = 1e6;

// --- counts ------------------------------------------------------------------------------------
// Copies one pool makes of one template ahead of time.
inline constexpr double kPoolCopies = 1000;
// Templates one object pooler fills.
inline constexpr std::size_t kPoolTemplates = 64;

}  // namespace ps::limits

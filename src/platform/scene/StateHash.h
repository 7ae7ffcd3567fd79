// Hashes of the loaded scenes (active, then persistent), in hierarchy order, for telling runs
// apart in one number. Equal runs give equal hashes. Main thread only.
#pragma once

#include <cstdint>

namespace ps {

class Engine;

// Everything the type registry can see: every object's name, tag, active flag, layer and local
// transform, and every component's type, enabled flag and registered fields (each written as
// JSON, whose text is canonical). Runs that differ in any configured or saved value differ.
// Costly (milliseconds for a few thousand objects): once per run.
std::uint64_t StateHash(Engine& engine);

// Cheap enough for every frame: every object's name, active flag and local transform.
std::uint64_t TransformHash(Engine& engine);

}  // namespace ps

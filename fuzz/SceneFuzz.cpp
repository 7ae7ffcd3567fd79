// Scene and prefab files. Each input is put in a scratch copy of the asset folder as both
// scenes/FuzzInput.json and prefabs/FuzzInput.json, then loaded into a fresh engine twice: as a
// scene, and as a prefab instanced by a one-object host scene. Every load runs a few frames
// (hooks, routines, physics steps, animation, particles) the way the headless game does.
// Properties: no crash or sanitizer report; a load that fails stops with a fatal error that names
// the file; after every frame of a load that succeeded, every object (live, surviving loads, or a
// prefab template) has a finite local and world transform.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "game/RegisterGameTypes.h"
#include "platform/core/Random.h"
#include "platform/core/StaticState.h"
#include "platform/scene/Engine.h"
#include "platform/scene/PrefabLibrary.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

namespace ps::fuzz {
namespace {

constexpr int kFrames = 12;
constexpr double kFrameTime = 1.0 / 60.0;

struct Setup {
    ScratchDir assets{"scene"};
    Setup() {
        QuietLogs();
        RegisterGameTypes();
        MirrorShippedAssets(assets.path(), {"scenes", "prefabs"});
        assets.Write("scenes/FuzzHost.json",
                     R"({"objects": [{"name": "Host", "prefab": "FuzzInput"}]})");
    }
};

Setup& Fixed() {
    static Setup setup;
    return setup;
}

// Every object's local transform, and the world transform of every object without children: a
// transform that is not finite passes to every child, so the leaves show any in their chain, and
// checking only them keeps a deep hierarchy from costing depth squared.
void CheckTree(const SceneObject& root, const std::string& scene, int frame) {
    std::vector<const SceneObject*> stack{&root};
    while (!stack.empty()) {
        const SceneObject& o = *stack.back();
        stack.pop_back();
        const auto fail = [&](const char* what) {
            Violated("frame " + std::to_string(frame) + ": object '" + o.name() + "' in " + scene +
                     ": " + what + " is not finite");
        };
        if (!Finite(o.localPosition())) fail("local position");
        if (!Finite(o.localRotation())) fail("local rotation");
        if (!Finite(o.localScale())) fail("local scale");
        if (o.children().empty()) {
            if (!Finite(o.position())) fail("world position");
            if (!Finite(o.rotation())) fail("world rotation");
            if (!Finite(o.lossyScale())) fail("world scale");
        }
        for (const SceneObject* child : o.children()) stack.push_back(child);
    }
}

void CheckScenes(Engine& engine, int frame) {
    for (Scene* scene :
         {&engine.activeScene(), &engine.persistentScene(), &engine.prefabs().templates()})
        for (const SceneObject* root : scene->roots()) CheckTree(*root, scene->name(), frame);
}

// One load of `scene` in a fresh engine, as the headless runner does it.
void Run(const std::string& scene) {
    StaticState::ResetAll();
    Random::Global().Seed(1);
    {
        Engine engine(Engine::Config{Fixed().assets.path()});
        engine.LoadScene(scene);
        for (int frame = 1; frame <= kFrames; ++frame) {
            engine.Frame(kFrameTime);
            if (engine.fatalError()) {
                // The file at fault is the input (as a scene or a prefab) or a file it names.
                RequireClearError(*engine.fatalError(), ".json: ");
                break;
            }
            CheckScenes(engine, frame);
        }
    }
    StaticState::ResetAll();
}

}  // namespace
}  // namespace ps::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ps::fuzz::Fixed();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ps::fuzz;
    const std::string_view text = AsText(data, size);
    Fixed().assets.Write("scenes/FuzzInput.json", text);
    Fixed().assets.Write("prefabs/FuzzInput.json", text);
    Run("FuzzInput");
    Run("FuzzHost");
    return 0;
}

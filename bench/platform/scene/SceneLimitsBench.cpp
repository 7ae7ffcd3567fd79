// Loading the largest scene file the data limits allow (docs/data-files.md): 20,000 objects,
// either all roots or in chains 256 levels deep. Parse + build + free, as the start-up check does.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/registry/DataLimits.h"
#include "platform/scene/Engine.h"

using namespace ps;

namespace {

// Writes scenes/Limits.json: `chains` trees of `depth` levels, `limits::kObjectsPerFile` objects.
std::filesystem::path WriteScene(std::size_t depth) {
    const auto root = std::filesystem::temp_directory_path() / "propstorm-bench-limits";
    std::filesystem::create_directories(root / "scenes");
    std::ofstream out(root / "scenes" / "Limits.json");
    out << "{\"objects\": [";
    const std::size_t chains = limits::kObjectsPerFile / depth;
    for (std::size_t c = 0; c < chains; ++c) {
        out << (c ? "," : "");
        for (std::size_t level = 1; level < depth; ++level)
            out << R"({"name": "L)" << level << R"(", "position": [0, 1, 0], "children": [)";
        out << R"({"name": "Leaf"})";
        for (std::size_t level = 1; level < depth; ++level) out << "]}";
    }
    out << "]}";
    return root;
}

void LoadSceneAtTheLimits(benchmark::State& state) {
    const auto depth = static_cast<std::size_t>(state.range(0));
    const auto root = WriteScene(depth);
    Engine engine(Engine::Config{root});
    for (auto _ : state) {
        const std::string error = engine.ValidateScene("Limits");
        if (!error.empty()) state.SkipWithError(error.c_str());
    }
    state.SetLabel("20,000 objects; reference: 150 ms, the 2,000-object goal scaled linearly");
    std::filesystem::remove_all(root);
}
BENCHMARK(LoadSceneAtTheLimits)->ArgName("depth")->Arg(1)->Arg(256)->Unit(benchmark::kMillisecond);

}  // namespace

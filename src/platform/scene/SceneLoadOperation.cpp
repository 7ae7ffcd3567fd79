#include "platform/scene/SceneLoadOperation.h"

#include "platform/core/WorkerPool.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"

namespace ps {

SceneLoadOperation::SceneLoadOperation(Engine& engine, std::string sceneName)
    : engine_(engine), sceneName_(std::move(sceneName)) {
    const std::filesystem::path file = engine.assetRoot() / "scenes" / (sceneName_ + ".json");
    const std::string label = "scenes/" + sceneName_ + ".json";
    // Reading and parsing touch nothing shared, so they run on a worker thread.
    parsing_ = WorkerPool::Shared().Run([file, label] { return ReadJsonFile(file, label); });
}

SceneLoadOperation::~SceneLoadOperation() {
    if (parsing_.valid()) parsing_.wait();
}

void SceneLoadOperation::Fail(std::string message) {
    error_ = std::move(message);
    builder_.reset();
    scene_.reset();
    engine_.SetFatalError(error_);
}

void SceneLoadOperation::Cancel() {
    cancelled_ = true;
    builder_.reset();
    scene_.reset();
}

void SceneLoadOperation::MarkActivated() {
    progress_ = 1.0f;
    done_ = true;
}

std::unique_ptr<Scene> SceneLoadOperation::Step() {
    if (done_ || failed() || cancelled_) return nullptr;
    if (!builder_ && !built_) {
        // The parse had the rest of the requesting frame to itself; waiting for it here keeps the
        // frame in which building starts independent of thread timing, so seeded runs repeat.
        auto document = parsing_.get();
        if (!document) {
            Fail(document.error());
            return nullptr;
        }
        scene_ = std::make_unique<Scene>(sceneName_, false);
        builder_ = std::make_unique<SceneBuilder>(engine_, *scene_, "scenes/" + sceneName_ + ".json",
                                                  std::move(*document));
        if (std::string error = builder_->BeginScene(); !error.empty()) {
            Fail(error);
            return nullptr;
        }
    }
    if (!built_) {
        if (std::string error = builder_->Step(kObjectsPerFrame); !error.empty()) {
            Fail(error);
            return nullptr;
        }
        const std::size_t total = std::max<std::size_t>(1, builder_->totalObjects());
        progress_ = 0.9f * static_cast<float>(builder_->builtObjects()) / static_cast<float>(total);
        if (!builder_->done()) return nullptr;
        if (std::string error = builder_->Finish(); !error.empty()) {
            Fail(error);
            return nullptr;
        }
        built_ = true;
        progress_ = 0.9f;
        builder_.reset();
        return nullptr;  // activation happens at the earliest one frame after the build
    }
    if (!allowSceneActivation) return nullptr;
    return std::move(scene_);
}

}  // namespace ps

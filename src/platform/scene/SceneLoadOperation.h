// A scene loading in the background. The file is read and parsed on a worker thread while the
// requesting frame goes on (the next frame waits for the parse if needed); its objects are then
// built on the main thread a bounded number per frame into a scene that is not yet live.
// progress() rises to 0.9 while building and waits there until allowSceneActivation is set; the
// next frame then replaces the active scene (progress 1, isDone). Poll from the main thread.
#pragma once

#include <future>
#include <memory>
#include <optional>
#include <string>

#include <tl/expected.hpp>

#include "platform/scene/SceneFile.h"

namespace ps {

class Engine;
class Scene;

class SceneLoadOperation {
public:
    SceneLoadOperation(Engine& engine, std::string sceneName);
    ~SceneLoadOperation();

    const std::string& sceneName() const { return sceneName_; }
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    bool failed() const { return !error_.empty(); }
    // Replaced by a later LoadScene before it was activated: it stops and activates nothing.
    bool cancelled() const { return cancelled_; }
    const std::string& error() const { return error_; }

    bool allowSceneActivation = true;

    // Objects built per frame.
    static constexpr std::size_t kObjectsPerFrame = 256;

private:
    friend class Engine;
    // Advances the load by one frame's work; returns the built scene when it may be activated.
    std::unique_ptr<Scene> Step();
    void Fail(std::string message);
    void Cancel();
    void MarkActivated();

    Engine& engine_;
    std::string sceneName_;
    std::future<tl::expected<Json, std::string>> parsing_;
    std::unique_ptr<Scene> scene_;
    std::unique_ptr<SceneBuilder> builder_;
    float progress_ = 0.0f;
    bool built_ = false;
    bool done_ = false;
    bool cancelled_ = false;
    std::string error_;
};

}  // namespace ps

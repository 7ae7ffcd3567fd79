// Test fixture: a headless engine with a manual clock, small scene builders, a temporary asset
// folder for scene and prefab files, and a reset of process-wide state around every test.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/core/StaticState.h"
#include "platform/scene/Engine.h"
#include "platform/scene/PrefabLibrary.h"

namespace ps::test {

// A fresh folder under the system temp dir, removed with everything in it (folders a test made
// read-only are given back to their owner first). One per test, used from the test's thread.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    // Writes a file below the folder (creating folders) and returns its path.
    std::filesystem::path Write(const std::string& relative, const std::string& text) const;

private:
    std::filesystem::path path_;
};

class TestWorld {
public:
    static constexpr double kFrame = 1.0 / 60.0;

    TestWorld();
    ~TestWorld();

    Engine& engine() { return *engine_; }
    const TempDir& assets() const { return assets_; }

    void Step(int frames = 1);
    // Steps whole frames until at least `seconds` of real time have passed.
    void StepSeconds(double seconds);

    SceneObject& Create(const std::string& name, SceneObject* parent = nullptr) {
        return engine_->CreateObject(name, parent);
    }
    template <typename T, typename... Args>
    T& Add(const std::string& name, Args&&... args) {
        return Create(name).AddComponent<T>(std::forward<Args>(args)...);
    }

    // Writes assets/scenes/<name>.json and loads it at once (one frame runs).
    void LoadScene(const std::string& name, const std::string& json);

private:
    TempDir assets_;
    std::unique_ptr<Engine> engine_;
};

}  // namespace ps::test

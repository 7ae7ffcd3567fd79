// The developer overlay, toggled with F1: frame timings (last frames, median and worst), the
// scene tree of the loaded scenes, and the selected object's components with their registered
// fields as editing widgets, live, with undo and "save to asset". The editing itself is
// platform/scene/FieldEditor; this only draws it. Drawn with ImGui windows over the game. Main
// thread only, between ImGui::NewFrame and ImGui::Render.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "platform/core/Ref.h"

namespace ps {
class Component;
class Engine;
class FieldEditor;
class SceneObject;
struct FieldInfo;
}  // namespace ps

namespace ps::app {

class DevOverlay {
public:
    DevOverlay();
    ~DevOverlay();
    void Toggle() { visible_ = !visible_; }
    bool visible() const { return visible_; }
    // True when the overlay is shown and its window covered this point (window coordinates) in
    // the last frame drawn. Presses there belong to the overlay; elsewhere they go to the game,
    // also when the mouse hovered the overlay a moment before.
    bool Covers(float x, float y) const;
    // [ms] CPU time of the last frame's update and of its drawing.
    void RecordFrame(float updateMs, float renderMs);
    void Draw(Engine& engine, int drawnMeshes);

private:
    void DrawTree(SceneObject& object);
    void DrawInspector(Engine& engine);
    void DrawEditTools(Engine& engine);
    void DrawField(Engine& engine, Component& component, const FieldInfo& field);
    void Report(std::string message) { message_ = std::move(message); }

    static constexpr int kHistory = 120;
    bool visible_ = false;
    std::array<float, kHistory> frameMs_{};
    std::array<float, kHistory> updateMs_{};
    int next_ = 0;
    int count_ = 0;
    std::array<float, 4> windowRect_{};  // x, y, width, height of the overlay's window last drawn
    Ref<SceneObject> selected_;  // empty once the selected object is freed
    std::unique_ptr<FieldEditor> editor_;
    Engine* editorEngine_ = nullptr;  // the engine editor_ works on
    std::string message_;             // the last refusal or save report
};

}  // namespace ps::app

#include "app/DevOverlay.h"

#include <algorithm>
#include <vector>

#include <imgui.h>

#include "platform/registry/TypeRegistry.h"
#include "platform/scene/Engine.h"

namespace ps::app {

bool DevOverlay::Covers(float x, float y) const {
    const auto [left, top, width, height] = windowRect_;
    return visible_ && x >= left && x < left + width && y >= top && y < top + height;
}

void DevOverlay::RecordFrame(float updateMs, float renderMs) {
    frameMs_[next_] = updateMs + renderMs;
    updateMs_[next_] = updateMs;
    next_ = (next_ + 1) % kHistory;
    count_ = std::min(count_ + 1, kHistory);
}

void DevOverlay::DrawTree(SceneObject& object) {
    ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
    if (object.children().empty()) flags |= ImGuiTreeNodeFlags_Leaf;
    if (selected_ == &object) flags |= ImGuiTreeNodeFlags_Selected;
    if (!object.activeInHierarchy()) ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.6f, 0.6f, 0.6f, 1.0f));
    const bool open = ImGui::TreeNodeEx(&object, flags, "%s", object.name().c_str());
    if (!object.activeInHierarchy()) ImGui::PopStyleColor();
    if (ImGui::IsItemClicked()) selected_ = &object;
    if (open) {
        for (SceneObject* child : object.children()) DrawTree(*child);
        ImGui::TreePop();
    }
}

void DevOverlay::DrawInspector() {
    SceneObject* selected = selected_.get();
    if (!selected) {
        ImGui::TextDisabled("Select an object in the tree.");
        return;
    }
    SceneObject& o = *selected;
    const Vec3 p = o.position();
    ImGui::Text("%s  tag %s  layer %d  %s", o.name().c_str(), o.tag().c_str(), o.layer(),
                o.activeInHierarchy() ? "active" : "inactive");
    ImGui::Text("world position %.2f %.2f %.2f", p.x, p.y, p.z);
    for (const auto& component : o.components()) {
        const Component& c = *component;  // typeid of a plain reference: no call inside it
        const TypeInfo* type = TypeRegistry::Global().Find(std::type_index(typeid(c)));
        const char* name = type ? type->name.c_str() : "(unregistered component)";
        if (!ImGui::CollapsingHeader(name, ImGuiTreeNodeFlags_DefaultOpen)) continue;
        if (!type) continue;
        ImGui::Text("enabled: %s", component->IsActiveAndEnabled() ? "yes" : "no");
        void* self = type->self(*component);
        for (const FieldInfo& field : type->fields) {
            const std::string value = field.write(self).dump();
            ImGui::TextWrapped("%s: %s", field.name.c_str(), value.c_str());
        }
    }
}

void DevOverlay::Draw(Engine& engine, int drawnMeshes) {
    if (!visible_) return;
    ImGui::SetNextWindowPos({8, 8}, ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize({340, 560}, ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowBgAlpha(0.85f);
    const bool open = ImGui::Begin("Developer (F1)");
    const ImVec2 position = ImGui::GetWindowPos(),
                 size = ImGui::GetWindowSize();  // collapsed: the title bar
    windowRect_ = {position.x, position.y, size.x, size.y};
    if (open) {
        std::vector<float> sorted(frameMs_.begin(), frameMs_.begin() + count_);
        std::sort(sorted.begin(), sorted.end());
        const float median = sorted.empty() ? 0.0f : sorted[sorted.size() / 2];
        const float worst = sorted.empty() ? 0.0f : sorted.back();
        ImGui::Text("frame %.2f ms median, %.2f ms worst (last %d)", median, worst, count_);
        ImGui::Text("update %.2f ms, %d meshes, %zu objects", updateMs_[(next_ + kHistory - 1) % kHistory],
                    drawnMeshes, engine.objectCount());
        ImGui::PlotLines("##frames", frameMs_.data(), kHistory, next_, nullptr, 0.0f, std::max(20.0f, worst),
                         {-1, 48});
        ImGui::Text("scene %s  t=%.2f s  timeScale %.2f", engine.activeScene().name().c_str(), engine.time().time(),
                    engine.time().timeScale());
        if (ImGui::BeginChild("tree", {0, 220}, true)) {
            for (Scene* scene : {&engine.activeScene(), &engine.persistentScene()})
                for (SceneObject* root : scene->roots()) DrawTree(*root);
        }
        ImGui::EndChild();
        if (ImGui::BeginChild("inspector", {0, 0}, true)) DrawInspector();
        ImGui::EndChild();
    }
    ImGui::End();
}

}  // namespace ps::app

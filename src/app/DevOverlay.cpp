/*
 * Draws the developer window over the running game and turns what is done in its widgets into
 * edits of live components. RecordFrame fills a ring of frame timings, which Draw turns into
 * figures and a graph. Draw then shows the scene tree, where a click sets selected_, and after it
 * the inspector, which reads selected_. Each field is read as JSON and shown in a widget that
 * suits its kind; a changed value goes through the FieldEditor, and a refusal ends up in message_.
 * The row of edit tools has to run before the fields, because it creates that editor.
 */
#include "app/DevOverlay.h"

#include <algorithm>
#include <cfloat>
#include <vector>

#include <imgui.h>

#include "platform/registry/TypeRegistry.h"
#include "platform/scene/Engine.h"
#include "platform/scene/FieldEditor.h"

namespace ps::app {

// Constructor and destructor are defined here because the header only forward-declares
// FieldEditor, and the unique_ptr member needs the complete type to delete it.
DevOverlay::DevOverlay() = default;
DevOverlay::~DevOverlay() = default;

bool DevOverlay::Covers(float x, float y) const {
    // All zero until the first Draw, so nothing is covered before then. The right and bottom edges
    // are exclusive.
    const auto [left, top, width, height] = windowRect_;
    return visible_ && x >= left && x < left + width && y >= top && y < top + height;
}

void DevOverlay::RecordFrame(float updateMs, float renderMs) {
    // next_ is the slot to write and wraps from 119 to 0, so the oldest frame is overwritten once
    // 120 are stored. count_ stops at 120; below that, the valid entries are exactly the first
    // count_ slots.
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
    // The object's address is the ImGui ID, so siblings with equal names open and close
    // independently.
    const bool open = ImGui::TreeNodeEx(&object, flags, "%s", object.name().c_str());
    // Popped before the children are drawn, so each row chooses its own colour. The condition must
    // match the one at the push, or ImGui's style stack goes out of balance.
    if (!object.activeInHierarchy()) ImGui::PopStyleColor();
    // IsItemClicked asks about the item submitted last, so this has to come before any child row
    // is drawn.
    if (ImGui::IsItemClicked()) selected_ = &object;
    if (open) {
        for (SceneObject* child : object.children()) DrawTree(*child);
        ImGui::TreePop();
    }
}

namespace {

// Every object of the loaded scenes, parents before children, for the reference combos.
void CollectObjects(SceneObject& object, std::vector<SceneObject*>& out) {
    out.push_back(&object);
    for (SceneObject* child : object.children()) CollectObjects(*child, out);
}

// A drag's later frames join the undo step of its first.
bool Continuing() { return ImGui::IsItemActive() && !ImGui::IsItemActivated(); }

// A widget's range from the field's limits: none (0, 0) when it has neither.
void Range(const FieldInfo& field, double& low, double& high) {
    // A missing limit on one side becomes the largest double: a minimum of 0 with no maximum gives
    // 0 and DBL_MAX. ImGui clamps a drag only when low is below high, which is why 0, 0 means no
    // limits.
    low = std::isfinite(field.min) ? field.min : -DBL_MAX;
    high = std::isfinite(field.max) ? field.max : DBL_MAX;
    if (!std::isfinite(field.min) && !std::isfinite(field.max)) low = high = 0;
}

}  // namespace

// Draws one field and applies its edit. Needs editor_ to exist and component.type() to be
// non-null; DrawInspector sees to both. The widgets work on a copy read afresh in each call, so a
// refused edit is not kept here.
void DevOverlay::DrawField(Engine& engine, Component& component, const FieldInfo& field) {
    void* self = component.type()->self(component);
    const Json value = field.write(self);
    const char* label = field.name.c_str();
    std::string error;
    double low = 0, high = 0;
    Range(field, low, high);
    switch (field.kind) {
        case FieldKind::Bool: {
            bool on = value.is_boolean() && value.get<bool>();
            if (ImGui::Checkbox(label, &on)) error = editor_->Apply(component, field.name, on);
            break;
        }
        case FieldKind::Int:
        case FieldKind::Float: {
            // Drags stay within the limits; a typed number (Ctrl+click) outside them is refused
            // by the same check as a file's.
            double number = value.is_number() ? value.get<double>() : 0.0;
            const bool integer = field.kind == FieldKind::Int;
            // Change per pixel dragged: an integer moves by one every five pixels, a float by 1%
            // of its value but at least 0.01. So 50 moves by 0.5 per pixel, and 0 can still be
            // dragged away from zero.
            const float speed = integer ? 0.2f : static_cast<float>(std::max(0.01, std::abs(number) * 0.01));
            if (ImGui::DragScalar(label, ImGuiDataType_Double, &number, speed, &low, &high,
                                  integer ? "%.0f" : "%.4g")) {
                // The drag works in doubles for both kinds, so an integer field is rounded to the
                // nearest whole number (2.6 becomes 3) and sent as a JSON integer, not as 3.0.
                const Json edited = integer ? Json(static_cast<std::int64_t>(std::llround(number))) : Json(number);
                error = editor_->Apply(component, field.name, edited, Continuing());
            }
            break;
        }
        case FieldKind::Vec2:
        case FieldKind::Vec3:
        case FieldKind::Quat:  // as its components [x, y, z, w]; the read normalises it
        case FieldKind::Color: {
            float numbers[4] = {0, 0, 0, 1};
            // The number of components comes from the value itself, at most 4. The same count is
            // written back below, so a colour stored with three numbers stays at three, though the
            // widget shows a fourth at its default of 1.
            const int count = static_cast<int>(std::min<std::size_t>(value.size(), 4));
            for (int i = 0; i < count; ++i)
                numbers[i] = value[static_cast<std::size_t>(i)].get<float>();
            bool changed = false;
            if (field.kind == FieldKind::Color) {
                changed = ImGui::ColorEdit4(label, numbers, ImGuiColorEditFlags_Float);
            } else {
                // Range may return plus or minus DBL_MAX, which does not fit in a float, so the
                // limits are cut to the float range before the cast. The pair 0, 0 stays as it is
                // and still means no limits.
                const float lowF = low == 0 && high == 0 ? 0.0f : static_cast<float>(std::max(low, -double(FLT_MAX)));
                const float highF = low == 0 && high == 0 ? 0.0f : static_cast<float>(std::min(high, double(FLT_MAX)));
                changed = ImGui::DragScalarN(label, ImGuiDataType_Float, numbers, count, 0.01f,
                                             &lowF, &highF, "%.3f");
            }
            if (changed) {
                Json edited = Json::array();
                for (int i = 0; i < count; ++i) edited.push_back(numbers[i]);
                error = editor_->Apply(component, field.name, edited, Continuing());
            }
            break;
        }
        case FieldKind::Enum: {
            const std::string current = value.is_string() ? value.get<std::string>() : value.dump();
            if (ImGui::BeginCombo(label, current.c_str())) {
                for (const std::string& choice : field.choices)
                    if (ImGui::Selectable(choice.c_str(), choice == current))
                        error = editor_->Apply(component, field.name, choice);
                ImGui::EndCombo();
            }
            break;
        }
        case FieldKind::ObjectRef:
        case FieldKind::ComponentRef: {
            const std::string current = value.is_string() ? value.get<std::string>() : "(none)";
            if (ImGui::BeginCombo(label, current.c_str())) {
                if (ImGui::Selectable("(none)", value.is_null()))
                    error = editor_->ApplyReference(component, field.name, nullptr);
                // Gathered only while the combo is open, from both scenes, so a closed reference
                // field does not walk the object trees.
                std::vector<SceneObject*> objects;
                for (Scene* scene : {&engine.activeScene(), &engine.persistentScene()})
                    for (SceneObject* root : scene->roots()) CollectObjects(*root, objects);
                for (SceneObject* candidate : objects) {
                    // The editor decides which objects suit this field; the others are left out of
                    // the list.
                    if (!editor_->Accepts(component, field.name, *candidate)) continue;
                    // Names may repeat between objects, so the pointer keeps the entries' ImGui
                    // IDs apart.
                    ImGui::PushID(candidate);
                    if (ImGui::Selectable(candidate->name().c_str(), candidate->name() == current))
                        error = editor_->ApplyReference(component, field.name, candidate);
                    ImGui::PopID();
                }
                ImGui::EndCombo();
            }
            break;
        }
        default: {
            // Strings as they are; everything else (masks, arrays, records, events) as JSON.
            const bool plain = field.kind == FieldKind::String;
            const std::string text =
                plain && value.is_string() ? value.get<std::string>() : value.dump();
            // Refilled from the field in each call. While the box is being edited ImGui keeps the
            // typed text in its own state, so the refill does not disturb it.
            std::vector<char> buffer(text.begin(), text.end());
            // Zero padding ends the text and leaves room to type: 10 characters give a buffer of
            // 1034 bytes, 1033 of them usable before the terminator.
            buffer.resize(text.size() + 1024, '\0');
            // Applied with Enter, the one moment ImGui hands the typed text back (Ctrl+Enter is a
            // new line in the long boxes).
            const ImGuiInputTextFlags flags =
                ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_CtrlEnterForNewLine;
            // Only JSON text longer than 40 characters gets the tall box; plain strings stay on
            // one line whatever their length.
            const bool entered =
                !plain && text.size() > 40
                    ? ImGui::InputTextMultiline(label, buffer.data(), buffer.size(), {-1, 80}, flags)
                    : ImGui::InputText(label, buffer.data(), buffer.size(), flags);
            if (entered) error = editor_->ApplyText(component, field.name, buffer.data());
            break;
        }
    }
    // An accepted edit leaves the previous message standing.
    if (!error.empty()) Report(error);
}

void DevOverlay::DrawEditTools(Engine& engine) {
    // Made on first use, and made anew when another engine is drawn, since an editor works on the
    // engine it was built with.
    if (!editor_ || editorEngine_ != &engine) {
        editor_ = std::make_unique<FieldEditor>(engine);
        editorEngine_ = &engine;
    }
    const ImGuiIO& io = ImGui::GetIO();
    // While a text box has the keyboard, Ctrl+Z is left to that box. The false turns off key
    // repeat, so holding the keys undoes one step.
    const bool undoKey = io.KeyCtrl && !io.WantTextInput &&
                         ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Z), false);
    const bool nothingToUndo = editor_->undoDepth() == 0;
    ImGui::BeginDisabled(nothingToUndo);
    // BeginDisabled blocks the button but not the shortcut, so the key needs the nothingToUndo
    // check as well.
    if ((ImGui::Button("Undo (Ctrl+Z)") || undoKey) && !nothingToUndo) {
        const std::string error = editor_->Undo();
        Report(error.empty() ? "undone" : error);
    }
    ImGui::EndDisabled();
    ImGui::SameLine();
    if (ImGui::Button("Save to asset")) {
        // One save can both write files and fail on others, so the report lists the two together,
        // one per line.
        const FieldEditor::SaveResult saved = editor_->Save();
        std::string report;
        for (const std::string& file : saved.written) report += "saved " + file + "\n";
        for (const std::string& error : saved.errors) report += error + "\n";
        Report(report.empty() ? "nothing to save" : report);
    }
    ImGui::SameLine();
    ImGui::TextDisabled("%zu unsaved", editor_->unsaved());
    // Passed through "%s" so that a percent sign in a message is not read as a format.
    if (!message_.empty()) ImGui::TextWrapped("%s", message_.c_str());
}

void DevOverlay::DrawInspector(Engine& engine) {
    DrawEditTools(engine);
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
        // Keeps the widgets of two components of the same type on one object apart.
        ImGui::PushID(component.get());
        // The header is drawn for unregistered components too, but their fields are not: DrawField
        // dereferences component.type().
        if (ImGui::CollapsingHeader(name, ImGuiTreeNodeFlags_DefaultOpen) && type &&
            component->type()) {
            ImGui::Text("enabled: %s", component->IsActiveAndEnabled() ? "yes" : "no");
            for (const FieldInfo& field : type->fields) {
                ImGui::PushID(field.name.c_str());
                DrawField(engine, *component, field);
                ImGui::PopID();
            }
        }
        ImGui::PopID();
    }
}

void DevOverlay::Draw(Engine& engine, int drawnMeshes) {
    if (!visible_) return;
    ImGui::SetNextWindowPos({8, 8}, ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize({340, 560}, ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowBgAlpha(0.85f);
    // False when the window is collapsed. End must be called either way, and the same holds for
    // each BeginChild and EndChild below.
    const bool open = ImGui::Begin("Developer (F1)");
    const ImVec2 position = ImGui::GetWindowPos(),
                 size = ImGui::GetWindowSize();  // collapsed: the title bar
    // Stored before the check on open, so a collapsed window still covers its title bar.
    windowRect_ = {position.x, position.y, size.x, size.y};
    if (open) {
        // Sorted in a copy, because the ring's order is needed for the graph.
        std::vector<float> sorted(frameMs_.begin(), frameMs_.begin() + count_);
        std::sort(sorted.begin(), sorted.end());
        // With an even count this is the upper of the two middle values: of 120 frames,
        // sorted[60].
        const float median = sorted.empty() ? 0.0f : sorted[sorted.size() / 2];
        const float worst = sorted.empty() ? 0.0f : sorted.back();
        ImGui::Text("frame %.2f ms median, %.2f ms worst (last %d)", median, worst, count_);
        // The slot before next_ is the latest frame. Adding kHistory keeps the index from going
        // negative: next_ 0 gives 119.
        ImGui::Text("update %.2f ms, %d meshes, %zu objects", updateMs_[(next_ + kHistory - 1) % kHistory],
                    drawnMeshes, engine.objectCount());
        // Starting the plot at next_ puts the oldest frame on the left once the ring is full. The
        // scale reaches at least 20 ms, so small variations do not fill the graph.
        ImGui::PlotLines("##frames", frameMs_.data(), kHistory, next_, nullptr, 0.0f, std::max(20.0f, worst),
                         {-1, 48});
        ImGui::Text("scene %s  t=%.2f s  timeScale %.2f", engine.activeScene().name().c_str(), engine.time().time(),
                    engine.time().timeScale());
        if (ImGui::BeginChild("tree", {0, 220}, true)) {
            for (Scene* scene : {&engine.activeScene(), &engine.persistentScene()})
                for (SceneObject* root : scene->roots()) DrawTree(*root);
        }
        ImGui::EndChild();
        if (ImGui::BeginChild("inspector", {0, 0}, true)) DrawInspector(engine);
        ImGui::EndChild();
    }
    ImGui::End();
}

}  // namespace ps::app

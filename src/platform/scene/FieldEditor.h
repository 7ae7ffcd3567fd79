// The developer inspector's editing model, without any drawing: sets registered fields of live
// components through the same codecs and limits as loading a file, keeps the session's undo
// stack, and writes edited fields back into the scene or prefab file each component was read
// from (docs/rendering.md, "Developer overlay"). It sits with the scene because it works on
// components and their source entries; the overlay in app/ only draws it. Main thread only.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <map>
#include <vector>

#include <tl/expected.hpp>

#include "platform/core/Ref.h"
#include "platform/registry/TypeRegistry.h"
#include "platform/scene/ComponentSource.h"

namespace ps {

class Component;
class Engine;
class SceneObject;

class FieldEditor {
public:
    explicit FieldEditor(Engine& engine);
    ~FieldEditor();

    // Sets `field` of `component` from a value as a file would give it, checked by the same
    // codec and limits; the game sees it from the next frame. Returns "" or the refusal,
    // "_speed: must be at most 20, found 25". With `merge`, an edit of the same field as the
    // last one joins its undo step (a drag is one step).
    std::string Apply(Component& component, std::string_view field, const Json& value,
                      bool merge = false);
    // Typed text: JSON, except for string and enum fields, whose text is the value itself.
    std::string ApplyText(Component& component, std::string_view field, std::string_view text);
    // Points a reference field at `target` (null: none), as a file naming it by id would.
    std::string ApplyReference(Component& component, std::string_view field, SceneObject* target);
    // Whether the reference field would take `target` (it has a component of the field's type).
    bool Accepts(Component& component, std::string_view field, SceneObject& target);

    // Undoes the last applied edit, restoring the value it replaced. Returns "" or why not.
    std::string Undo();
    std::size_t undoDepth() const { return undo_.size(); }
    // Fields edited since the last save, undone ones included: a save writes their live value.
    std::size_t unsaved() const { return unsaved_.size(); }

    struct SaveResult {
        std::vector<std::string> written;  // asset files written
        std::vector<std::string> errors;   // what was not saved, and why
    };
    // Writes the live value of every unsaved field into the entry its component was read from
    // (ComponentSource.h): FILE.bak first, then the file through a temporary and a rename,
    // changing only those values' text. A file that changed on disk since it was read (or
    // last written here) is refused whole. Fields saved are no longer unsaved.
    SaveResult Save();

private:
    struct Edited {
        Ref<Component> component;
        const FieldInfo* field;
    };
    struct Step {
        Ref<Component> component;
        const FieldInfo* field;
        std::unique_ptr<Component> before;  // a detached copy holding the replaced value
    };
    // A detached component of the same type with `value` read into `field`, or the error.
    std::string Trial(Component& component, const FieldInfo& field, const Json& value,
                      SceneObject* target, std::unique_ptr<Component>& out);
    std::string Commit(Component& component, const FieldInfo& field,
                       std::unique_ptr<Component> trial, bool merge);
    void MarkUnsaved(Component& component, const FieldInfo& field);
    tl::expected<std::string, std::string> ReferenceText(const std::string& text,
                                                         const ComponentSource& source,
                                                         const FieldInfo& field, const void* self);
    std::string SaveFile(const std::string& file, const std::vector<Edited>& fields,
                         const std::shared_ptr<const AssetStamp>& loaded);

    Engine& engine_;
    std::vector<Step> undo_;
    std::vector<Edited> unsaved_;
    // Files this editor wrote, as they were after the write: the stamp a later save of what the
    // same load made expects (a reload stamps the file anew).
    std::map<std::shared_ptr<const AssetStamp>, AssetStamp> written_;
};

}  // namespace ps

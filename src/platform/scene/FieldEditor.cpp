/*
 * Changes registered fields of live components and writes the results back into the JSON asset
 * files those components were read from. A new value is first read into a throwaway component of
 * the same type (Trial), and one that passes is copied onto the live component (Commit), which
 * also records an undo step and marks the field unsaved. The marks hold no values: Save groups
 * them by source file, and SaveFile takes what the live fields hold at that moment and patches it
 * into the file's text. Undo changes the live component and marks the field again, so the file
 * follows at the next Save. Functions that return a string give "" on success and the error
 * message otherwise.
 */
#include "platform/scene/FieldEditor.h"

#include <fstream>
#include <map>
#include <optional>

#include <fmt/format.h>

#include "platform/registry/JsonEdit.h"
#include "platform/registry/JsonInput.h"
#include "platform/scene/AssetFile.h"
#include "platform/scene/Engine.h"
#include "platform/scene/PrefabLibrary.h"

namespace ps {

namespace fs = std::filesystem;

namespace {

// The id under which an edit's reference target is declared to the reader.
const std::string kTarget = "\x01target";

std::string Where(const Component& component, const FieldInfo& field) {
    return fmt::format("{}/{}.{}", component.object().name(), component.typeName(), field.name);
}

bool IsReference(FieldKind kind) {
    return kind == FieldKind::ObjectRef || kind == FieldKind::ComponentRef;
}

// The value at `path` in a parsed document, or null.
const Json* At(const Json& document, const JsonPath& path) {
    // An empty path yields the document itself. A step that doesn't fit (an index into a non-array
    // or past the end, a key in a non-object or absent) yields null instead of throwing. The
    // result points into `document`, so the document must outlive it.
    const Json* at = &document;
    for (const JsonStep& step : path) {
        if (step.isIndex) {
            if (!at->is_array() || step.index >= at->size()) return nullptr;
            at = &(*at)[step.index];
        } else {
            if (!at->is_object()) return nullptr;
            const auto it = at->find(step.key);
            if (it == at->end()) return nullptr;
            at = &*it;
        }
    }
    return at;
}

// A missing "object" counts as "" and a missing "index" as 0, because Patch leaves both out of the
// entries it writes in those cases. So {"type": "Light"} matches a source with object "", type
// "Light" and index 0.
bool SameOverride(const Json& entry, const ComponentSource& source) {
    if (!entry.is_object()) return false;
    const auto object = entry.find("object");
    const std::string path = object != entry.end() && object->is_string() ? object->get<std::string>() : "";
    const auto type = entry.find("type");
    const auto index = entry.find("index");
    const std::size_t number =
        index != entry.end() && index->is_number_unsigned() ? index->get<std::size_t>() : 0;
    return path == source.object && type != entry.end() && *type == source.type &&
           number == source.index;
}

// Writes one field into `text`: into the component's entry, or into the override of the
// prefab instance it belongs to (the last one for that component, or a new one).
tl::expected<std::string, std::string> Patch(const std::string& text, const ComponentSource& source,
                                             const std::string& key, const std::string& value) {
    // The path is parsed and followed again for each field, since `text` may already hold the
    // patches of fields saved before this one.
    auto path = ParseJsonPath(source.entry);
    if (!path) return tl::unexpected(path.error());
    // A component outside a prefab instance has its own entry, so the field is set there directly;
    // everything below deals with overrides.
    if (!source.instance) return SetJsonMember(text, *path, key, value);
    auto document = ParseJson(text, source.file->file);
    if (!document) return tl::unexpected(document.error());
    const Json* entry = At(*document, *path);
    if (!entry || !entry->is_object() || !entry->contains("prefab"))
        return tl::unexpected(source.entry + ": no longer a prefab instance");
    // `value` is already JSON text and is pasted in as it is. For object "Arm", type "Light",
    // index 1, key "range" and value 5 the item is {"object": "Arm", "type": "Light", "index": 1,
    // "range": 5}.
    std::string item = "{";
    if (!source.object.empty()) item += "\"object\": " + FormatJsonValue(source.object) + ", ";
    item += "\"type\": " + FormatJsonValue(source.type) + ", ";
    if (source.index) item += fmt::format("\"index\": {}, ", source.index);
    item += FormatJsonValue(key) + ": " + value + "}";
    const auto overrides = entry->find("overrides");
    if (overrides == entry->end()) return SetJsonMember(text, *path, "overrides", "[" + item + "]");
    if (!overrides->is_array()) return tl::unexpected(source.entry + ".overrides: not an array");
    JsonPath list = *path;
    list.push_back({"overrides", 0, false});
    // Counts down without wrapping the unsigned index: for three overrides k is 2, 1, 0, and for
    // an empty list the body never runs. Going backwards makes the last matching override the one
    // that is changed.
    for (std::size_t k = overrides->size(); k-- > 0;) {
        if (!SameOverride((*overrides)[k], source)) continue;
        JsonPath at = list;
        at.push_back({"", k, true});
        return SetJsonMember(text, at, key, value);
    }
    return AppendJsonItem(text, list, item);
}

// The path of the entry of the object that holds a component read from `source` ("" the
// document itself), or nullopt when the object has no entry of its own.
std::optional<std::string> ObjectEntry(const ComponentSource& source) {
    // On a prefab instance, an empty object path means the instance's root, which the instance
    // entry itself describes. Objects deeper in the prefab have no entry in this file, hence
    // nullopt.
    if (source.instance) return source.object.empty() ? std::optional(source.entry) : std::nullopt;
    // Cuts the component's part off the path, with the dot before it: "objects[2].components[0]"
    // gives "objects[2]", and "components[0]" gives "". The search runs from the end so that the
    // innermost component list is the one cut.
    const std::size_t at = source.entry.rfind("components[");
    if (at == std::string::npos) return std::nullopt;
    return source.entry.substr(0, at > 0 && source.entry[at - 1] == '.' ? at - 1 : at);
}

std::string WriteWhole(const fs::path& file, std::string_view text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // The flush comes before the test so that a failure to write out buffered data is reported
    // too. A file that couldn't be opened also fails the test.
    out.flush();
    return out ? std::string{} : "cannot write " + file.filename().string();
}

// Fills only the time and the size; stamp.file is left to the caller. The error_code overloads
// turn a missing or unreadable file into false instead of an exception.
bool StampOf(const fs::path& file, AssetStamp& stamp) {
    std::error_code ec;
    stamp.modified = fs::last_write_time(file, ec);
    if (ec) return false;
    stamp.size = fs::file_size(file, ec);
    return !ec;
}

}  // namespace

// A reference as the file must name it: null, {"prefab": name} for a prefab template, or the
// "id" of the target's entry in the same file ({"target": id, "component": type} when the file
// chose a component that way and the target has one).
tl::expected<std::string, std::string> FieldEditor::ReferenceText(const std::string& text,
                                                                 const ComponentSource& source,
                                                                 const FieldInfo& field,
                                                                 const void* self) {
    const SceneObject* target = field.referenced ? field.referenced(self) : nullptr;
    if (!target) return std::string("null");
    const std::string& file = source.file->file;
    // Decides the form of the reference: a target in the templates' scene can only be named as a
    // prefab, any other only by an id.
    const bool templ = &target->scene() == &engine_.prefabs().templates();
    auto document = ParseJson(text, file);
    if (!document) return tl::unexpected(document.error());
    // The target's place in a file is found through its components, as they carry the source. A
    // component without a usable one is skipped, so the first that leads to a nameable entry
    // decides, and a target with none ends in the error below.
    for (const auto& component : target->components()) {
        const ComponentSource* theirs = component->source();
        if (!theirs || !theirs->file) continue;
        const std::optional<std::string> entryPath = ObjectEntry(*theirs);
        if (!entryPath) continue;
        const std::string& theirFile = theirs->file->file;
        // An empty entry path means the target is the root of its prefab file; children of a
        // template can't be named this way. The 13 is "prefabs/" (8) plus ".json" (5):
        // "prefabs/Door.json" has 17 characters, so the name is the 4 from position 8, "Door". The
        // size test rules out an empty name.
        if (templ && !theirs->instance && entryPath->empty() && theirFile.rfind("prefabs/", 0) == 0 &&
            theirFile.size() > 13) {
            const std::string name = theirFile.substr(8, theirFile.size() - 13);
            return FormatJsonValue(Json::object({{"prefab", name}}));
        }
        // An id is looked up only in the file being saved, so a target read from another file
        // can't be named by it.
        if (templ || theirFile != file) continue;
        auto path = ParseJsonPath(*entryPath);
        const Json* entry = path ? At(*document, *path) : nullptr;
        if (!entry || !entry->is_object() || !entry->contains("id") || !(*entry)["id"].is_string())
            continue;
        const Json id = (*entry)["id"];
        // Keep a chosen component type when the file gave one and the target carries it.
        if (!source.instance) {
            auto own = ParseJsonPath(source.entry);
            const Json* mine = own ? At(*document, *own) : nullptr;
            const Json* old = mine && mine->is_object() && mine->contains(field.name) ? &(*mine)[field.name] : nullptr;
            if (old && old->is_object() && old->contains("component")) {
                const Json& type = (*old)["component"];
                // The component form is kept only while the target still has a component of that
                // type; otherwise the plain id is written.
                for (const auto& c : target->components())
                    if (type.is_string() && c->typeName() == type.get<std::string>())
                        return "{\"target\": " + FormatJsonValue(id) + ", \"component\": " +
                               FormatJsonValue(type) + "}";
            }
        }
        return FormatJsonValue(id);
    }
    return tl::unexpected("'" + target->name() + "' has no \"id\" in " + file +
                          "; give it one to save a reference to it");
}

FieldEditor::FieldEditor(Engine& engine) : engine_(engine) {}
FieldEditor::~FieldEditor() = default;

// Leaves the live component untouched. On success `out` holds the accepted value, ready for
// Commit; on failure it may hold a half-read one and must be dropped. The caller must have checked
// that component.type() isn't null.
std::string FieldEditor::Trial(Component& component, const FieldInfo& field, const Json& value,
                               SceneObject* target, std::unique_ptr<Component>& out) {
    const TypeInfo& type = *component.type();
    if (!type.create) return field.name + ": " + type.name + " cannot be copied for an edit";
    out = type.create();
    const RemapTable same;
    // The current value goes in first, so whatever the reader leaves alone keeps its live value.
    // The empty remap table leaves references pointing at the same objects.
    field.copy(type.self(*out), type.self(component), same);
    // A reader like a file's, whose only id is the chosen target: the codec and the limits
    // decide, exactly as at load.
    ReadContext context(field.name,
                        [this](const std::string& name) { return engine_.prefabs().Load(name); });
    if (target) context.DeclareId(kTarget, *target, "");
    if (std::string e = field.read(type.self(*out), value, context, ""); !e.empty())
        return field.name + ": " + e;
    // References are settled only here, after the read, so a target that doesn't fit the field can
    // still be refused at this point.
    return context.ResolveAll();
}

// Expects a trial that Trial accepted: that also guarantees type.create exists, which is used here
// unchecked.
std::string FieldEditor::Commit(Component& component, const FieldInfo& field,
                                std::unique_ptr<Component> trial, bool merge) {
    const TypeInfo& type = *component.type();
    const RemapTable same;
    void* live = type.self(component);
    // Merging lets a run of small changes, such as a drag, count as one undo step. With merged
    // commits taking a field from 1 to 2, 3 and 4, the step keeps the 1 saved by the first, and
    // one Undo returns to it. An edit of another field or component in between starts a new step.
    const bool joins = merge && !undo_.empty() && undo_.back().component == &component &&
                       undo_.back().field == &field;
    if (!joins) {
        // The old value must be copied out before the live field is overwritten below.
        std::unique_ptr<Component> before = type.create();
        field.copy(type.self(*before), live, same);
        undo_.push_back({Ref<Component>(&component), &field, std::move(before)});
    }
    field.copy(live, type.self(*trial), same);
    MarkUnsaved(component, field);
    return {};
}

// Keeps one mark per component and field, however often it is edited, so a save patches each field
// once.
void FieldEditor::MarkUnsaved(Component& component, const FieldInfo& field) {
    for (const Edited& e : unsaved_)
        if (e.component == &component && e.field == &field) return;
    unsaved_.push_back({Ref<Component>(&component), &field});
}

std::string FieldEditor::Apply(Component& component, std::string_view field, const Json& value,
                               bool merge) {
    const TypeInfo* type = component.type();
    // A component without a registered type, or an unknown field name, is turned away here, before
    // Trial dereferences the type.
    const FieldInfo* info = type ? type->FindField(field) : nullptr;
    if (!info) return std::string(field) + ": not a registered field of " + std::string(component.typeName());
    std::unique_ptr<Component> trial;
    if (std::string e = Trial(component, *info, value, nullptr, trial); !e.empty()) return e;
    return Commit(component, *info, std::move(trial), merge);
}

std::string FieldEditor::ApplyText(Component& component, std::string_view field,
                                   std::string_view text) {
    const TypeInfo* type = component.type();
    const FieldInfo* info = type ? type->FindField(field) : nullptr;
    // Strings and enums are taken as typed, without quotes: 12 typed into a string field becomes
    // "12", while a number field gets it parsed as the number 12.
    if (info && (info->kind == FieldKind::String || info->kind == FieldKind::Enum))
        return Apply(component, field, Json(std::string(text)));
    auto value = ParseJson(text, std::string(field));
    if (!value) return value.error();
    return Apply(component, field, *value);
}

std::string FieldEditor::ApplyReference(Component& component, std::string_view field,
                                        SceneObject* target) {
    const TypeInfo* type = component.type();
    const FieldInfo* info = type ? type->FindField(field) : nullptr;
    if (!info || !IsReference(info->kind))
        return std::string(field) + ": not a reference field of " + std::string(component.typeName());
    std::unique_ptr<Component> trial;
    // The target travels as the reserved id that Trial declares to the reader; a null target
    // becomes a JSON null, which clears the reference if the field allows that.
    const Json value = target ? Json(kTarget) : Json(nullptr);
    if (std::string e = Trial(component, *info, value, target, trial); !e.empty()) return e;
    return Commit(component, *info, std::move(trial), false);
}

// Runs the same trial as ApplyReference and throws the result away, so the answer matches what an
// edit would do while the field, undo list and unsaved marks stay as they were.
bool FieldEditor::Accepts(Component& component, std::string_view field, SceneObject& target) {
    const TypeInfo* type = component.type();
    const FieldInfo* info = type ? type->FindField(field) : nullptr;
    std::unique_ptr<Component> trial;
    return info && IsReference(info->kind) &&
           Trial(component, *info, Json(kTarget), &target, trial).empty();
}

std::string FieldEditor::Undo() {
    if (undo_.empty()) return "nothing to undo";
    Step step = std::move(undo_.back());
    // The step is removed before the object is checked, so a step whose object is gone is used up
    // and the next call reaches the one before it.
    undo_.pop_back();
    Component* component = step.component.get();
    if (!component) return step.field->name + ": the edited object is gone";
    const TypeInfo& type = *component->type();
    step.field->copy(type.self(*component), type.self(*step.before), RemapTable{});
    // The file may already hold the undone value from an earlier save, so going back is itself a
    // change to be saved.
    MarkUnsaved(*component, *step.field);
    return {};
}

// Each file succeeds or fails as a whole, and a failure doesn't stop the others. Edits of a
// refused file stay unsaved for another try; those with no object or no source file are reported
// once and dropped, as no later save could place them.
FieldEditor::SaveResult FieldEditor::Save() {
    SaveResult result;
    std::map<std::string, std::vector<Edited>> byFile;
    std::map<std::string, std::shared_ptr<const AssetStamp>> loaded;
    std::vector<Edited> kept;
    for (const Edited& e : unsaved_) {
        Component* component = e.component.get();
        if (!component) {
            result.errors.push_back(e.field->name + ": the edited object is gone; not saved");
            continue;
        }
        const ComponentSource* source = component->source();
        if (!source || !source->file) {
            result.errors.push_back(Where(*component, *e.field) +
                                    ": no entry in a file to save into (added at run time, or hidden by a namesake); not saved");
            continue;
        }
        byFile[source->file->file].push_back(e);
        loaded[source->file->file] = source->file;
    }
    for (const auto& [file, fields] : byFile) {
        if (std::string e = SaveFile(file, fields, loaded[file]); !e.empty()) {
            result.errors.push_back(e);
            kept.insert(kept.end(), fields.begin(), fields.end());
        } else {
            result.written.push_back(file);
        }
    }
    unsaved_ = std::move(kept);
    return result;
}

// All patching and checking happens in memory; the disk is first written at the backup, so any
// refusal before that leaves the folder as it was. Save has already made sure that the components
// in `fields` are alive and have a source.
std::string FieldEditor::SaveFile(const std::string& file, const std::vector<Edited>& fields,
                                  const std::shared_ptr<const AssetStamp>& loaded) {
    const std::string refused = file + ": not saved: ";
    auto resolved = ResolveAssetPath(engine_.assetRoot(), file);
    if (!resolved) return refused + resolved.error();
    // A link inside the asset folder may point anywhere; only files that are really in it.
    std::error_code ec;
    // Both paths are made canonical, so links are resolved before they are compared. With root
    // /game/assets, a link leading to /other/a.json gives ../../other/a.json, whose first part
    // ".." refuses it.
    const fs::path root = fs::canonical(engine_.assetRoot(), ec);
    const fs::path path = ec ? fs::path() : fs::canonical(*resolved, ec);
    const fs::path inside = path.lexically_relative(root);
    if (ec || inside.empty() || *inside.begin() == ".." || !fs::is_regular_file(path, ec))
        return refused + "the file is not in the asset folder";

    // Components keep the stamp from their load, but a save changes the file's time and often its
    // size. written_ maps the load stamp to the one left by our last save; without it a second
    // save would be refused as a change made on disk.
    const auto known = written_.find(loaded);
    const AssetStamp& expected = known != written_.end() ? known->second : *loaded;
    AssetStamp now;
    if (!StampOf(path, now)) return refused + "cannot read the file";
    if (now.modified != expected.modified || now.size != expected.size)
        return refused + "the file changed on disk since it was loaded; reload it first";

    auto original = ReadAssetText(engine_.assetRoot(), file);
    if (!original) return refused + original.error();
    std::string text = *original;
    for (const Edited& e : fields) {
        Component& component = *e.component.get();
        const void* self = component.type()->self(component);
        std::string value;
        if (IsReference(e.field->kind)) {
            // Works on the text patched so far, so that ids and paths are looked up in the same
            // state the patch will be applied to.
            auto reference = ReferenceText(text, *component.source(), *e.field, self);
            if (!reference) return refused + Where(component, *e.field) + ": " + reference.error();
            value = std::move(*reference);
        } else {
            value = FormatJsonValue(e.field->write(self));
        }
        // Patches build on each other: once the first field of a prefab component has added an
        // override, the next field finds that override and joins it.
        auto patched = Patch(text, *component.source(), e.field->name, value);
        if (!patched) return refused + Where(component, *e.field) + ": " + patched.error();
        text = std::move(*patched);
    }
    // Confirms that the patched text still parses as a whole before anything on disk is replaced.
    if (auto check = ParseJson(text, file); !check) return refused + check.error();

    fs::path backup = path;
    backup += ".bak";
    fs::path temporary = path;
    temporary += ".tmp";
    // The backup holds the text from just before this save and replaces the one from the save
    // before.
    if (std::string e = WriteWhole(backup, *original); !e.empty()) return refused + e;
    // The new text goes to a neighbouring file first and takes the real name only when complete,
    // so a failed write leaves the asset itself untouched.
    if (std::string e = WriteWhole(temporary, text); !e.empty()) {
        fs::remove(temporary, ec);
        return refused + e;
    }
    fs::rename(temporary, path, ec);
    if (ec) {
        fs::remove(temporary, ec);
        return refused + "cannot replace the file (" + ec.message() + ")";
    }
    AssetStamp after;
    after.file = file;
    // Records the new stamp under the same load stamp, for the comparison at the next save.
    if (StampOf(path, after)) written_[loaded] = after;
    return {};
}

}  // namespace ps

/*
 * Reads JSON files and builds the objects they describe into a scene, a few entries at a time.
 * BeginScene or BeginPrefab checks shape and size and fills a work stack; Step pops entries, and
 * Build makes each one an object, new or copied from a prefab, and pushes its children. Finish
 * comes last, because an id may name an object built later. The stack points into the stored
 * document, which must not change meanwhile. The building steps return an empty string for
 * success; an error leaves the objects built so far in the scene.
 */
#include "platform/scene/SceneFile.h"

#include <fstream>
#include <unordered_map>

#include "platform/registry/JsonInput.h"
#include "platform/scene/AssetFile.h"
#include "platform/scene/ComponentSource.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Layers.h"
#include "platform/scene/PrefabLibrary.h"

namespace ps {

namespace {
// Paths are the game's own up to the file name, which data may make as long as it likes.
constexpr std::size_t kMaxPathBytes = 256;
}  // namespace

// The stream opens at its end so that tellg gives the size for the buffer. An empty file passes on
// as empty text for ParseJson to judge.
tl::expected<Json, std::string> ReadJsonFile(const std::filesystem::path& file,
                                             const std::string& label) {
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in)
        return tl::unexpected(label + ": cannot open " + CutInput(file.string(), kMaxPathBytes));
    // A folder opens, and its size reads as the largest stream offset.
    std::error_code ec;
    const std::streamoff size = in.tellg();
    // Tested before the buffer is allocated, since the size reported for a folder would ask for an
    // enormous string. tellg gives -1 on failure, which the second test catches.
    if (!std::filesystem::is_regular_file(file, ec) || size < 0)
        return tl::unexpected(label + ": cannot read " + CutInput(file.string(), kMaxPathBytes) +
                              " (not a file)");
    std::string text(static_cast<std::size_t>(size), '\0');
    in.seekg(0);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A read that comes up short, as when the file shrank after its size was taken, sets the fail
    // state and is refused, not parsed with trailing zero bytes.
    if (!in)
        return tl::unexpected(label + ": cannot read " + CutInput(file.string(), kMaxPathBytes));
    return ParseJson(text, label);
}

SceneBuilder::SceneBuilder(Engine& engine, Scene& target, std::string label, Json document)
    : engine_(engine),
      target_(target),
      document_(std::move(document)),
      context_(std::move(label), [&engine](const std::string& name) {
          return engine.prefabs().Load(name);
      }) {
    // Stamped when the file is read, so that a save can tell whether it changed on disk since.
    std::error_code ec;
    if (const auto file = ResolveAssetPath(engine.assetRoot(), context_.file());
        file && std::filesystem::is_regular_file(*file, ec)) {
        // A label that leads to no regular file leaves `stamp_` null, and then this builder
        // records no source for its components.
        auto stamp = std::make_shared<AssetStamp>();
        stamp->file = context_.file();
        stamp->modified = std::filesystem::last_write_time(*file, ec);
        stamp->size = std::filesystem::file_size(*file, ec);
        if (!ec) stamp_ = std::move(stamp);
    }
}

// Runs right after the copy, before the entry adds components or children of its own, so what it
// finds came from the template. The records share one stamp and one `entry`; object path, type and
// index tell them apart.
void SceneBuilder::RecordInstanceSources(SceneObject& instance, const std::string& path) {
    if (!stamp_) return;
    std::vector<std::pair<SceneObject*, std::string>> stack{{&instance, ""}};
    while (!stack.empty()) {
        auto [object, relative] = stack.back();
        stack.pop_back();
        // An override finds its object by name: one a namesake hides has no entry to save into.
        const bool reachable = relative.empty() || instance.FindChild(relative) == object;
        for (const auto& component : object->components()) {
            // Without a type, or a path that leads back to this very object, an override could not
            // name the component, so any record it carries is cleared.
            if (!reachable || !component->type_) {
                component->source_.reset();
                continue;
            }
            // Counts the earlier components of the same type, the numbering ApplyOverride uses for
            // `index`: in Light, Mesh, Light the second Light gets 1.
            std::size_t index = 0;
            for (const auto& other : object->components()) {
                if (other == component) break;
                if (other->type_ == component->type_) ++index;
            }
            auto source = std::make_shared<ComponentSource>();
            source->file = stamp_;
            source->entry = path;
            source->instance = true;
            source->object = relative;
            source->type = component->type_->name;
            source->index = index;
            component->source_ = std::move(source);
        }
        // Paths grow from names below the instance root: a child Body gets "Body" and its child
        // Arm gets "Body/Arm".
        for (SceneObject* child : object->children())
            stack.push_back({child, relative.empty() ? child->name() : relative + "/" + child->name()});
    }
}

namespace {
const std::string kTooDeep =
    "objects nested deeper than " + std::to_string(limits::kObjectDepth) + " levels";
const std::string kTooMany =
    "more than " + std::to_string(limits::kObjectsPerFile) + " objects in one file";
}  // namespace

// Walks with a stack of its own: the nesting is whatever the file says.
SceneBuilder::Count SceneBuilder::CountObjects(const Json& entry) {
    // Counts entries as written: a prefab instance is one here, and Build adds the rest of its
    // template later. A root with two children, one of which has a child, gives 4 objects and
    // depth 3.
    Count count;
    std::vector<std::pair<const Json*, std::size_t>> stack{{&entry, 1}};
    while (!stack.empty()) {
        const auto [object, depth] = stack.back();
        stack.pop_back();
        ++count.objects;
        count.depth = std::max(count.depth, depth);
        if (!object->is_object()) continue;
        if (const auto it = object->find("children"); it != object->end() && it->is_array())
            for (const Json& child : *it) stack.push_back({&child, depth + 1});
    }
    return count;
}

// `objects_` runs on across the roots, so the object limit holds for the whole file, while depth
// is judged per root. Exactly the limit is accepted.
std::string SceneBuilder::CheckCount(const Json& entry, const std::string& path) {
    const Count count = CountObjects(entry);
    total_ += count.objects;
    objects_ += count.objects;
    if (count.depth > limits::kObjectDepth) return context_.Error(path, kTooDeep);
    if (objects_ > limits::kObjectsPerFile) return context_.Error(path, kTooMany);
    return {};
}

std::string SceneBuilder::BeginScene() {
    if (!document_.is_object()) return context_.Error("", "a scene file holds a JSON object");
    const auto objects = document_.find("objects");
    if (objects == document_.end() || !objects->is_array())
        return context_.Error("objects", "expected an array of objects");
    for (const auto& [key, value] : document_.items())
        if (key != "objects") return context_.Error(CutInput(key), "unknown scene field");
    // Pushed last to first, because Step takes from the back: with three objects the stack holds
    // 2, 1, 0 and object 0 is built first.
    for (std::size_t i = objects->size(); i-- > 0;)
        work_.push_back({&(*objects)[i], nullptr, "objects[" + std::to_string(i) + "]", 1});
    // Sizes are checked before anything is built, so a file with too many entries is refused while
    // the scene is untouched. The roots are queued by then, so done() stays false after this
    // error.
    for (std::size_t i = 0; i < objects->size(); ++i)
        if (std::string e = CheckCount((*objects)[i], "objects[" + std::to_string(i) + "]");
            !e.empty())
            return e;
    return {};
}

std::string SceneBuilder::BeginPrefab() {
    if (!document_.is_object()) return context_.Error("", "a prefab file holds one object");
    work_.push_back({&document_, nullptr, "", 1});
    return CheckCount(document_, "");
}

// One unit of budget is one entry, so a prefab copy costs one however many objects its template
// holds. After an error the failed entry is gone from the stack and the others stay queued.
std::string SceneBuilder::Step(std::size_t budget) {
    for (std::size_t n = 0; n < budget && !work_.empty(); ++n) {
        // Moved off the stack before Build runs, since Build pushes children onto the same vector
        // and could reallocate it under a reference.
        const Work work = std::move(work_.back());
        work_.pop_back();
        std::string error;
        try {
            error = Build(work);
        } catch (const Json::exception& e) {
            // Every value is checked before it is read; this only keeps a slip from aborting.
            error = context_.Error(work.path, "unreadable value (" + CutInput(e.what()) + ")");
        }
        if (!error.empty()) return error;
    }
    return {};
}

// Objects in a template and its levels (1 for a template without children), walked with a stack.
SceneBuilder::Count SceneBuilder::MeasureTemplate(const SceneObject& root) {
    // Keyed by the template's address, so a prefab placed a hundred times is walked once. The
    // stored count holds only while that template is neither changed nor freed.
    if (const auto it = templateSizes_.find(&root); it != templateSizes_.end()) return it->second;
    Count count;
    std::vector<std::pair<const SceneObject*, std::size_t>> stack{{&root, 1}};
    while (!stack.empty()) {
        const auto [object, depth] = stack.back();
        stack.pop_back();
        ++count.objects;
        count.depth = std::max(count.depth, depth);
        for (const SceneObject* child : object->children()) stack.push_back({child, depth + 1});
    }
    return templateSizes_[&root] = count;
}

// Call it once done() is true: the deferred callbacks need the declared ids, and they write
// through pointers into component fields, so the built components must still exist.
std::string SceneBuilder::Finish() { return context_.ResolveAll(); }

namespace {
std::string Join(const std::string& path, const std::string& key) {
    return path.empty() ? key : path + "." + key;
}
}  // namespace

// The order of steps matters. Overrides come before the entry's own components, so an override's
// `index` counts only what the template brought. Children come last, as their work items carry the
// pointer to this object as parent.
std::string SceneBuilder::Build(const Work& work) {
    const Json& entry = *work.entry;
    if (!entry.is_object()) return context_.Error(work.path, "expected an object");
    SceneObject* object = nullptr;
    bool fromPrefab = false;
    if (const auto prefab = entry.find("prefab"); prefab != entry.end()) {
        if (!prefab->is_string()) return context_.Error(Join(work.path, "prefab"), "expected a prefab name");
        auto templ = context_.Prefab(prefab->get<std::string>(), Join(work.path, "prefab"));
        if (!templ) return templ.error();
        const Count size = MeasureTemplate(**templ);
        // The template's root sits at this entry's own level, hence the minus one: an instance at
        // depth 3 of a template with 2 levels reaches 3 + 2 - 1 = 4. Both limits are tested before
        // the copy is made.
        if (work.depth + size.depth - 1 > limits::kObjectDepth)
            return context_.Error(Join(work.path, "prefab"), kTooDeep);
        // The file's own entries were counted at the start; a copy adds its template's others.
        objects_ += size.objects - 1;
        // A template of 5 objects has added 4 by now, as its root stands for the entry already
        // counted.
        if (objects_ > limits::kObjectsPerFile)
            return context_.Error(Join(work.path, "prefab"), kTooMany);
        object = &engine_.CopyInto(**templ, target_, work.parent);
        // Starts from the template's own flag; an `active` key in the entry replaces it in
        // ReadObjectHeader.
        object->activeSelf_ = (*templ)->activeSelf_;  // the target scene is not live: no hooks
        object->RefreshActiveInHierarchy();
        RecordInstanceSources(*object, work.path);
        fromPrefab = true;
    } else {
        object = &engine_.NewObject(target_, "Object");
        if (work.parent) object->SetParent(work.parent, false);
    }
    ++built_;
    if (!work.parent) roots_.push_back(object);
    if (std::string e = ReadObjectHeader(*object, entry, work.path, fromPrefab); !e.empty()) return e;
    if (std::string e = ApplyOverrides(*object, entry, work.path); !e.empty()) return e;

    if (const auto components = entry.find("components"); components != entry.end()) {
        if (!components->is_array())
            return context_.Error(Join(work.path, "components"), "expected an array");
        for (std::size_t i = 0; i < components->size(); ++i) {
            const std::string path = Join(work.path, "components[" + std::to_string(i) + "]");
            if (std::string e = ReadComponent(*object, (*components)[i], path); !e.empty()) return e;
        }
    }
    if (const auto children = entry.find("children"); children != entry.end()) {
        if (!children->is_array())
            return context_.Error(Join(work.path, "children"), "expected an array");
        // Reversed like the roots. The children land on top of the stack, so an object's whole
        // subtree is built before its next sibling.
        for (std::size_t i = children->size(); i-- > 0;)
            work_.push_back({&(*children)[i], object,
                             Join(work.path, "children[" + std::to_string(i) + "]"),
                             work.depth + 1});
    }
    return {};
}

std::string SceneBuilder::ReadObjectHeader(SceneObject& object, const Json& entry,
                                           const std::string& path, bool fromPrefab) {
    // The list also holds keys that Build and ApplyOverrides read. A key outside it, such as a
    // misspelt one, gives an error instead of being ignored.
    static const std::vector<std::string> known = {"id", "name", "active", "layer", "tag", "position",
                                                   "rotation", "scale", "components", "children", "prefab",
                                                   "overrides", "siblingIndex"};
    for (const auto& [key, value] : entry.items()) {
        if (std::find(known.begin(), known.end(), key) == known.end())
            return context_.Error(Join(path, CutInput(key)), "unknown object field");
    }
    auto fail = [&](const char* key, const std::string& message) {
        return context_.Error(Join(path, key), message);
    };
    // A prefab copy without a `name` keeps the name it already has; only a new object falls back
    // to the default.
    if (const auto it = entry.find("name"); it != entry.end()) {
        if (!it->is_string()) return fail("name", "expected a string");
        object.SetName(it->get<std::string>());
    } else if (!fromPrefab) {
        object.SetName("Object");
    }
    if (const auto it = entry.find("id"); it != entry.end()) {
        if (!it->is_string()) return fail("id", "expected a string");
        if (std::string e = context_.DeclareId(it->get<std::string>(), object, Join(path, "id")); !e.empty())
            return e;
    }
    if (const auto it = entry.find("active"); it != entry.end()) {
        if (!it->is_boolean()) return fail("active", "expected true or false");
        object.activeSelf_ = it->get<bool>();
        object.RefreshActiveInHierarchy();
    }
    if (const auto it = entry.find("tag"); it != entry.end()) {
        if (!it->is_string()) return fail("tag", "expected a string");
        object.SetTag(it->get<std::string>());
    }
    if (const auto it = entry.find("layer"); it != entry.end()) {
        if (const auto layer = IntegerIn(*it, 0, 31)) {
            object.layer_ = static_cast<int>(*layer);
        } else if (it->is_string() && Layers::NameToLayer(it->get<std::string>())) {
            object.layer_ = *Layers::NameToLayer(it->get<std::string>());
        } else {
            return fail("layer", "expected a layer number from 0 to 31 or a layer name");
        }
    }
    // Children are appended after their parent's own (a prefab's) children; an index puts one
    // among them, which for UI decides what is drawn over what.
    if (const auto it = entry.find("siblingIndex"); it != entry.end()) {
        // The index is applied among the siblings that exist now: the parent's template children
        // and the entries already built. Later entries join after this call.
        const auto index = IntegerIn(*it, 0, limits::kObjectsPerFile);
        if (!index) return fail("siblingIndex", "expected a whole number from 0 up");
        object.SetSiblingIndex(static_cast<int>(*index));
    }
    // The limits are checked on the raw JSON and the value is read into a local, so a bad position
    // leaves the object's old one in place. Scale takes the same two steps.
    if (const auto it = entry.find("position"); it != entry.end()) {
        Vec3 v;
        auto e = detail::CheckNumberLimits(*it, -limits::kDistance, limits::kDistance);
        if (e.empty()) e = FieldCodec<Vec3>::Read(v, *it, context_, path);
        if (!e.empty()) return fail("position", e);
        object.localPosition_ = v;
    }
    if (const auto it = entry.find("rotation"); it != entry.end()) {
        Quat q;
        if (auto e = FieldCodec<Quat>::Read(q, *it, context_, path); !e.empty()) return fail("rotation", e);
        object.localRotation_ = q;
    }
    if (const auto it = entry.find("scale"); it != entry.end()) {
        Vec3 v;
        auto e = detail::CheckNumberLimits(*it, -limits::kSize, limits::kSize);
        if (e.empty()) e = FieldCodec<Vec3>::Read(v, *it, context_, path);
        if (!e.empty()) return fail("scale", e);
        object.localScale_ = v;
    }
    // The fields above were written directly, so the object is told once, after all three, that
    // its transform changed.
    object.TransformChanged();
    return {};
}

std::string SceneBuilder::ReadComponent(SceneObject& object, const Json& entry,
                                        const std::string& path) {
    if (!entry.is_object()) return context_.Error(path, "expected an object");
    const auto typeIt = entry.find("type");
    if (typeIt == entry.end() || !typeIt->is_string())
        return context_.Error(Join(path, "type"), "expected a component type name");
    const std::string typeName = typeIt->get<std::string>();
    const TypeInfo* type = engine_.types().Find(typeName);
    if (!type)
        return context_.Error(Join(path, "type"), "unknown component type " + QuoteInput(typeName));
    if (!type->create)
        return context_.Error(Join(path, "type"),
                              QuoteInput(typeName) + " cannot be created from data");
    // Added to the object before its fields are read, because reference readers keep the address
    // of a field until Finish. An error further down leaves the partly filled component on the
    // object.
    Component& component = object.AddComponent(type->create());
    if (stamp_) {
        auto source = std::make_shared<ComponentSource>();
        source->file = stamp_;
        source->entry = path;
        component.source_ = std::move(source);
    }
    // Field readers take an untyped pointer, so it must come from the type's own `self` and not
    // from the address of `component`.
    void* self = type->self(component);
    for (const auto& [key, value] : entry.items()) {
        if (key == "type") continue;
        if (key == "enabled") {
            if (!value.is_boolean()) return context_.Error(Join(path, key), "expected true or false");
            component.enabled_ = value.get<bool>();
            continue;
        }
        const FieldInfo* field = type->FindField(key);
        if (!field)
            return context_.Error(Join(path, CutInput(key)),
                                  QuoteInput(typeName) + " has no field " + QuoteInput(key));
        if (std::string e = field->read(self, value, context_, Join(path, key)); !e.empty())
            return context_.Error(Join(path, key), e);
    }
    return {};
}

std::string SceneBuilder::ApplyOverrides(SceneObject& instance, const Json& entry,
                                         const std::string& path) {
    const auto overrides = entry.find("overrides");
    if (overrides == entry.end()) return {};
    const std::string where = Join(path, "overrides");
    const auto prefab = entry.find("prefab");
    if (prefab == entry.end())
        return context_.Error(where, "overrides change a prefab instance: add \"prefab\"");
    if (!overrides->is_array()) return context_.Error(where, "expected an array of overrides");
    // Build has already checked that `prefab` is a string, so it is read here without a test.
    // Overrides are applied in array order, and the first error ends the loop.
    for (std::size_t i = 0; i < overrides->size(); ++i) {
        const std::string at = where + "[" + std::to_string(i) + "]";
        if (std::string e =
                ApplyOverride(instance, prefab->get<std::string>(), (*overrides)[i], at);
            !e.empty())
            return e;
    }
    return {};
}

std::string SceneBuilder::ApplyOverride(SceneObject& instance, const std::string& prefab,
                                        const Json& entry, const std::string& path) {
    if (!entry.is_object())
        return context_.Error(path, "expected {\"object\": path, \"type\": component, fields}");
    // Without `object`, or with an empty path, the target is the instance root. Renaming the
    // instance does not disturb the paths, which start below it.
    SceneObject* target = &instance;
    if (const auto it = entry.find("object"); it != entry.end()) {
        if (!it->is_string())
            return context_.Error(Join(path, "object"), "expected an object path");
        const std::string objectPath = it->get<std::string>();
        if (!objectPath.empty()) target = instance.FindChild(objectPath);
        if (!target)
            return context_.Error(Join(path, "object"),
                                  "prefab '" + prefab + "' has no object '" + objectPath + "'");
    }
    const auto typeIt = entry.find("type");
    if (typeIt == entry.end() || !typeIt->is_string())
        return context_.Error(Join(path, "type"), "expected a component type name");
    const std::string typeName = typeIt->get<std::string>();
    const TypeInfo* type = engine_.types().Find(typeName);
    if (!type)
        return context_.Error(Join(path, "type"), "unknown component type '" + typeName + "'");
    std::size_t index = 0;
    if (const auto it = entry.find("index"); it != entry.end()) {
        if (!it->is_number_unsigned() || it->get<std::uint64_t>() > 1024)
            return context_.Error(Join(path, "index"), "expected a component index from 0");
        index = it->get<std::size_t>();
    }
    Component* component = nullptr;
    std::size_t seen = 0;
    // `seen` advances only on a component of exactly this type: for index 1 in Light, Mesh, Light,
    // the first Light compares 0, Mesh is skipped, and the second Light compares 1 and is taken.
    for (const auto& c : target->components())
        if (c->type() == type && seen++ == index) component = c.get();
    if (!component) {
        const std::string which = index ? " number " + std::to_string(index) : "";
        return context_.Error(Join(path, "type"), "object '" + target->name() + "' of prefab '" +
                                                      prefab + "' has no " + typeName + which);
    }
    void* self = type->self(*component);
    // The first three keys chose the component and are not fields; the rest is read as in
    // ReadComponent. A field that is not listed keeps the value the copy brought.
    for (const auto& [key, value] : entry.items()) {
        if (key == "object" || key == "type" || key == "index") continue;
        if (key == "enabled") {
            if (!value.is_boolean())
                return context_.Error(Join(path, key), "expected true or false");
            component->enabled_ = value.get<bool>();
            continue;
        }
        const FieldInfo* field = type->FindField(key);
        if (!field)
            return context_.Error(Join(path, key), "'" + typeName + "' has no field '" + key + "'");
        if (std::string e = field->read(self, value, context_, Join(path, key)); !e.empty())
            return context_.Error(Join(path, key), e);
    }
    return {};
}

}  // namespace ps

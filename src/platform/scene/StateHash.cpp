/*
 * Feeds the scenes' objects into one XXH64 stream and returns its digest. Both hash functions
 * share the same walk and differ in what their visitor feeds for each object. The order of the
 * feeds is part of the result, so adding, dropping or moving one changes the hashes of unchanged
 * scenes.
 */
#include "platform/scene/StateHash.h"

#include <string_view>
#include <typeindex>

#include <xxhash.h>

#include "platform/registry/TypeRegistry.h"
#include "platform/scene/Engine.h"

namespace ps {

namespace {

// Length-prefixed text and raw bytes into one XXH64 stream.
class Hasher {
public:
    Hasher() : state_(XXH64_createState()) { XXH64_reset(state_, 0); }
    ~Hasher() { XXH64_freeState(state_); }
    Hasher(const Hasher&) = delete;
    Hasher& operator=(const Hasher&) = delete;
    void Text(std::string_view s) {
        const std::uint64_t size = s.size();  // the length first, so "ab"+"c" and "a"+"bc" differ
        XXH64_update(state_, &size, sizeof size);
        XXH64_update(state_, s.data(), s.size());
    }
    template <typename T>
    void Bytes(const T& value) {
        // Hashes the value's memory as it is, so T must hold no pointers or padding. Floats count
        // bit by bit: 0.0 and -0.0 differ here though they compare equal.
        XXH64_update(state_, &value, sizeof value);
    }
    std::uint64_t Digest() const { return XXH64_digest(state_); }

private:
    XXH64_state_t* state_;
};

template <typename Visit>
void Walk(Engine& engine, Visit&& visit) {
    // A lambda cannot name itself, so it receives itself as `self`; the recursive call needs the
    // return type spelled out. Inactive objects are visited too.
    auto walk = [&](auto& self, const SceneObject& o) -> void {
        visit(o);
        for (const SceneObject* child : o.children()) self(self, *child);
    };
    for (Scene* scene : {&engine.activeScene(), &engine.persistentScene()})
        for (const SceneObject* root : scene->roots()) walk(walk, *root);
}

}  // namespace

std::uint64_t StateHash(Engine& engine) {
    Hasher h;
    const TypeRegistry& types = TypeRegistry::Global();
    Walk(engine, [&](const SceneObject& o) {
        h.Text(o.name());
        h.Text(o.tag());
        h.Bytes(o.activeSelf());
        h.Bytes(o.layer());
        h.Bytes(o.localPosition());
        h.Bytes(o.localRotation());
        h.Bytes(o.localScale());
        for (const auto& component : o.components()) {
            h.Bytes(component->enabled());
            const Component& c = *component;  // typeid of a plain reference: no call inside it
            const TypeInfo* type = types.Find(std::type_index(typeid(c)));
            if (!type) {
                h.Text(typeid(c).name());
                continue;
            }
            h.Text(type->name);
            const void* fields = type->self(*component);
            for (const FieldInfo& field : type->fields) {
                h.Text(field.name);
                h.Text(field.write(fields).dump());
            }
        }
        // The child count records the tree's shape: A with child B feeds 1 and 0, while A and B as
        // two roots feed 0 and 0.
        h.Bytes(static_cast<std::uint64_t>(o.children().size()));
    });
    return h.Digest();
}

std::uint64_t TransformHash(Engine& engine) {
    Hasher h;
    Walk(engine, [&](const SceneObject& o) {
        h.Text(o.name());
        h.Bytes(o.activeSelf());
        h.Bytes(o.localPosition());
        h.Bytes(o.localRotation());
        h.Bytes(o.localScale());
        h.Bytes(static_cast<std::uint64_t>(o.children().size()));
    });
    return h.Digest();
}

}  // namespace ps

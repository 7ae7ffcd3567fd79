/*
 * Keeps one process-wide map from behaviour name to factory: registration fills it, and creation
 * looks a name up and runs its factory for a fresh instance.
 */
#include "platform/animation/AnimStateBehaviour.h"

#include <map>

namespace ps {
namespace {

// Built on the first call, so registrations made during static initialisation already find it.
std::map<std::string, AnimStateBehaviours::Factory, std::less<>>& Table() {
    static std::map<std::string, AnimStateBehaviours::Factory, std::less<>> table;
    return table;
}

}  // namespace

void AnimStateBehaviours::Register(std::string name, Factory factory) {
    Table()[std::move(name)] = std::move(factory);
}

std::unique_ptr<AnimStateBehaviour> AnimStateBehaviours::Create(std::string_view name) {
    const auto it = Table().find(name);
    if (it == Table().end() || !it->second) return nullptr;
    return it->second();
}

bool AnimStateBehaviours::Has(std::string_view name) { return Table().find(name) != Table().end(); }

}  // namespace ps

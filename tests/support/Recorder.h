// A component that writes every hook it receives into a shared journal, for order tests.
#pragma once

#include <string>
#include <vector>

#include "platform/registry/TypeRegistry.h"
#include "platform/scene/Component.h"

namespace ps::test {

// Lines from all recorders land in one list in call order, which is what lets a test compare order
// across objects. They outlive the recorders, so Clear() separates one phase from the next.
struct Journal {
    std::vector<std::string> lines;
    void Add(const std::string& line) { lines.push_back(line); }
    void Clear() { lines.clear(); }
    static Journal& Shared() {
        static Journal journal;
        return journal;
    }
};

class Recorder : public Component {
public:
    // Read at the moment of logging: a hook that runs before a test sets the label is written with
    // "?", as in "?.create".
    std::string label = "?";
    Ref<Component> link;
    // While this is off, physics ticks leave no line, so expected journals need not list them.
    bool logPhysics = false;

    void onCreate() override { Log("create"); }
    void onBegin() override { Log("begin"); }
    void onTick() override { Log("tick"); }
    void onPhysicsTick() override {
        if (logPhysics) Log("physics");
    }
    void onLateTick() override { Log("late"); }
    void onEnabled() override { Log("enabled"); }
    void onDisabled() override { Log("disabled"); }
    void onDestroyed() override { Log("destroyed"); }
    // Not a hook: it is reflected as an operation, so a call made by name shows up in the journal
    // between the hooks.
    void Ping() { Log("ping"); }

    static void Reflect(TypeBuilder<Recorder>& t) {
        t.Field("label", &Recorder::label);
        t.Field("link", &Recorder::link);
        t.Field("logPhysics", &Recorder::logPhysics);
        t.Operation("Ping", &Recorder::Ping);
    }
    static void Register() { TypeRegistry::Global().Register<Recorder>("Recorder"); }

private:
    void Log(const char* hook) { Journal::Shared().Add(label + "." + hook); }
};

}  // namespace ps::test

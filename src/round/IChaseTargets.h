// What a level hands its props to: the chase state of each computer fighter implements it. The
// call replaces the receiver's list with a copy of `props` (in the given order); the pointers are
// valid for the call only, so a receiver that keeps them keeps Refs. Main thread only.
#pragma once

#include <vector>

namespace ps {

class Engine;
class Prop;

class IChaseTargets {
public:
    virtual ~IChaseTargets() = default;
    virtual void SetProps(const std::vector<Prop*>& props) = 0;
};

// Hands `props` to every chase-target receiver on an active object of the loaded scenes.
void HandPropsToFighters(Engine& engine, const std::vector<Prop*>& props);

}  // namespace ps

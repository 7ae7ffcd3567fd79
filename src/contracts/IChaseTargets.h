// Implemented by each computer fighter's chase state (ai), called by the level and Kostil (round)
// to hand over the props to chase. The call replaces the receiver's list with a copy of `props`
// (in the given order); the pointers are valid for the call only, so a receiver that keeps them
// keeps Refs. Main thread only.
#pragma once

#include <vector>

namespace ps {

class Prop;

class IChaseTargets {
public:
    virtual ~IChaseTargets() = default;
    virtual void SetProps(const std::vector<Prop*>& props) = 0;
};

}  // namespace ps

// A pool that takes back the copies it handed out. Main thread only.
#pragma once

namespace ps {

class Poolable;

class IPool {
public:
    virtual ~IPool() = default;
    // Files a copy as free; the copy has already been deactivated.
    virtual void ReturnObject(Poolable& used) = 0;
};

}  // namespace ps

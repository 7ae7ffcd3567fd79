// Device services: the calls the game makes into the phone's operating system at start-up
// (keep the screen on). A real port supplies its own; the desktop one records the request in
// Device and logs it at debug level. Main thread only.
#pragma once

namespace ps {

class IDeviceServices {
public:
    virtual ~IDeviceServices() = default;
    // Keep the screen from sleeping while the game runs (true), or let it sleep again.
    virtual void KeepScreenOn(bool on) = 0;
};

class DesktopDeviceServices final : public IDeviceServices {
public:
    void KeepScreenOn(bool on) override;
};

}  // namespace ps

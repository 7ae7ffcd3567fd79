/*
 * Passes the game's keep-awake request on to Device and logs it.
 */
#include "platform/services/DeviceServices.h"

#include "platform/core/Device.h"
#include "platform/core/Log.h"

namespace ps {

void DesktopDeviceServices::KeepScreenOn(bool on) {
    Device::SetKeepAwake(on);
    log::Debug("device: keep the screen on: {}", on);
}

}  // namespace ps

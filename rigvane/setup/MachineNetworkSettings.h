// The default addresses of a machine's local network, as settings. The setup pages give new GNSS
// and control-box records these addresses; the values depend on how the machine's network is laid
// out, so each is read from the settings key Software\Halvex\Orvan\MachineNetwork (a missing or
// empty value gives the default of a typical machine network). The control box's address is the
// runtime client's "RuntimeHost" setting, the same one the sensor hub's deployment reads.
#pragma once

#include "platform/base/String.h"

namespace machine_network {

// "RuntimeHost" of the runtime client's key; "192.168.100.1" when not set.
CString ControlBoxAddress();
// "FirstReceiverAddress"; "192.168.100.2".
CString FirstReceiverAddress();
// "SecondReceiverAddress"; "192.168.100.3".
CString SecondReceiverAddress();
// "ListenAddress": the machine-side end of the receivers' UDP links; "192.168.100.20".
CString ListenAddress();
// "DevicePassword": the password a receiver on the machine network is reached with; "ZKW".
CString DevicePassword();

} // namespace machine_network

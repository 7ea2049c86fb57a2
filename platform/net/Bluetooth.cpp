#include "platform/net/Bluetooth.h"

#include <sys/socket.h>

namespace platform::net {

RfcommAddress MakeRfcommAddress(std::uint64_t address, std::uint8_t channel)
{
  RfcommAddress record;
  for (int i = 0; i < 6; ++i)
    record.rc_bdaddr[i] = static_cast<std::uint8_t>(address >> (8 * i));
  record.rc_channel = channel;
  return record;
}

namespace {

class SystemBluetoothSockets final : public BluetoothSockets {
public:
  SOCKET Socket() override { return ::socket(kAfBluetooth, SOCK_STREAM | SOCK_CLOEXEC, kBtProtoRfcomm); }
  int Connect(SOCKET s, const RfcommAddress& address) override
  {
    return ::connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ? 0 : SOCKET_ERROR;
  }
};

} // namespace

BluetoothSockets& BluetoothSockets::System()
{
  static SystemBluetoothSockets sockets;
  return sockets;
}

} // namespace platform::net

// Records of the receiver's long-range Bluetooth discovery messages: a device found ("BD"), a
// service found or the end of a search ("SD") and a link event ("BE"). The decoders read only
// inside the body that arrived (the checksum byte excluded): a name or comment whose length byte
// points past the body is cut at its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct JGPSMessage;

// One device or service the receiver found.
struct gps_BTServiceDiscovery {
  std::string Address; // "XX:XX:XX:XX:XX:XX"
  double Position1[3] = {0.0, 0.0, 0.0};
  bool Flag = false;
  int Number = 0;
  double Position2[3] = {0.0, 0.0, 0.0};
  std::uint16_t ServiceNumber = 0;
  int CommentLength = 0;
  std::string Comment;
  std::string Name;
  std::uint8_t Status[2] = {0, 0};
  std::uint32_t DeviceClass = 0;
};

// The address text of six bytes in printing order.
std::string JGPSBluetoothAddress(const std::uint8_t* bytes);

// "BD": address, device class, name and two status bytes.
bool DecodeJGPSDeviceFound(const JGPSMessage& message, gps_BTServiceDiscovery& entry);

// "SD": false for a bad message; `ended` is set when the first byte is 0 (the search ended and
// no entry follows), otherwise the entry is filled. A comment holding "S:1,C:,L:" and longer than
// nine characters keeps its characters after the ninth, up to its stated length.
bool DecodeJGPSServiceFound(const JGPSMessage& message, bool& ended, gps_BTServiceDiscovery& entry);

// "BE" (minimum 12): the event (1 connected, 2 disconnected) and the partner's address.
bool DecodeJGPSLinkEvent(const JGPSMessage& message, int& event, std::string& address);

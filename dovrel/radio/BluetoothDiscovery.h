// Bluetooth device and serial-service discovery for the communications layer's discovery
// dialog: the devices in reach, and the RFCOMM channels on which a device offers a service
// class (the Serial Port class 0x1101).
//
// A service's SDP record is walked by our own reader of SDP data elements (a header byte with
// the element type in its upper five bits and the size index in its lower three, then the
// value; sequences and alternatives hold further elements). The reader never reads past the
// bytes it is given: an element whose size runs past its container is refused.
#pragma once

#include "dovrel/comms/BluetoothSearch.h" // gps_BTDevice, kSerialPortServiceClass
#include "platform/base/String.h"

#include <cstdint>
#include <functional>
#include <vector>


// False when no device answered (and always on a machine without a Bluetooth adapter).
bool FindBluetoothDevices(std::vector<gps_BTDevice>& devices);
// Appends the RFCOMM channel of every service of the device that lists `serviceClass`, in the
// order the look-up gives them; false when the look-up cannot start (a device that is not found
// is asked twice; a machine without an adapter cannot start it).
bool FindSerialPortChannels(DWORD addressLow, DWORD addressHigh, WORD serviceClass, std::vector<int>& channels);

namespace sdp_walk {

// SDP data element types.
enum ElementType : BYTE {
  kNil = 0,
  kUnsigned = 1,
  kSigned = 2,
  kUuid = 3,
  kText = 4,
  kBool = 5,
  kSequence = 6,
  kAlternative = 7,
  kUrl = 8,
};

struct Element {
  BYTE type = kNil;
  const BYTE* value = nullptr; // the value's bytes
  ULONG size = 0;              // their number
};

// Reads the element at the start of `bytes`; `used` is the bytes it takes, header included.
bool ReadElement(const BYTE* bytes, ULONG length, Element& element, ULONG& used);
// The elements inside a sequence, alternative, URL or text element; false for other types or
// a malformed content.
bool GetContainerElements(const Element& container, std::vector<Element>& elements);
// Calls `attribute` for each (attribute id, value) pair of a record until it returns false;
// false when the record is malformed.
bool EnumAttributes(const BYTE* record, ULONG length, const std::function<bool(ULONG, const Element&)>& attribute);
// For attribute 1 (the service class list): replaces `ids` with its 16-bit classes and ends the
// walk (returns false). Other attributes let it go on (true).
bool CollectServiceClassIds(ULONG attributeId, const Element& value, std::vector<WORD>& ids, bool& readable);
// Whether the record lists `serviceClass` (as a 16-, 32- or 128-bit UUID or an integer).
bool SdpRecordHasServiceClass(const BYTE* record, ULONG length, WORD serviceClass);

} // namespace sdp_walk

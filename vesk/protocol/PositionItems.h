// Position, correction, as-built, proxy and camera messages. All offsets below are payload
// offsets; integers, floats and doubles are big-endian.
#pragma once

#include "vesk/protocol/ProtoWorkItem.h"

#include <cstdint>

namespace qelv_vesk {

struct VeskMachinePosition;

// A machine position, both directions, reliable. Type 100 (100 bytes) from protocol 8, type 6
// (92 bytes) below it:
//   0 client id, 4 64-bit time stamp, 12 status flags, 16 log flags, 20 delay id,
//   24 operator id, 28 activity id, 32 easting, 40 northing, 48 elevation (doubles),
//   56..88 nine float machine values, then type 100 only: 92 final value (signed),
//   96 assigned task id.
// The material id and the point-of-interest coordinates are not carried.
class CWIOrvanPositionUpdate : public CProtoWorkItem {
public:
  static constexpr std::uint16_t kLongType = 100;
  static constexpr std::uint16_t kShortType = 6;
  explicit CWIOrvanPositionUpdate(std::uint16_t protocolVersion);
  std::uint16_t GetType() const override { return m_long ? kLongType : kShortType; }
  std::uint16_t GetLength() const override { return m_long ? 100 : 92; }

  // Writes every carried field of the record.
  void SetPosition(const VeskMachinePosition& position);
  // Reads the carried fields into the record; the final value and the assigned task id are 0
  // for type 6, the fields that are not carried keep their values.
  void GetPosition(VeskMachinePosition& position) const;

private:
  bool m_long;
  std::uint8_t m_payload[100];
};

// The kinds of GNSS correction; any other received value reads as NoCorrection.
enum GpsCorrectionType : std::uint8_t {
  NoCorrection = 0,
  Correction1 = 1,
  Correction2 = 2,
  Correction3 = 3,
  Correction4 = 4,
};

// Type 32, server to client: 0 correction type, 1 correction data (at most 512 bytes, the rest
// of the payload). Only ever built from a received item.
class CWIGpsCorrection : public CProtoWorkItem {
public:
  static constexpr std::uint16_t kMaxData = 512;
  CWIGpsCorrection() : CProtoWorkItem(nullptr, 0) {}
  std::uint16_t GetType() const override { return 32; }
  std::uint16_t GetLength() const override { return GetAvailable(); }

  GpsCorrectionType GetCorrectionType() const;
  // The received length minus the type byte (0 for an item without payload).
  std::uint16_t GetDataLength() const { return GetAvailable() > 0 ? GetAvailable() - 1 : 0; }
  // Null when there is no data.
  const std::uint8_t* GetCorrectionData() const
  {
    return GetDataLength() > 0 ? GetData() + 1 : nullptr;
  }
};

// Declared only (type 44): length 47 + byte 0.
class CWIRegisterInterestAsBuiltSurface : public CProtoWorkItem {
public:
  CWIRegisterInterestAsBuiltSurface() : CProtoWorkItem(m_payload, sizeof(m_payload)) {}
  std::uint16_t GetType() const override { return 44; }
  std::uint16_t GetLength() const override { return static_cast<std::uint16_t>(47 + Get8(0)); }

private:
  std::uint8_t m_payload[47 + 255];
};

// Declared only (type 47): byte 0 a surface handle.
class CWILoseInterestAsBuiltSurface : public CProtoWorkItem {
public:
  CWILoseInterestAsBuiltSurface() : CProtoWorkItem(m_payload, sizeof(m_payload)) {}
  std::uint16_t GetType() const override { return 47; }
  std::uint16_t GetLength() const override { return 1; }

private:
  std::uint8_t m_payload[1];
};

// Type 45, server to client, 21 bytes: 0 surface handle, 1 first value (32-bit), 5 second
// value (64-bit), 13 first cell value (16-bit), 15 second cell value (16-bit), 17 cell measure
// (float).
class CWIAsBuiltCellUpdate : public CProtoWorkItem {
public:
  CWIAsBuiltCellUpdate() : CProtoWorkItem(m_payload, sizeof(m_payload)) {}
  std::uint16_t GetType() const override { return 45; }
  std::uint16_t GetLength() const override { return 21; }

  std::uint8_t GetSurfaceHandle() const { return Get8(0); }
  std::uint32_t GetFirstValue() const { return Get32(1); }
  std::uint64_t GetSecondValue() const { return Get64(5); }
  std::uint16_t GetFirstCellValue() const { return Get16(13); }
  std::uint16_t GetSecondCellValue() const { return Get16(15); }
  float GetCellMeasure() const { return GetFloat(17); }

private:
  std::uint8_t m_payload[21];
};

// Type 63, both directions, reliable: 0 16-bit data length n (1 to 1200), 2 the data.
class CWIAsBuiltData : public CProtoWorkItem {
public:
  static constexpr std::uint16_t kMaxData = 1200;
  CWIAsBuiltData() : CProtoWorkItem(m_payload, sizeof(m_payload)) {}
  std::uint16_t GetType() const override { return 63; }
  std::uint16_t GetLength() const override { return ClampLength(2u + Get16(0)); }

  // False, with the item unchanged, for lengths outside 1 to 1200.
  bool SetData(const std::uint8_t* data, std::uint16_t length);
  std::uint16_t GetDataLength() const { return Get16(0); }
  // Null when there is no data.
  const std::uint8_t* GetAsBuiltData() const { return GetDataLength() > 0 ? GetData() + 2 : nullptr; }

private:
  std::uint8_t m_payload[2 + kMaxData];
};

// Type 46, client to server as a request and back as the answer, reliable, 13 bytes:
//   0 protocol (0 TCP, 1 UDP), 1 target IPv4 address, 5 target port, 7 proxy address,
//   11 proxy port. Addresses are passed in host order and travel in network order.
class CWIIpProxyRequest : public CProtoWorkItem {
public:
  CWIIpProxyRequest() : CProtoWorkItem(m_payload, sizeof(m_payload)) {}
  std::uint16_t GetType() const override { return 46; }
  std::uint16_t GetLength() const override { return 13; }

  void SetProtocol(std::uint8_t protocol) { Put8(0, protocol); }
  void SetTargetAddress(std::uint32_t address) { Put32(1, address); }
  void SetTargetPort(std::uint16_t port) { Put16(5, port); }
  std::uint8_t GetProtocol() const { return Get8(0); }
  std::uint32_t GetTargetAddress() const { return Get32(1); }
  std::uint16_t GetTargetPort() const { return Get16(5); }
  std::uint32_t GetProxyAddress() const { return Get32(7); }
  std::uint16_t GetProxyPort() const { return Get16(11); }

private:
  std::uint8_t m_payload[13];
};

// Type 54, server to client: one camera of the camera list.
//   0 not read, 1 camera id, 5 client id, 9 l1 camera name length, 10 l2 address text length,
//   11..13 not read, 14 camera name, then the address text ("a.b.c.d:port").
class CWICameraListAddUpdate : public CProtoWorkItem {
public:
  static constexpr std::uint16_t kCapacity = 110;
  CWICameraListAddUpdate();
  std::uint16_t GetType() const override { return 54; }
  std::uint16_t GetLength() const override;

  std::uint32_t GetCameraId() const { return Get32(1); }
  std::uint32_t GetClientId() const { return Get32(5); }
  const char* GetCameraName() const { return TextField(Fields(), 0); }
  const char* GetAddressText() const { return TextField(Fields(), 1); }

private:
  VariableFields Fields() const;
  std::uint8_t m_payload[kCapacity];
};

} // namespace qelv_vesk

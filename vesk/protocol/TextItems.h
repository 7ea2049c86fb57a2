// Text, notification, event, site, project, query-parameter and data-log messages. Offsets
// are payload offsets; integers and doubles big-endian.
#pragma once

#include "vesk/protocol/ProtoWorkItem.h"

#include <cstdint>

namespace qelv_vesk {

// Types 15 (client to server, a chat text to a recipient) and 16 (server to client, from a
// sender): 0 client id, 4 l1 text length (at most 255 with NUL), 5 text.
template <std::uint16_t Type> class CWITextMessageBase : public CProtoWorkItem {
public:
  static constexpr std::uint8_t kMaxText = 255;
  CWITextMessageBase() : CProtoWorkItem(m_payload, sizeof(m_payload)) {}
  std::uint16_t GetType() const override { return Type; }
  std::uint16_t GetLength() const override { return static_cast<std::uint16_t>(5 + Get8(4)); }
  const char* GetText() const { return TextAt(5, Get8(4)); }

protected:
  void PutText(const char* utf8);
  std::uint8_t m_payload[5 + kMaxText];
};

class CWITextMessageRequest : public CWITextMessageBase<15> {
public:
  void SetRecipientId(std::uint32_t id) { Put32(0, id); }
  // At most 254 bytes and the NUL.
  void SetText(const char* utf8) { PutText(utf8); }
  std::uint32_t GetRecipientId() const { return Get32(0); }
};

class CWITextMessage : public CWITextMessageBase<16> {
public:
  std::uint32_t GetSenderId() const { return Get32(0); }
};

// Type 43, client to server: 0 eight reserved bytes, 8 kind (0 text, 1 control), 9 the body
// (at most 1000 bytes; its length is held by the item).
class CWINotification : public CProtoWorkItem {
public:
  static constexpr std::uint16_t kMaxBody = 1000;
  CWINotification() : CProtoWorkItem(m_payload, sizeof(m_payload)) {}
  std::uint16_t GetType() const override { return 43; }
  std::uint16_t GetLength() const override { return static_cast<std::uint16_t>(9 + m_bodyLength); }
  void SetKind(std::uint8_t kind) { Put8(8, kind); }
  // False, with the item unchanged, for a body above 1000 bytes.
  bool SetText(const std::uint8_t* bytes, std::uint16_t length);
  std::uint8_t GetKind() const { return Get8(8); }

private:
  std::uint16_t m_bodyLength = 0;
  std::uint8_t m_payload[9 + kMaxBody];
};

// Declared only (type 24): length 2 + n, n held by the item.
class CWIDebug : public CProtoWorkItem {
public:
  CWIDebug() : CProtoWorkItem(m_payload, sizeof(m_payload)) {}
  std::uint16_t GetType() const override { return 24; }
  std::uint16_t GetLength() const override { return static_cast<std::uint16_t>(2 + m_length); }

private:
  std::uint16_t m_length = 0;
  std::uint8_t m_payload[2];
};

// Type 60, client to server, 24 bytes: 0 64-bit event time, 8 16-byte event identifier.
class CWIReportEvent : public CProtoWorkItem {
public:
  CWIReportEvent() : CProtoWorkItem(m_payload, sizeof(m_payload)) {}
  std::uint16_t GetType() const override { return 60; }
  std::uint16_t GetLength() const override { return 24; }
  void SetEventTime(std::uint64_t javaTime) { Put64(0, javaTime); }
  void SetEventId(const std::uint8_t id[16]) { PutBytes(8, id, 16); }
  std::uint64_t GetEventTime() const { return Get64(0); }

private:
  std::uint8_t m_payload[24];
};

// Types 52 (jobsite name, client to server) and 53 (site name, server to client):
// 0 l1 name length (at most 65 with NUL), 1 name.
template <std::uint16_t Type> class CWISiteText : public CProtoWorkItem {
public:
  static constexpr std::uint8_t kMaxName = 65;
  CWISiteText() : CProtoWorkItem(m_payload, sizeof(m_payload)) { Put8(0, 1); }
  std::uint16_t GetType() const override { return Type; }
  std::uint16_t GetLength() const override { return static_cast<std::uint16_t>(1 + Get8(0)); }
  void SetName(const char* utf8);
  const char* GetName() const { return TextAt(1, Get8(0)); }

private:
  std::uint8_t m_payload[1 + kMaxName];
};
using CWIJobsiteInfo = CWISiteText<52>;
using CWISiteName = CWISiteText<53>;

// Type 55 (and the older type 51 without the offset): 0 client id, 4 l1 project name (at most
// 81), 5 l2 design surface, 6 l3 as-built surface, 7 l4 alignment (each at most 141),
// 8 design surface offset (double, 55 only), 16 (8) the four texts back to back.
class CWIProjectSettings : public CProtoWorkItem {
public:
  static constexpr std::uint16_t kCapacity = 520;
  static constexpr std::uint8_t kMaxProject = 81;
  static constexpr std::uint8_t kMaxSurface = 141;
  // True builds type 55, false type 51.
  explicit CWIProjectSettings(bool withOffset = true);
  std::uint16_t GetType() const override { return m_withOffset ? 55 : 51; }
  std::uint16_t GetLength() const override;

  void SetProjectName(const char* utf8) { SetTextField(Fields(), 0, utf8, kMaxProject); }
  void SetDesignSurface(const char* utf8) { SetTextField(Fields(), 1, utf8, kMaxSurface); }
  void SetAsBuiltSurface(const char* utf8) { SetTextField(Fields(), 2, utf8, kMaxSurface); }
  void SetAlignment(const char* utf8) { SetTextField(Fields(), 3, utf8, kMaxSurface); }
  // Writes nothing for type 51.
  void SetDesignSurfaceOffset(double offset)
  {
    if (m_withOffset)
      PutDouble(8, offset);
  }
  std::uint32_t GetClientId() const { return Get32(0); }
  const char* GetProjectName() const { return TextField(Fields(), 0); }
  const char* GetDesignSurface() const { return TextField(Fields(), 1); }
  const char* GetAsBuiltSurface() const { return TextField(Fields(), 2); }
  const char* GetAlignment() const { return TextField(Fields(), 3); }
  // 0.0 for type 51.
  double GetDesignSurfaceOffset() const { return m_withOffset ? GetDouble(8) : 0.0; }

private:
  VariableFields Fields() const;
  bool m_withOffset;
  std::uint8_t m_payload[kCapacity];
};

// Type 102 from protocol 10 (type 61 below it, without the token), server to client:
// 0 l1, 1 query byte, 2 l2, 3 l3, 4 l4 database name length, 5 16-bit site id,
// 7 16-byte access token (102 only), 23 (7) text 1, text 2, text 3, database name.
class CWIQueryParameters : public CProtoWorkItem {
public:
  static constexpr std::uint16_t kCapacity = 283;
  explicit CWIQueryParameters(std::uint16_t protocolVersion);
  std::uint16_t GetType() const override { return m_long ? 102 : 61; }
  std::uint16_t GetLength() const override;

  // Each text is null when its length byte is 0.
  const char* GetText1() const { return Text(0); }
  const char* GetText2() const { return Text(1); }
  const char* GetText3() const { return Text(2); }
  const char* GetDatabaseName() const { return Text(3); }
  std::uint8_t GetQueryByte() const { return Get8(1); }
  std::uint16_t GetSiteId() const { return Get16(5); }
  // Copies the 16-byte token; false (and `out` zeroed) for type 61.
  bool GetAccessToken(std::uint8_t out[16]) const;

private:
  VariableFields Fields() const;
  const char* Text(unsigned index) const;
  bool m_long;
  std::uint8_t m_payload[kCapacity];
};

// Type 33, client to server: 0 64-bit record time, 8 record id, 12 the record (at most 1020
// bytes; its length is held by the item). The record is a logged work item: byte 0 = 0,
// byte 1 = 4, 2 its type id, 4 its payload length p, 6 its payload.
class CWIDataLogItem : public CProtoWorkItem {
public:
  static constexpr std::uint16_t kMaxRecord = 1020;
  CWIDataLogItem() : CProtoWorkItem(m_payload, sizeof(m_payload)) {}
  std::uint16_t GetType() const override { return 33; }
  std::uint16_t GetLength() const override { return static_cast<std::uint16_t>(12 + m_recordLength); }
  void SetRecordTime(std::uint64_t javaTime) { Put64(0, javaTime); }
  void SetRecordId(std::uint32_t id) { Put32(8, id); }
  // False, with the item unchanged, for a record above 1020 bytes.
  bool SetRecord(const std::uint8_t* record, std::uint16_t length);
  std::uint64_t GetRecordTime() const { return Get64(0); }
  std::uint32_t GetRecordId() const { return Get32(8); }
  std::uint16_t GetRecordLength() const { return m_recordLength; }

private:
  std::uint16_t m_recordLength = 0;
  std::uint8_t m_payload[12 + kMaxRecord];
};

// Type 34, server to client, 4 bytes: the record id the server has stored.
class CWIDataLogAck : public CProtoWorkItem {
public:
  CWIDataLogAck() : CProtoWorkItem(m_payload, sizeof(m_payload)) {}
  std::uint16_t GetType() const override { return 34; }
  std::uint16_t GetLength() const override { return 4; }
  std::uint32_t GetRecordId() const { return Get32(0); }

private:
  std::uint8_t m_payload[4];
};

// Type 40, client to server, 8 bytes: 0 this client's id, 4 the number of records in its log.
class CWIDataLogCount : public CProtoWorkItem {
public:
  CWIDataLogCount() : CProtoWorkItem(m_payload, sizeof(m_payload)) {}
  std::uint16_t GetType() const override { return 40; }
  std::uint16_t GetLength() const override { return 8; }
  void SetClientId(std::uint32_t id) { Put32(0, id); }
  void SetCount(std::uint32_t count) { Put32(4, count); }
  std::uint32_t GetClientId() const { return Get32(0); }
  std::uint32_t GetCount() const { return Get32(4); }

private:
  std::uint8_t m_payload[8];
};

} // namespace qelv_vesk

// Connection and authentication messages: connect request and response, disconnect,
// keep-alive, the transport state handed to the client behaviour, the server's protocol
// version and site and user authentication. All offsets below are payload offsets.
#pragma once

#include "vesk/protocol/ProtoWorkItem.h"

#include <cstdint>

namespace qelv_vesk {

struct VeskGuid_t;

// The protocol version this client speaks.
constexpr std::uint16_t kVeskProtocolVersion = 13;

// Client to server, reliable; the first message of a connection. Type 107 from protocol 13,
// type 1 below it (without the version field):
//   0  16-bit connect word (set to 1 before sending)
//   2  l1, 3 l2, 4 l3: length bytes of the three texts, each at most 33
//   5  16-bit protocol version (type 107 only)
//   7 (5)  client kind, client name, unique identification text, back to back
class CWIConnectRequest : public CProtoWorkItem {
public:
  static constexpr std::uint8_t kMaxText = 33;
  explicit CWIConnectRequest(std::uint16_t protocolVersion);
  std::uint16_t GetType() const override { return m_type; }
  std::uint16_t GetLength() const override;

  void SetConnectWord() { Put16(0, 1); }
  void SetClientKind(const char* utf8) { SetTextField(Fields(), 0, utf8, kMaxText); }
  void SetClientName(const char* utf8) { SetTextField(Fields(), 1, utf8, kMaxText); }
  void SetUniqueId(const char* utf8) { SetTextField(Fields(), 2, utf8, kMaxText); }

  std::uint16_t GetConnectWord() const { return Get16(0); }
  // 0 for the form below protocol 13, which has no version field.
  std::uint16_t GetProtocolVersion() const { return m_textStart == 7 ? Get16(5) : 0; }
  const char* GetClientKind() const { return TextField(Fields(), 0); }
  const char* GetClientName() const { return TextField(Fields(), 1); }
  const char* GetUniqueId() const { return TextField(Fields(), 2); }

private:
  VariableFields Fields() const;
  std::uint16_t m_type;
  std::uint16_t m_textStart;
  std::uint8_t m_payload[7 + 3 * kMaxText];
};

// Server to client. Type 108 (length 22) from protocol 13, type 2 (length 20) below it:
//   0  client id: 32-bit (108) or 16-bit (2)
//   4 (2)  16-bit mode code
//   6 (4)  16-byte site identifier
class CWIConnectResponse : public CProtoWorkItem {
public:
  explicit CWIConnectResponse(std::uint16_t protocolVersion);
  std::uint16_t GetType() const override { return m_long ? 108 : 2; }
  std::uint16_t GetLength() const override { return m_long ? 22 : 20; }

  // The 16-bit id of the older form is zero-extended.
  std::uint32_t GetClientId() const { return m_long ? Get32(0) : Get16(0); }
  std::uint16_t GetModeCode() const { return Get16(m_long ? 4 : 2); }
  void GetSiteIdentifier(std::uint8_t out[16]) const { GetBytes(m_long ? 6 : 4, out, 16); }
  void GetSiteIdentifier(VeskGuid_t& out) const;

private:
  bool m_long;
  std::uint8_t m_payload[22];
};

// Declared only (type 99, 4 bytes, not interpreted).
class CWIConnectResponseCode : public CProtoWorkItem {
public:
  CWIConnectResponseCode() : CProtoWorkItem(m_payload, sizeof(m_payload)) {}
  std::uint16_t GetType() const override { return 99; }
  std::uint16_t GetLength() const override { return 4; }

private:
  std::uint8_t m_payload[4];
};

// Type 3, one reserved byte sent as 0. Client to server, not reliable; the engine also hands
// one (destination = the peer, status failed) to the behaviour when it gives a peer up.
class CWIDisconnect : public CProtoWorkItem {
public:
  CWIDisconnect() : CProtoWorkItem(m_payload, sizeof(m_payload)) {}
  std::uint16_t GetType() const override { return itemtype::Disconnect; }
  std::uint16_t GetLength() const override { return 1; }

private:
  std::uint8_t m_payload[1];
};

// Type 17, no payload. Sent by the engine to a silent peer; a received one is dropped.
class CWIKeepAlive : public CProtoWorkItem {
public:
  CWIKeepAlive() : CProtoWorkItem(nullptr, 0) {}
  std::uint16_t GetType() const override { return itemtype::KeepAlive; }
  std::uint16_t GetLength() const override { return 0; }
};

// Declared only (type 18, no payload).
class CWITransportStateRequest : public CProtoWorkItem {
public:
  CWITransportStateRequest() : CProtoWorkItem(nullptr, 0) {}
  std::uint16_t GetType() const override { return 18; }
  std::uint16_t GetLength() const override { return 0; }
};

// Type 19, built by the engine from the transport's state for the behaviour; never sent:
//   0  transport up (1 when the transport can send)
//   1  l1: length of the identification text with its NUL, at most 33
//   2  state code (the transport's instance number)
//   3  identification text (the adapter's hardware address)
class CWITransportState : public CProtoWorkItem {
public:
  static constexpr std::uint8_t kMaxText = 33;
  CWITransportState() : CProtoWorkItem(m_payload, sizeof(m_payload)) {}
  std::uint16_t GetType() const override { return itemtype::TransportState; }
  std::uint16_t GetLength() const override { return static_cast<std::uint16_t>(3 + Get8(1)); }

  void SetTransportUp(std::uint8_t up) { Put8(0, up); }
  void SetStateCode(std::uint8_t code) { Put8(2, code); }
  void SetText(const char* utf8) { SetTextField(Fields(), 0, utf8, kMaxText); }
  std::uint8_t GetTransportUp() const { return Get8(0); }
  std::uint8_t GetStateCode() const { return Get8(2); }
  const char* GetText() const { return TextField(Fields(), 0); }

private:
  VariableFields Fields() const;
  std::uint8_t m_payload[3 + kMaxText];
};

// Type 42, server to client: the server's 16-bit protocol version.
class CWIVeskVersion : public CProtoWorkItem {
public:
  CWIVeskVersion() : CProtoWorkItem(m_payload, sizeof(m_payload)) {}
  std::uint16_t GetType() const override { return 42; }
  std::uint16_t GetLength() const override { return 2; }
  std::uint16_t GetProtocolVersion() const { return Get16(0); }

private:
  std::uint8_t m_payload[2];
};

// Declared only (type 26, 8 bytes).
class CWITimeSynch : public CProtoWorkItem {
public:
  CWITimeSynch() : CProtoWorkItem(m_payload, sizeof(m_payload)) {}
  std::uint16_t GetType() const override { return 26; }
  std::uint16_t GetLength() const override { return 8; }

private:
  std::uint8_t m_payload[8];
};

// Type 57, client to server, reliable; a site authentication (no user name) or a user log-in:
//   0  16-bit text area start (14)
//   2  16-bit request word (set to 1 before sending)
//   4  64-bit time stamp of the request (ms since 1970 UTC)
//   12 l1: user name length with its NUL, at most 65 (1 for a site authentication)
//   13 l2: digest field length (16 once the digest is set)
//   14 user name, then the 16-byte digest
class CWIAuthenticationRequest : public CProtoWorkItem {
public:
  static constexpr std::uint8_t kMaxUserName = 65;
  static constexpr std::uint8_t kDigestSize = 16;
  CWIAuthenticationRequest();
  std::uint16_t GetType() const override { return 57; }
  std::uint16_t GetLength() const override;

  void SetRequestWord() { Put16(2, 1); }
  void SetTimeStamp(std::uint64_t javaTime) { Put64(4, javaTime); }
  void SetUserName(const char* utf8) { SetTextField(Fields(), 0, utf8, kMaxUserName); }
  void SetDigest(const std::uint8_t digest[16]) { SetField(Fields(), 1, digest, kDigestSize); }

  std::uint16_t GetRequestWord() const { return Get16(2); }
  std::uint64_t GetTimeStamp() const { return Get64(4); }
  const char* GetUserName() const { return TextField(Fields(), 0); }
  // False (and `out` zeroed) until the digest is set.
  bool GetDigest(std::uint8_t out[16]) const;

private:
  VariableFields Fields() const;
  std::uint8_t m_payload[14 + kMaxUserName + kDigestSize];
};

// Type 56, server to client: byte 0 not 0 means the client is authenticated.
class CWIClientAuthStatus : public CProtoWorkItem {
public:
  CWIClientAuthStatus() : CProtoWorkItem(m_payload, sizeof(m_payload)) {}
  std::uint16_t GetType() const override { return 56; }
  std::uint16_t GetLength() const override { return 1; }
  bool IsAuthenticated() const { return Get8(0) != 0; }

private:
  std::uint8_t m_payload[1];
};

// Type 58, server to client: byte 0 not 0 means the site authentication was accepted.
class CWISiteAuthResponse : public CProtoWorkItem {
public:
  CWISiteAuthResponse() : CProtoWorkItem(m_payload, sizeof(m_payload)) {}
  std::uint16_t GetType() const override { return 58; }
  std::uint16_t GetLength() const override { return 1; }
  bool IsAccepted() const { return Get8(0) != 0; }

private:
  std::uint8_t m_payload[1];
};

// Declared only (type 59, 1 byte).
class CWIUserAuthResponse : public CProtoWorkItem {
public:
  CWIUserAuthResponse() : CProtoWorkItem(m_payload, sizeof(m_payload)) {}
  std::uint16_t GetType() const override { return 59; }
  std::uint16_t GetLength() const override { return 1; }

private:
  std::uint8_t m_payload[1];
};

} // namespace qelv_vesk

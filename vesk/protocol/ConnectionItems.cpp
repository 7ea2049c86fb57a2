/*
 * Builds the connect and authentication requests with empty variable fields and works out where
 * those fields lie. Each Fields() gives the offsets of the length bytes, their number and the
 * start of the text area. The request lengths are computed from it, so they follow the texts as
 * these are set.
 */
#include "vesk/protocol/ConnectionItems.h"

#include "vesk/data/VeskGuid.h"

#include <cstring>

namespace qelv_vesk {

namespace {
constexpr std::uint16_t kConnectLengths[] = {2, 3, 4};
constexpr std::uint16_t kTransportStateLength[] = {1};
constexpr std::uint16_t kAuthenticationLengths[] = {12, 13};
} // namespace

CWIConnectRequest::CWIConnectRequest(std::uint16_t protocolVersion)
    : CProtoWorkItem(m_payload, sizeof(m_payload)),
      m_type(protocolVersion >= 13 ? itemtype::ConnectRequest : itemtype::ConnectRequestBelow13),
      m_textStart(protocolVersion >= 13 ? 7 : 5)
{
  for (std::uint16_t at : kConnectLengths)
    Put8(at, 1); // three empty texts, their NUL bytes already in place
  if (protocolVersion >= 13)
    Put16(5, protocolVersion);
}

CProtoWorkItem::VariableFields CWIConnectRequest::Fields() const
{
  return {kConnectLengths, 3, m_textStart};
}

std::uint16_t CWIConnectRequest::GetLength() const
{
  // With three empty texts this is 7 + 3 = 10 from version 13 and 5 + 3 = 8 below it.
  return static_cast<std::uint16_t>(m_textStart + FieldsLength(Fields()));
}

CWIConnectResponse::CWIConnectResponse(std::uint16_t protocolVersion)
    : CProtoWorkItem(m_payload, sizeof(m_payload)), m_long(protocolVersion >= 13)
{
}

void CWIConnectResponse::GetSiteIdentifier(VeskGuid_t& out) const
{
  std::uint8_t bytes[16];
  GetSiteIdentifier(bytes);
  std::memcpy(&out, bytes, sizeof(out));
}

CProtoWorkItem::VariableFields CWITransportState::Fields() const
{
  return {kTransportStateLength, 1, 3};
}

CWIAuthenticationRequest::CWIAuthenticationRequest() : CProtoWorkItem(m_payload, sizeof(m_payload))
{
  // Must be stored before Fields() is used, which reads the text start back from here.
  Put16(0, 14);
  Put8(12, 1); // empty user name
  Put8(13, 1); // empty digest field
}

CProtoWorkItem::VariableFields CWIAuthenticationRequest::Fields() const
{
  return {kAuthenticationLengths, 2, Get16(0)};
}

std::uint16_t CWIAuthenticationRequest::GetLength() const
{
  return static_cast<std::uint16_t>(Get16(0) + FieldsLength(Fields()));
}

bool CWIAuthenticationRequest::GetDigest(std::uint8_t out[16]) const
{
  if (Get8(13) != kDigestSize) {
    std::memset(out, 0, kDigestSize);
    return false;
  }
  // The digest follows the user name: "abc" has length 4 with its NUL, so the digest starts at 14
  // + 4 = 18.
  return GetBytes(FieldOffset(Fields(), 1), out, kDigestSize);
}

} // namespace qelv_vesk

#include "vesk/protocol/TextItems.h"

#include <cstring>

namespace qelv_vesk {

namespace {
constexpr std::uint16_t kProjectLengths[] = {4, 5, 6, 7};
constexpr std::uint16_t kQueryLengths[] = {0, 2, 3, 4};

} // namespace

template <std::uint16_t Type> void CWITextMessageBase<Type>::PutText(const char* utf8)
{
  const std::size_t length = utf8 ? Utf8FitLength(utf8, std::strlen(utf8), kMaxText - 1u) : 0;
  const std::uint8_t n = static_cast<std::uint8_t>(length + 1);
  if (n > 1)
    PutBytes(5, utf8, n - 1u);
  Put8(5u + n - 1u, 0);
  Put8(4, n);
}
template class CWITextMessageBase<15>;
template class CWITextMessageBase<16>;

template <std::uint16_t Type> void CWISiteText<Type>::SetName(const char* utf8)
{
  const std::size_t length = utf8 ? Utf8FitLength(utf8, std::strlen(utf8), kMaxName - 1u) : 0;
  const std::uint8_t n = static_cast<std::uint8_t>(length + 1);
  if (n > 1)
    PutBytes(1, utf8, n - 1u);
  Put8(n, 0);
  Put8(0, n);
}
template class CWISiteText<52>;
template class CWISiteText<53>;

bool CWINotification::SetText(const std::uint8_t* bytes, std::uint16_t length)
{
  if (length > kMaxBody || (length > 0 && !bytes) || GetAvailable() != GetCapacity())
    return false;
  PutBytes(9, bytes, length);
  m_bodyLength = length;
  return true;
}

CWIProjectSettings::CWIProjectSettings(bool withOffset)
    : CProtoWorkItem(m_payload, sizeof(m_payload)), m_withOffset(withOffset)
{
  for (std::uint16_t at : kProjectLengths)
    Put8(at, 1);
}

CProtoWorkItem::VariableFields CWIProjectSettings::Fields() const
{
  return {kProjectLengths, 4, static_cast<std::uint16_t>(m_withOffset ? 16 : 8)};
}

std::uint16_t CWIProjectSettings::GetLength() const
{
  return static_cast<std::uint16_t>((m_withOffset ? 16 : 8) + FieldsLength(Fields()));
}

CWIQueryParameters::CWIQueryParameters(std::uint16_t protocolVersion)
    : CProtoWorkItem(m_payload, sizeof(m_payload)), m_long(protocolVersion >= 10)
{
}

CProtoWorkItem::VariableFields CWIQueryParameters::Fields() const
{
  return {kQueryLengths, 4, static_cast<std::uint16_t>(m_long ? 23 : 7)};
}

std::uint16_t CWIQueryParameters::GetLength() const
{
  return static_cast<std::uint16_t>((m_long ? 23 : 7) + FieldsLength(Fields()));
}

const char* CWIQueryParameters::Text(unsigned index) const
{
  return Get8(kQueryLengths[index]) == 0 ? nullptr : TextField(Fields(), index);
}

bool CWIQueryParameters::GetAccessToken(std::uint8_t out[16]) const
{
  if (!m_long) {
    std::memset(out, 0, 16);
    return false;
  }
  return GetBytes(7, out, 16);
}

bool CWIDataLogItem::SetRecord(const std::uint8_t* record, std::uint16_t length)
{
  if (length > kMaxRecord || (length > 0 && !record) || GetAvailable() != GetCapacity())
    return false;
  PutBytes(12, record, length);
  m_recordLength = length;
  return true;
}

} // namespace qelv_vesk

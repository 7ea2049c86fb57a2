#include "vesk/protocol/ListItems.h"

#include <algorithm>

namespace qelv_vesk {

namespace {
constexpr std::uint16_t kClientLengths[] = {5, 6, 9};
constexpr std::uint16_t kMachineLengths[] = {5, 6};
constexpr std::uint16_t kSubTypeLength[] = {11};
constexpr std::uint16_t kGenericLength[] = {7};
} // namespace

std::uint16_t CWIListVersionsRequest::GetLength() const
{
  return ClampLength(2u + 2u * Get16(0));
}

bool CWIListVersionsRequest::SetListIds(const std::vector<std::uint16_t>& ids)
{
  if (ids.size() > kMaxIds)
    return false;
  Put16(0, static_cast<std::uint16_t>(ids.size()));
  for (std::size_t i = 0; i < ids.size(); ++i)
    Put16(static_cast<std::uint32_t>(2 + 2 * i), ids[i]);
  return true;
}

std::uint16_t CWIListVersionsResponse::GetLength() const
{
  return ClampLength(2u + 6u * Get16(0));
}

void CWIListVersionsResponse::GetVersions(std::vector<std::pair<std::uint16_t, std::uint32_t>>& versions) const
{
  versions.clear();
  const std::uint32_t n = Get16(0);
  // Only the entries that lie within the bytes held.
  const std::uint32_t held = GetAvailable() >= 2 ? (GetAvailable() - 2u) / 6u : 0;
  for (std::uint32_t i = 0; i < std::min(n, held); ++i)
    versions.emplace_back(Get16(2 + 6 * i), Get32(4 + 6 * i));
}

CWIClientListAddUpdate::CWIClientListAddUpdate(std::uint16_t protocolVersion)
    : CProtoWorkItem(m_payload, sizeof(m_payload)), m_long(protocolVersion >= 13)
{
  Put8(0, 2);
  for (std::uint16_t at : kClientLengths)
    Put8(at, 1);
}

CProtoWorkItem::VariableFields CWIClientListAddUpdate::Fields() const
{
  return {kClientLengths, 3, static_cast<std::uint16_t>(m_long ? 14 : 10)};
}

std::uint16_t CWIClientListAddUpdate::GetLength() const
{
  return static_cast<std::uint16_t>((m_long ? 14 : 10) + FieldsLength(Fields()));
}

CWIMachineListAddUpdate::CWIMachineListAddUpdate() : CProtoWorkItem(m_payload, sizeof(m_payload))
{
  Put8(0, 1);
  Put8(5, 1);
  Put8(6, 1);
}

CProtoWorkItem::VariableFields CWIMachineListAddUpdate::Fields() const
{
  return {kMachineLengths, 2, 25};
}

std::uint16_t CWIMachineListAddUpdate::GetLength() const
{
  return static_cast<std::uint16_t>(25 + FieldsLength(Fields()));
}

CWIMachineSubTypeListAddUpdate::CWIMachineSubTypeListAddUpdate() : CProtoWorkItem(m_payload, sizeof(m_payload))
{
  Put8(11, 1);
}

CProtoWorkItem::VariableFields CWIMachineSubTypeListAddUpdate::Fields() const
{
  return {kSubTypeLength, 1, 12};
}

CWIGenericListAddUpdate::CWIGenericListAddUpdate() : CProtoWorkItem(m_payload, sizeof(m_payload))
{
  Put8(0, 1);
  Put8(7, 1);
}

CProtoWorkItem::VariableFields CWIGenericListAddUpdate::Fields() const
{
  return {kGenericLength, 1, 8};
}

CWIListOperation::CWIListOperation() : CProtoWorkItem(m_payload, sizeof(m_payload))
{
  SetCursor(4, kBodyLimit);
}

std::uint16_t CWIListOperation::GetLength() const
{
  return ClampLength(4u + Get16(2));
}

void CWIListOperation::SetBodyLength(std::uint16_t length)
{
  if (length < kBodyLimit)
    Put16(2, length);
}

void CWIListOperation::BeginReading()
{
  SetCursor(4, std::min<std::uint16_t>(kBodyLimit, GetAvailable()));
}

} // namespace qelv_vesk

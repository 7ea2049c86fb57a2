/*
 * Keeps an ordered list of points as two parallel arrays, layer and point index, and holds no
 * point data itself. Names, positions and other columns are fetched on demand through callbacks
 * that receive callerData. Adding and removing report each affected point's new position through
 * m_setListIndex, so the owner can store it with the point. The arrays must therefore change
 * together, and positions must be reported again whenever entries shift.
 */
#include "project/PointList.h"

#include <algorithm>

// Any callback may be null: each is tested before use, and its column then yields an empty or
// unset value.
CPointList::CPointList(ptlist_TextFn name, ptlist_TextFn description, ptlist_TextFn layerName, ptlist_TypeFn type,
                       ptlist_TimeFn time, ptlist_NEZFn nez, ptlist_SetListIndexFn setListIndex,
                       ptlist_ExtCodeFn extCode, void* callerData, ptlist_SortMethod method)
    : m_name(name), m_description(description), m_layerName(layerName), m_type(type), m_time(time), m_nez(nez),
      m_setListIndex(setListIndex), m_extCode(extCode), m_callerData(callerData), m_method(method)
{
}

void CPointList::Grow()
{
  // The arrays grow in whole steps of kGrowth entries once the count fills them: by one step
  // while the list is short, then by as many steps as it already holds, so that listing n points
  // moves O(n) entries rather than O(n²/kGrowth).
  const std::size_t n = m_points.size();
  // With n at 3 * kGrowth and the arrays full, room is made for 6 * kGrowth; an empty list gets
  // kGrowth.
  if (n % kGrowth == 0 && n >= m_points.capacity()) {
    const std::size_t capacity = std::max(n + kGrowth, 2 * n);
    m_layers.reserve(capacity);
    m_points.reserve(capacity);
  }
}

int CPointList::FindInsertionIndex(std::uint16_t, std::uint32_t) const
{
  return GetSize();
}

int CPointList::AddPoint(std::uint16_t layer, std::uint32_t point)
{
  // Taken before the push, while the size still equals the new entry's index: a list of 3 gives
  // position 3.
  const int position = FindInsertionIndex(layer, point);
  Grow();
  m_layers.push_back(layer);
  m_points.push_back(point);
  if (m_setListIndex)
    m_setListIndex(layer, point, position, m_callerData);
  return position;
}

void CPointList::Remove(int position)
{
  if (position < 0 || position >= GetSize())
    return;
  const auto at = static_cast<std::size_t>(position);
  // Must precede the erase, which loses the layer and point that identify the entry.
  if (m_setListIndex)
    m_setListIndex(m_layers[at], m_points[at], ptlist_NotListed, m_callerData);
  m_layers.erase(m_layers.begin() + position);
  m_points.erase(m_points.begin() + position);
  // Entries behind the gap have moved down by one. Removing position 1 of 5 reports positions 1 to
  // 3 again.
  if (m_setListIndex)
    for (std::size_t i = at; i < m_points.size(); ++i)
      m_setListIndex(m_layers[i], m_points[i], static_cast<std::int32_t>(i), m_callerData);
}

void CPointList::RemoveAll()
{
  // Owners are told while the entries still exist; afterwards nothing would say which points were
  // listed.
  if (m_setListIndex)
    for (std::size_t i = 0; i < m_points.size(); ++i)
      m_setListIndex(m_layers[i], m_points[i], ptlist_NotListed, m_callerData);
  m_layers = {};
  m_points = {};
}

void CPointList::Reserve(std::size_t count)
{
  m_layers.reserve(count);
  m_points.reserve(count);
}

// Leaves the order alone, so positions already reported stay valid.
void CPointList::Sort(ptlist_SortMethod, CProgressCtrl*) {}

CString CPointList::Name(int position) const
{
  return m_name ? m_name(CallerLayer(position), CallerPointIndex(position), m_callerData) : CString();
}

CString CPointList::Desc(int position) const
{
  return m_description ? m_description(CallerLayer(position), CallerPointIndex(position), m_callerData)
                       : CString();
}

CString CPointList::Layer(int position) const
{
  return m_layerName ? m_layerName(CallerLayer(position), CallerPointIndex(position), m_callerData) : CString();
}

std::uint32_t CPointList::Type(int position) const
{
  return m_type ? m_type(CallerLayer(position), CallerPointIndex(position), m_callerData) : 0;
}

FILETIME CPointList::Time(int position) const
{
  return m_time ? m_time(CallerLayer(position), CallerPointIndex(position), m_callerData) : FILETIME{};
}

geo_nee CPointList::NEZ(int position) const
{
  // Without a callback the coordinates are GEO_UNSET rather than zero, which could pass for a real
  // position.
  return m_nez ? m_nez(CallerLayer(position), CallerPointIndex(position), m_callerData)
               : geo_nee{GEO_UNSET, GEO_UNSET, GEO_UNSET};
}

CString CPointList::ExtCode(int position, std::uint16_t column) const
{
  return m_extCode ? m_extCode(CallerLayer(position), CallerPointIndex(position), column, m_callerData)
                   : CString();
}

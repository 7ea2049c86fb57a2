// The list of points that point tables show: an ordered list of (layer index, point index) pairs
// over a point container it does not own (the point file and the QJ3 project each keep one).
// The container's accessors are bound in as callbacks, so the list reads names, descriptions,
// coordinates and times without knowing the container's type. The list keeps the order in which
// points were added: it does not sort.
//
// Invariant kept through the set-list-index callback: for every entry at position i the
// container's record of that point holds i; a point not in the list holds 0x7FFFFFFF.
#pragma once

#include "platform/base/String.h"
#include "platform/base/WinTime.h"
#include "zentha/GeoTypes.h"

#include <cstdint>
#include <vector>

// How a list is asked to be ordered. Both containers give ptlist_InsertionOrder, and `Sort`
// keeps the insertion order whatever the method.
enum ptlist_SortMethod : std::int32_t { ptlist_InsertionOrder = 4 };

inline constexpr std::int32_t ptlist_NotListed = 0x7FFFFFFF;

using ptlist_TextFn = CString (*)(std::uint16_t layer, std::uint32_t point, void* data);
using ptlist_TypeFn = std::uint32_t (*)(std::uint16_t layer, std::uint32_t point, void* data);
using ptlist_TimeFn = FILETIME (*)(std::uint16_t layer, std::uint32_t point, void* data);
using ptlist_NEZFn = geo_nee (*)(std::uint16_t layer, std::uint32_t point, void* data);
using ptlist_SetListIndexFn = void (*)(std::uint16_t layer, std::uint32_t point, std::int32_t position, void* data);
using ptlist_ExtCodeFn = CString (*)(std::uint16_t layer, std::uint32_t point, std::uint16_t column, void* data);

class CProgressCtrl;

class CPointList {
public:
  static constexpr std::size_t kGrowth = 1000;

  CPointList(ptlist_TextFn name, ptlist_TextFn description, ptlist_TextFn layerName, ptlist_TypeFn type,
             ptlist_TimeFn time, ptlist_NEZFn nez, ptlist_SetListIndexFn setListIndex, ptlist_ExtCodeFn extCode,
             void* callerData, ptlist_SortMethod method);
  CPointList(const CPointList& other) = default;
  CPointList& operator=(const CPointList& other) = default;
  virtual ~CPointList() = default;

  int GetSize() const { return static_cast<int>(m_points.size()); }
  // Appends the point and tells the container its position; returns the position.
  int AddPoint(std::uint16_t layer, std::uint32_t point);
  // Appends the point without telling the container, which keeps the returned position itself:
  // for a container listing all its points at once (a call back per point would cost more than
  // the listing).
  int AddPointUntold(std::uint16_t layer, std::uint32_t point)
  {
    if (m_points.size() == m_points.capacity())
      Grow();
    m_layers.push_back(layer);
    m_points.push_back(point);
    return static_cast<int>(m_points.size() - 1);
  }
  // Where AddPoint puts a point: the end of the list.
  int FindInsertionIndex(std::uint16_t layer, std::uint32_t point) const;
  // Removes the entry at `position` (ignored beyond the list); the entries behind move up and
  // are told their new positions, the removed point is told it is no longer listed.
  void Remove(int position);
  void RemoveAll();
  // Makes room for `count` entries in all, so that listing that many allocates once.
  void Reserve(std::size_t count);
  // Keeps the list as it is.
  void Sort(ptlist_SortMethod method, CProgressCtrl* progress);

  std::uint16_t CallerLayer(int position) const { return m_layers[static_cast<std::size_t>(position)]; }
  std::uint32_t CallerPointIndex(int position) const { return m_points[static_cast<std::size_t>(position)]; }

  CString Name(int position) const;
  CString Desc(int position) const;
  CString Layer(int position) const;
  std::uint32_t Type(int position) const;
  FILETIME Time(int position) const;
  geo_nee NEZ(int position) const;
  double Northing(int position) const { return NEZ(position).north; }
  double Easting(int position) const { return NEZ(position).east; }
  double Elevation(int position) const { return NEZ(position).elev; }
  // The empty text when the container has no extended codes.
  CString ExtCode(int position, std::uint16_t column) const;

  ptlist_SortMethod Method() const { return m_method; }

private:
  void Grow();

  std::vector<std::uint16_t> m_layers;
  std::vector<std::uint32_t> m_points;
  ptlist_TextFn m_name, m_description, m_layerName;
  ptlist_TypeFn m_type;
  ptlist_TimeFn m_time;
  ptlist_NEZFn m_nez;
  ptlist_SetListIndexFn m_setListIndex;
  ptlist_ExtCodeFn m_extCode;
  void* m_callerData;
  ptlist_SortMethod m_method;
};

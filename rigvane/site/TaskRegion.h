// CSiteTaskRegion (CSiteMachineClient::TaskRegion): one area of a site task as a closed grid
// polyline with the area's region type and colours, and the texts of the task tree's lines.
//
// The site service sends colours as 0xRRGGBB; a region keeps them as COLORREF (0x00BBGGRR). An
// area's points arrive x then y: x is the easting, y the northing.
#pragma once

#include "platform/base/String.h"
#include "platform/base/WinTypes.h"
#include "tessam/GeoPolyLine.h"
#include "vesk/data/Tasks.h"

#include <cstdint>

class CQuantityUnits;

class CSiteTaskRegion : public CGeoPolyLine {
public:
  CSiteTaskRegion() = default;
  CSiteTaskRegion(const CSiteTaskRegion& other) = default;
  CSiteTaskRegion& operator=(const CSiteTaskRegion& other) = default;
  ~CSiteTaskRegion() override;

  // The area's points (elevation 0), closed, with its colours and region type.
  static CSiteTaskRegion FromArea(const qelv_vesk::CVeskArea& area);

  qelv_vesk::TaskRegionTypeId m_regionType{};
  COLORREF m_lineColor = 0xFFFFFF;
  COLORREF m_fillColor = 0xFFFFFFFF;
};

namespace site_task {

// 0xRRGGBB as COLORREF: red and blue bytes exchanged.
COLORREF ColorFromServer(std::uint32_t rgb);
// "<surface> (<sign><absolute offset>)": '+' for an offset of zero or more, '-' below zero.
CString DesignSurfaceText(const std::wstring& surface, double offset, const CQuantityUnits& units);
// "Sched. duration : <days> days, <hours> hours": whole 8-hour working days, then whole hours.
CString DurationText(std::uint32_t seconds);
// "Regions (<count>)".
CString RegionsText(std::size_t count);
// "Est. quantity : <volume>" with the volume in the unit system's format, no decimals.
CString QuantityText(float volume, const CQuantityUnits& units);

} // namespace site_task

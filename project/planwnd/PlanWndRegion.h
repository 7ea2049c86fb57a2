// A coloured region of the plan window: a polyline drawn as a closed outline in its line colour
// and width, with a fill colour carried for windows that fill it.
#pragma once

#include "tessam/GeoPolyLine.h"

#include "platform/base/WinTypes.h"

class CPlanWndRegion : public CGeoPolyLine {
public:
  CPlanWndRegion();
  CPlanWndRegion(CGeoPolyLine& polyline, int width, COLORREF lineColor);
  CPlanWndRegion(const CPlanWndRegion& other);
  CPlanWndRegion& operator=(const CPlanWndRegion& other);
  ~CPlanWndRegion() override;

  int& LineWidth() { return m_LineWidth; }
  COLORREF& LineColor() { return m_LineColor; }
  COLORREF& FillColor() { return m_FillColor; }
  // Takes the polyline's points and closed flag; always false.
  bool SetRegion(CGeoPolyLine& polyline);

private:
  int m_LineWidth = 3;
  COLORREF m_LineColor = 0xFFFFFF;
  COLORREF m_FillColor = 0;
};

/*
 * Copies polyline geometry into a region together with its width and two colours; replacing the
 * geometry alone leaves that styling as it was.
 */
#include "project/planwnd/PlanWndRegion.h"

CPlanWndRegion::CPlanWndRegion() = default;

// The fill colour is not a parameter and keeps its default of 0.
CPlanWndRegion::CPlanWndRegion(CGeoPolyLine& polyline, int width, COLORREF lineColor)
    : CGeoPolyLine(polyline), m_LineWidth(width), m_LineColor(lineColor)
{
}

CPlanWndRegion::CPlanWndRegion(const CPlanWndRegion& other) = default;

CPlanWndRegion& CPlanWndRegion::operator=(const CPlanWndRegion& other)
{
  if (this != &other) {
    CGeoPolyLine::operator=(other);
    m_LineWidth = other.m_LineWidth;
    m_LineColor = other.m_LineColor;
    m_FillColor = other.m_FillColor;
  }
  return *this;
}

CPlanWndRegion::~CPlanWndRegion() = default;

bool CPlanWndRegion::SetRegion(CGeoPolyLine& polyline)
{
  CGeoPolyLine::operator=(polyline);
  return false;
}

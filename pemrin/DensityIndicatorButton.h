// CDensityIndicatorButton: the compaction value of an asphalt compactor on a vertical bar, a
// scale of the values around the current one coloured in range, above the upper bound and below
// the lower bound, past a fixed pointer at mid-height. The compactor's data thread sets the value,
// its validity and support and the quantity's display settings, and asks for a picture.
#pragma once

#include "pemrin/ScrollingDistanceIndicatorButton.h"
#include "pemrin/XMLAsphaltCompactorFile.h"

#include <mutex>

class CDensityIndicatorButton : public CScrollingDistanceIndicatorButton {
public:
  CDensityIndicatorButton(CWnd* parent, UINT id, CQuantityUnits* units, UINT reserved, int pointSize,
                          unsigned long face, unsigned long background, unsigned long frame, bool reservedFlag);
  ~CDensityIndicatorButton() override;

  // Each stores its argument for the next picture; none draws.
  void SetDensityValid(bool valid);
  void SetDensitySupported(bool supported);
  void SetDensity(double density);
  void SetDensityInfo(const XMLAsphaltCompactorQuantity& info);
  // Throttled to one picture per 150 ms; asynchronous on the render thread.
  void Draw(bool asynchronous);
  // The part of the parent's client area beside the button (all of it when the button stands
  // across its middle).
  CRect UnobscuredParentRect() const;

protected:
  void Render() override;

private:
  struct Data {
    bool supported = false;
    bool valid = false;
    double density = 0.0;
    XMLAsphaltCompactorQuantity info;
  };
  void DrawZones(CDC& dc, const Data& data, double vTop, double range, int w, int h, int r);
  void DrawScale(CDC& dc, double vTop, double range, double labels, int h);

  CPen m_inRangePen;
  CBrush m_aboveBrush, m_belowBrush, m_inRangeBrush;
  COLORREF m_above = RGB(255, 0, 0);
  COLORREF m_below = RGB(0, 0, 255);
  COLORREF m_inRange = RGB(153, 255, 0);
  CFont m_valueFont;
  int m_digitHeight = -1;
  mutable std::mutex m_valueLock;
  Data m_data;
};

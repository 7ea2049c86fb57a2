// CScrollingGradeIndicatorButton: how far the cutting edge is above or below grade, either as a
// vertical scale with coloured zones scrolling past a fixed pointer, or (flag ArrowMode) as a
// column of arrows around a centre bar whose active element blinks from render to render. The
// scale is drawn once into a bitmap three button heights tall and only copied while the value
// stays within one extent of the window base.
#pragma once

#include "pemrin/ScrollingDistanceIndicatorButton.h"

class CScrollingGradeIndicatorButton : public CScrollingDistanceIndicatorButton {
public:
  CScrollingGradeIndicatorButton(CWnd* parent, UINT id, CQuantityUnits* units, UINT reserved, int pointSize,
                                 unsigned long face, unsigned long background, unsigned long frame,
                                 bool reservedFlag);
  ~CScrollingGradeIndicatorButton() override;

  // Throttled; the value is stored negated (a cut shows below the target line).
  void Draw(double value, double pointOffset, double extents, double deadBand, unsigned short flags);

  // The colours in use, in the order above, below, on target, then light and dark of each.
  enum Colour { Above, Below, On, LightAbove, LightBelow, LightOn, DarkAbove, DarkBelow, DarkOn, ColourCount };
  COLORREF GetColour(Colour c) const { return m_colours[c]; }

protected:
  void Render() override;
  virtual void PrepareStaticBitmap();

private:
  // True when the scale can be drawn: positive extents and a button tall enough for them.
  bool HasScale() const;
  void CreateBrushes();
  void RenderArrows(CDC& dc, int w, int h, int r);
  void RenderScale(CDC& dc, int w, int h, int r);
  void DrawPointer(CDC& dc, int h);

  CPen m_onTargetPen;
  COLORREF m_colours[ColourCount];
  CBrush m_brushes[ColourCount];
  CBitmap m_static;
  CRect m_staticRect;
  int m_lastVerticalUnit = 4;
  double m_windowBase = 0.0;
  bool m_stale = false;
  bool m_blink = false;
};

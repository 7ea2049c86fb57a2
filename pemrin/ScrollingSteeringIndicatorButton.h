// CScrollingSteeringIndicatorButton: the machine's sideways offset from its steering line on a
// horizontal scale scrolling past a fixed pointer at the bottom centre: a green on-target zone, a
// wider yellow near-target zone, red elsewhere, and a labelled distance scale along the top.
#pragma once

#include "pemrin/ScrollingDistanceIndicatorButton.h"

class CScrollingSteeringIndicatorButton : public CScrollingDistanceIndicatorButton {
public:
  CScrollingSteeringIndicatorButton(CWnd* parent, UINT id, CQuantityUnits* units, UINT reserved,
                                    unsigned long pointSize, unsigned long face, unsigned long background,
                                    unsigned long frame);
  ~CScrollingSteeringIndicatorButton() override;

  // Throttled; stores the parameters (not the flags) and renders.
  void Draw(double value, double pointOffset, double extents, double deadBand, double deadBand2,
            unsigned short flags);
  virtual void SetDeadBand2(double deadBand2) { m_deadBand2 = deadBand2; }
  virtual double GetDeadBand2() { return m_deadBand2; }

protected:
  void Render() override;

private:
  void DrawZone(CDC& dc, CPen& pen, CBrush& brush, double visible, double value, double band, double scale,
                int w, int h);
  void DrawScale(CDC& dc, double lo, double hi, double scale, int h);

  std::atomic<double> m_deadBand2{0.0};
  CBrush m_offTargetBrush, m_onTargetBrush, m_nearTargetBrush;
  CPen m_onTargetPen, m_nearTargetPen;
};

// The "Plan view" page of the TIN options: which parts of a TIN the plan view draws (triangle
// edges, boundaries, contours in colour or not, point elevations) and the contour interval,
// beside a colour legend of elevations around the middle of the TIN the legend refers to. The
// opener fills the values before the sheet shows and takes them back after OK.
#pragma once

#include "pemrin/DistanceEdit.h"
#include "velmora/dialogs/LegendOptionsPage.h"

class CGeoTIN;
class CQuantityUnits;

class CPlanViewOptionsDlg : public CLegendOptionsPage {
public:
  // The TIN the legend refers to may be null.
  explicit CPlanViewOptionsDlg(CQuantityUnits* units = nullptr, const CGeoTIN* tin = nullptr);
  ~CPlanViewOptionsDlg() override;

  int m_showEdges = 0;
  int m_showBoundaries = 0;
  int m_showContours = 0;
  int m_showElevations = 0;
  int m_useColours = 0;
  // Metres in m_value (GEO_UNSET: empty).
  CVerticalDistanceEdit m_contourInterval;

  // The middle of the TIN's elevation range, 0 without a TIN.
  double LegendMiddle() const { return m_middle; }

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  BOOL OnKillActive() override;
  void OnContours();
  CVerticalDistanceEdit& LegendEdit() override { return m_contourInterval; }
  std::array<CString, velmora::dialogs::kLegendBands> LegendLabels(double interval) const override;

  DECLARE_MESSAGE_MAP()

private:
  void ApplyEnabling();

  double m_middle = 0.0;
};

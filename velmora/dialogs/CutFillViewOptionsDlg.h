// The "Cut/Fill" page of the cut/fill plot's "View options": which parts of the plot are drawn
// (boundaries, break-lines, contours or solid coloured regions, the grid of values) with the
// colour interval and the grid interval, beside a colour legend of the interval. Contours and
// solid colours exclude each other. The opener fills the values before the sheet shows and takes
// them back after OK.
#pragma once

#include "pemrin/DistanceEdit.h"
#include "velmora/dialogs/LegendOptionsPage.h"

class CQuantityUnits;

class CCutFillViewOptionsDlg : public CLegendOptionsPage {
public:
  explicit CCutFillViewOptionsDlg(CQuantityUnits* units = nullptr);
  ~CCutFillViewOptionsDlg() override;

  int m_showBoundaries = 0;
  int m_showBreakLines = 0;
  int m_showContours = 0;
  int m_showSolid = 0;
  int m_showGrid = 0;
  // Metres in m_value (GEO_UNSET: empty).
  CVerticalDistanceEdit m_colourInterval;
  CHorizontalDistanceEdit m_gridInterval;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  BOOL OnKillActive() override;
  void OnContours();
  void OnSolid();
  void OnGrid();
  CVerticalDistanceEdit& LegendEdit() override { return m_colourInterval; }
  std::array<CString, velmora::dialogs::kLegendBands> LegendLabels(double interval) const override;

  DECLARE_MESSAGE_MAP()

private:
  void ApplyEnabling();
};

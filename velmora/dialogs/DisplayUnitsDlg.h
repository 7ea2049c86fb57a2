// CDisplayUnitsDlg is the "Units" page: the units in which the whole program shows and reads
// distances, decimals, angles, grades, areas, volumes, coordinates and stations. Each combo lists
// the unit system's choices and selects the current one; only OK writes the choices back (both
// distances get the chosen distance unit, and the angle unit follows the bearing unit), so
// leaving the page for another and Cancel change nothing.
#pragma once

#include "pemrin/UnitCombos.h"
#include "platform/mfc/Afx.h"

class CQuantityUnits;

class CDisplayUnitsDlg : public CPropertyPage {
public:
  // `units`: the unit system the page edits; null stands for the application's.
  explicit CDisplayUnitsDlg(CQuantityUnits* units = nullptr);
  ~CDisplayUnitsDlg() override;

  // The angle unit a bearing unit brings with it: degrees-like 1 for bearing unit 2, else 0.
  static int AngleUnitForBearing(int bearing) { return bearing == 2 ? 1 : 0; }

  CHorizontalDistanceUnitsCombo m_distances;
  CDistancePrecisionCombo m_decimalPlaces;
  CBearingUnitsCombo m_angles;
  CGradeUnitsCombo m_grades;
  CAreaUnitsCombo m_areas;
  CVolumeUnitsCombo m_volumes;
  CCoordDisplayCombo m_coordinates;
  CStationUnitsCombo m_stationing;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  DECLARE_MESSAGE_MAP()

private:
  CQuantityUnits* Units() const;

  CQuantityUnits* m_pUnits;
};

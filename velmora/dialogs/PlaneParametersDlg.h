// CPlaneParametersDlg ("Plane parameters"): the page that edits the geometry of one plane, the
// point it passes through, the direction of its main fall and its main and cross falls. The
// opener gives it the plane (a copy of the project's current plane) and the unit system; the
// page writes the plane only when it is left with every value set, and refuses a missing value
// with "Null value not allowed", staying in front.
#pragma once

#include "pemrin/AngleEdit.h"
#include "pemrin/DistanceEdit.h"
#include "pemrin/GradeEdit.h"
#include "platform/mfc/Afx.h"
#include "platform/mfc/PropertySheet.h"
#include "tessam/GeoPoint.h"
#include "tessam/controls/CoordinateEdit.h"

class CGeoPlane;
class CQuantityUnits;

class CPlaneParametersDlg : public CPropertyPage {
public:
  CPlaneParametersDlg();
  ~CPlaneParametersDlg() override;

  // Set by the opener before the sheet runs; not owned.
  CGeoPlane* m_pPlane = nullptr;
  CQuantityUnits* m_pUnits = nullptr;

  // The panel's values; unset ones are 2e-308.
  CGeoPoint m_point;
  CStatic m_firstLabel, m_secondLabel, m_elevationLabel;
  CHorizontalDistanceEdit m_first, m_second;
  CVerticalDistanceEdit m_elevation;
  CCoordinateEdit m_pointEntry;
  CBearingEdit m_orientation;
  CGradeEdit m_mainfall;
  CGradeEdit m_crossfall;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  BOOL OnKillActive() override;
};

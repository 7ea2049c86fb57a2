// CTranslationXYZDlg asks for the shift of a translation of the current TIN or of the selection:
// north, east and elevation, entered in the application's distance units and coordinate order.
// The opener sets the point (to (0, 0, 0)) before DoModal and reads it after OK; an empty
// component is refused, 0 is a valid shift.
#pragma once

#include "pemrin/DistanceEdit.h"
#include "platform/mfc/Afx.h"
#include "tessam/GeoPoint.h"
#include "tessam/controls/CoordinateEdit.h"

class CQuantityUnits;

class CTranslationXYZDlg : public CDialog {
public:
  CTranslationXYZDlg();
  ~CTranslationXYZDlg() override;

  // The shift (north, east, elevation in metres).
  CGeoPoint m_point;
  // The application's unit system the edits use (the shared instance unless the opener sets one).
  CQuantityUnits* m_pUnits = nullptr;

  CStatic m_firstLabel, m_secondLabel, m_elevationLabel;
  CHorizontalDistanceEdit m_first, m_second;
  CVerticalDistanceEdit m_elevation;
  CCoordinateEdit m_coordinates;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
};

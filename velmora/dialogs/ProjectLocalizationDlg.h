// "Localization" page of the "Control points" sheet: the horizontal adjustment (origin, shift,
// scale, rotation) and the vertical one (inclined plane and offset) that the working
// transformation computed from its control points, read-only and shown anew on every
// activation. A transformation without one of the adjustments leaves its edits as they were.
#pragma once

#include "pemrin/AngleEdit.h"
#include "pemrin/DistanceEdit.h"
#include "platform/mfc/Afx.h"
#include "tessam/GeoPoint.h"
#include "tessam/controls/CoordinateEdit.h"

class CQuantityUnits;
namespace jp_Calvoro {
class CStdTransform;
} // namespace jp_Calvoro

class CProjectLocalizationDlg : public CPropertyPage {
public:
  CProjectLocalizationDlg();
  ~CProjectLocalizationDlg() override;

  // Given by the sheet before it runs (borrowed).
  jp_Calvoro::CStdTransform* m_pTransform = nullptr;
  CQuantityUnits* m_pUnits = nullptr;

  CGeoPoint m_origin;
  CGeoPoint m_shift;
  CString m_scaleText;
  CString m_inclineEast;
  CString m_inclineNorth;

  CStatic m_originFirstLabel, m_originSecondLabel, m_shiftFirstLabel, m_shiftSecondLabel;
  CHorizontalDistanceEdit m_originFirst, m_originSecond, m_shiftFirst, m_shiftSecond;
  CCoordinateEdit m_originEntry, m_shiftEntry;
  CHorizontalAngleEdit m_rotation;
  CVerticalDistanceEdit m_verticalOffset;

  BOOL OnSetActive() override;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  DECLARE_MESSAGE_MAP()
};

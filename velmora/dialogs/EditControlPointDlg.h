// velmora::CEditControlPointDlg ("Control point") edits one calibration point of the "Control
// points" sheet's working transformation: name, description, local site coordinates, its use in
// the horizontal and vertical localization, and its WGS84 position. With a projection in use the
// WGS84 edits are disabled and the projection grid edits show the point's position in grid
// coordinates (for a point entered from grid values, those values); without one the grid edits
// are disabled.
//
// Typing into the grid or the WGS84 edits marks at once, in the caller's record, which of the
// two the point was entered from; OK stores the grid coordinates of a point entered from them
// as its projected position. OK refuses a point without a name, and a point used in a
// localization without the local and WGS84 values that localization needs (for a point entered
// from grid values, the grid values instead of WGS84), with "Null value not allowed".
//
// The machine-side program has a dialog of the same class name in the global namespace; this
// one lives in the program's namespace so that the two never meet in one link.
#pragma once

#include "pemrin/DistanceEdit.h"
#include "pemrin/LatitudeEdit.h"
#include "pemrin/StringEdit.h"
#include "platform/mfc/Afx.h"
#include "tessam/GeoPoint.h"
#include "tessam/controls/CoordinateEdit.h"

class CQuantityUnits;
struct morvath_CalibrationPoint;
namespace jp_Calvoro {
class CStdTransform;
} // namespace jp_Calvoro

namespace velmora {

class CEditControlPointDlg : public CDialog {
public:
  CEditControlPointDlg();
  ~CEditControlPointDlg() override;

  // The record edited, set by the caller before DoModal; OK writes into it.
  morvath_CalibrationPoint* m_pPoint = nullptr;
  // The sheet's working transformation when the dialog was made.
  jp_Calvoro::CStdTransform* m_pTransform = nullptr;
  CQuantityUnits* m_pUnits = nullptr;

  BOOL m_useHorizontal = FALSE;
  BOOL m_useVertical = FALSE;
  CGeoPoint m_local;
  CGeoPoint m_grid;

  CNameEdit m_name;
  CDescriptionEdit m_description;
  CStatic m_localFirstLabel, m_localSecondLabel, m_localElevationLabel;
  CHorizontalDistanceEdit m_localFirst, m_localSecond;
  CVerticalDistanceEdit m_localElevation;
  CCoordinateEdit m_localEntry;
  CHorizontalDistanceEdit m_hResidual;
  CVerticalDistanceEdit m_vResidual;
  CLatitudeEdit m_latitude;
  CLongitudeEdit m_longitude;
  CVerticalDistanceEdit m_height;
  CStatic m_gridFirstLabel, m_gridSecondLabel, m_gridElevationLabel;
  CHorizontalDistanceEdit m_gridFirst, m_gridSecond;
  CVerticalDistanceEdit m_gridElevation;
  CCoordinateEdit m_gridEntry;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnGridTyped();
  afx_msg void OnWgs84Typed();
  DECLARE_MESSAGE_MAP()

private:
  // The dialog's own filling of its edits, whose change notifications are not the user's typing.
  void Show();
  bool m_filling = false;
};

} // namespace velmora

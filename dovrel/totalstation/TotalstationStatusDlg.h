// CTotalstationStatusDlg: where the total station's target is, as a snapshot taken when the
// dialog opens: the target's grid coordinates, the last measured horizontal angle, zenith angle
// and slope distance, and a status line about the connection, on one tab page "Position". The
// elevation shown is that of the implement's point of interest: the measured prism elevation less
// the implement's sensor offset above, unless the station measures reflectorless.
//
// The station's adjust dialog hosts it as its child and deletes it with itself; until that adjust
// dialog exists the station makes it alone (CTotalStation::CreateStatusDialog). It stands on the
// sensors' status-dialog base, which keeps the implement and answers the info button's text.
#pragma once

#include "dovrel/dialogs/SensorAdjustDlg.h"
#include "dovrel/totalstation/TSPositionFields.h"
#include "pemrin/TabbedDialogs.h"
#include "tessam/GeoPoint.h"
#include "tessam/controls/CoordinateEdit.h"

class CImplement;
class CTotalStation;

class CTotalstationStatusDlg : public CSensorStatusDlg, private TSPositionFields {
public:
  static constexpr UINT IDD = 15047;
  static constexpr UINT kTabs = 16334;
  static constexpr UINT kCoordinate = 15443;
  static constexpr UINT kNorthing = TSPositionFields::kNorthing;
  static constexpr UINT kEasting = TSPositionFields::kEasting;
  static constexpr UINT kElevation = TSPositionFields::kElevation;
  static constexpr UINT kHorizontalAngle = TSPositionFields::kHorizontalAngle;
  static constexpr UINT kVerticalAngle = TSPositionFields::kVerticalAngle;
  static constexpr UINT kSlopeDistance = TSPositionFields::kSlopeDistance;
  static constexpr UINT kNorthingLabel = TSPositionFields::kNorthingLabel;
  static constexpr UINT kEastingLabel = TSPositionFields::kEastingLabel;
  static constexpr UINT kElevationLabel = TSPositionFields::kElevationLabel;
  static constexpr UINT kHorizontalLabel = TSPositionFields::kHorizontalLabel;
  static constexpr UINT kVerticalLabel = TSPositionFields::kVerticalLabel;
  static constexpr UINT kSlopeLabel = TSPositionFields::kSlopeLabel;
  static constexpr UINT kStatus = 16106;
  static constexpr UINT kOk = 15074;
  static constexpr UINT kCancel = 15020;
  // "TS info...": the text of the info button of the adjust dialog that hosts this dialog.
  static constexpr UINT kInfoButtonText = 15140;

  CTotalstationStatusDlg(CTotalStation* station, CImplement* implement, CWnd* parent, int id);
  ~CTotalstationStatusDlg() override;

  CString InfoButtonString() override;
  // The status text's string id for the station's state now.
  static UINT StatusTextID(CTotalStation& station);

  const CGeoPoint& TargetPoint() const { return m_target; }
  double ShownHorizontalAngle() const { return m_horizontal.m_value; }
  double ShownVerticalAngle() const { return m_vertical.m_value; }
  double ShownSlopeDistance() const { return m_slope.m_value; }
  bool Saved() const { return m_saved; }

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnDestroy();
  afx_msg void OnPaint();
  afx_msg void OnSelchangingTab(NMHDR* header, LRESULT* result);
  afx_msg void OnSelchangeTab(NMHDR* header, LRESULT* result);
  DECLARE_MESSAGE_MAP()

private:
  void LoadHVD();
  void LoadTarget();
  void ShowPosition(bool show);

  CTotalStation* m_station;
  CGeoPoint m_target;
  CCoordinateEdit m_coordinate;
  CStatic m_status;
  VU21TabCtrl m_tabs;
  bool m_saved = false;
};

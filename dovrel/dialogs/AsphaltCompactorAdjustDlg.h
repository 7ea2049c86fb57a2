// CAsphaltCompactorAdjustDlg: what the GPS sensor button of an asphalt compactor opens in place of
// the general sensor-adjust dialog: a tabbed window with the receiver's six status pages (fix,
// position, satellites, information, planning, advanced). Before it shows, a connected generic
// NMEA receiver's radio is filled from the receiver (gpsstatus::SetupRadioInformation). A change
// of the satellites page's elevation mask marks the dialog changed, on OK and on Cancel alike.
//
// UI thread only; the pages follow the receiver through its window notifications.
#pragma once

#include "dovrel/dialogs/SensorAdjustDlg.h"
#include "pemrin/TabbedDialogs.h"
#include "tessam/GeoPoint.h"

#include <array>

class CGPS;
class CGPSStatusFixDlg;
class CGPSStatusInfoDlg;
class CGPSStatusPlanningDlg;
class CGPSStatusPositioningDlg;
class CGPSStatusSatellitesDlg;
class CGPSStatusAdvanceDlg;

class CAsphaltCompactorAdjustDlg : public CSensorAdjustDlg {
public:
  static constexpr UINT IDD = 15016;
  static constexpr UINT kTabs = 16332, kOk = 15074, kCancel = 15020;

  CAsphaltCompactorAdjustDlg(CGPS* receiver, CImplement* implement, CWnd* parent, UINT buttonId);
  ~CAsphaltCompactorAdjustDlg() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  VU21TabbedDialogs& Tabs() { return m_tabs; }
  CGPSStatusSatellitesDlg* SatellitesPage() const { return m_satellites; }

protected:
  afx_msg void OnButtonOk();
  afx_msg void OnButtonCancel();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  void TakeMaskChange();
  void DeletePages();

  CWnd* m_parent;
  VU21TabbedDialogs m_tabs;
  CGPS* m_receiver;
  std::array<double, 3> m_reference{2e-308, 2e-308, 2e-308};
  CGPSStatusFixDlg* m_fix = nullptr;
  CGPSStatusInfoDlg* m_info = nullptr;
  CGPSStatusPlanningDlg* m_planning = nullptr;
  CGPSStatusPositioningDlg* m_position = nullptr;
  CGPSStatusSatellitesDlg* m_satellites = nullptr;
  CGPSStatusAdvanceDlg* m_advanced = nullptr;
  CGeoPoint m_point;
};

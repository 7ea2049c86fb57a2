// The dump truck's haul settings dialog: a host with two tab pages, when hauls are counted
// automatically (stand-still tolerances, same area, zones) and which haul spots and tracks are
// saved and shown. The pages read the truck when they open; only OK writes back, every value
// whether or not its control was enabled, and OK is refused while a tolerance or time is empty
// or one the truck cannot hold (negative, or a time whose milliseconds pass its unsigned count).
#pragma once

#include "pemrin/CheckBox.h"
#include "pemrin/DistanceEdit.h"
#include "pemrin/NumberEdits.h"
#include "pemrin/TabbedDialogs.h"
#include "platform/mfc/Controls.h"

#include <memory>

class CDumpTruck;
class CDumpTruckHaulSettingsDlg;

class CDumpTruckHaulSettingsCountDlg : public VU21TabDialog {
public:
  static constexpr UINT IDD = 13100;
  static constexpr UINT kAutoCount = 13234;
  static constexpr UINT kStoppingTolerance = 13974;
  static constexpr UINT kStoppingTime = 13973;
  static constexpr UINT kSameArea = 13263;
  static constexpr UINT kAreaTolerance = 13777;
  static constexpr UINT kInZone = 13265;
  static constexpr UINT kForLabel = 14326;
  static constexpr UINT kSecondsLabel = 14607;
  static constexpr UINT kLabel1 = 14527;
  static constexpr UINT kLabel2 = 14529;

  CDumpTruckHaulSettingsCountDlg(CDumpTruckHaulSettingsDlg* host, CWnd* parent);
  ~CDumpTruckHaulSettingsCountDlg() override;
  BOOL OnInitDialog() override;
  int OnSetActive() override { return 1; }
  int OnKillActive() override { return 1; }
  // Writes the page's values into the truck; false, with nothing written, after the message
  // that an emptied value is not allowed (also shown for a value the truck cannot hold).
  bool Apply();
  afx_msg void OnAutoCount();

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  DECLARE_MESSAGE_MAP()

private:
  void Enable();

  CDumpTruckHaulSettingsDlg* m_host;
  VU21CheckBox m_autoBox, m_sameAreaBox, m_inZoneBox;
  int m_autoCount = 0, m_sameArea = 0, m_inZone = 0;
  CHorizontalDistanceEdit m_stoppingTolerance;
  CIntegerEdit m_stoppingTime;
  CHorizontalDistanceEdit m_areaTolerance;
};

class CDumpTruckHaulSettingsDisplayDlg : public VU21TabDialog {
public:
  static constexpr UINT IDD = 13102;
  static constexpr UINT kSaveSpots = 13266;
  static constexpr UINT kSaveTracks = 13267;
  static constexpr UINT kShowAll = 13270;

  CDumpTruckHaulSettingsDisplayDlg(CDumpTruckHaulSettingsDlg* host, CWnd* parent);
  ~CDumpTruckHaulSettingsDisplayDlg() override;
  BOOL OnInitDialog() override;
  int OnSetActive() override { return 1; }
  int OnKillActive() override { return 1; }
  void Apply();
  afx_msg void OnSaveTracks();

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  DECLARE_MESSAGE_MAP()

private:
  void Enable();

  CDumpTruckHaulSettingsDlg* m_host;
  VU21CheckBox m_spotsBox, m_tracksBox, m_showAllBox;
  int m_spots = 0, m_tracks = 0, m_showAll = 0;
};

class CDumpTruckHaulSettingsDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 13101;
  static constexpr UINT kTabs = 14746;
  static constexpr UINT kOk = 13143;
  static constexpr UINT kCancel = 13091;

  CDumpTruckHaulSettingsDlg(CDumpTruck* truck, CWnd* parent = nullptr);
  ~CDumpTruckHaulSettingsDlg() override;
  BOOL OnInitDialog() override;

  CDumpTruck* Truck() const { return m_truck; }
  VU21TabbedDialogs& Tabs() { return m_tabs; }
  CDumpTruckHaulSettingsCountDlg* CountPage() const { return m_count.get(); }
  CDumpTruckHaulSettingsDisplayDlg* DisplayPage() const { return m_display.get(); }

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  CDumpTruck* m_truck;
  VU21TabbedDialogs m_tabs;
  std::unique_ptr<CDumpTruckHaulSettingsCountDlg> m_count;
  std::unique_ptr<CDumpTruckHaulSettingsDisplayDlg> m_display;
};

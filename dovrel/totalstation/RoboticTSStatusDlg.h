// CRoboticTSStatusDlg: the status page a robotic total station shows inside its adjust dialog. A
// "Position" page shows the prism's grid position (lowered to the implement's point of interest
// unless the station measures reflectorless) and the raw angles and distance; for a robotic
// station a "Search" page edits the search window (symmetrical, or per side), the search pattern
// and wait time, and a "Track" page the tracking sensitivity, speed and light. OK checks the
// search window and the wait time and sends only what changed (symmetrical window) or everything
// (per-side window); nothing is sent while a check fails.
//
// UI thread only; the station's new-position messages arrive as posted window messages.
#pragma once

#include "dovrel/dialogs/SensorAdjustDlg.h"
#include "dovrel/totalstation/TotalstationStatusDlg.h"
#include "pemrin/AngleEdit.h"
#include "pemrin/DistanceEdit.h"
#include "pemrin/NumberEdits.h"
#include "pemrin/TabbedDialogs.h"
#include "platform/mfc/Controls.h"
#include "tessam/GeoPoint.h"
#include "tessam/controls/CoordinateEdit.h"

#include <array>

class CTotalStation;
class VU21BitmapButton;

// The Position page: target coordinates, angles, slope distance and a status line.
class CRoboticTSStatusDlgPositionTab : public VU21TabDialog, public TSPositionFields {
public:
  static constexpr UINT IDD = 15021;
  static constexpr UINT kStatus = CTotalstationStatusDlg::kStatus;

  explicit CRoboticTSStatusDlgPositionTab(VU21GenericDlg* owner);
  BOOL OnInitDialog() override;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
};

// The Search page: the window's limits, the wait time, the pattern and whether the instrument's
// own search area is used.
class CRoboticTSStatusDlgSearchTab : public VU21TabDialog {
public:
  static constexpr UINT IDD = 15022;
  static constexpr UINT kLeft = 15575;
  static constexpr UINT kRight = 15576;
  static constexpr UINT kDown = 15894;
  static constexpr UINT kUp = 15895;
  static constexpr UINT kWaitTime = 15790;
  static constexpr UINT kPattern0 = 15987;
  static constexpr UINT kPattern1 = 15986;
  static constexpr UINT kUseInstrumentArea = 15233;
  static constexpr UINT kReadLeft = 15070;
  static constexpr UINT kReadRight = 15071;
  static constexpr UINT kReadDown = 15072;
  static constexpr UINT kReadUp = 15073;
  static constexpr UINT kPatternButton1 = 15129;
  static constexpr UINT kPatternButton0 = 15132;
  static constexpr UINT kLeftLabel = 16116;
  static constexpr UINT kRightLabel = 16118;
  static constexpr UINT kUpLabel = 16314;
  static constexpr UINT kDownLabel = 16312;
  static constexpr UINT kWaitLabel = 16105;
  static constexpr UINT kSidesLabel = 16266;
  static constexpr UINT kAboveBelowLabel = 16268;
  static constexpr UINT kPatternLabel = 16210;

  CRoboticTSStatusDlgSearchTab(CTotalStation* station, VU21GenericDlg* owner);
  ~CRoboticTSStatusDlgSearchTab() override;
  BOOL OnInitDialog() override;
  int OnSetActive() override;

  // The values the page holds (radians; 2e-308 when empty), read from its controls.
  void ReadControls();
  double Left() const { return m_left.m_value; }
  double Right() const { return m_right.m_value; }
  double Down() const { return m_down.m_value; }
  double Up() const { return m_up.m_value; }
  int WaitTime() const { return m_wait.m_value; }
  int Pattern() const { return m_pattern; }
  bool UseInstrumentArea() const { return m_useInstrumentArea != 0; }
  VU21BitmapButton* Button(UINT id) const;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnUseInstrumentArea() { ApplyCheckBoxRules(); }
  afx_msg void OnPatternButton1() { ChoosePattern(1); }
  afx_msg void OnPatternButton0() { ChoosePattern(0); }
  afx_msg void OnReadLeft() { ReadFromInstrument(kReadLeft); }
  afx_msg void OnReadRight() { ReadFromInstrument(kReadRight); }
  afx_msg void OnReadDown() { ReadFromInstrument(kReadDown); }
  afx_msg void OnReadUp() { ReadFromInstrument(kReadUp); }
  DECLARE_MESSAGE_MAP()

private:
  void ApplyCheckBoxRules();
  void ChoosePattern(int pattern);
  void ReadFromInstrument(UINT button);
  void Show(UINT id, bool show);
  void Enable(UINT id, bool enable);
  bool Symmetrical();
  bool SisterBrandChoosesRC();

  CTotalStation* m_station;
  CHorizontalAngleEdit m_left;
  CHorizontalAngleEdit m_right;
  CVerticalAngleEdit m_down;
  CVerticalAngleEdit m_up;
  CIntegerEdit m_wait;
  int m_pattern = -1;
  int m_useInstrumentArea = 0;
  // The four read buttons, then the two pattern buttons.
  std::array<VU21BitmapButton*, 6> m_buttons{};
};

// The Track page: tracking sensitivity, speed and light.
class CRoboticTSStatusDlgTrackTab : public VU21TabDialog {
public:
  static constexpr UINT IDD = 15023;
  static constexpr UINT kSensitivity = 15319;
  static constexpr UINT kSpeed = 15320;
  static constexpr UINT kLight = 15131;
  static constexpr UINT kSensitivityLabel = 16107;
  static constexpr UINT kSpeedLabel = 16108;
  static constexpr UINT kStatusLabel = 16106;
  static constexpr UINT kLightLabel = 15299;

  CRoboticTSStatusDlgTrackTab(CTotalStation* station, VU21GenericDlg* owner);
  BOOL OnInitDialog() override;

  // The chosen entries' values (-1 when none is chosen).
  int Sensitivity();
  int Speed();
  int Light();

  CComboBox m_sensitivity;
  CComboBox m_speed;
  CComboBox m_light;

protected:
  void DoDataExchange(CDataExchange* pDX) override;

private:
  CTotalStation* m_station;
};

class CRoboticTSStatusDlg : public CSensorStatusDlg {
public:
  static constexpr UINT IDD = 15020;
  static constexpr UINT kTabs = 16334;
  static constexpr UINT kCoordinate = 15443;
  static constexpr UINT kOk = 15074;
  static constexpr UINT kCancel = 15020;
  static constexpr UINT_PTR kTimer = 19;

  CRoboticTSStatusDlg(CTotalStation* station, CImplement* implement, CWnd* parent, UINT id);
  ~CRoboticTSStatusDlg() override;

  CString InfoButtonString() override;

  VU21TabbedDialogs& Pages() { return m_pages; }
  CRoboticTSStatusDlgPositionTab& PositionPage() { return m_positionTab; }
  CRoboticTSStatusDlgSearchTab& SearchPage() { return m_searchTab; }
  CRoboticTSStatusDlgTrackTab& TrackPage() { return m_trackTab; }
  const CGeoPoint& TargetPoint() const { return m_target; }

  BOOL OnInitDialog() override;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnDestroy();
  afx_msg void OnPaint();
  afx_msg LRESULT OnPositionUpdate(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

private:
  // Shows the error `text` and, with `toSearch`, brings the Search page up; false always.
  bool Refuse(const CString& text, bool toSearch);
  bool Validate(bool symmetrical);
  void SendSymmetrical();
  void SendPerSide();

  CCoordinateEdit m_coordinate;
  VU21TabbedDialogs m_pages;
  CRoboticTSStatusDlgPositionTab m_positionTab;
  CRoboticTSStatusDlgSearchTab m_searchTab;
  CRoboticTSStatusDlgTrackTab m_trackTab;
  CFont m_font;
  CGeoPoint m_target;
  CTotalStation* m_station;
  bool m_attached = false;
};

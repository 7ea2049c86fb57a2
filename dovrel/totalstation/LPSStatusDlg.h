// CLPSStatusDlg: the status page of a robotic total station inside its elevation adjust dialog,
// with control of the instrument's search. Two tabs:
//   - "Position": the prism position as the implement's edge or point-of-interest coordinates
//     (shown only in the control-box program);
//   - "Search" (stations whose sensor type is the generic total station's): a small plan of the
//     site around the station with the horizontal search sector, the home direction and the beam
//     to the prism; a side view of the vertical search window and the home elevation; a status
//     text; buttons that start and stop tracking, turn the head, widen and narrow the search
//     window and set, go to and return to the home and last-tracked directions.
// The dialog listens to the station's position messages and redraws on each.
//
// UI thread only: the station's messages arrive posted, buttons run on the UI thread; the plan
// window renders on its own thread under its own lock.
#pragma once

#include "dovrel/dialogs/SensorAdjustDlg.h"
#include "dovrel/totalstation/TotalStationTypes.h"
#include "pemrin/TabbedDialogs.h"
#include "platform/mfc/Controls.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/GdiObject.h"
#include "project/planwnd/PlanWndB.h"
#include "zentha/GeoTypes.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CHalvexRoboticTS;
class CLN3File;
class CProject;
class CQuantityUnits;
class CRedUruvoformation;
class VU21BitmapButton;

class CLPSStatusDlg : public CSensorStatusDlg {
public:
  static constexpr UINT IDD = 15031;
  static constexpr UINT kTabs = 16335;
  static constexpr UINT kPlanRect = 15921;
  static constexpr UINT kSideViewRect = 16338;
  static constexpr UINT kPositionFirst = 16218;
  static constexpr UINT kPositionSecond = 16219;
  static constexpr UINT kPictureCorner = 15000;
  static constexpr UINT kOk = 15074;
  static constexpr UINT kCancel = 15020;
  static constexpr UINT kLog = 15201;
  // The buttons made over the dialog.
  static constexpr UINT kTracking = 15091;
  static constexpr UINT kLeft = 15043;
  static constexpr UINT kRight = 15044;
  static constexpr UINT kUp = 15045;
  static constexpr UINT kDown = 15040;
  static constexpr UINT kWidenH = 15149;
  static constexpr UINT kNarrowH = 15065;
  static constexpr UINT kWidenV = 15150;
  static constexpr UINT kNarrowV = 15066;
  static constexpr UINT kGoHome = 15041;
  static constexpr UINT kSetHome = 15110;
  static constexpr UINT kGoLast = 15042;
  // The instrument picture of the side view and the implement picture without an implement.
  static constexpr UINT kInstrumentBitmap = 15048;
  static constexpr UINT kDefaultImplementBitmap = 15045;
  // Display flags of the plan window, and the flag that draws the current prism position.
  static constexpr std::uint64_t kViewFlags = 0x20026992;
  static constexpr std::uint64_t kViewFlagsHigh = 256;
  static constexpr std::uint64_t kCurrentPositionFlag = 0x800000;
  // The head turns by this much a press, and the search window changes by 5°.
  static constexpr double kTurnStep = 0.1;
  static constexpr double kWindowStep = 0.08726646259971647;
  // The sweep and home lines reach this far from the station.
  static constexpr double kSweepLength = 300.0;
  static constexpr COLORREF kOrange = RGB(255, 128, 0);

  CLPSStatusDlg(CHalvexRoboticTS* station, CImplement* implement, CWnd* parent, UINT id);
  ~CLPSStatusDlg() override;

  CString InfoButtonString() override;

  // --- For the station's owner and the tests ---
  // The station shown (null for a sensor that is no robotic station).
  CHalvexRoboticTS* Station() const { return m_station; }
  VU21TabCtrl& Tabs() { return m_tabs; }
  VU21BitmapButton* Button(UINT id) const;
  CPlanWndB& Plan() { return m_plan; }
  const CString& StatusText() const { return m_statusText; }
  // How often the status text and tracking button were rewritten.
  int StatusWrites() const { return m_statusWrites; }
  const TS_Measurement& Measurement() const { return m_measurement; }
  CLN3File* Linework() const { return m_lines.get(); }
  CRedUruvoformation* Transformation() const { return m_transformation.get(); }
  std::uint16_t SweepLayer() const { return m_sweepLayer; }
  std::uint16_t BeamLayer() const { return m_beamLayer; }
  std::uint16_t HomeLayer() const { return m_homeLayer; }
  std::uint64_t ViewFlags() const { return m_viewFlags; }
  double ViewScale() const { return m_viewScale; }
  // The side view's rectangle on the dialog (client pixels) and a pixel of its bitmap.
  CRect SideViewRect() const { return m_sideViewRect; }
  COLORREF SideViewPixel(int x, int y) const;
  // The side view's corner points: the instrument, the window's upper and lower far corners and
  // the far end of the home line (side-view pixels).
  struct SideView {
    POINT origin;
    POINT windowUpper;
    POINT windowLower;
    POINT home;
  };
  SideView SideViewGeometry() const;

  BOOL OnInitDialog() override;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  void OnCancel() override;
  afx_msg LRESULT OnStartUp(WPARAM, LPARAM);
  afx_msg LRESULT OnNewPosition(WPARAM, LPARAM);
  afx_msg LRESULT OnNoPosition(WPARAM, LPARAM);
  afx_msg void OnSelChanging(NMHDR* header, LRESULT* result);
  afx_msg void OnSelChange(NMHDR* header, LRESULT* result);
  afx_msg void OnPaint();
  afx_msg void OnDrawItem(int id, LPDRAWITEMSTRUCT item);
  afx_msg void OnDestroy();
  afx_msg void OnTracking();
  afx_msg void OnLeft() { TurnHorizontally(-kTurnStep); }
  afx_msg void OnRight() { TurnHorizontally(kTurnStep); }
  afx_msg void OnUp() { TurnVertically(kTurnStep); }
  afx_msg void OnDown() { TurnVertically(-kTurnStep); }
  afx_msg void OnWidenH() { ChangeHorizontalWindow(kWindowStep); }
  afx_msg void OnNarrowH() { ChangeHorizontalWindow(-kWindowStep); }
  afx_msg void OnWidenV() { ChangeVerticalWindow(kWindowStep); }
  afx_msg void OnNarrowV() { ChangeVerticalWindow(-kWindowStep); }
  afx_msg void OnGoHome();
  afx_msg void OnSetHome();
  afx_msg void OnGoLast();
  afx_msg void OnLog();
  DECLARE_MESSAGE_MAP()

private:
  bool SearchTabSelected();
  void SetHorizontalSweepLines();
  void DrawVerticalSearchInfo();
  void UpdateTrackingStatusAndButton();
  void SetPlanView();
  void RefreshMeasurement();
  void HideBeam();
  void ShowPositionTexts(bool withPosition);
  void WriteStatic(int index, const CString& text);
  void SetPolyline(std::uint16_t layer, const std::vector<geo_nee>& points, double firstBulge);
  void MoveHome(const geo_nee& end);
  // Runs a button's action on the station with the wait cursor, fast positioning stopped first.
  template <class Action> void WithStoppedStation(Action action);
  void RedrawSearch();
  void AfterHorizontalChange();
  void TurnHorizontally(double by);
  void TurnVertically(double by);
  void ChangeHorizontalWindow(double by);
  void ChangeVerticalWindow(double by);

  VU21TabCtrl m_tabs;
  CStatic m_positionFirst;
  CStatic m_positionSecond;
  CStatic m_picture;
  CHalvexRoboticTS* m_station;
  CDC m_implementDC;
  CBitmap m_implementBitmap;
  CBitmap* m_implementOld = nullptr;
  CRect m_pictureRect;
  std::array<VU21BitmapButton*, 12> m_buttons{};
  CFont m_statusFont;
  int m_spare1 = 0x7fffffff;
  int m_spare2 = 0x7fffffff;
  CPlanWndB m_plan;
  CString m_statusText;
  int m_statusWrites = 0;
  CRect m_sideViewRect;
  CDC m_sideViewDC;
  CBitmap m_sideViewBitmap;
  CBitmap* m_sideViewOld = nullptr;
  CDC m_instrumentDC;
  CBitmap m_instrumentBitmap;
  CBitmap* m_instrumentOld = nullptr;
  CSize m_instrumentSize{0, 0};
  geo_nee m_stationPoint{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  TS_Measurement m_measurement;
  std::unique_ptr<CRedUruvoformation> m_transformation;
  CProject* m_project = nullptr;
  std::unique_ptr<CLN3File> m_lines;
  std::uint16_t m_sweepLayer = 0;
  std::uint16_t m_beamLayer = 0;
  std::uint16_t m_homeLayer = 0;
  double m_viewScale = 0.0;
  double m_viewRotation = 0.0;
  std::uint64_t m_viewFlags = kViewFlags;
  std::uint64_t m_viewFlagsHigh = kViewFlagsHigh;
  CQuantityUnits* m_units;
  // The two position statics in display order, and what was last written into each.
  std::array<CStatic*, 2> m_shown{};
  std::array<CString, 2> m_lastShown;
  bool m_attached = false;
};

// CGPSStatusMainDlg: the modal status dialog of one GNSS receiver, a tabbed dialog whose pages
// follow the receiver through its window notifications while they are the active tab:
//   CGPSStatusFixDlg         "Fix"        the fix state, satellites used (tracked), RMS
//   CGPSStatusPositioningDlg "Position"   the WGS84 and grid position, raw position logging
//   CGPSStatusSatellitesDlg  "Satellites" a sky plot of the tracked satellites, elevation mask
//   CGPSStatusInfoDlg        "Info"       identity, firmware, battery, radio link, resets
//   CGPSStatusPlanningDlg    "Planning"   a 24-hour chart of the estimated vertical precision
//   CGPSStatusAdvanceDlg     "Advanced"   tracking options and the base manufacturer
// The generic NMEA receiver, the built-in receiver and the receiver behind the network sensor
// hub get only the first three pages.
//
// The sky plot and the planning chart are drawn into off-screen bitmaps, which WM_PAINT copies.
// UI thread only; receiver values are read through the receiver's locking accessors.
#pragma once

#include "dovrel/dialogs/SensorAdjustDlg.h"
#include "dovrel/gnss/SatelliteData.h"
#include "pemrin/DistanceEdit.h"
#include "pemrin/LatitudeEdit.h"
#include "pemrin/NumberEdits.h"
#include "pemrin/StringEdit.h"
#include "pemrin/TabbedDialogs.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/GdiObject.h"
#include "project/Almanac.h"
#include "tessam/GeoPoint.h"
#include "tessam/controls/CoordinateEdit.h"

#include <array>
#include <vector>

class CGPS;
class CGPSStatusMainDlg;
class VU21BitmapButton;

namespace gpsstatus {

// The constellation palette of the Fix page's counts and the sky plot's markers.
inline constexpr COLORREF kGPSColour = RGB(123, 235, 123);
inline constexpr COLORREF kGLONASSColour = RGB(255, 223, 140);
inline constexpr COLORREF kGalileoColour = RGB(123, 255, 255);
inline constexpr COLORREF kSBASColour = RGB(189, 125, 189);
inline constexpr COLORREF kQZSSColour = RGB(123, 125, 255);
inline constexpr COLORREF kBeiDouColour = RGB(255, 125, 255);
inline constexpr COLORREF kUnusedColour = RGB(255, 0, 0);

// Option bits of the receiver that enable Galileo, QZSS and BeiDou.
inline constexpr DWORD kGalileoOption = 0x40000;
inline constexpr DWORD kQZSSOption = 0x20000;
inline constexpr DWORD kBeiDouOption = 0x80000;

// The status text of a fix: `fix` the receiver's 16-bit fix flags, `correctionAge` its
// correction age in seconds, `acceptable` whether its position quality is acceptable.
CString FixText(WORD fix, int correctionAge, bool acceptable);
// The radio link line of the Info page: "<type>,age=<age>s,<quality>%".
CString RadioLinkText(int correctionType, int correctionAge, double quality);
// Opens `gps` (with `openFlag`) and runs its connecting dialog, titled with the application's
// title and without the offer of the simulated mode. True when that dialog ends with OK;
// otherwise the receiver is closed again and `simulationChosen` (when given) tells whether the
// operator chose the simulated mode instead.
bool ConnectThroughDialog(CGPS& gps, CWnd* parent, bool openFlag, bool* simulationChosen = nullptr);
// Fills the radio object of a connected generic NMEA receiver: its GNSS type by the receiver's
// model code (4 for 4, 6, 10, 12, 13, 15 and 19, 5 for 5, else 2) and, while the receiver holds
// rover settings, the correction type and, when there is a correction input, its port and rate.
// Any other receiver, or one not connected, leaves its radio alone. Shared by the status sheet
// and the asphalt compactor's adjust dialog.
void SetupRadioInformation(CGPS* gps);

} // namespace gpsstatus

// What every page of the dialog shares: its receiver, to which it is attached while it is the
// active tab (and never after its window is destroyed).
class CGPSStatusPage : public VU21TabDialog {
public:
  CGPSStatusPage(UINT templateId, CGPS* gps, VU21GenericDlg* owner);
  ~CGPSStatusPage() override;

  int OnSetActive() override;
  int OnKillActive() override;
  CGPS* Receiver() const { return m_pGPS; }

protected:
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

  CGPS* m_pGPS;

private:
  bool m_attached = false;
};

// The Fix page.
class CGPSStatusFixDlg : public CGPSStatusPage {
public:
  static constexpr UINT IDD = 15014;
  enum : UINT {
    kStatus = 16087, kTotalLabel = 16261, kGPSLabel = 16098, kGLOLabel = 16079, kGALLabel = 16100,
    kBEILabel = 16080, kQZSSLabel = 16101, kSBASLabel = 16081, kHorzLabel = 16090, kVertLabel = 16099,
    kTotal = 15876, kGPS = 15561, kGLO = 15544, kGAL = 15563, kBEI = 15545, kQZSS = 15564, kSBAS = 15546,
    kHorzRMS = 15556, kVertRMS = 15562,
  };
  // The handheld model whose RMS edits stay as they are for a while after opening.
  static constexpr int kSlowHandheld = 18;
  static constexpr DWORD kRMSQuietMs = 5000;
  static constexpr DWORD kNotOpened = 0xFFFFFFFF;

  CGPSStatusFixDlg(CGPS* gps, VU21GenericDlg* owner);
  ~CGPSStatusFixDlg() override;

  std::wstring TabName() override { return L"Fix"; }
  BOOL OnInitDialog() override;
  int OnSetActive() override;

  // The tick count of the status dialog's opening.
  void SetOpenTick(DWORD tick) { m_dwOpenTick = tick; }
  DWORD OpenTick() const { return m_dwOpenTick; }
  // Shows the receiver's state now, as a notification does.
  void ShowState();

  CString m_strInitializing, m_strInitialized, m_strWaitingCorrections, m_strWaitingSatellites, m_strAutonomous;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg LRESULT OnReceiverState(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

private:
  void ShowOption(UINT edit, UINT label, bool show);

  DWORD m_dwOpenTick = kNotOpened;
  // Total, GPS, GLONASS, Galileo, BeiDou, QZSS, SBAS.
  std::array<CDescriptionEdit, 7> m_counts;
  CHorizontalDistanceEdit m_horzRMS;
  CVerticalDistanceEdit m_vertRMS;
};

// The Position page.
class CGPSStatusPositioningDlg : public CGPSStatusPage {
public:
  static constexpr UINT IDD = 15018;
  enum : UINT {
    kLatLabel = 16091, kLonLabel = 16092, kHeightLabel = 16089, kNorthLabel = 16094, kEastLabel = 16085,
    kElevLabel = 16086, kBaseLabel = 16006, kCoordinate = 15443, kNorthing = 15559, kEasting = 15550,
    kElevation = 15551, kLatitude = 15557, kLongitude = 15558, kHeight = 15554, kDistanceToBase = 15362,
    kLogging = 15200,
  };

  CGPSStatusPositioningDlg(CGPS* gps, VU21GenericDlg* owner);
  ~CGPSStatusPositioningDlg() override;

  std::wstring TabName() override { return L"Position"; }
  BOOL OnInitDialog() override;
  int OnSetActive() override;

  // Shows the receiver's position now, as a notification does.
  void ShowPosition();
  const CGeoPoint& Point() const { return m_point; }

  CLatitudeEdit m_latitude;
  CLongitudeEdit m_longitude;
  CVerticalDistanceEdit m_height;
  CHorizontalDistanceEdit m_northing;
  CHorizontalDistanceEdit m_easting;
  CVerticalDistanceEdit m_elevation;
  CHorizontalDistanceEdit m_distanceToBase;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg LRESULT OnPositionUpdate(WPARAM, LPARAM);
  afx_msg void OnLogging();
  DECLARE_MESSAGE_MAP()

private:
  CGeoPoint m_point;
  CCoordinateEdit m_coordinate;
  CStatic m_northLabel, m_eastLabel, m_elevLabel;
};

// The Satellites page.
class CGPSStatusSatellitesDlg : public CGPSStatusPage {
public:
  static constexpr UINT IDD = 15019;
  enum : UINT { kMaskLabel = 16166, kMask = 15692, kPlot = 15939 };
  // The records the plot holds.
  static constexpr int kMaxRecords = 114;

  CGPSStatusSatellitesDlg(CGPS* gps, VU21GenericDlg* owner);
  ~CGPSStatusSatellitesDlg() override;

  std::wstring TabName() override { return L"Satellites"; }
  BOOL OnInitDialog() override;

  // Reads the receiver's satellites and draws the plot again.
  void Rebuild();
  bool MaskChanged() const { return m_bMaskChanged; }
  // The off-screen plot (plot coordinates) and the markers the last drawing made.
  CDC& PlotDC() { return m_dcMem; }
  const CRect& PlotRect() const { return m_rcPlot; }
  int MarkersDrawn() const { return m_nDrawn; }
  double Scale() const { return m_dScale; }
  // The centre of the satellite at (elevation, azimuth) in radians, in plot coordinates.
  CPoint MarkerCentre(double elevation, double azimuth) const;

  bool m_bMaskChanged = false;
  CRect m_rcPlot;
  CDC m_dcMem;
  CBitmap m_bmpPlot;
  COLORREF m_clrBack = 0;
  double m_dScale = 0.0;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg LRESULT OnSatellites(WPARAM, LPARAM);
  afx_msg void OnMaskChange();
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  void Draw(const std::vector<gps_SatelliteData>& satellites);
  void ShowMask();

  CIntegerEdit m_mask;
  // GPS, GLONASS, Galileo, SBAS, QZSS, BeiDou, unused.
  std::array<CBrush, 7> m_brushes;
  CBitmap* m_pOldBitmap = nullptr;
  int m_nDrawn = 0;
  bool m_writing = false;
};

// The Info page.
class CGPSStatusInfoDlg : public CGPSStatusPage {
public:
  static constexpr UINT IDD = 15015;
  enum : UINT {
    kIdLabel = 16242, kFirmwareLabel = 16241, kBatteryLabel = 16240, kRadioLabel = 16232, kBaseLabel = 16006,
    kId = 15753, kFirmware = 15752, kBattery = 15942, kRadio = 15740, kDistanceToBase = 15362,
    kResetReceiver = 15084, kResetRTK = 15087,
  };
  // The pause after clearing the receiver's memory before it is reopened.
  static constexpr DWORD kResetPauseMs = 15000;

  CGPSStatusInfoDlg(CGPS* gps, VU21GenericDlg* owner);
  ~CGPSStatusInfoDlg() override;

  std::wstring TabName() override { return L"Info"; }
  BOOL OnInitDialog() override;

  void SetResetPause(DWORD ms) { m_resetPauseMs = ms; }
  VU21BitmapButton* Button(UINT id) const;
  CProgressCtrl& Battery() { return m_battery; }

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg LRESULT OnRadioLink(WPARAM, LPARAM);
  afx_msg void OnResetReceiver();
  afx_msg void OnResetRTK();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  void Show(UINT id, bool show);

  CProgressCtrl m_battery;
  // Reset receiver, reset RTK.
  std::array<VU21BitmapButton*, 2> m_buttons{};
  DWORD m_resetPauseMs = kResetPauseMs;
};

// The Planning page.
class CGPSStatusPlanningDlg : public CGPSStatusPage {
public:
  static constexpr UINT IDD = 15017;
  enum : UINT { kChart = 15938, kPrev = 15077, kNext = 15068 };
  // The curve's evaluations over the day (every half hour, both ends included).
  static constexpr int kCurvePoints = 49;

  CGPSStatusPlanningDlg(CGPS* gps, VU21GenericDlg* owner);
  ~CGPSStatusPlanningDlg() override;

  std::wstring TabName() override { return L"Planning"; }
  BOOL OnInitDialog() override;
  int OnSetActive() override;

  // Shows the Modified Julian Day `day`.
  void ShowDay(int day);
  // Draws the chart again.
  void Redraw();
  int Day() const { return m_nDay; }
  // UTC less local time at the local midnight of the day shown, in hours (5:30 east is -5.5).
  double BiasHours() const { return m_nBiasMinutes / 60.0; }
  CDC& ChartDC() { return m_dcMem; }
  const CRect& ChartRect() const { return m_rcChart; }
  // The points of the last curve drawn (none when only the axes were drawn) and the title text.
  const std::vector<CPoint>& Curve() const { return m_curve; }
  const CString& Title() const { return m_title; }
  VU21BitmapButton* Button(UINT id) const;

  // The curve of a day: for each half hour of the local day `day` (biased by `biasHours`), the
  // chart's y of the vertical DOP at `position` above `mask`; x from `left` by `halfStep`.
  static std::vector<CPoint> CurveOf(const CAlmanac& almanac, const geo_llh& position, int mask, int day,
                                     double biasHours, int chartHeight, int halfStep, double pixelsPerMetre);

  int m_nDay = 0;
  int m_nBiasMinutes = 0;
  CRect m_rcChart;
  CDC m_dcMem;
  CBitmap m_bmpChart;
  COLORREF m_clrBack = 0;
  CFont m_fontSmall;
  CFont m_fontTitle;

protected:
  afx_msg LRESULT OnAlmanac(WPARAM, LPARAM);
  afx_msg void OnNext();
  afx_msg void OnPrev();
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  // The almanac and the position the curve is computed for; false when there is no position.
  bool Source(gps_Almanac& almanac, geo_llh& position);

  std::array<VU21BitmapButton*, 2> m_buttons{};
  CBitmap* m_pOldBitmap = nullptr;
  std::vector<CPoint> m_curve;
  CString m_title;
};

// The Advanced page.
class CGPSStatusAdvanceDlg : public CGPSStatusPage {
public:
  static constexpr UINT IDD = 15013;
  enum : UINT {
    kCoop = 15167, kMultipath = 15208, kGlonass = 15177, kGalileo = 15178, kQZSS = 15179, kBeidou = 15180,
    kManufacturerLabel = 16243, kManufacturer = 15301, kLogRaw = 15200, kDownload = 15033,
  };

  CGPSStatusAdvanceDlg(CGPS* gps, VU21GenericDlg* owner);
  ~CGPSStatusAdvanceDlg() override;

  std::wstring TabName() override { return L"Advanced"; }
  BOOL OnInitDialog() override;

  CComboBox m_manufacturer;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnCoop();
  afx_msg void OnMultipath();
  afx_msg void OnGlonass();
  afx_msg void OnGalileo();
  afx_msg void OnQZSS();
  afx_msg void OnBeidou();
  afx_msg void OnManufacturer();
  afx_msg void OnLogRaw();
  afx_msg void OnDownload();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  bool Checked(UINT id) const;
  // Sends the state of tracking switch `id` to the receiver and keeps it there as its setting.
  void SwitchTracking(UINT id);
  // Tells the adjust dialog that opened the status dialog that receiver settings changed.
  void MarkChanged();

  VU21BitmapButton* m_pDownload = nullptr;
  // The receiver codes of the manufacturer entries, in list order.
  std::vector<CString*> m_codes;
};

class CGPSStatusMainDlg : public CSensorStatusDlg {
public:
  static constexpr UINT IDD = 15016;
  enum : UINT { kTabs = 16332, kOk = 15074, kCancel = 15020 };

  CGPSStatusMainDlg(CGPS* gps, CImplement* implement, CWnd* parent, UINT flags);
  ~CGPSStatusMainDlg() override;

  // "GPS info...".
  CString InfoButtonString() override;
  // Whether `gps` gets all six pages (the generic NMEA, built-in and hub receivers get three).
  static bool HasSixPages(CGPS& gps);
  // Fills the radio object of a connected generic NMEA receiver: its receiver type by the model
  // code and, while the receiver holds rover settings, the correction type, port and rate it reads
  // from the receiver.
  void SetupRadioInformation();

  BOOL OnInitDialog() override;

  CWnd* ParentDlg() const { return m_pParentDlg; }
  VU21TabbedDialogs& Tabs() { return m_tabs; }
  CGPSStatusFixDlg* FixPage() const { return m_pFixPage; }
  CGPSStatusPositioningDlg* PositionPage() const { return m_pPositionPage; }
  CGPSStatusSatellitesDlg* SatellitesPage() const { return m_pSatellitesPage; }
  CGPSStatusInfoDlg* InfoPage() const { return m_pInfoPage; }
  CGPSStatusPlanningDlg* PlanningPage() const { return m_pPlanningPage; }
  CGPSStatusAdvanceDlg* AdvancedPage() const { return m_pAdvancedPage; }

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnBnClickedButtonOk();
  afx_msg void OnBnClickedButtonCancel();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  void TakeMaskChange();
  void DeletePages();

  CWnd* m_pParentDlg;
  VU21TabbedDialogs m_tabs;
  CGPS* m_pGPS;
  CGPSStatusFixDlg* m_pFixPage = nullptr;
  CGPSStatusInfoDlg* m_pInfoPage = nullptr;
  CGPSStatusPlanningDlg* m_pPlanningPage = nullptr;
  CGPSStatusPositioningDlg* m_pPositionPage = nullptr;
  CGPSStatusSatellitesDlg* m_pSatellitesPage = nullptr;
  CGPSStatusAdvanceDlg* m_pAdvancedPage = nullptr;
};

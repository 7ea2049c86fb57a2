// CTestMachine: a machine for recording and checking the positioning of a two-receiver paver-like
// machine. Its screed carries a laser-augmented receiver at each end ("Implement Left" and
// "Implement Right"); two tracks move it and a network paver controller steers it. Every steering
// cycle appends a row of both receivers' times, positions, heights and fixes, the heading and the
// propulsion's steering point to a CSV position log, and every 2 s a thinner row to a second log.
// The control cycle runs the screed's right side against the design from the right receiver.
//
// No program makes one: the factory does not offer it; it is part of the library's interface and
// made by a caller with a machine name and a machine file.
//
// Logs: "PositionLogMain_<n>.csv" on the system's log file and "PositionLog2s_<n>.csv" on a log
// of its own, in the log folder (a setting, "D:\" by default: the platform's folder for drive
// D:), opened for appending; only each machine's first files get a header line, and a file is
// followed by the next number once it holds kMaxRows rows. A row longer than the log's line
// buffer is written whole, in chunks.
//
// Threads: the UI thread constructs, draws and destroys; the machine's event thread runs the
// steering, control and right-receiver steps. The log files serialise their own writes.
#pragma once

#include "rigvane/machine/Machine.h"
#include "tessam/GeoPoint.h"

#include <memory>
#include <vector>

class C2Track;
class CGNSSRadioDlg;
class CGPSCommsDlg;
class CGPSImplementDlg;
class CGPSPrecisionsDlg;
class CLogFile;
class CPaverTrackDlg;
class CpzGPS;
class CScreed;
class CSNet;
class CSorvikReceiverDlg;
struct GPSSimulatorSeams;

class CTestMachine : public CMachine {
public:
  static CString StaticIdentifier() { return L"CTestMachine"; }
  static constexpr UINT kStringId = 14061; // "Test Machine"
  static constexpr const wchar_t* kLeftName = L"Implement Left";
  static constexpr const wchar_t* kRightName = L"Implement Right";
  // The most rows a log file holds before the next number is opened.
  static constexpr int kMaxRows = 60000;
  // The least time between two rows of the 2 s log, ms of the machine's clock.
  static constexpr DWORD kThinInterval = 2000;
  // The message the right-receiver step sends to the machine's windows.
  static constexpr UINT kRightSideMessage = 0x8029;
  static constexpr COLORREF kFrontPanelColor = 0x00AFF0;
  static constexpr COLORREF kTrackColor = 0x505050;
  // The fill of the body: the front panel's yellow, darker.
  static constexpr COLORREF kBodyFillColor = 0x007898;
  static constexpr const char* kMainHeader =
      "Time, GPSTime1Week, GPSTime1ms, GPSTime2Week, GPSTime2ms, Easting1, Northing1, Elevation1, GPSHeight1, "
      "pzHeight1, Easting2, Northing2, Elevation2, GPSHeight2, pzHeight2, Heading, EastingSP, NorthingSP, "
      "ElevationSP, GPSFix1, GPSFix2, TIme Diff";
  static constexpr const char* kThinHeader = "Time, Easting1, Northing1, Elevation1, Easting2, Northing2, Elevation2, "
                                             "Heading, EastingSP, NorthingSP, ElevationSP, GPSFix1, GPSFix2, TIme Diff";

  // The folder the logs of test machines made later go to (its default "D:\").
  static void SetLogFolder(const CString& folder);
  static CString LogFolder();
  // The paths of the main and the 2 s log file of number `n` in the log folder.
  static CString MainLogPath(int n);
  static CString ThinLogPath(int n);

  // A bare instance: no receivers, screed or track, no logs.
  CTestMachine();
  CTestMachine(const CString& name, CXMLMachineFile& file);
  ~CTestMachine() override;

  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return kStringId; }
  UINT MenuIconID() const override { return 0; }
  bool PlatformOK() const override { return true; }
  bool CanUsepzGPS() override { return true; }
  bool SensorDualOK(const CString&) override { return true; }
  // Tells the receiver whether it is being used for control; nothing here.
  virtual void SetpzGPSStatus(CpzGPS* /*receiver*/, bool /*status*/) {}

  bool CalcControlData() override;
  // The cross-track at the screed's middle to the navigation data and the tracks, then a row of
  // the position logs.
  void CalcSteering(CGeoPoint& point) override;
  // The right receiver's event: the screed's right side against the design.
  void EventOccurred(HANDLE event) override;
  // Both receivers replaced by simulators, the right one at its offset from the left one.
  bool StartSimulator() override;
  // The clock, tick and noise of the simulators a later start makes.
  void SetSimulatorSeams(const GPSSimulatorSeams& seams);
  void GetSetupPages(std::vector<CRigvanePage*>& pages, const CString& sensorId, SensorMountPoint mount,
                     CMachineOptionsDlg* options) override;
  CMachineOptionsDlg* GetOptionsPage(const CString& sensorId, SensorMountPoint mount) override;
  void PopulateSensorButtonList() override;
  void GetViewPoints(CGeoPoint& plan, CGeoPoint& profile, CGeoPoint& section) override;
  void CreateDrawingPolys() override;
  void DrawPlanToDC(CDC* dc, COLORREF background, MachineToWindowFn toWindow, void* view) override;

  // ---- For the tests ----
  CpzGPS* LeftReceiver() const { return m_left; }
  CpzGPS* RightReceiver() const { return m_right; }
  CScreed* Screed() const { return m_screed; }
  C2Track* Track() const { return m_track.get(); }
  CSNet* Controller() const { return m_controller.get(); }
  HANDLE OwnEvent() const { return m_ownEvent; }
  double BodyLength() const { return m_bodyLength; }
  double BodyWidth() const { return m_bodyWidth; }
  double BodyCrossTrack() const { return m_bodyCrossTrack; }
  int MainRows() const { return m_mainRows; }
  int ThinRows() const { return m_thinRows; }
  int NextMainNumber() const { return m_nextMain; }
  int NextThinNumber() const { return m_nextThin; }
  bool LastWithinDesign() const { return m_lastWithinDesign; }
  // The outlines: body, front panel, cross line, left track, right track, front strip.
  enum Outline { kBody, kFrontPanel, kCrossLine, kLeftTrack, kRightTrack, kFrontStrip, kOutlines };
  std::vector<CGeoPoint> OutlinePoints(Outline outline);
  // The pages of the last GetSetupPages (the wizard owns them).
  CPaverTrackDlg* m_trackPage = nullptr;
  CGPSImplementDlg* m_leftImplementPage = nullptr;
  CGPSImplementDlg* m_rightImplementPage = nullptr;
  CGPSPrecisionsDlg* m_leftPrecisionsPage = nullptr;
  CGPSPrecisionsDlg* m_rightPrecisionsPage = nullptr;
  CGPSCommsDlg* m_leftCommsPage = nullptr;
  CGPSCommsDlg* m_rightCommsPage = nullptr;
  CGNSSRadioDlg* m_radioPage = nullptr;
  CSorvikReceiverDlg* m_leftSorvikPage = nullptr;
  CSorvikReceiverDlg* m_rightSorvikPage = nullptr;

protected:
  // Opens the first files of both logs and writes their headers (construction).
  void OpenLogs();
  // Closes a log that holds kMaxRows rows and opens the next number (main, then 2 s).
  void RollLogs();
  // One row to both logs as the 2 s interval allows.
  void WriteRows();
  void ReleaseReceivers();

  CpzGPS* m_left = nullptr;
  CpzGPS* m_right = nullptr;
  CScreed* m_screed = nullptr;
  std::unique_ptr<C2Track> m_track;
  std::unique_ptr<CSNet> m_controller;
  HANDLE m_ownEvent = nullptr;
  std::vector<CGeoPoint> m_outlines[kOutlines]; // under m_outlineLock
  CCriticalSection m_outlineLock;
  COLORREF m_bodyFill = kBodyFillColor;
  // Log state (the event thread writes rows; construction opens the first files).
  int m_nextMain = 0;
  int m_nextThin = 0;
  int m_mainRows = 0;
  int m_thinRows = 0;
  DWORD m_lastRowTick = 0;
  DWORD m_lastThinTick = 0;
  CLogFile* m_thinLog = nullptr;
  std::shared_ptr<const GPSSimulatorSeams> m_simulatorSeams;
  // The within-design state last passed to the right receiver (this machine's own).
  bool m_lastWithinDesign = false;
};

// CBridgeDeck: a bridge-deck finisher. A finishing carriage (a screed with a left and a right end)
// spans the deck on four tracks and travels along the bridge, at right angles to its own body
// axis. One robotic total station of several on the long-range link (or a pzGPS receiver)
// positions it; an outside Gomaco G+ controller on CAN levels and steers it and receives, besides
// the screed's data, the elevation error and cross-track of up to six configured deck points and
// the primary sensor's grid position.
//
// A file whose control type is not "Gomaco G+" gives a machine without a controller: every step
// that would send to the controller skips it.
//
// Ownership: the bridge deck owns its screed, tracks, controller, its own receiver and the
// simulated stations (the machine base keeps only pointers to them in its lists).
//
// Threads: the UI thread constructs, reads and writes the file, runs the menus, pages and the
// simulator start and destroys; the machine's event thread runs the calculation steps
// (CalcHeading, CalcMainCrossSlope, CalcSteering, CalcControlData). The primary sensor changes
// only between two event passes (under the event-processing lock, the control loop inhibited).
#pragma once

#include "pemrin/machinefile/XMLMountedSensorRecords.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "rigvane/handover/LPSHandoverEntry.h"
#include "rigvane/machine/Machine.h"
#include "tessam/GeoPoint.h"

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class C4Track;
class CBridgeDeckDiagnosticsDlg;
class CGomacoGPlus;
class CLPSHandoverLRBtDlg;
class CScreed;
struct TervascSimulatorSeams;

class CBridgeDeck : public CMachine {
public:
  CBridgeDeck(const CString& name, CXMLMachineFile& file);
  ~CBridgeDeck() override;

  static CString StaticIdentifier() { return L"BridgeDeck"; }
  static constexpr UINT kStringId = 14408;   // "Bridge Deck"
  static constexpr UINT kMenuIconId = 13057; // the machine list's bitmap
  static constexpr UINT kHandoverText = 13605; // "LPS Handover..."
  // The one sensor-button combination, "Elevation : Cross Slope (3D)".
  static constexpr unsigned kSensorCombination = 13005;
  static constexpr const wchar_t* kGomacoGPlus = L"Gomaco G+";
  static constexpr const wchar_t* kImplementMiddle = L"Implement Middle";
  static constexpr const wchar_t* kTiltSensorName = L"TiltSensor";
  // The unset number of the machine file and the pages.
  static constexpr double kUnset = 2e-308;
  // The simulator's keys change the velocity by this step; a result inside it is a stop.
  static constexpr double kVelocityStep = 0.04;
  // The screed's width after every read of the file.
  static constexpr double kScreedWidth = 0.75;
  static constexpr int kBridgeDeckPoints = 6;

  // ---- Identity and capability answers ----
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return kStringId; }
  UINT MenuIconID() const override { return kMenuIconId; }
  bool PlatformOK() const override { return true; }
  bool CanUsepzGPS() override { return true; }
  bool CanUsePrism() override { return true; }
  bool SensorMidMountOK(const CString&) override { return true; }
  bool ShowTSInPlan() override { return false; }
  bool CanDoLightBars() override { return true; }
  // A lone total station (or a total station with a GNSS receiver) may search for its prism.
  bool AllowPrismSearch() override;
  void ComboIDChange(unsigned combination) override;

  // ---- Cab keys and menus ----
  // While simulating, the arrow and keypad keys change the simulated velocity.
  bool KeyPressed(unsigned char key) override;
  int GetToolMenuIDs(int firstId, std::vector<MenuTree>& menus) override;
  bool MenuRequest(unsigned id, CWnd** dialogOut, CWnd* parent, unsigned dialogId, unsigned& result) override;
  // Sends the elevation-at-zero-velocity flag to the controller again after every menu; ends the
  // hand-over (the new primary station taken between two event passes, the control loop held).
  bool EndMenuRequest(unsigned id, int result, bool& save) override;
  void PopulateSensorButtonList() override;

  // ---- Setup and diagnostics pages ----
  void GetSetupPages(std::vector<CRigvanePage*>& pages, const CString& sensorId, SensorMountPoint mount,
                     CMachineOptionsDlg* options) override;
  CMachineOptionsDlg* GetOptionsPage(const CString& sensorId, SensorMountPoint mount) override;
  void GetDiagnosticPages(std::vector<VU21TabDialog*>& pages, VU21GenericDlg* parent) override;
  void EndDiagnostics() override;

  // ---- Persistence ----
  void BuildXML(CXMLMachineFile& file) override;
  void UpdateParametersFromXML(CXMLMachineFile& file) override;

  // ---- Calculation steps (event thread) ----
  // The deck's own position event wakes a position pass as the machine's does: a station made
  // on it that took over by a hand-over drives the machine.
  void EventOccurred(HANDLE event) override;
  void CalcHeading(double minimumMove) override;
  void CalcMainCrossSlope(CGeoPoint& point) override;
  void CalcSteering(CGeoPoint& point) override;
  bool CalcControlData() override;

  // ---- Drawing and simulator ----
  void CreateDrawingPolys() override;
  void DrawPlanToDC(CDC* dc, COLORREF background, MachineToWindowFn toWindow, void* view) override;
  void DrawProfileToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans) override;
  void DrawSectionToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans) override;
  bool StartSimulator() override;
  // The clock and tick of the stations StartSimulator makes (the system's by default).
  void SetStationSimulatorSeams(const TervascSimulatorSeams& seams);

  // ---- Own operations, in their slot order ----
  virtual void SetElevation0WhenVelocity0(bool on);
  virtual bool Elevation0WhenVelocity0();
  // The slope sensors are the screed's own for every choice: nothing to set up.
  virtual void SetupSlopeSensor(const CString& sensorInput);
  virtual double ScaleY();
  // The deck points' errors and cross-tracks and the primary position to the Gomaco G+.
  virtual void CalcExtraDataGPlus();

  // ---- Read access, for the program, the pages and the tests ----
  CScreed* Screed() const { return m_screed; }
  C4Track* Tracks() const { return m_tracks; }
  // Null when the file's control type is not "Gomaco G+".
  CGomacoGPlus* Controller() const { return m_controller; }
  const std::map<CString, CPositionSensor*>& TotalStations() const { return m_totalStations; }
  const CString& PrimaryLPSName() const { return m_primaryLPSName; }
  const std::vector<LPSHandoverEntry>& HandoverEntries() const { return m_handoverEntries; }
  int HandoverMenuId() const { return m_handoverMenuId; }
  CLPSHandoverLRBtDlg* HandoverDialog() const { return m_handoverDialog.get(); }
  CBridgeDeckDiagnosticsDlg* DiagnosticsPage() const { return m_diagnosticsPage.get(); }
  const XMLInclinometer& Inclinometer() const { return m_inclinometer; }
  double TiltPitchOffset() const { return m_tiltPitchOffset; }
  double TiltRollOffset() const { return m_tiltRollOffset; }
  double LeftLPSTransitionRate() const { return m_leftLPSTransitionRate; }
  double RightLPSTransitionRate() const { return m_rightLPSTransitionRate; }
  double LPSHorizontalTolerance() const { return m_lpsHorizontalTolerance; }
  double LPSElevationTolerance() const { return m_lpsElevationTolerance; }
  bool TransitionLPSElevation() const { return m_transitionLPSElevation; }
  HANDLE DeckPositionEvent() const { return m_deckPositionEvent; }
  // Copies of the section drawing's two circles (screed frame).
  std::vector<CGeoPoint> SectionCircleLeft() const;
  std::vector<CGeoPoint> SectionCircleRight() const;

  // The elevation error one deck point sends: the design elevation at the point less its own,
  // plus the operator's elevation offset shared out along the screed (none on a screed of
  // length 0).
  static double DeckPointError(double designElevation, double pointElevation, double appliedOffset,
                               double screedLength, double pointY);
  // A key's simulated velocity from the sensor's: one step down or up, a stop inside the step;
  // false for a key that is not a velocity key.
  static bool KeyVelocity(unsigned char key, double velocity, double& result);

protected:
  friend class CMachineFactory;
  // The bare model of the factory: containers and the position event only.
  CBridgeDeck();

  // Puts `controller` in place of the machine's own (none for a file without the Gomaco G+),
  // wired as construction wires it; the machine owns it.
  void UseController(std::unique_ptr<CGomacoGPlus> controller);
  // The primary sensor: the handover and the simulator switch it between two event passes.
  void SetPrimary(CPositionSensor* sensor);
  // The control type names the Gomaco G+ and the controller exists.
  bool HasGPlus() const { return m_controller != nullptr; }

  CScreed* m_screed = nullptr;
  C4Track* m_tracks = nullptr;
  CGomacoGPlus* m_controller = nullptr;
  std::map<CString, CPositionSensor*> m_totalStations;
  CString m_primaryLPSName;
  double m_leftLPSTransitionRate = 2.0;
  double m_rightLPSTransitionRate = 2.0;
  double m_lpsHorizontalTolerance = 0.01;
  double m_lpsElevationTolerance = 0.01;
  bool m_transitionLPSElevation = true;
  std::vector<LPSHandoverEntry> m_handoverEntries;
  int m_handoverMenuId = 0;
  std::unique_ptr<CLPSHandoverLRBtDlg> m_handoverDialog;
  std::unique_ptr<CBridgeDeckDiagnosticsDlg> m_diagnosticsPage;
  XMLInclinometer m_inclinometer;
  double m_tiltPitchOffset = 0.0;
  double m_tiltRollOffset = 0.0;
  HANDLE m_deckPositionEvent = nullptr;
  mutable std::mutex m_drawingLock; // the two circles
  std::vector<CGeoPoint> m_sectionCircleLeft;
  std::vector<CGeoPoint> m_sectionCircleRight;
  // The receiver the machine made from its file, and the simulated stations and receiver.
  CPositionSensor* m_ownReceiver = nullptr;
  std::vector<std::unique_ptr<CPositionSensor>> m_simulated;
  std::unique_ptr<TervascSimulatorSeams> m_stationSeams;
  CString m_slopeSensorInput;
  // The file's total-station records, written back with the machine.
  std::vector<XMLTotalStation> m_stationRecords;

private:
  void ReleaseParts();
};

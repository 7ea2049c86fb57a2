// CMillerFormless: the CAN link to an outside Miller formless paver controller, which speaks the
// Moba protocol (CMoba). Each steering cycle the machine model hands it the elevation errors,
// cross and main slopes, leg angles and cross-track errors; it writes them as clamped words into
// the Moba control frames and sends them once per cycle. The paver answers with one slope frame
// (0x96), which feeds the controller's one cross-slope sensor.
//
// Safety toward the paver: the positioning checks of the protocol layer (zeroed words in their
// grace, no front frame once one ran out), no frames at all after five bad cycles in a row until
// a good one, and every value clamped to -29999..29999 before it is narrowed. A slope reading
// older than a second marks the sensor invalid so the slope control does not steer on it.
//
// Threads: setters and sends run on the machine model's thread, HandlePacket on the link's
// receive thread, menus and the page on the UI thread. Settings sit under the state lock, the
// received frame under the receive lock (never held together), the frames under their own locks.
#pragma once

#include "dovrel/implement/2DElevationControlInterface.h"
#include "dovrel/implement/ImplementControlInterface.h"
#include "dovrel/implement/SteeringControlInterface.h"
#include "dovrel/machine_controllers/CanFrameSet.h"
#include "dovrel/machine_controllers/FrontRearValveGains.h"
#include "dovrel/machine_controllers/Moba.h"
#include "dovrel/sensor/SlopeControlInterface.h"

#include <atomic>
#include <mutex>

class CMillerFormlessDiagnosticsDlg;
class CNumericKeypad;
class CSlopeSensor;
struct XMLMillerFormless;

class CMillerFormless : public CImplementControlInterface,
                        public CSteeringControlInterface,
                        public CSlopeControlInterface,
                        public C2DElevationControlInterface,
                        public CFrontRearValveGains,
                        public CMoba {
public:
  static constexpr UINT IDS_MILLER_FORMLESS = 15879;
  // The paver's slope frame: tan(slope) x 10000, high byte first in bytes 1-2.
  static constexpr DWORD kSlopeFrameId = 0x96;
  // Bad cycles (a 3D sensor bad, GPS off, fewer than five satellites) that still send.
  static constexpr unsigned kBadCyclesSent = 5;
  // A slope reading older than this marks the sensor invalid.
  static constexpr DWORD kSlopeStaleMs = 1000;

  // The file is not read here: the owner calls UpdateParametersFromXML.
  explicit CMillerFormless(CXMLMachineFile& file);
  ~CMillerFormless() override;
  CMillerFormless(const CMillerFormless&) = delete;
  CMillerFormless& operator=(const CMillerFormless&) = delete;

  static CString StaticIdentifier() { return L"MillerFormless"; }

  // ---- CControlInterface ----
  bool OpenComms() override;
  bool CloseComms() override;
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return IDS_MILLER_FORMLESS; }
  void BuildXML(CXMLMachineFile& file) override;
  void UpdateParametersFromXML(CXMLMachineFile& file) override;
  // "OK pz Loss Time" (first, while a pzGPS-use flag is set) and "Small Radius" (first + 1).
  int GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus) override;
  bool MenuRequest(UINT id, CWnd** dialog, CWnd* parent, UINT arg, UINT& result) override;
  bool EndMenuRequest(UINT id, int result, bool& changed) override;
  void GetDiagnosticPages(std::vector<VU21TabDialog*>& pages, VU21GenericDlg* sheet) override;
  using CHalvexCAN::GetDiagnosticPages;
  void EndDiagnostics() override;

  // ---- CImplementControlInterface ----
  void SetImplementCrossSlope(ImplementControlPosition position, double angle, bool flag) override;
  void SetImplementMainSlope(ImplementControlPosition position, double angle, bool flag) override;
  void SetImplementElevation(ImplementControlPosition position, double error, bool flag) override;
  // Paver mode: positions 0 and 1 into the rear frame's two words, 3 and 4 into the front's.
  virtual void SetPaverImplementElevation(ImplementControlPosition position, double error, bool flag);
  void SetNopzTimeout(DWORD timeout) override { SetMobaNopzTimeout(timeout); }
  DWORD NopzTimeout() override { return MobaNopzTimeout(); }
  void SetDualpzGPS(bool) override {}
  void Set3DSensorOK(ImplementControlPosition position, bool ok) override;
  void SetpzGPSOn(ImplementControlPosition position, bool on) override;
  // Each keeps the side's flag; the protocol gets true only while both sides report true.
  void SetGPSOn(ImplementControlPosition position, bool on, bool second) override;
  void Set5OrMoreSatellites(ImplementControlPosition position, bool on) override;
  void SetLPSSystemInUse(ImplementControlPosition position, bool on) override;
  void SetLPSTracking(ImplementControlPosition position, bool on) override;
  void SetCornerOfSorvikTx(ImplementControlPosition position, bool on) override;
  void SetOutOfDesign(ImplementControlPosition, bool) override {}
  void SetWorkingWindow(double) override {}
  void SetWorkingWindowTimeout(int) override {}
  double WorkingWindow() override { return 0.0; }
  bool FrontAndRearControl() override { return PaverMode(); }
  // The elevation words go as 0.
  void SetStopped(bool stopped) override { SetZeroValues(stopped); }
  void SetUseElevationControl(bool) override {}
  void SendElevationData() override {}
  void SendElevationStopPacket() override {}
  virtual bool EnableSlopeControl() { return true; }
  virtual void GetXMLParameters(XMLMillerFormless&) {}
  virtual void SetXMLParameters(XMLMillerFormless&) {}

  // ---- CSteeringControlInterface ----
  void SetCrossTrackError(SteeringControlPosition position, double error) override;
  void SetLegAngle(SteeringControlPosition position, double angle) override;
  void SetLeftAndRightRadii(double, double) override {}
  void SetSteerRadius(SteeringControlPosition, double) override {}
  void SetVelocity(double) override {}
  // The steering words are held at the last ones sent.
  void SetSteeringStopped(bool stopped) override { SetHoldValues(stopped); }
  void SetReversing(bool) override {}
  void SetStationing(SteeringControlPosition, double) override {}
  double RadiusForwardPosition() override { return 0.0; }
  void SetRadiusForwardPosition(double) override {}
  void SetUseSteeringControl(bool) override {}
  // The machine model's cycle: the control frames (and the error frame while GPS is off or
  // fewer than five satellites are reported).
  void SendSteeringData() override;
  void SendSteeringStopPacket() override {}
  void SetSteeringWorkingWindow(double) override {}
  void SetSteeringWorkingWindowTimeout(int) override {}
  bool SingleSideSteering() override { return true; }
  bool CanDoSteerinGain() override { return true; }
  double SteeringGainFront() override;
  double SteeringGainRear() override;
  double CrossTrackGainFront() override;
  double CrossTrackGainRear() override;
  // The in-radius cross-track gains.
  double CrossTrackRadiusGainFront() override;
  double CrossTrackRadiusGainRear() override;
  void SetSteeringGainFront(double gain) override;
  void SetSteeringGainRear(double gain) override;
  void SetCrossTrackGainFront(double gain) override;
  void SetCrossTrackGainRear(double gain) override;
  void SetCrossTrackRadiusGainFront(double gain) override;
  void SetCrossTrackRadiusGainRear(double gain) override;

  // ---- CSlopeControlInterface: one cross-slope sensor ----
  CSlopeSensor* GetSlopeSensor(SlopeSensorAxis axis, CString name, SlopeSensorMountPoint mount) override;
  void ReleaseSlopeSensor(SlopeSensorAxis, CString, SlopeSensorMountPoint) override {}
  void GetSlopeSensors(std::vector<CSlopeSensor*>& out) override;
  void SetSlopeOffset(CSlopeSensor*, double) override {}
  double GetSlopeOffset(CSlopeSensor*, bool) override { return 0.0; }

  // ---- C2DElevationControlInterface: no elevation sensor ----
  C2DElevationSensor* GetElevationSensor(SensorMountPoint) override { return nullptr; }
  void ReleaseElevationSensor(C2DElevationSensor*) override {}
  void GetElevationSensors(std::vector<C2DElevationSensor*>&) override {}
  bool SetElevationOffset(SensorMountPoint, double, bool) override { return false; }
  double ElevationOffset(SensorMountPoint) override;
  bool SetElevationOffsetDirect(SensorMountPoint, double) override { return false; }
  double ElevationSetpoint(SensorMountPoint) override;
  double SetElevationOnGrade(SensorMountPoint, double) override;
  bool DoMatch(SensorMountPoint) override { return false; }
  bool OffsetSetPoint(SensorMountPoint, double) override { return false; }

  // ---- the protocol layer's views, with the received slope frame in the info block ----
  // Bytes 32-39 are the last received slope frame's data (this controller sends no info frame).
  void GetPacketContents(std::vector<unsigned char>& bytes) override;
  // The fifth count is the number of slope frames received.
  void GetPacketCounts(int& controlFront, int& controlRear, int& elevationThickness, int& error,
                       int& received, int& stationing) override;

  // ---- settings ----
  bool PaverMode() const { return m_paverMode.load(); }
  // The protocol's state byte is 1 in paver mode, 0 otherwise.
  void SetPaverMode(bool paver);
  bool SmallRadiusMode() const { return m_smallRadius.load(); }
  // Multipliers are kept as reals and read back truncated.
  void SetElevationMultiplierFront(int multiplier);
  int ElevationMultiplierFront();
  void SetElevationMultiplierRear(int multiplier);
  int ElevationMultiplierRear();
  void SetCrossTrackMultiplierFront(int multiplier);
  int CrossTrackMultiplierFront();
  void SetCrossTrackMultiplierRear(int multiplier);
  int CrossTrackMultiplierRear();
  void SetSteeringMultiplierFront(int multiplier);
  int SteeringMultiplierFront();
  void SetSteeringMultiplierRear(int multiplier);
  int SteeringMultiplierRear();
  // The whole track length; half of it is kept.
  void SetTrackLength(double length);
  double TrackLength();

protected:
  void HandlePacket(tagCAN_PACKET& packet) override;
  // The valve interface's raise (front) and lower (rear) gains.
  void SetElevationGain(bool front, double gain) override;
  double ElevationGain(bool front) override;

private:
  enum Pair : int { FRONT = 0, REAR = 1 };

  // The protocol layer's own forms take both sides at once: only this class calls them.
  using CMoba::Set5OrMoreSatellites;
  using CMoba::SetGPSOn;
  using CMoba::SetLPSSystemInUse;
  using CMoba::SetLPSTracking;
  using CMoba::SetStationing;

  // Under m_stateLock: a word from a value and the pair's multiplier and gain.
  double ElevationValue(Pair pair, double error) const;
  // The slope sensor goes invalid once its readings stopped.
  void MarkStaleSlope(DWORD now);
  void ToRecord(XMLMillerFormless& record);
  void FromRecord(const XMLMillerFormless& record);

  can_frames::CycleCounter m_badCycles;

  // ---- under m_stateLock ----
  mutable std::mutex m_stateLock;
  double m_lateral[2] = {0.0, 0.0}; // front, rear
  double m_elevationMultiplier[2] = {5000.0, 5000.0};
  double m_crossTrackMultiplier[2] = {2000.0, 2000.0};
  double m_steeringMultiplier[2] = {1500.0, 1500.0};
  double m_halfTrackLength = 1.0;
  bool m_gpsOn[2] = {false, false}; // left, right
  bool m_fiveOrMore[2] = {false, false};
  bool m_lpsInUse[2] = {false, false};
  bool m_lpsTracking[2] = {false, false};
  double m_steeringGain[2] = {1.0, 1.0};
  double m_crossTrackGain[2] = {1.0, 1.0};
  double m_elevationGain[2] = {1.0, 1.0};
  double m_inRadiusGain[2] = {1.0, 1.0};

  std::atomic<bool> m_paverMode{false};
  std::atomic<bool> m_smallRadius{false};
  CSlopeSensor* m_slopeSensor = nullptr;

  // ---- under m_receiveLock ----
  mutable std::mutex m_receiveLock;
  tagCAN_PACKET m_lastSlopeFrame;
  DWORD m_lastSlopeTime = 0;
  bool m_slopeSeen = false;
  bool m_slopeStale = false;
  std::atomic<int> m_slopeFrames{0};

  std::atomic<int> m_menuId{0};
  // What the cab menu opened, until its EndMenuRequest, and the page (UI thread).
  CNumericKeypad* m_keypad = nullptr;
  CMillerFormlessDiagnosticsDlg* m_page = nullptr;
};

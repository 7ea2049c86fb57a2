// CGomacoGPlus: the CAN link to an outside slipform paver or curber controller (the G+). Each
// computation cycle the machine model hands it the elevation errors of up to four control points,
// the steering values of a front and a rear steering point, stationing, slopes, curvatures,
// design elevation, bridge-deck errors and the machine position; the controller patches them
// into prepared frames and sends each at most once per 90 ms. The G+ answers with four slope
// readings, which feed four slope sensors, and three status frames kept for the pages.
//
// Safety toward the paver: the neutral command 465 (D1 01) while a sensor check holds, and the
// stop frame once a check has run out. Every command word is clamped before it is narrowed.
//
// Threads: setters and sends run on the machine model's thread, HandlePacket on the link's
// receive thread, menus and pages on the UI thread. Settings and machine-model state sit under
// the state lock, received values under the receive lock (never held while the other is taken:
// the state lock may take the receive lock, never the other way round), each frame under its own
// lock (can_frames::CanFrameSet).
#pragma once

#include "dovrel/can/HalvexCAN.h"
#include "dovrel/implement/ImplementControlInterface.h"
#include "dovrel/implement/SteeringControlInterface.h"
#include "dovrel/machine_controllers/FrontRearValveGains.h"
#include "dovrel/machine_controllers/CanFrameSet.h"
#include "dovrel/sensor/SlopeControlInterface.h"

#include <array>
#include <atomic>
#include <mutex>

class CGomacoGPlusBridgeDeckPOIsDlg;
class CGomacoGPlusDataDiagnosticsDlg;
class CGomacoGPlusDiagnosticsDlg;
class CGomacoGPlusPOIDlg;
class CGomacoGPlusPktDiagnosticsDlg;
class CNumericKeypad;
class CSensorClock;
class CSlopeSensor;
struct XMLGomacoGPlus;

class CGomacoGPlus : public CImplementControlInterface,
                     public CSteeringControlInterface,
                     public CSlopeControlInterface,
                     public CElevationGainsOnlyValve,
                     public CHalvexCAN {
public:
  // The prepared frames.
  enum Frame : int {
    FRAME_ELEVATION = 0,
    FRAME_STEERING,
    FRAME_STOP,
    FRAME_INSERT_BARS,
    FRAME_STATIONING,
    FRAME_DESIGN_ELEVATION,
    FRAME_CURVATURE_FRONT,
    FRAME_CURVATURE_REAR,
    FRAME_BRIDGE_DECK_FIRST, // six frames, 0x606 to 0x60B
    FRAME_NORTH = FRAME_BRIDGE_DECK_FIRST + 6,
    FRAME_EAST,
    FRAME_POSITION_ELEVATION,
    FRAME_COUNT,
  };
  // The blocks of the 72-byte diagnostics buffer.
  enum Block : int {
    BLOCK_ELEVATION = 0,
    BLOCK_STEERING = 1,
    BLOCK_STATIONING = 2,
    BLOCK_CURVATURE_REAR = 3,
    BLOCK_CURVATURE_FRONT = 4,
    BLOCK_DESIGN_ELEVATION = 5,
    BLOCK_STATUS = 6,   // received 0x467
    BLOCK_FEEDBACK = 7, // received 0x468
    BLOCK_ANGLES = 8,   // received 0x469
    BLOCK_COUNT = 9,
  };
  static constexpr int kNeutral = 465;
  static constexpr int kElevationMin = 265;
  static constexpr int kElevationMax = 665;
  static constexpr int kSteeringMin = 225;
  static constexpr int kSteeringMax = 705;
  static constexpr DWORD k3DSensorGraceMs = 2000;
  // A slope reading older than this marks its sensor invalid.
  static constexpr DWORD kSlopeStaleMs = 1000;
  static constexpr UINT IDS_GOMACO_GPLUS = 15332;
  static constexpr UINT IDS_STEERING_POINTS = 15861;

  // The file is not read here: the owner calls UpdateParametersFromXML.
  explicit CGomacoGPlus(CXMLMachineFile& file);
  ~CGomacoGPlus() override;
  CGomacoGPlus(const CGomacoGPlus&) = delete;
  CGomacoGPlus& operator=(const CGomacoGPlus&) = delete;

  static CString StaticIdentifier() { return L"GomacoGPlus"; }
  // The clock of the rate limits and sensor checks; the system's by default. Set before opening.
  void SetClock(const CSensorClock& clock) { m_clock = &clock; }

  // ---- CControlInterface ----
  bool OpenComms() override;
  bool CloseComms() override;
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return IDS_GOMACO_GPLUS; }
  void BuildXML(CXMLMachineFile& file) override;
  void UpdateParametersFromXML(CXMLMachineFile& file) override;
  int GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus) override;
  bool MenuRequest(UINT id, CWnd** dialog, CWnd* parent, UINT arg, UINT& result) override;
  bool EndMenuRequest(UINT id, int result, bool& changed) override;
  void GetDiagnosticPages(std::vector<VU21TabDialog*>& pages, VU21GenericDlg* sheet) override;
  using CHalvexCAN::GetDiagnosticPages;
  void EndDiagnostics() override;
  CString SystemError() override;

  // ---- CImplementControlInterface ----
  void SetImplementCrossSlope(ImplementControlPosition position, double angle, bool flag) override;
  void SetImplementMainSlope(ImplementControlPosition position, double angle, bool flag) override;
  void SetImplementElevation(ImplementControlPosition position, double error, bool flag) override;
  void SetNopzTimeout(DWORD timeout) override;
  DWORD NopzTimeout() override;
  void SetDualpzGPS(bool) override {}
  void Set3DSensorOK(ImplementControlPosition position, bool ok) override;
  void SetpzGPSOn(ImplementControlPosition position, bool on) override;
  void SetGPSOn(ImplementControlPosition, bool, bool) override {}
  void Set5OrMoreSatellites(ImplementControlPosition, bool) override {}
  void SetCornerOfSorvikTx(ImplementControlPosition position, bool on) override;
  void SetLPSSystemInUse(ImplementControlPosition position, bool on) override;
  void SetLPSTracking(ImplementControlPosition, bool) override {}
  void SetOutOfDesign(ImplementControlPosition, bool) override {}
  void SetWorkingWindow(double window) override;
  void SetWorkingWindowTimeout(int timeout) override;
  double WorkingWindow() override;
  int WorkingWindowTimeout() override;
  // Disabling it puts the four elevation points inside the window.
  void SetWorkingWindowEnabled(bool enabled) override;
  bool WorkingWindowEnabled() override;
  bool FrontAndRearControl() override { return true; }
  // Stored, but false while the LPS system is in use.
  void SetStopped(bool stopped) override;
  void SetUseElevationControl(bool) override {}
  void SendElevationData() override;
  void SendElevationStopPacket() override;

  // ---- own operations of the machine model ----
  virtual void SetDesignElevation(SteeringControlPosition position, double elevation);
  virtual bool EnableSlopeControl() { return true; }
  // The 72 bytes of the diagnostics buffer (see Block); while the machine counts as stopped the
  // first eight read as the neutral elevation frame.
  virtual void GetPacketContents(std::vector<BYTE>& bytes);
  virtual void GetPacketContents(BYTE* bytes);
  // Sent: elevation, steering, stop, insert bars, stationing, design elevation, curvature rear,
  // curvature front; received: 0x9E, 0x9F, 0xA2, 0xA3, 0x467, 0x468, 0x469.
  virtual void GetPacketCounts(int& elevation, int& steering, int& stop, int& insertBars, int& stationing,
                               int& designElevation, int& curvatureRear, int& curvatureFront, int& rx9E,
                               int& rx9F, int& rxA2, int& rxA3, int& rx467, int& rx468, int& rx469);
  // Front steering value and cross-track error (as stored), rear ones, two no-value outputs,
  // the velocity; whether the machine counts as stopped; reversing.
  virtual void GetDiagnosticData(double& frontSteering, double& frontCrossTrack, double& rearSteering,
                                 double& rearCrossTrack, double& unset1, double& unset2, double& velocity,
                                 bool& stopped, bool& reversing);
  // Negated left and right cross slopes, left and right main slopes (radians, before offsets),
  // the two 0x468 values, the reported speed and the four 0x469 values.
  virtual void GetRxDiagnosticData(double& leftCross, double& rightCross, double& leftMain, double& rightMain,
                                   double& value1, double& value2, double& speed, double& angle1,
                                   double& angle2, double& angle3, double& angle4);
  // Position 4 the front frame, 5 the rear frame.
  virtual void SetCurvature(SteeringControlPosition position, double first, double second);
  // Bridge-deck point i (0 to 5): its elevation error and the bridge-deck machine's second value.
  virtual void SetBridgeDeckError(int index, double error, double second);
  virtual double StopVelocity();
  virtual void SetStopVelocity(double velocity);
  virtual void SetElevation0WhenVelocity0(bool on);
  virtual void SendInsertBarsPacket(BYTE bars);
  // From steering-points mode to bridge-deck mode; there is no way back.
  virtual void SetBridgeDeckMode();
  virtual void SetShowBridgeDeckPOIs(bool show);
  virtual bool ShowBridgeDeckPOIs();
  virtual void SetAdditionalSteerOffset(double offset);

  // ---- CSteeringControlInterface ----
  void SetCrossTrackError(SteeringControlPosition position, double error) override;
  void SetLegAngle(SteeringControlPosition position, double angle) override;
  void SetLeftAndRightRadii(double left, double right) override;
  void SetSteerRadius(SteeringControlPosition position, double radius) override;
  void SetVelocity(double velocity) override;
  void SetSteeringStopped(bool stopped) override;
  void SetReversing(bool reversing) override;
  // Writes the stationing and sends the stationing frame.
  void SetStationing(SteeringControlPosition position, double station) override;
  double RadiusForwardPosition() override { return 0.0; }
  void SetRadiusForwardPosition(double) override {}
  double ControlPointStart() override;
  void SetControlPointStart(double start) override;
  double ControlPointLength() override;
  void SetControlPointLength(double length) override;
  void SetUseSteeringControl(bool) override {}
  void SendSteeringData() override;
  void SendSteeringStopPacket() override;
  bool SingleSideSteering() override { return true; }
  bool CanDoSteerinGain() override { return true; }
  double SteeringGainFront() override;
  double SteeringGainRear() override;
  double CrossTrackGainFront() override;
  double CrossTrackGainRear() override;
  double CrossTrackRadiusGainFront() override;
  double CrossTrackRadiusGainRear() override;
  void SetSteeringGainFront(double gain) override;
  void SetSteeringGainRear(double gain) override;
  void SetCrossTrackGainFront(double gain) override;
  void SetCrossTrackGainRear(double gain) override;
  void SetCrossTrackRadiusGainFront(double gain) override;
  void SetCrossTrackRadiusGainRear(double gain) override;
  void SetSteeringWorkingWindow(double window) override;
  void SetSteeringWorkingWindowTimeout(int timeout) override;
  double SteeringWorkingWindow() override;
  int SteeringWorkingWindowTimeout() override;
  // Disabling it puts both steering points inside the window.
  void SetSteeringWorkingWindowEnabled(bool enabled) override;
  bool SteeringWorkingWindowEnabled() override;

  // ---- CSlopeControlInterface ----
  CSlopeSensor* GetSlopeSensor(SlopeSensorAxis axis, CString name, SlopeSensorMountPoint mount) override;
  void ReleaseSlopeSensor(SlopeSensorAxis, CString, SlopeSensorMountPoint) override {}
  void GetSlopeSensors(std::vector<CSlopeSensor*>& out) override;
  void SetSlopeOffset(CSlopeSensor* sensor, double offset) override;
  double GetSlopeOffset(CSlopeSensor* sensor, bool flag) override;

  // ---- CValveControlInterface: front and rear elevation gains only ----
  // Raise and lower elevation gains, in hundredths (every other valve operation refuses).
  bool SetRaiseElevationValveGain(WORD gain) override;
  WORD RaiseElevationValveGain() override;
  bool SetLowerElevationValveGain(WORD gain) override;
  WORD LowerElevationValveGain() override;

  // ---- settings ----
  double MainX();
  double MainY();
  double SecondaryX();
  double SecondaryY();
  void SetSteeringPOIs(double mainX, double mainY, double secondaryX, double secondaryY);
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
  void SetElevationWindowFrontMultiplier(double multiplier);
  double ElevationWindowFrontMultiplier();
  void SetSteeringWindowFrontMultiplier(double multiplier);
  double SteeringWindowFrontMultiplier();
  // The whole track length; half of it is kept.
  void SetTrackLength(double length);
  double TrackLength();
  void SetUse125k(bool use);
  bool Use125k();
  // Kept from the machine file: 11-bit identifiers and flags 0 on every frame.
  bool Use11bit();
  // Bridge-deck point i (0 to 5); 0.0 for any other index.
  double BrideDeckX(int i);
  double BrideDeckY(int i);
  void SetBridgeDeckPoint(int i, double x, double y);
  bool BridgeDeckMode();
  // Fills the three position frames and sends them under one rate limit.
  void SetNEE(double north, double east, double elevation);

protected:
  void HandlePacket(tagCAN_PACKET& packet) override;
  virtual void SendStationingPacket();
  virtual void SendDesignElevationPacket();
  virtual void SendCurvatureFrontPacket();
  virtual void SendCurvatureRearPacket();
  virtual void SendBridgeDeckPacket(int index);
  virtual void SendNEEPackets();
  virtual void GetXMLParameters(XMLGomacoGPlus&) {}
  virtual void SetXMLParameters(XMLGomacoGPlus&) {}
  virtual void SetLeftCrossSlope(double value);
  virtual void SetRightCrossSlope(double value);
  virtual void SetLeftMainSlope(double value);
  virtual void SetRightMainSlope(double value);

private:
  enum Sensor : int { LEFT_CROSS = 0, RIGHT_CROSS = 1, LEFT_MAIN = 2, RIGHT_MAIN = 3 };
  enum Limit : int {
    LIMIT_STOP = 0,
    LIMIT_ELEVATION,
    LIMIT_STEERING,
    LIMIT_BRIDGE_DECK_FIRST,
    LIMIT_POSITION = LIMIT_BRIDGE_DECK_FIRST + 6,
    LIMIT_STATIONING,
    LIMIT_INSERT_BARS,
    LIMIT_DESIGN_ELEVATION,
    LIMIT_CURVATURE_FRONT,
    LIMIT_CURVATURE_REAR,
    LIMIT_COUNT,
  };
  // The elevation points' in-window flags.
  enum Point : int { LEFT_FRONT = 0, LEFT_REAR = 1, RIGHT_FRONT = 2, RIGHT_REAR = 3 };

  DWORD Now() const;
  bool Send(Frame frame, Limit limit, DWORD now);
  void SendStop(DWORD now);
  // Under m_stateLock: the machine counts as stopped (stopped flag, or the LPS system with zero
  // elevation when stopped and a reported speed not above the stop velocity).
  bool StoppedCondition() const;
  // Under m_stateLock: the steering field of a point from its value.
  void WriteSteering(bool front, double v);
  void WriteCurvature(Frame frame, double x, double y, double first, double second);
  void SetSlope(Sensor sensor, double value);
  void MarkStaleSlopes(DWORD now);
  int SensorIndex(CSlopeSensor* sensor) const;
  void ApplyIdentifiers();
  void ToRecord(XMLGomacoGPlus& record);
  void FromRecord(const XMLGomacoGPlus& record);

  const CSensorClock* m_clock;
  can_frames::CanFrameSet m_frames{FRAME_COUNT};
  std::array<can_frames::RateLimit, LIMIT_COUNT> m_limits{};
  can_frames::KeptBlocks<BLOCK_COUNT> m_kept;

  // ---- under m_stateLock ----
  mutable std::mutex m_stateLock;
  double m_crossTrack[2] = {0.0, 0.0}; // front, rear; the set value with its sign inverted
  double m_steeringValue[2] = {0.0, 0.0};
  double m_velocity;
  bool m_stopped = false;
  bool m_steeringStopped = false;
  bool m_reversing = false;
  DWORD m_last3DGood[2] = {0, 0};
  DWORD m_lastpzGPSOn[2] = {0, 0};
  DWORD m_lastElevationInside = 0;
  DWORD m_lastSteeringInside = 0;
  double m_workingWindow = 0.0;
  double m_elevationWindowFrontMultiplier = 2.0;
  int m_workingWindowTimeout = 0;
  double m_steeringWindow = 0.0;
  double m_steeringWindowFrontMultiplier = 2.0;
  int m_steeringWindowTimeout = 0;
  bool m_workingWindowEnabled = false;
  bool m_steeringWindowEnabled = false;
  BYTE m_heldSteering[4] = {0xD1, 0x01, 0xD1, 0x01};
  BYTE m_heldSlopes[4] = {};
  bool m_elevationInside[4] = {true, true, true, true};
  bool m_steeringInside[2] = {true, true}; // front, rear
  bool m_3DGood[2] = {false, false};
  bool m_pzGPSOn[2] = {false, false};
  bool m_cornerOfTx[2] = {false, false};
  bool m_lpsInUse = false;
  double m_elevationMultiplier[2] = {1500.0, 1500.0}; // front, rear
  double m_crossTrackMultiplier[2] = {1500.0, 1500.0};
  double m_steeringMultiplier[2] = {3000.0, 3000.0};
  double m_halfTrackLength = 2.0;
  double m_controlPointStart = 1.0;
  double m_controlPointLength = 1.0;
  DWORD m_nopzTimeout = 2000;
  bool m_use125k = false;
  bool m_use11bit = false;
  double m_steeringGain[2] = {1.0, 1.0};
  double m_crossTrackGain[2] = {1.0, 1.0};
  double m_inRadiusGain[2] = {1.0, 1.0};
  double m_elevationGain[2] = {1.0, 1.0};
  double m_stopVelocity = 2.0;
  bool m_zeroElevationWhenStopped = true;
  double m_mainX = 0.0, m_mainY = 0.0, m_secondaryX = 0.0, m_secondaryY = 1.0;
  double m_bridgeDeckX[6] = {}, m_bridgeDeckY[6] = {};
  double m_additionalSteerOffset = 0.0;
  bool m_steeringPointsMode = true;
  bool m_bridgeDeckMode = false;
  bool m_showBridgeDeckPOIs = false;
  double m_curvature[2][2] = {}; // front, rear: the two curvatures last set

  // ---- under m_receiveLock ----
  mutable std::mutex m_receiveLock;
  double m_slopeAngle[4];
  DWORD m_slopeTime[4] = {0, 0, 0, 0};
  bool m_slopeSeen[4] = {false, false, false, false};
  bool m_slopeStale[4] = {false, false, false, false};
  BYTE m_status[8] = {};
  double m_feedback[2] = {0.0, 0.0};
  double m_reportedSpeed = 0.0;
  double m_angles[4] = {0.0, 0.0, 0.0, 0.0};
  std::array<std::atomic<int>, 7> m_received{}; // 0x9E, 0x9F, 0xA2, 0xA3, 0x467, 0x468, 0x469

  std::array<std::atomic<double>, 4> m_slopeOffset{};
  std::array<CSlopeSensor*, 4> m_slopeSensors{};
  std::atomic<int> m_menuId{0};
  // What the cab menu opened, until its EndMenuRequest (UI thread).
  CNumericKeypad* m_keypad = nullptr;
  CGomacoGPlusPOIDlg* m_poiDialog = nullptr;
  CGomacoGPlusBridgeDeckPOIsDlg* m_bridgeDeckDialog = nullptr;
  CGomacoGPlusDiagnosticsDlg* m_mainPage = nullptr;
  CGomacoGPlusDataDiagnosticsDlg* m_dataPage = nullptr;
  CGomacoGPlusPktDiagnosticsDlg* m_packetPage = nullptr;
};

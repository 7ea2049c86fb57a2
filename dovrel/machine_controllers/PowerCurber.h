// CPowerCurber: the older curber controller, which speaks the Moba paver protocol (CMoba owns the
// frames, their checks and their sends). Each control cycle the machine model hands it the
// elevation corrections, slopes, cross-track errors and leg angles; the controller writes them as
// signed words (limited to -29999..29999, high byte first) into the control front and rear
// frames and the elevation/thickness frame, and its steering cycle sends the Moba frames. The
// steering law adds a leg-angle feed-forward: each leg's lateral offset, -tan(angle) times half
// the track length. In paver mode (the dual paver) the four elevation corrections fill both words
// of both control frames and the cross slope is not sent. With the mold on the right the frames
// move to identifier 0x2D1 and the front elevation changes sign.
//
// After five bad cycles in a row (a 3D sensor bad, GPS off or fewer than five satellites) the
// steering cycle sends nothing until a good cycle; the info frame goes out on the first cycle and
// every 51st after it. Both counts belong to the object.
//
// It has no 2D elevation sensors. Threads: as CMoba; its own flags and leg offsets sit under its
// state lock, the tuning under CPowerCurberTuning's.
#pragma once

#include "dovrel/implement/2DElevationControlInterface.h"
#include "dovrel/implement/ImplementControlInterface.h"
#include "dovrel/implement/SteeringControlInterface.h"
#include "dovrel/machine_controllers/Moba.h"
#include "dovrel/machine_controllers/PowerCurberTuning.h"

#include <atomic>
#include <mutex>

class CPowerCurberDiagnosticsDlg;

class CPowerCurber : public CImplementControlInterface,
                     public CSteeringControlInterface,
                     public C2DElevationControlInterface,
                     public CPowerCurberTuning,
                     public CMoba {
public:
  static constexpr UINT IDS_POWER_CURBER = 15650;
  static constexpr DWORD kMoldRightId = 0x2D1;
  // Bad cycles in a row after which the steering cycle sends nothing.
  static constexpr unsigned kBadCyclesBeforeSilence = 5;
  // The info frame goes out once in this many steering cycles.
  static constexpr unsigned kInfoCycles = 51;

  // The file is not read here: the owner calls UpdateParametersFromXML.
  explicit CPowerCurber(CXMLMachineFile& file);
  ~CPowerCurber() override;
  CPowerCurber(const CPowerCurber&) = delete;
  CPowerCurber& operator=(const CPowerCurber&) = delete;

  static CString StaticIdentifier() { return L"PowerCurber"; }

  // ---- CControlInterface ----
  bool OpenComms() override;
  bool CloseComms() override;
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return IDS_POWER_CURBER; }
  void BuildXML(CXMLMachineFile& file) override;
  void UpdateParametersFromXML(CXMLMachineFile& file) override;
  int GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus) override;
  bool MenuRequest(UINT id, CWnd** dialog, CWnd* parent, UINT arg, UINT& result) override;
  bool EndMenuRequest(UINT id, int result, bool& changed) override;
  void GetDiagnosticPages(std::vector<VU21TabDialog*>& pages, VU21GenericDlg* sheet) override;
  using CHalvexCAN::GetDiagnosticPages;
  void EndDiagnostics() override;

  // ---- CImplementControlInterface ----
  void SetImplementCrossSlope(ImplementControlPosition position, double angle, bool valid) override;
  // Positions 0 and 2 while the position is good: written low byte first and sent at once.
  void SetImplementMainSlope(ImplementControlPosition position, double angle, bool valid) override;
  void SetImplementElevation(ImplementControlPosition position, double error, bool valid) override;
  // The four elevation corrections of paver mode: 0 and 1 into the rear frame, 3 and 4 into the
  // front frame.
  virtual void SetPaverImplementElevation(ImplementControlPosition position, double error, bool valid);
  void SetNopzTimeout(DWORD timeout) override;
  DWORD NopzTimeout() override;
  void SetDualpzGPS(bool) override {}
  void Set3DSensorOK(ImplementControlPosition position, bool ok) override;
  void SetpzGPSOn(ImplementControlPosition position, bool on) override;
  void SetCornerOfSorvikTx(ImplementControlPosition position, bool on) override;
  // Positions 0 and 1 keep a flag each; the protocol gets true only when both are true.
  void SetGPSOn(ImplementControlPosition position, bool on, bool second) override;
  void Set5OrMoreSatellites(ImplementControlPosition position, bool on) override;
  void SetLPSSystemInUse(ImplementControlPosition position, bool on) override;
  void SetLPSTracking(ImplementControlPosition position, bool on) override;
  void SetOutOfDesign(ImplementControlPosition, bool) override {}
  void SetWorkingWindow(double) override {}
  void SetWorkingWindowTimeout(int) override {}
  double WorkingWindow() override { return 0.0; }
  bool FrontAndRearControl() override { return PaverMode(); }
  // Zero values: the elevation words are sent as 0.
  void SetStopped(bool stopped) override;
  void SetUseElevationControl(bool) override {}
  // The Moba frames go out with the steering cycle.
  void SendElevationData() override {}
  void SendElevationStopPacket() override {}

  // ---- CSteeringControlInterface ----
  void SetCrossTrackError(SteeringControlPosition position, double error) override;
  void SetLegAngle(SteeringControlPosition position, double angle) override;
  void SetLeftAndRightRadii(double, double) override {}
  void SetSteerRadius(SteeringControlPosition, double) override {}
  void SetVelocity(double) override {}
  // Hold values: the steering words are held at those last sent.
  void SetSteeringStopped(bool stopped) override;
  void SetReversing(bool) override {}
  // Position 5 only.
  void SetStationing(SteeringControlPosition position, double station) override;
  double RadiusForwardPosition() override { return 0.0; }
  void SetRadiusForwardPosition(double) override {}
  void SetUseSteeringControl(bool) override {}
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
  double CrossTrackRadiusGainFront() override;
  double CrossTrackRadiusGainRear() override;
  void SetSteeringGainFront(double gain) override;
  void SetSteeringGainRear(double gain) override;
  void SetCrossTrackGainFront(double gain) override;
  void SetCrossTrackGainRear(double gain) override;
  void SetCrossTrackRadiusGainFront(double gain) override;
  void SetCrossTrackRadiusGainRear(double gain) override;

  // ---- C2DElevationControlInterface: no 2D elevation sensors ----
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

  // ---- own settings ----
  void SetPaverMode(bool paver);
  bool PaverMode() const { return m_paverMode.load(); }
  // Moves the six protocol frames to 0x2D1 (right) or back to 0x2D0.
  void SetMoldOnRight(bool right);
  bool MoldOnRight() const { return m_moldOnRight.load(); }

private:
  // The protocol layer's operations of the same names take one value for both sides; the
  // machine model goes through the per-side operations above.
  using CMoba::Set5OrMoreSatellites;
  using CMoba::SetGPSOn;
  using CMoba::SetLPSSystemInUse;
  using CMoba::SetLPSTracking;
  using CMoba::SetStationing;

  // Positions 0 and 1 of the implement: the protocol's sides.
  static bool SideOf(ImplementControlPosition position, MobaSide& side);
  bool ElevationAllowed() const;
  // Stores a side's flag and returns whether both sides' flags are true.
  bool BothSides(bool (&flags)[2], ImplementControlPosition position, bool on, bool& both);

  std::atomic<bool> m_paverMode{false};
  std::atomic<bool> m_moldOnRight{false};

  // ---- under m_stateLock ----
  std::mutex m_stateLock;
  double m_legOffset[2] = {0.0, 0.0}; // front, rear
  bool m_gpsOn[2] = {false, false};
  bool m_fiveOrMore[2] = {false, false};
  bool m_lpsInUse[2] = {false, false};
  bool m_lpsTracking[2] = {false, false};

  // The steering cycle's counts, this object's own.
  std::atomic<unsigned> m_badCycles{0};
  std::atomic<unsigned> m_infoCountdown{0};
  // UI thread.
  CPowerCurberDiagnosticsDlg* m_page = nullptr;
};

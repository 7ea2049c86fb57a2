// CPowerPaver: the CAN link to the own controller of a Power Paver paver. Each control cycle the
// machine model hands it the elevation values of four control points and the cross-track errors,
// leg angles or steering radii of a front and a rear steering point; the controller writes them
// as command words around the neutral 500 (limits 100 and 900, low byte first) into three
// prepared frames with J1939-style 29-bit identifiers and sends them. It reads nothing back.
//
// Safety toward the paver: a side whose pzGPS or 3D sensor was lost is held at neutral, then the
// stop frame goes out on every cycle while the loss lasts (other_makers::PositioningSupervision);
// the steering words are held at the last ones sent with both sensors good, and the stop frame
// goes before them once a sensor stayed bad for two seconds. Every command word is clamped before
// it is narrowed.
//
// Its tuning (multipliers, half track length, loss time-out, gains), valve gains and loss-time
// menu are those the curber controllers keep in the same record layout (CPowerCurberTuning).
//
// Threads: setters and sends run on the machine model's thread, HandlePacket (which ignores
// every frame) on the link's receive thread, menus and the page on the UI thread. The tuning sits
// under its own lock, machine-model state under the state lock (which may take the tuning lock,
// never the other way round), each frame under its own lock.
#pragma once

#include "dovrel/can/HalvexCAN.h"
#include "dovrel/implement/ImplementControlInterface.h"
#include "dovrel/implement/SteeringControlInterface.h"
#include "dovrel/machine_controllers/CanFrameSet.h"
#include "dovrel/machine_controllers/OtherMakersPattern.h"
#include "dovrel/machine_controllers/PowerCurberTuning.h"

#include <atomic>
#include <mutex>
#include <vector>

class CPowerPaverDiagnosticsDlg;
class CSensorClock;
struct XMLPowerPaver;

class CPowerPaver : public CImplementControlInterface,
                    public CSteeringControlInterface,
                    public CPowerCurberTuning,
                    public CHalvexCAN {
public:
  enum Frame : int { FRAME_ELEVATION = 0, FRAME_STEERING, FRAME_STOP, FRAME_COUNT };
  static constexpr DWORD kElevationId = 0x18FF4008;
  static constexpr DWORD kSteeringId = 0x18FF4108;
  static constexpr DWORD kStopId = 0x18FF4208;
  static constexpr int kNeutral = 500;
  static constexpr int kWordMin = 100;
  static constexpr int kWordMax = 900;
  static constexpr UINT IDS_POWER_PAVER = 15652;

  // The file is not read here: the owner calls UpdateParametersFromXML.
  explicit CPowerPaver(CXMLMachineFile& file);
  ~CPowerPaver() override;
  CPowerPaver(const CPowerPaver&) = delete;
  CPowerPaver& operator=(const CPowerPaver&) = delete;

  static CString StaticIdentifier() { return L"PowerPaver"; }
  // The clock of the sensor checks; the system's by default. Set before opening.
  void SetClock(const CSensorClock& clock) { m_clock = &clock; }

  // ---- CControlInterface ----
  bool OpenComms() override;
  bool CloseComms() override;
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return IDS_POWER_PAVER; }
  void BuildXML(CXMLMachineFile& file) override;
  void UpdateParametersFromXML(CXMLMachineFile& file) override;
  // "OK pz Loss Time" at `firstId` while pzGPS is used on a side; firstId + 1 in every case.
  int GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus) override;
  bool MenuRequest(UINT id, CWnd** dialog, CWnd* parent, UINT arg, UINT& result) override;
  bool EndMenuRequest(UINT id, int result, bool& changed) override;
  void GetDiagnosticPages(std::vector<VU21TabDialog*>& pages, VU21GenericDlg* sheet) override;
  using CHalvexCAN::GetDiagnosticPages;
  void EndDiagnostics() override;

  // ---- CImplementControlInterface ----
  void SetImplementCrossSlope(ImplementControlPosition, double, bool) override {}
  void SetImplementMainSlope(ImplementControlPosition, double, bool) override {}
  // Positions 3 and 0 (side 0), 4 and 1 (side 1); any other position changes nothing.
  void SetImplementElevation(ImplementControlPosition position, double value, bool flag) override;
  void SetNopzTimeout(DWORD timeout) override;
  DWORD NopzTimeout() override;
  void SetDualpzGPS(bool) override {}
  void Set3DSensorOK(ImplementControlPosition position, bool ok) override;
  void SetpzGPSOn(ImplementControlPosition position, bool on) override;
  void SetGPSOn(ImplementControlPosition, bool, bool) override {}
  void Set5OrMoreSatellites(ImplementControlPosition, bool) override {}
  void SetCornerOfSorvikTx(ImplementControlPosition, bool) override {}
  void SetLPSSystemInUse(ImplementControlPosition, bool) override {}
  void SetLPSTracking(ImplementControlPosition, bool) override {}
  void SetOutOfDesign(ImplementControlPosition, bool) override {}
  void SetWorkingWindow(double) override {}
  void SetWorkingWindowTimeout(int) override {}
  double WorkingWindow() override { return 0.0; }
  bool FrontAndRearControl() override { return true; }
  // The elevation words go neutral while stopped.
  void SetStopped(bool stopped) override;
  void SetUseElevationControl(bool) override {}
  void SendElevationData() override;
  void SendElevationStopPacket() override;

  // ---- own operations of the machine model and the page ----
  // 16 bytes: the elevation frame's data (four neutral words while stopped), then the steering
  // frame's four bytes and four zero bytes.
  virtual void GetPacketContents(std::vector<unsigned char>& bytes);
  virtual void GetPacketCounts(int& elevation, int& steering, int& stop);
  virtual void GetDiagnosticData(double& frontInput, double& frontCrossTrack, double& rearInput,
                                 double& rearCrossTrack, double& velocity, bool& stopped, bool& reversing);
  virtual void GetXMLParameters(XMLPowerPaver&) {}
  virtual void SetXMLParameters(XMLPowerPaver&) {}

  // ---- CSteeringControlInterface ----
  // Position 4 the front, 5 the rear; the error is kept negated.
  void SetCrossTrackError(SteeringControlPosition position, double error) override;
  // Position 4 the front, 5 the rear.
  void SetLegAngle(SteeringControlPosition position, double angle) override;
  // SetSteerRadius(0, first), then SetSteerRadius(1, second).
  void SetLeftAndRightRadii(double first, double second) override;
  // Position 1 the front, 0 the rear; a radius of 0 leaves the cross-track term alone.
  void SetSteerRadius(SteeringControlPosition position, double radius) override;
  void SetVelocity(double velocity) override;
  void SetSteeringStopped(bool stopped) override;
  void SetReversing(bool reversing) override;
  void SetStationing(SteeringControlPosition, double) override {}
  double RadiusForwardPosition() override { return 0.0; }
  void SetRadiusForwardPosition(double) override {}
  void SetUseSteeringControl(bool) override {}
  void SendSteeringData() override;
  void SendSteeringStopPacket() override;
  void SetSteeringWorkingWindow(double) override {}
  void SetSteeringWorkingWindowTimeout(int) override {}
  bool CanDoSteerinGain() override { return true; }
  bool AllowSteeringGainSet() override { return false; }
  double SteeringGainFront() override;
  double SteeringGainRear() override;
  double CrossTrackGainFront() override;
  double CrossTrackGainRear() override;
  void SetSteeringGainFront(double gain) override;
  void SetSteeringGainRear(double gain) override;
  void SetCrossTrackGainFront(double gain) override;
  void SetCrossTrackGainRear(double gain) override;

protected:
  // Every frame the bus delivers is ignored.
  void HandlePacket(tagCAN_PACKET&) override {}

private:
  enum End : int { FRONT = 0, REAR = 1 };

  DWORD Now() const;
  bool SendFrame(Frame frame);
  void WriteSteering(End end, double v);

  const CSensorClock* m_clock;
  can_frames::CanFrameSet m_frames{FRAME_COUNT};

  // ---- under m_stateLock ----
  mutable std::mutex m_stateLock;
  double m_crossTrack[2] = {0.0, 0.0};    // front, rear: the handed-in errors negated
  double m_steeringInput[2] = {0.0, 0.0}; // front, rear: leg angle or radius, sign-corrected
  double m_velocity;
  bool m_stopped = false;
  bool m_steeringStopped = false;
  bool m_reversing = false;
  other_makers::PositioningSupervision m_supervision;
  BYTE m_heldSteering[4] = {0xF4, 0x01, 0xF4, 0x01};
  bool m_3DGood[2] = {false, false};
  bool m_pzGPSOn[2] = {false, false};
  // UI thread.
  CPowerPaverDiagnosticsDlg* m_page = nullptr;
};

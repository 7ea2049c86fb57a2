// CGandZL: the CAN link to the controller of a slipform paver that speaks the Park Bully command
// frames (park_bully::CommandFrames, 29-bit identifiers at 250 kbit/s) with gains on every
// command. It also reads two slope sensors from frames 151 and 150, offers the elevation gains as
// raise (front) and lower (rear) valve gains, and a cab-menu entry for the pzGPS loss time-out.
//
// A slope frame carries a format in byte 0 and a signed value high byte first in bytes 1 and 2:
// format 0 ten-thousandths of a radian, 1 hundredths of a degree, 2 ten-thousandths of a grade.
// A frame of another format is counted and feeds the sensor the slope it had.
//
// Threads: setters and cycles run on the machine model's thread, HandlePacket on the link's
// receive thread, menus and the diagnostics page on the UI thread. Received frames and slopes sit
// under the receive lock; the tuning and the frames hold their own locks.
#pragma once

#include "dovrel/machine_controllers/FrontRearValveGains.h"
#include "dovrel/machine_controllers/ParkBullyController.h"
#include "dovrel/sensor/SlopeControlInterface.h"

#include <array>
#include <atomic>
#include <mutex>

class CGandZLDiagnosticsDlg;
class CImplement;
class CNumericKeypad;
class CSensorClock;
class CSlopeSensor;

// The interfaces of the G and Z controller, in their order.
struct CGandZLBases : public CImplementControlInterface,
                      public CSteeringControlInterface,
                      public CSlopeControlInterface,
                      public CElevationGainsOnlyValve,
                      public CHalvexCAN {};

class CGandZL : public park_bully::CommandController<CGandZLBases> {
public:
  static constexpr UINT IDS_GANDZ = 15324;
  static constexpr DWORD kSlope1Id = 151;
  static constexpr DWORD kSlope2Id = 150;
  static constexpr int kPacketBytes = 32;

  // The file is not read here: the owner calls UpdateParametersFromXML.
  explicit CGandZL(CXMLMachineFile& file);
  ~CGandZL() override;
  CGandZL(const CGandZL&) = delete;
  CGandZL& operator=(const CGandZL&) = delete;

  static CString StaticIdentifier() { return L"GandZL"; }
  // The implement the machine attaches (not owned); the page shows two of its points.
  void SetImplement(CImplement* implement) { m_implement = implement; }
  CImplement* Implement() const { return m_implement.load(); }

  // ---- CControlInterface ----
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return IDS_GANDZ; }
  void BuildXML(CXMLMachineFile& file) override;
  void UpdateParametersFromXML(CXMLMachineFile& file) override;
  int GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus) override;
  bool MenuRequest(UINT id, CWnd** dialog, CWnd* parent, UINT arg, UINT& result) override;
  bool EndMenuRequest(UINT id, int result, bool& changed) override;
  void GetDiagnosticPages(std::vector<VU21TabDialog*>& pages, VU21GenericDlg* sheet) override;
  using CHalvexCAN::GetDiagnosticPages;
  void EndDiagnostics() override;

  // ---- implement and steering: park_bully::CommandController, and ----
  void SetWorkingWindowTimeout(int) override {}
  bool FrontAndRearControl() override { return true; }
  void SetUseElevationControl(bool) override {}
  void SetUseSteeringControl(bool) override {}
  bool CanDoSteerinGain() override { return true; }
  double SteeringGainFront() override;
  double SteeringGainRear() override;
  double CrossTrackGainFront() override;
  double CrossTrackGainRear() override;
  void SetSteeringGainFront(double gain) override;
  void SetSteeringGainRear(double gain) override;
  void SetCrossTrackGainFront(double gain) override;
  void SetCrossTrackGainRear(double gain) override;
  void SetSteeringWorkingWindow(double) override {}
  void SetSteeringWorkingWindowTimeout(int) override {}

  // ---- CSlopeControlInterface ----
  // Axis 0 only: sensor 2 at mount point 3, sensor 1 at any other.
  CSlopeSensor* GetSlopeSensor(SlopeSensorAxis axis, CString name, SlopeSensorMountPoint mount) override;
  void ReleaseSlopeSensor(SlopeSensorAxis, CString, SlopeSensorMountPoint) override {}
  void GetSlopeSensors(std::vector<CSlopeSensor*>& out) override;
  void SetSlopeOffset(CSlopeSensor* sensor, double offset) override;
  double GetSlopeOffset(CSlopeSensor* sensor, bool flag) override;
  virtual bool EnableSlopeControl(bool) { return true; }

  // ---- CValveControlInterface: front (raise) and rear (lower) elevation gains, in hundredths ----
  bool SetRaiseElevationValveGain(WORD gain) override;
  WORD RaiseElevationValveGain() override;
  bool SetLowerElevationValveGain(WORD gain) override;
  WORD LowerElevationValveGain() override;
  bool SetSideShiftValveSettings(const ValveSettings&) override { return false; }
  bool GetSideShiftValveSettings(ValveSettings&) override { return false; }
  void StartCalibrationSideShift(ValveLocation) override {}

  // ---- pages ----
  // The elevation data (neutral while stopped), the steering frame's eight bytes, the data of
  // the last frames 151 and 150.
  virtual void GetPacketContents(std::vector<BYTE>& bytes);
  virtual void GetPacketCounts(int& elevation, int& steering, int& stop, int& received151, int& received150);
  virtual void GetDiagnosticData(double& frontLegAngle, double& frontError, double& rearLegAngle,
                                 double& rearError, double& slope1, double& slope2, double& velocity,
                                 bool& stopped, bool& reversing);

protected:
  void HandlePacket(tagCAN_PACKET& packet) override;

private:
  int SensorIndex(CSlopeSensor* sensor) const;

  // ---- under m_receiveLock: index 0 frame 151 (sensor 1), 1 frame 150 (sensor 2) ----
  mutable std::mutex m_receiveLock;
  double m_slope[2];
  BYTE m_lastFrame[2][8] = {};
  std::array<std::atomic<int>, 2> m_received{};

  std::array<std::atomic<double>, 2> m_slopeOffset{};
  std::array<CSlopeSensor*, 2> m_slopeSensors{};
  std::atomic<CImplement*> m_implement{nullptr};
  std::atomic<int> m_menuId{0};
  // What the cab menu opened, until its EndMenuRequest (UI thread).
  CNumericKeypad* m_keypad = nullptr;
  CGandZLDiagnosticsDlg* m_page = nullptr;
};

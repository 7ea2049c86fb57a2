// CLamvrisk: the robotic total station with a laser fan beam. Besides tracking the prism it has
// a machine-control mode in which the instrument takes control data from the machine ("X", "Y",
// "VX"/"VY" messages) instead of survey commands; in that mode the station set-up operations are
// refused. It also reports its fan-beam adjustment angle and its firmware versions.
#pragma once

#include "dovrel/totalstation/HalvexZinvorel.h"

#include <atomic>
#include <cstdint>
#include <string>

class CGeo7PTrans;

// The items of one control message.
struct lamvrisk_ControlData {
  std::int16_t values[8] = {};
  std::uint8_t ids[8] = {};
  int count = 0;
  int verticalAngleSeconds = 0;
  int verticalAnglePresent = 0;
  int controlModeOn = 0;
  int statusPresent = 0;
};

// What the machine asks the instrument to be told (the fields these operations read).
struct lamvrisk_Control {
  double dZ = 0.0;         // m, positive above design
  double crossAngle = 0.0; // rad
  double slopeAngle = 0.0; // rad
  double value3 = 0.0;
  double angle3 = 0.0; // rad
  double angleA = 0.0, angleB = 0.0;
  int mode1 = 0, mode2 = 0;
  double north = 0.0, east = 0.0, elevation = 0.0;
  int otherStyle = 0;
  std::uint32_t flags = 0;
};

namespace lamvrisk {
// The items the flags ask for, in the instrument's order, relative to `station`; false (and
// nothing filled past eight) when the flags ask for more than the eight items a message holds,
// or when an item asked for is of a value that is no number.
bool FillItems(const lamvrisk_Control& control, double stationN, double stationE, double stationZ,
               lamvrisk_ControlData& data);
// The status word of a control message: the last measurement's status character ('*' 1, '?' 3,
// 't' 2, other 0) plus 0x10 with control mode on, 0x20 with it off.
int StatusWord(int statusCharacter, bool controlModeOn);
// The "VX"/"VY" text of a control message, with the hex digits A-F carried as ':' to '?'; empty
// when the items with the vertical-angle and status items number more than the message's
// one-digit count holds (nine).
std::string ControlDataText(const lamvrisk_ControlData& data, int statusWord);
// The "X" (vertical-angle) and "Y" (no vertical angle) control texts; `angleText` is the
// formatted angle without a leading '+'.
std::string LCModeText(const std::string& angleText, double slope, double b, double c);
std::string VTModeText(double a, double b, double c, double slope, double d, double e);
// "C4H0": the fan-beam adjustment in radians; "C4F0": the three 4-character versions.
bool ReadFanBeamAngle(const std::string& reply, double& radians);
bool ReadVersions(const std::string& reply, std::wstring& main, std::wstring& scan, std::wstring& reference);
} // namespace lamvrisk

class CLamvrisk : public CHalvexZinvorel {
public:
  CLamvrisk(CString name, CXMLMachineFile& file, void* wakeEvent);
  ~CLamvrisk() override;

  static CString StaticIdentifier() { return L"Lamvrisk"; }
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return 15367; }

  bool CloseComms() override;
  bool StartFastPositioning() override;
  bool StopFastPositioning() override;
  SENSOR_SETPRISMCONSTANT_Error SetPrismConstant(double constant, bool remember) override;
  bool PrepareToUpdateStakoutTarget() override;
  bool SetStation(geo_nee& station, double instrumentHeight) override;
  using CHalvexZinvorel::SetStation;
  bool GetStationCoords() override;
  bool SetHorizontalCircle(double angle) override;
  bool LockAndReadHVD(geo_hvd& hvd) override;
  bool ReadHV(geo_hvd& hvd) override;

  // The implement's values reach this instrument through the control data only.
  virtual void SetImplementCrossSlope(double) {}
  virtual void SetImplementMainSlope(double) {}
  virtual void SetImplementElevation(double) {}
  virtual void SetFrontXTrack(double) {}
  virtual void SetFrontLegAngle(double) {}

  // --- Serial settings: 38400 baud, 8 data bits, one stop bit, no parity, by cable only ---
  int AllowableBaudRates(unsigned long rates[], int& count) override
  {
    rates[0] = 38400;
    count = 1;
    return 0;
  }
  bool SevenDataBitsAllowed() override { return false; }
  bool TwoStopBitsAllowed() override { return false; }
  bool OddParityAllowed() override { return false; }
  bool EvenParityAllowed() override { return false; }
  bool SerialCableOK() override { return true; }
  bool SerialExternalOK() override { return false; }
  bool SerialModemOK() override { return false; }
  bool SerialRemoteOK() override { return false; }

  // --- Capabilities the machine's total-station logic asks for ---
  bool CanChangePrismConstant() override { return false; }
  bool SearchLimitsSymmetrical() override { return false; }
  bool StartTrackingOnConnect() override { return false; }
  bool CanReflectorless() override { return true; }
  bool SetReflectorlessMode(bool) override { return false; }
  bool DelayBeforeTurn() override { return true; }
  bool CanTurnToTarget() override { return true; }
  // Searching as the robotic station sees it, except that the instrument does not search while
  // it is in its machine-control mode.
  bool IsSearching() override { return CHalvexZinvorel::IsSearching() && !IsInOrvanMode(); }

  // The firmware versions GetVersionInfo read (empty before); read on the caller's thread.
  const wchar_t* MainVersion() const { return m_mainVersion.c_str(); }
  const wchar_t* ScanVersion() const { return m_scanVersion.c_str(); }
  const wchar_t* RefVersion() const { return m_referenceVersion.c_str(); }

  // The implement and steering values of the machine-control outputs go nowhere: the instrument
  // takes its control data through SendControlData only.
  virtual void SetImplementCrossSlopeLeft(double, bool, bool) {}
  virtual void SetImplementCrossSlopeRight(double, bool, bool) {}
  virtual void SetImplementMainSlopeLeft(double, bool, bool) {}
  virtual void SetImplementMainSlopeRight(double, bool, bool) {}
  virtual void SetImplementElevationLeft(double, bool, bool) {}
  virtual void SetImplementElevationLeftFront(double, bool, bool) {}
  virtual void SetImplementElevationRight(double, bool, bool) {}
  virtual void SetImplementElevationRightFront(double, bool, bool) {}
  virtual void SetWorkingWindow(double) {}
  virtual void SetRearXTrack(double, bool) {}
  virtual void SetRearLegAngle(double, bool) {}
  virtual void SetLeftAndRightRadii(double, double, bool) {}
  virtual void SetSteerRadius(double, bool) {}
  virtual void SetVelocity(double, bool) {}
  virtual void SetSteeringStopped(bool) {}
  virtual void SetRadiusForwardPosition(double) {}
  virtual double RadiusForwardPosition() { return 0.0; }

  bool SetOrvanModeOn();
  bool SetOrvanModeOff();
  bool IsInOrvanMode() const { return m_bOrvanMode.load(); }
  bool SetLCMode();
  bool SetVTMode();
  bool SendLCModeData(double angle, double slope, double b, double c);
  bool SendVTModeData(double a, double b, double c, double slope, double d, double e);
  bool SendControlDataInfo(lamvrisk_ControlData& data);
  // The control items as the flags ask, then the control message; false unless the mode is on
  // and the prism locked, or when the flags ask for more than eight items, or for more than nine
  // with the vertical-angle and status items (nothing is sent then). With flag 0x200 the
  // vertical angle that puts the fan beam through the reference point goes with them while the
  // point is inside the control window; `transformation` takes the machine's reference point
  // into the grid. Without a transformation the machine's frame is the grid.
  bool SendControlData(const lamvrisk_Control& control, CGeo7PTrans& transformation);
  bool SendControlData(const lamvrisk_Control& control);
  bool GetFanBeamAdjustmentAngle(double& radians);
  bool SetSearchScanRange(char mode);
  bool GetVersionInfo(std::wstring& main, std::wstring& scan, std::wstring& reference);

  // The control window: how far (m) the reference point may be below (lower) and above (upper)
  // the design while the vertical angle is controlled. Both 0 at first: only dZ = 0 is inside.
  void SetControlWindow(double lower, double upper)
  {
    m_dLowerLimit.store(lower);
    m_dUpperLimit.store(upper);
  }
  bool ControlAllowed() const { return m_bControlAllowed.load(); }
  double LastVerticalAngle() const { return m_dLastVerticalAngle.load(); }
  double FanBeamAdjustment() const { return m_dFanBeamAdjustment.load(); }
  double RememberedSlopeAngle() const { return m_dSlopeAngle.load(); }
  double RememberedCrossAngle() const { return m_dCrossAngle.load(); }
  bool LCData() const { return m_bLCData.load(); }
  bool ControlModeOn() const { return m_bControlModeOn.load(); }
  void SetControlModeOn(bool on) { m_bControlModeOn.store(on); }

protected:
  bool OpenSensorComms(bool flag) override;
  // Only the instrument's 'Q' messages are taken; every other message is dropped unread.
  bool ResponseStartOK(char c) override { return c == 'Q'; }
  // The angle above the horizon at which the fan beam passes through the reference point dZ
  // above design (the point (0, 0, dZ + 0.1185) of the machine, taken into the grid); false,
  // `result` unchanged, when the geometry has no such angle. The two slopes are not used.
  bool CalculateVA(double crossAngle, double slopeAngle, double dZ, double& result, CGeo7PTrans& transformation);
  // The "X" (inside the control window) and "Y" messages of the other control style.
  bool SendVardelStyleControlData(const lamvrisk_Control& control, CGeo7PTrans& transformation);

private:
  // Logs the window; true (the statistic updated) while control may not start.
  bool ControlBlocked(double dZ);
  // The vertical angle for `dZ`, logged and remembered when there is one.
  bool TargetAngle(const lamvrisk_Control& control, double dZ, CGeo7PTrans& transformation, double& angle);
  // Inside the control window for `dZ`, as the control mode is now.
  bool InsideWindow(double dZ) const;
  // Updates the time since the last valid measurement.
  void UpdateStatistic();
  void LogWindow(double dZ);
  void LogLine(const char* text);

  std::atomic<bool> m_bLCData{false};
  std::atomic<bool> m_bOrvanMode{false};
  std::atomic<bool> m_bControlModeOn{false};
  std::wstring m_mainVersion, m_scanVersion, m_referenceVersion; // the caller's thread only
  std::atomic<double> m_dCrossAngle{0.0};
  std::atomic<double> m_dSlopeAngle{0.0};
  std::atomic<double> m_dUpperLimit{0.0};
  std::atomic<double> m_dLowerLimit{0.0};
  std::atomic<double> m_dLastVerticalAngle{0.0};
  std::atomic<bool> m_bControlAllowed{true};
  std::atomic<int> m_nReserved{0};
  std::atomic<double> m_dFanBeamAdjustment{0.0};
};

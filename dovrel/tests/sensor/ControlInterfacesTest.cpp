// The control interfaces' defaults, their one shared base part and its copies.
#include "dovrel/implement/2DElevationControlInterface.h"
#include "dovrel/implement/ImplementControlInterface.h"
#include "dovrel/implement/LEDControlInterface.h"
#include "dovrel/implement/RotationControlInterface.h"
#include "dovrel/implement/SteeringControlInterface.h"
#include "dovrel/sensor/MenuTree.h"
#include "dovrel/sensor/SlopeControlInterface.h"
#include "dovrel/tests/sensor/support/SensorTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace controlinterfacetest {
namespace {

// The persistence and comms answers every recording controller gives.
#define RECORDING_CONTROL_BASE                                                                                         \
  bool OpenComms() override                                                                                            \
  {                                                                                                                    \
    SetControlCommsState(COMMS_CONNECTED);                                                                             \
    return true;                                                                                                       \
  }                                                                                                                    \
  bool CloseComms() override                                                                                           \
  {                                                                                                                    \
    SetControlCommsState(COMMS_DISCONNECTED);                                                                          \
    return true;                                                                                                       \
  }                                                                                                                    \
  CString Identifier() const override { return L"Recording"; }                                                         \
  UINT StringID() const override { return 0; }                                                                         \
  void BuildXML(CXMLMachineFile&) override {}                                                                          \
  void UpdateParametersFromXML(CXMLMachineFile&) override {}

class RecordingImplementController : public CImplementControlInterface {
public:
  RECORDING_CONTROL_BASE
  void SetImplementCrossSlope(ImplementControlPosition, double s, bool) override { calls.push_back(s); }
  void SetImplementMainSlope(ImplementControlPosition, double s, bool) override { calls.push_back(s); }
  void SetImplementElevation(ImplementControlPosition, double e, bool) override { calls.push_back(e); }
  void SetNopzTimeout(DWORD) override {}
  DWORD NopzTimeout() override { return 0; }
  void SetDualpzGPS(bool) override {}
  void Set3DSensorOK(ImplementControlPosition, bool) override {}
  void SetpzGPSOn(ImplementControlPosition, bool) override {}
  void SetGPSOn(ImplementControlPosition, bool, bool) override {}
  void Set5OrMoreSatellites(ImplementControlPosition, bool) override {}
  void SetCornerOfSorvikTx(ImplementControlPosition, bool) override {}
  void SetLPSSystemInUse(ImplementControlPosition, bool) override {}
  void SetLPSTracking(ImplementControlPosition, bool) override {}
  void SetOutOfDesign(ImplementControlPosition, bool) override {}
  void SetWorkingWindow(double w) override { calls.push_back(w); }
  void SetWorkingWindowTimeout(int) override {}
  void SetUseElevationControl(bool) override {}
  void SendElevationData() override {}
  void SendElevationStopPacket() override {}
  std::vector<double> calls;
};

class RecordingSteeringController : public CSteeringControlInterface {
public:
  RECORDING_CONTROL_BASE
  void SetCrossTrackError(SteeringControlPosition, double) override {}
  void SetLegAngle(SteeringControlPosition, double) override {}
  void SetLeftAndRightRadii(double, double) override {}
  void SetSteerRadius(SteeringControlPosition, double) override {}
  void SetVelocity(double) override {}
  void SetStationing(SteeringControlPosition, double) override {}
  double RadiusForwardPosition() override { return 0.0; }
  void SetRadiusForwardPosition(double) override {}
  void SetUseSteeringControl(bool) override {}
  void SendSteeringData() override {}
  void SendSteeringStopPacket() override {}
  void SetSteeringWorkingWindow(double) override {}
  void SetSteeringWorkingWindowTimeout(int) override {}
};

class Recording2DController : public C2DElevationControlInterface {
public:
  RECORDING_CONTROL_BASE
  C2DElevationSensor* GetElevationSensor(SensorMountPoint) override { return nullptr; }
  void ReleaseElevationSensor(C2DElevationSensor*) override {}
  void GetElevationSensors(std::vector<C2DElevationSensor*>&) override {}
  bool SetElevationOffset(SensorMountPoint, double, bool) override { return true; }
  double ElevationOffset(SensorMountPoint) override { return 0.0; }
  bool SetElevationOffsetDirect(SensorMountPoint, double) override { return true; }
  double ElevationSetpoint(SensorMountPoint) override { return GEO_UNSET; }
  double SetElevationOnGrade(SensorMountPoint, double) override { return 0.0; }
  bool DoMatch(SensorMountPoint) override { return true; }
  bool OffsetSetPoint(SensorMountPoint, double) override { return true; }
};

class RecordingSlopeController : public CSlopeControlInterface {
public:
  RECORDING_CONTROL_BASE
  CSlopeSensor* GetSlopeSensor(SlopeSensorAxis, CString, SlopeSensorMountPoint) override { return nullptr; }
  void ReleaseSlopeSensor(SlopeSensorAxis, CString, SlopeSensorMountPoint) override {}
  void GetSlopeSensors(std::vector<CSlopeSensor*>&) override {}
};

class RecordingLEDController : public CLEDControlInterface {
public:
  RECORDING_CONTROL_BASE
  bool SetLeftLED(unsigned long p) override { return (left = p), true; }
  bool ClearLeftLED() override { return (left = 0), true; }
  bool SetRightLED(unsigned long p) override { return (right = p), true; }
  bool ClearRightLED() override { return (right = 0), true; }
  unsigned short LEDRange() override { return range; }
  bool SetLEDRange(unsigned short r) override { return (range = r), true; }
  unsigned long left = 0, right = 0;
  unsigned short range = 0;
};

class RecordingRotationController : public CRotationControlInterface {
public:
  RECORDING_CONTROL_BASE
  CRotationSensor* GetRotationSensor(CString) override { return nullptr; }
  void ReleaseRotationSensor(CString) override {}
  void GetRotationSensors(std::vector<CRotationSensor*>&) override {}
};

// A controller serving several interfaces, as the control boxes do: one shared base part.
class RecordingControlBox : public RecordingImplementController,
                            public RecordingSteeringController,
                            public RecordingSlopeController,
                            public sensortest::RecordingValveController {
public:
  RECORDING_CONTROL_BASE
};

TEST(ControlInterface, AFreshInterfaceIsDisconnectedAndNeutral)
{
  RecordingSlopeController c;
  EXPECT_TRUE(c.CommsDisconnected());
  EXPECT_FALSE(c.CommsIsConnected());
  EXPECT_TRUE(c.ShouldRetryCommsOpen());
  EXPECT_TRUE(c.FirmwareVersion().IsEmpty());
  EXPECT_TRUE(c.SystemError().IsEmpty());
  EXPECT_EQ(c.SensorDataEvent(), INVALID_HANDLE_VALUE);
  EXPECT_FALSE(c.CommsOpenCancelled());
  std::vector<MenuTree> menus(2);
  EXPECT_EQ(c.GetControlMenuIDs(1000, menus), 1000);
  EXPECT_EQ(c.GetToolMenuIDs(1000, menus), 1000);
  EXPECT_EQ(menus.size(), 2u);
  UINT result = 7;
  CWnd* dialog = nullptr;
  bool changed = false;
  EXPECT_FALSE(c.MenuRequest(1000, &dialog, nullptr, 0, result));
  EXPECT_FALSE(c.EndMenuRequest(1000, 1, changed));
  EXPECT_EQ(c.GetSlopeOffset(nullptr, true), 0.0);
  c.SetSlopeOffset(nullptr, 0.5);
  EXPECT_EQ(c.GetSlopeOffset(nullptr, false), 0.0);
  c.CancelCommsOpenAttempt();
  EXPECT_TRUE(c.CommsOpenCancelled());
}

TEST(ControlInterface, AControllerOfSeveralInterfacesHasOneSharedPart)
{
  RecordingControlBox box;
  box.OpenComms();
  CImplementControlInterface& implement = box;
  CSteeringControlInterface& steering = box;
  CSlopeControlInterface& slope = box;
  CValveControlInterface& valves = box;
  EXPECT_TRUE(implement.CommsIsConnected());
  EXPECT_TRUE(steering.CommsIsConnected());
  EXPECT_TRUE(slope.CommsIsConnected());
  EXPECT_TRUE(valves.CommsIsConnected());
  HANDLE event = reinterpret_cast<HANDLE>(0x1234);
  steering.SetSensorDataEvent(event);
  EXPECT_EQ(implement.SensorDataEvent(), event);
}

TEST(ControlInterface, CopiesCarryTheSharedPartAndTheirOwnFlags)
{
  RecordingSteeringController steering;
  steering.OpenComms();
  steering.SetSensorDataEvent(reinterpret_cast<HANDLE>(0x42));
  RecordingSteeringController copy(steering);
  EXPECT_TRUE(copy.CommsIsConnected());
  EXPECT_EQ(copy.SensorDataEvent(), reinterpret_cast<HANDLE>(0x42));

  RecordingImplementController implement;
  implement.SetUsingpzGPS(true, false);
  implement.OpenComms();
  RecordingImplementController implementCopy(implement);
  EXPECT_TRUE(implementCopy.UsingpzGPSA());
  EXPECT_FALSE(implementCopy.UsingpzGPSB());
  EXPECT_TRUE(implementCopy.CommsIsConnected());
  RecordingImplementController assigned;
  assigned = implement;
  EXPECT_TRUE(assigned.UsingpzGPSA());
  EXPECT_TRUE(assigned.CommsIsConnected());

  sensortest::RecordingValveController valves;
  valves.AllowBoost(true, true);
  valves.SetAveraging(true);
  valves.SetAllowElevation(false);
  valves.SetAllowSlope(false);
  sensortest::RecordingValveController valveCopy(valves);
  EXPECT_TRUE(valveCopy.ShowBoost());
  EXPECT_TRUE(valveCopy.AllBoost());
  EXPECT_TRUE(valveCopy.Averaging());
  EXPECT_FALSE(valveCopy.AllowElevation());
  EXPECT_FALSE(valveCopy.AllowSlope());

  Recording2DController twoD;
  twoD.OpenComms();
  Recording2DController twoDCopy(twoD);
  EXPECT_TRUE(twoDCopy.CommsIsConnected());
}

TEST(ControlInterface, ImplementControllerDefaults)
{
  RecordingImplementController c;
  EXPECT_EQ(c.WorkingWindow(), 0.1);
  EXPECT_EQ(c.WorkingWindowTimeout(), 0);
  EXPECT_FALSE(c.WorkingWindowEnabled());
  EXPECT_FALSE(c.FrontAndRearControl());
  double extension = 3.5;
  bool a = true, b = false;
  EXPECT_FALSE(c.GetTableExtension(IMPLEMENT_CONTROL_LEFT, extension, a, b));
  EXPECT_EQ(extension, 3.5);
  EXPECT_TRUE(a);
  EXPECT_FALSE(b);
  EXPECT_FALSE(c.UsingpzGPSA());
  c.SetWorkingWindowEnabled(true);
  EXPECT_FALSE(c.WorkingWindowEnabled());
  c.SetWorkingWindow(0.2);
  EXPECT_EQ(c.calls, std::vector<double>{0.2});
}

TEST(ControlInterface, SteeringControllerDefaults)
{
  RecordingSteeringController c;
  using Getter = std::function<double()>;
  const struct {
    const char* name;
    Getter get;
    double expected;
  } cases[] = {
      {"SteeringGainFront", [&] { return c.SteeringGainFront(); }, 1.0},
      {"SteeringGainRear", [&] { return c.SteeringGainRear(); }, 1.0},
      {"CrossTrackGainFront", [&] { return c.CrossTrackGainFront(); }, 1.0},
      {"CrossTrackGainRear", [&] { return c.CrossTrackGainRear(); }, 1.0},
      {"CrossTrackRadiusGainFront", [&] { return c.CrossTrackRadiusGainFront(); }, 1.0},
      {"CrossTrackRadiusGainRear", [&] { return c.CrossTrackRadiusGainRear(); }, 1.0},
      {"SteeringWorkingWindow", [&] { return c.SteeringWorkingWindow(); }, 0.1},
      {"SteeringWorkingWindowTimeout", [&] { return c.SteeringWorkingWindowTimeout(); }, 0.0},
      {"ControlPointStart", [&] { return c.ControlPointStart(); }, 0.0},
      {"ControlPointLength", [&] { return c.ControlPointLength(); }, 0.0},
  };
  c.SetSteeringGainFront(2.5);
  c.SetCrossTrackRadiusGainRear(3.0);
  c.SetControlPointStart(4.0);
  for (const auto& e : cases)
    EXPECT_EQ(e.get(), e.expected) << e.name;
  EXPECT_FALSE(c.CanDoSteerinGain());
  EXPECT_FALSE(c.AllowSteeringGainSet());
  EXPECT_FALSE(c.SteeringWorkingWindowEnabled());
  EXPECT_FALSE(c.SingleSideSteering());
}

TEST(ControlInterface, ValveControllerDefaults)
{
  sensortest::RecordingValveController c;
  EXPECT_FALSE(c.ShowBoost());
  EXPECT_FALSE(c.AllBoost());
  EXPECT_FALSE(c.Averaging());
  EXPECT_TRUE(c.AllowElevation());
  EXPECT_TRUE(c.AllowSlope());
  EXPECT_FALSE(c.CanDoSideShift());
  EXPECT_FALSE(c.CanToggleSideShiftAuto());
  EXPECT_EQ(c.GetValveDialog(), nullptr);
  ValveSettings settings;
  EXPECT_FALSE(c.CValveControlInterface::GetSideShiftValveSettings(settings));
  // The base's answers for valves the machine does not have.
  EXPECT_TRUE(c.CValveControlInterface::SetLeftFrontElevationValveGain(5));
  EXPECT_EQ(c.CValveControlInterface::LeftFrontElevationValveGain(), 0);
  EXPECT_FALSE(c.CValveControlInterface::FourValve());
  EXPECT_FALSE(c.CValveControlInterface::LeftRightElevation());
}

TEST(ControlInterface, ToggleFollowsAnOverriddenSideShift)
{
  struct SideShift : sensortest::RecordingValveController {
    bool CanDoSideShift() override { return true; }
  } c;
  EXPECT_TRUE(c.CanToggleSideShiftAuto());
}

TEST(ControlInterface, TwoDElevationAndLEDAndRotation)
{
  Recording2DController twoD;
  EXPECT_FALSE(twoD.SetLaserElevation(SMP_IMPLEMENT_LEFT, 1.5));
  RecordingLEDController led;
  EXPECT_TRUE(led.SetLeftLED(0xF00000));
  EXPECT_EQ(led.left, 0xF00000u);
  RecordingRotationController rotation;
  EXPECT_EQ(rotation.GetRotationSensor(L"Cab"), nullptr);
}

} // namespace
} // namespace controlinterfacetest

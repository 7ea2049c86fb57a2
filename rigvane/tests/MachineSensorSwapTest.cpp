// Replacing the 2D elevation sensors whose controller now serves other sensor objects: the new
// sensor takes the machine's 2D event, the windows hear of the change once, and sensors of other
// controllers stay.
#include "rigvane/tests/support/MachineTestSupport.h"

#include "dovrel/tests/support/elevation2d/TestElevationInterface.h"

#include <gtest/gtest.h>

namespace machine_sensor_swap_test {
namespace {

using namespace rigvanetest;
using elevation2dtest::TestElevationInterface;

// A 2D sensor with nothing of a device's own.
class SwapSensor : public C2DElevationSensor {
public:
  SwapSensor(const wchar_t* name, SensorMountPoint mount) : C2DElevationSensor(name, mount), m_name(name) {}
  CSensorButton* GetButton(CWnd*, UINT) override { return nullptr; }
  CSensorButton* LockButton() override { return nullptr; }
  void DeleteButton() override {}
  CString Identifier() const override { return m_name; }
  void BuildXML(CXMLMachineFile&) override {}
  UINT StringID() const override { return 0; }

private:
  CString m_name;
};

TEST(MachineSensorSwap, AReplacedSensorTakesTheMachinesEventAndTheWindowsAreToldOnce)
{
  MachineWindows windows;
  CWnd* window = windows.Make();
  auto file = PlainMachineFile();
  RecordingMachine machine(L"Test", *file);
  machine.Attach(window);

  TestElevationInterface controller, other;
  SwapSensor left(L"Laser", SMP_IMPLEMENT_LEFT), replacement(L"Sonic", SMP_IMPLEMENT_LEFT),
      elsewhere(L"Laser", SMP_IMPLEMENT_RIGHT);
  left.SetControlInterface(&controller);
  replacement.SetControlInterface(&controller);
  elsewhere.SetControlInterface(&other);
  controller.Attach(&left);
  other.Attach(&elsewhere);
  left.SetChangeEvent(machine.Change2DEvent());
  machine.ElevationSensors2D() = {&left, &elsewhere};

  machine.Hotswap2DSensors(&controller);
  windows.Pump();
  EXPECT_EQ(windows.Count(window, MM_SENSORS_CHANGED), 0u) << "the controller still serves the same sensor";

  controller.ReleaseElevationSensor(&left);
  controller.Attach(&replacement);
  machine.Hotswap2DSensors(&controller);
  windows.Pump();
  EXPECT_EQ(machine.ElevationSensors2D(), (std::vector<C2DElevationSensor*>{&replacement, &elsewhere}));
  EXPECT_EQ(replacement.ChangeEvent(), machine.Change2DEvent());
  EXPECT_NE(left.ChangeEvent(), machine.Change2DEvent());
  EXPECT_EQ(windows.Count(window, MM_SENSORS_CHANGED), 1u);
  machine.ElevationSensors2D().clear();
}

} // namespace
} // namespace machine_sensor_swap_test

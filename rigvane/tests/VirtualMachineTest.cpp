// The virtual machine: the identity of the machine it wraps, the fixed answers of a machine
// that is not here, the drawing that leaves the wrapped machine's render flags as they were,
// its own window list, and the simulation step that moves the wrapped machine.
#include "rigvane/machine/VirtualMachine.h"
#include "dovrel/sensor/MenuTree.h"
#include "pemrin/XMLMachineFile.h"
#include "rigvane/machine/CustomMachine.h"
#include "rigvane/machine/MachineFactory.h"
#include "rigvane/smallmachines/WheelLoader.h"
#include "rigvane/tests/support/MachineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>

using namespace rigvanetest;

namespace {

// A wrapped machine that records the render flags it is drawn with.
class DrawnMachine : public RecordingMachine {
public:
  void DrawPlanToDC(CDC*, COLORREF, MachineToWindowFn, void*) override
  {
    ++draws;
    drawnWith = *RenderFlags();
  }
  int draws = 0;
  DWORD drawnWith = 0xFFFFFFFF;
};

} // namespace

TEST(VirtualMachine, ItIsTheWrappedClassToEveryoneButHasNoMenuIcon)
{
  auto file = PlainMachineFile();
  struct Case {
    CMachine* wrapped;
    const wchar_t* identifier;
    UINT stringId;
  };
  const Case cases[] = {
      {new CWheelLoader(L"Loader", *file), L"Wheel Loader", 14280},
      {new CCustomMachine(L"Custom", *file), L"Custom Machine", 13317},
  };
  for (const Case& c : cases) {
    CVirtualMachine machine(c.wrapped);
    EXPECT_EQ(machine.Machine(), c.wrapped);
    EXPECT_EQ(machine.Identifier(), CString(c.identifier));
    EXPECT_EQ(machine.StringID(), c.stringId);
    EXPECT_EQ(machine.PlatformOK(), c.wrapped->PlatformOK());
    EXPECT_EQ(machine.MenuIconID(), 0u);
    // Its name is its own base's, not the wrapped machine's.
    EXPECT_TRUE(machine.Name().IsEmpty());
  }
}

TEST(VirtualMachine, ItAnswersAsAMachineWithNothingThere)
{
  CVirtualMachine machine(new RecordingMachine());
  EXPECT_EQ(machine.HorizontalOffset(), 2e-308);
  EXPECT_EQ(machine.VerticalOffset(), 2e-308);
  EXPECT_TRUE(machine.OpenComms());
  EXPECT_TRUE(machine.CloseComms());
  EXPECT_TRUE(machine.CalcControlData());
  EXPECT_FALSE(machine.CanUseGPS() || machine.CanUsepzGPS() || machine.CanUsePrism());
  EXPECT_FALSE(machine.SensorMidMountOK(L"GPS") || machine.SensorTopOfPoleOK(L"GPS"));
  EXPECT_FALSE(machine.KeyPressed('a'));
  EXPECT_FALSE(machine.CanStakeoutPoint());
  std::vector<MenuTree> menus;
  EXPECT_EQ(machine.GetControlMenuIDs(700, menus), 700);
  EXPECT_EQ(machine.GetToolMenuIDs(800, menus), 800);
  EXPECT_TRUE(menus.empty());
  std::vector<CSensorButton*> buttons(3, nullptr);
  machine.GetSensorButtons(buttons);
  EXPECT_TRUE(buttons.empty());
  CSensorAdjustDlg* dialog = reinterpret_cast<CSensorAdjustDlg*>(&machine);
  EXPECT_FALSE(machine.GetSensorAdjustDialog(nullptr, &dialog, nullptr, 0));
  EXPECT_EQ(dialog, nullptr);
}

TEST(VirtualMachine, DrawingClearsOutlineAndCrossHairsAndRestoresTheFlags)
{
  for (DWORD flags : {0x0u, 0x1u, 0x2u, 0x3u, 0x15u, 0xF2u}) {
    auto* wrapped = new DrawnMachine();
    CVirtualMachine machine(wrapped);
    *wrapped->RenderFlags() = flags;
    machine.DrawPlanToDC(nullptr, 0, nullptr, nullptr);
    EXPECT_EQ(wrapped->draws, 1);
    EXPECT_EQ(wrapped->drawnWith, flags & ~0x3u) << flags;
    EXPECT_EQ(*wrapped->RenderFlags(), flags) << flags;
  }
}

TEST(VirtualMachine, ItsWindowListHoldsAWindowOnceAndIgnoresAnUnlistedOne)
{
  MachineWindows windows;
  CWnd* listed = windows.Make();
  CWnd* other = windows.Make();
  auto* wrapped = new RecordingMachine();
  CVirtualMachine machine(wrapped);
  machine.Attach(listed);
  machine.Attach(listed);
  machine.Detach(other);
  machine.NotifyAll(MM_SENSORS_CHANGED, 0, 0);
  ASSERT_TRUE(windows.PumpUntil([&] { return windows.Count(listed, MM_SENSORS_CHANGED) >= 1; }));
  // Posted once to the listed window, never to the other; the wrapped machine lists neither.
  windows.Pump();
  EXPECT_EQ(windows.Count(listed, MM_SENSORS_CHANGED), 1u);
  EXPECT_EQ(windows.Count(other, MM_SENSORS_CHANGED), 0u);
  EXPECT_TRUE(wrapped->AttachedWindows().empty());

  machine.Detach(listed);
  machine.NotifyAll(MM_OFFSET_CHANGE, 0, 0);
  windows.Pump();
  EXPECT_EQ(windows.Count(listed, MM_OFFSET_CHANGE), 0u);
}

TEST(VirtualMachine, ASimulationStepWithoutASimulatorChangesNothing)
{
  auto* wrapped = new RecordingMachine();
  CVirtualMachine machine(wrapped);
  CGeoPoint before;
  double bearing = 0.0;
  wrapped->GetPositionAndBearing(before, bearing);
  machine.EmulatePositionChangeEvent();
  CGeoPoint after;
  wrapped->GetPositionAndBearing(after, bearing);
  EXPECT_EQ(after.Northing(), before.Northing());
  EXPECT_EQ(after.Easting(), before.Easting());
  EXPECT_EQ(wrapped->passes3D.load(), 0);
  EXPECT_EQ(wrapped->controlData.load(), 0);
}

TEST(VirtualMachine, ASimulationStepMovesTheWrappedMachineToItsSimulatorsPosition)
{
  simtest::ScopedLocalization localization(simtest::ScopedLocalization::Calibrated);
  auto file = PlainMachineFile();
  dovreltest::SteppedClock clock;
  auto* wrapped = new RecordingMachine(L"Test", *file);
  // The simulator outlives the machines that point at it.
  auto simulator = MakeSimulator(L"GPS", *file, wrapped->PositionEvent(), CGeoPoint(5.0, 5.0, 12.0), &clock);
  wrapped->AddPositionSensor(simulator.get(), true);
  {
    CVirtualMachine machine(wrapped);
    EXPECT_EQ(simulator->GetCommsState(), COMMS_CONNECTED) << "made virtual after its comms closed";
    simulator->SetSimulatorVelocity(2.0);
    CGeoPoint start;
    ASSERT_TRUE(simulator->GetPosition(start));

    machine.EmulatePositionChangeEvent();
    CGeoPoint driven;
    ASSERT_TRUE(simulator->GetPosition(driven));
    // The simulator took its step (the antenna and its centre of rotation lie apart, so the
    // antenna's move is not the speed itself).
    EXPECT_GT(std::hypot(driven.Northing() - start.Northing(), driven.Easting() - start.Easting()), 0.5);
    CGeoPoint position;
    double bearing = 0.0;
    wrapped->GetPositionAndBearing(position, bearing);
    EXPECT_EQ(position.Northing(), driven.Northing());
    EXPECT_EQ(position.Easting(), driven.Easting());
    EXPECT_EQ(position.Elevation(), driven.Elevation());
    EXPECT_EQ(wrapped->passes3D.load(), 1);
    EXPECT_EQ(wrapped->controlData.load(), 1);
    // The virtual machine's own position stays its base's.
    CGeoPoint own;
    machine.GetPositionAndBearing(own, bearing);
    EXPECT_NE(own.Northing(), driven.Northing());
    wrapped->ShutDownEventThread(false);
  }
}

TEST(VirtualMachine, TheFactoryWrapsTheFilesMachineUnderItsIdentifierAndName)
{
  CXMLMachineFile fixture;
  const std::filesystem::path path = std::filesystem::path(VELMORA_TEST_DATA) / "CustomMachineRig.mx3";
  ASSERT_TRUE(fixture.ReadFromFile(CString(path.wstring().c_str())));
  XMLMachine header;
  ASSERT_TRUE(fixture.ExtractHeader(header, 0));
  std::unique_ptr<CVirtualMachine> machine(
      CMachineFactory::Instance()->CreateVirtualMachine(header.Name, &fixture));
  CMachineFactory::DestroyInstance();
  ASSERT_NE(machine, nullptr);
  EXPECT_EQ(machine->Identifier(), header.Type);
  ASSERT_NE(dynamic_cast<CCustomMachine*>(machine->Machine()), nullptr);
  EXPECT_EQ(machine->Machine()->Name(), header.Name);
  EXPECT_TRUE(machine->Machine()->IsVirtualMachine());
  // Switched into simulation: its receiver is a simulator now.
  ASSERT_FALSE(machine->Machine()->PositionSensors().empty());
  EXPECT_TRUE(machine->Machine()->PrimarySensor()->Simulator());
}

// The default machine: a machine file of a type no creator knows makes it; it draws the 10 m
// placeholder square, offers no pages, menus, buttons, points or control data, never writes its
// file, and its event thread runs and stops cleanly.
#include "rigvane/machine/DefaultMachine.h"

#include "dovrel/sensor/MenuTree.h"
#include "morvath/Geo7PTrans.h"
#include "rigvane/machine/MachineDrawing.h"
#include "rigvane/tests/support/CustomMachineTestSupport.h"
#include "rigvane/tests/support/MachineDrawingTestSupport.h"
#include "rigvane/tests/support/MachineTestSupport.h"

#include <gtest/gtest.h>

namespace default_machine_test {
namespace {

using namespace rigvanetest;

// Checks a machine that does nothing by giving it input a working machine would change and
// asserting that the input comes back untouched or emptied. Machines come either from MachineFor,
// which picks the class from the file, or straight from the CDefaultMachine constructor. Both take
// the file by reference, so each test declares the file first and the machine is destroyed before
// it.
constexpr COLORREF kDefaultBack = RGB(0, 0, 64);

// Name and type differ on purpose, so a test can tell which of the two a machine reports.
std::unique_ptr<CXMLMachineFile> UnknownTypeFile()
{
  MachineFileSpec spec;
  spec.header.Name = L"Crane 12";
  spec.header.Type = L"Tower Crane";
  return MakeMachineFile(spec);
}

TEST(DefaultMachine, AFileOfAnUnknownTypeMakesTheDefaultMachine)
{
  auto file = UnknownTypeFile();
  auto machine = custommachinetest::MachineFor(*file);
  // The cast also gives null for a null machine, so this one assertion guards every dereference
  // below.
  ASSERT_NE(dynamic_cast<CDefaultMachine*>(machine.get()), nullptr);
  // The identifier is the class's own and not the file's "Tower Crane", while the name does come
  // from the file header.
  EXPECT_EQ(machine->Identifier(), CString(L"Default"));
  EXPECT_EQ(machine->Name(), CString(L"Crane 12"));
  EXPECT_EQ(machine->StringID(), 0u);
  EXPECT_EQ(machine->MenuIconID(), 0u);
  EXPECT_TRUE(machine->PlatformOK());
  EXPECT_TRUE(machine->PositionSensors().empty());
}

TEST(DefaultMachine, ItDrawsARedTenMetreSquareWithAWhiteOutlineAndItsOutlineLine)
{
  auto file = UnknownTypeFile();
  CDefaultMachine machine(L"Crane 12", *file);
  CGeo7PTrans identity;
  // 4 pixels a metre from (10, 10): x = 10 + 4 east, y = 10 + 4 north.
  drawtest::Canvas square(64, 64, kDefaultBack);
  ASSERT_EQ(machine.Drawing(0)->ShapeCount(), 1);
  machine.Drawing(0)->Draw(square.Dc(), kDefaultBack, identity, 1.0, 0.0, 4.0, 10, 10);
  // The square spans pixels 10 to 10 + 4 * 10 = 50. The white outline covers 10 and 50, which
  // leaves red from 11 to 49, both ends included.
  const drawtest::Box red = square.BoxOf(RGB(255, 0, 0));
  ASSERT_FALSE(red.Empty());
  EXPECT_EQ(red.left, 11) << square.Picture(RGB(255, 0, 0));
  EXPECT_EQ(red.top, 11);
  EXPECT_EQ(red.right, 49);
  EXPECT_EQ(red.bottom, 49);
  for (const POINT corner : {POINT{10, 10}, POINT{50, 10}, POINT{50, 50}, POINT{10, 50}})
    EXPECT_EQ(square.At(corner.x, corner.y), RGB(255, 255, 255)) << corner.x << "," << corner.y;
  // One point lies before the origin and the other five pixels past the east edge at 50, so a fill
  // that spills over either side shows.
  EXPECT_EQ(square.At(5, 5), kDefaultBack);
  EXPECT_EQ(square.At(55, 30), kDefaultBack);

  // The second drawing: the same square as a line, nothing filled.
  drawtest::Canvas line(64, 64, kDefaultBack);
  ASSERT_EQ(machine.Drawing(1)->ShapeCount(), 1);
  EXPECT_TRUE(machine.Drawing(1)->IsPolyline(0));
  machine.Drawing(1)->Draw(line.Dc(), kDefaultBack, identity, 1.0, 0.0, 4.0, 10, 10);
  // With no outline over it, the line itself lies on the edges, so its box is the full 10 to 50
  // where the red fill gave 11 to 49.
  const drawtest::Box olive = line.BoxOf(RGB(192, 192, 0));
  EXPECT_EQ(olive.left, 10);
  EXPECT_EQ(olive.top, 10);
  EXPECT_EQ(olive.right, 50);
  EXPECT_EQ(olive.bottom, 50);
  EXPECT_EQ(line.At(30, 30), kDefaultBack);
  EXPECT_EQ(line.Count(RGB(255, 0, 0)), 0);
}

TEST(DefaultMachine, ItOffersNoPagesButtonsMenusPointsOrControlData)
{
  auto file = UnknownTypeFile();
  CDefaultMachine machine(L"Crane 12", *file);

  // The lists start with null entries because the call must empty them; an already empty list
  // would pass even if it were ignored.
  std::vector<CRigvanePage*> pages{nullptr, nullptr};
  machine.GetSetupPages(pages, L"CGPS", SensorMountPoint{}, nullptr);
  EXPECT_TRUE(pages.empty());
  std::vector<CSensorButton*> buttons{nullptr};
  machine.GetSensorButtons(buttons);
  EXPECT_TRUE(buttons.empty());
  // Templates go in through both overloads before the list is populated and asked for again, so a
  // machine that kept either would return a button here.
  machine.AddButtonTemplate(nullptr, 13001u);
  std::vector<unsigned> templates{13001u, 13002u};
  machine.AddButtonTemplate(nullptr, templates, true);
  machine.PopulateSensorButtonList();
  machine.GetSensorButtons(buttons);
  EXPECT_TRUE(buttons.empty());

  // Every menu keeps what it held and hands back the first free id.
  std::vector<MenuTree> menus(1);
  menus[0].commandId = 7;
  // Each call gets a different first id, so an answer that is fixed or belongs to another menu
  // fails.
  EXPECT_EQ(machine.GetControlMenuIDs(300, menus), 300);
  EXPECT_EQ(machine.GetToolMenuIDs(301, menus), 301);
  EXPECT_EQ(machine.GetContextMenuIDs(ContextSource(9), 302, menus), 302);
  EXPECT_EQ(machine.GetSetupMenuIDs(303, menus), 303);
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(menus[0].commandId, 7u);
  CWnd* dialog = nullptr;
  unsigned result = 0;
  bool save = false;
  for (unsigned id : {0u, 300u, 301u}) {
    EXPECT_FALSE(machine.MenuRequest(id, &dialog, nullptr, 0, result));
    EXPECT_FALSE(machine.EndMenuRequest(id, 1, save));
  }
  EXPECT_EQ(dialog, nullptr);
  EXPECT_FALSE(save);

  // The points given keep their values.
  CGeoPoint point(1.0, 2.0, 3.0);
  EXPECT_FALSE(machine.PrimaryPointOfInterest(point, true));
  EXPECT_EQ(point.Northing(), 1.0);
  // The arguments are northing, easting, elevation. Nine different values, with another coordinate
  // read from each point, would expose points or axes that were swapped.
  CGeoPoint plan(4.0, 5.0, 6.0), profile(7.0, 8.0, 9.0), section(10.0, 11.0, 12.0);
  machine.GetViewPoints(plan, profile, section);
  EXPECT_EQ(plan.Easting(), 5.0);
  EXPECT_EQ(profile.Elevation(), 9.0);
  EXPECT_EQ(section.Northing(), 10.0);

  EXPECT_FALSE(machine.CalcControlData());
  EXPECT_FALSE(machine.CanDoAutoTopoSurvey());
  EXPECT_FALSE(machine.StartSimulator());
  EXPECT_TRUE(machine.PositionSensors().empty());
}

TEST(DefaultMachine, ItNeverWritesItsFile)
{
  custommachinetest::ScratchFolder folder("defaultmachine");
  auto file = UnknownTypeFile();
  const CString path = folder.PathText("crane.mx3");
  ASSERT_TRUE(file->WriteToFile(path, true));
  const std::string before = custommachinetest::FileBytes(folder.Path("crane.mx3"));
  // Without this check, two empty reads would compare equal below and prove nothing.
  ASSERT_FALSE(before.empty());

  auto machine = custommachinetest::MachineFor(*file);
  // The new name makes the machine differ from its file, so a save that did write would have
  // something to change.
  machine->ChangeName(L"Crane 13");
  for (bool reapply : {false, true}) {
    EXPECT_FALSE(machine->SaveXML(path, reapply));
    EXPECT_FALSE(machine->SaveXML(reapply));
  }
  EXPECT_EQ(custommachinetest::FileBytes(folder.Path("crane.mx3")), before);
  // Nor does it make a file where there was none.
  EXPECT_FALSE(machine->SaveXML(folder.PathText("new.mx3"), true));
  EXPECT_FALSE(std::filesystem::exists(folder.Path("new.mx3")));
}

TEST(DefaultMachine, ItsEventThreadTellsTheWindowsAndStopsWithTheMachine)
{
  auto file = UnknownTypeFile();
  // Clock and windows are declared before the machine, so they outlive its thread even when a
  // failed assertion leaves the test early.
  MachineClock clock;
  MachineWindows windows;
  CWnd* window = windows.Make();
  auto machine = std::make_unique<CDefaultMachine>(L"Crane 12", *file);
  MachineEventTiming timing;
  timing.IdleTimeout = 600000; // no idle passes
  // Timing and clock are set before OpenComms, since the thread is already running once that call
  // returns.
  machine->SetEventTiming(timing);
  machine->SetEventClock(&clock);
  machine->Attach(window);
  machine->OpenComms();
  ASSERT_TRUE(machine->EventThreadRunning());
  // Each signal waits for its message before the next one. Setting an event that is still
  // signalled has no effect, so three signals in a row could merge into fewer passes.
  for (int pass = 1; pass <= 3; ++pass) {
    ::SetEvent(machine->PositionEvent());
    ASSERT_TRUE(windows.PumpUntil([&] { return windows.Count(window, MM_GUIDANCE_UPDATED) >= size_t(pass); }));
  }
  // Destroyed with its thread running: the thread stops before the machine's answers go.
  machine.reset();
}

} // namespace
} // namespace default_machine_test

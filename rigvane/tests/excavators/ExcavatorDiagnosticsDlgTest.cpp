// The excavator's diagnostics tabs on the headless screen over an excavator made from a fixture
// file, with hub sensors whose readings the test sets: the excavator tab's sensor angles with the
// record's offsets and the rolls' sign reversed, a missing, offline or unreadable sensor leaving
// only its own fields empty, the joint angles, bearing and laser offsets without any sensor, the
// refresh on the tab's timer; the joint tab's pivots and middle edge in both frames; the machine
// interface tab blanking everything and keeping its second check box across a close.
#include "rigvane/excavators/ExcavatorDiagnosticsDlg.h"

#include "dovrel/implement/ExcavatorAttachment.h"
#include "dovrel/tests/dialogs/DialogsTestSupport.h"
#include "rigvane/excavators/Excavator.h"
#include "rigvane/tests/excavators/DiagnosticsTabHost.h"
#include "rigvane/tests/excavators/ExcavatorTestSupport.h"
#include "rigvane/tests/support/FakeHubSensors.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace excavator_diagnostics_test {

using Tab = CExcavatorDiagnosticsDlg;
using Joints = CExcavatorJointDiagnosticsDlg;
using Interface = CExcavatorKomatsuDiagnosticsDlg;
using excavatortest::OpenExcavator;
constexpr double kUnset = 2e-308;

class ExcavatorDiagnosticsTest : public dialogtest::DialogsFixture {
protected:
  void SetUp() override
  {
    DialogsFixture::SetUp();
    file = excavatortest::ExcavatorFile();
    machine = OpenExcavator::FromFile(*file);
    XMLExcavator& r = machine->Record();
    r.BodySensorPitchOffset = 0.01;
    r.BodySensorRollOffset = 0.02;
    r.BoomSensorPitchOffset = 0.03;
    r.BoomSensorRollOffset = 0.04;
    r.StickSensorPitchOffset = 0.05;
    r.StickSensorRollOffset = 0.06;
    r.BucketSensorPitchOffset = 0.07;
    r.BucketSensorRollOffset = 0.08;
    machine->Pose(0.5, 0.0, -0.2, -1.0, 0.1);
    machine->SetBody(0.05, -0.03);
    machine->SetBearing(1.25);
    host = std::make_unique<excavatortest::DiagnosticsTabHost>();
    ASSERT_NE(host->Window(), nullptr);
  }
  void TearDown() override
  {
    host.reset();
    dlgtest::Pump();
    machine.reset();
    DialogsFixture::TearDown();
  }
  std::array<vendrak::CAttitudeSensor*, Tab::kRoles> Sensors()
  {
    return {&body, &boom, &secondary, &stick, &bucket, &tilt};
  }
  template <class Dlg> void Show(Dlg& dlg)
  {
    ASSERT_TRUE(dlg.Create(Dlg::IDD, host->Parent()));
    dlg.ShowWindow(SW_SHOW);
    dlgtest::Pump();
  }
  static void Timer(CWnd& dlg, UINT_PTR id)
  {
    ::SendMessageW(dlg.m_hWnd, WM_TIMER, id, 0);
    dlgtest::Pump();
  }

  std::unique_ptr<excavatortest::DiagnosticsTabHost> host;
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<OpenExcavator> machine;
  rigvanetest::FakeTiltSensor body, boom, secondary, stick, bucket, tilt;
};

TEST_F(ExcavatorDiagnosticsTest, WithoutSensorsTheTabStillShowsOrientationJointsAndLaserOffsets)
{
  Tab tab(machine.get(), {}, nullptr);
  Show(tab);
  EXPECT_DOUBLE_EQ(tab.Value(Tab::kOrientation), machine->Bearing());
  EXPECT_DOUBLE_EQ(tab.Value(Tab::kBoomJoint), 0.5 - 0.05);
  EXPECT_DOUBLE_EQ(tab.Value(Tab::kStickJoint), -0.2 - 0.5);
  EXPECT_DOUBLE_EQ(tab.Value(Tab::kBucketJoint), -1.0 + 0.2);
  EXPECT_DOUBLE_EQ(tab.Value(Tab::kTiltJoint), 0.1);
  EXPECT_EQ(tab.Value(Tab::kLaserRaw), machine->HobriskLaserOffsetRaw());
  EXPECT_EQ(tab.Value(Tab::kLaserPlumb), machine->HobriskLaserOffsetPlumb());
  EXPECT_EQ(tab.Value(Tab::kCompass), machine->CompassRawHeading());
  for (UINT id : {Tab::kBodyPitch, Tab::kBodyRoll, Tab::kBoomPitch, Tab::kBoomRoll, Tab::kStickPitch,
                  Tab::kStickRoll, Tab::kBucketPitch, Tab::kBucketRoll, Tab::kTiltPitch, Tab::kTiltRoll})
    EXPECT_EQ(tab.Value(id), kUnset) << id;
  EXPECT_FALSE(Text(Item(tab, Tab::kBoomJoint)).empty()) << "the joint angle is on the screen";
  EXPECT_TRUE(Text(Item(tab, Tab::kBodyPitch)).empty()) << "a missing sensor shows nothing";
}

TEST_F(ExcavatorDiagnosticsTest, SensorAnglesTakeTheRecordsOffsetsAndRollsShowReversed)
{
  struct Case {
    const char* name;
    std::function<void()> set;
    // Body pitch and roll, boom, stick, bucket and tilt pitch and roll (2e-308: empty).
    std::array<double, 10> shown;
  };
  const float p = 0.25F, r = -0.125F;
  const double P = p, R = r;
  const Case cases[] = {
      {"all read",
       [&] {
         for (rigvanetest::FakeTiltSensor* s : {&body, &boom, &stick, &bucket, &tilt})
           s->Set(p, r);
       },
       {P + 0.01, -(R + 0.02), P + 0.03, -(R + 0.04), P + 0.05, -(R + 0.06), P + 0.07, -(R + 0.08), P, -R}},
      {"the body's combined read fails: both body fields empty, the boom still shown",
       [&] {
         body.Set(p, r, true, true, false);
         boom.Set(p, r);
       },
       {kUnset, kUnset, P + 0.03, -(R + 0.04), kUnset, kUnset, kUnset, kUnset, kUnset, kUnset}},
      {"the stick's roll fails: its pitch shows",
       [&] { stick.Set(p, r, true, true, false); },
       {kUnset, kUnset, kUnset, kUnset, P + 0.05, kUnset, kUnset, kUnset, kUnset, kUnset}},
      {"offline sensors show nothing",
       [&] {
         bucket.Set(p, r, false);
         tilt.Set(p, r);
       },
       {kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, P, -R}},
  };
  const UINT ids[] = {Tab::kBodyPitch, Tab::kBodyRoll,    Tab::kBoomPitch,  Tab::kBoomRoll,  Tab::kStickPitch,
                      Tab::kStickRoll, Tab::kBucketPitch, Tab::kBucketRoll, Tab::kTiltPitch, Tab::kTiltRoll};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (rigvanetest::FakeTiltSensor* s : {&body, &boom, &secondary, &stick, &bucket, &tilt})
      s->Set(0.0F, 0.0F, true, false, false);
    c.set();
    Tab tab(machine.get(), Sensors(), nullptr);
    Show(tab);
    for (std::size_t i = 0; i < std::size(ids); ++i) {
      if (c.shown[i] == kUnset)
        EXPECT_EQ(tab.Value(ids[i]), kUnset) << ids[i];
      else
        EXPECT_NEAR(tab.Value(ids[i]), c.shown[i], 1e-7) << ids[i];
    }
    tab.DestroyWindow();
  }
}

TEST_F(ExcavatorDiagnosticsTest, TheTabsTimerRefreshesTheValuesUntilItCloses)
{
  boom.Set(0.1F, 0.0F);
  Tab tab(machine.get(), Sensors(), nullptr);
  Show(tab);
  EXPECT_NEAR(tab.Value(Tab::kBoomPitch), 0.1 + 0.03, 1e-7);
  boom.Set(0.2F, 0.0F);
  machine->Pose(0.7, 0.0, -0.2, -1.0, 0.1);
  EXPECT_NEAR(tab.Value(Tab::kBoomPitch), 0.1 + 0.03, 1e-7) << "nothing changes between ticks";
  Timer(tab, Tab::kTimer);
  EXPECT_NEAR(tab.Value(Tab::kBoomPitch), 0.2 + 0.03, 1e-7);
  EXPECT_DOUBLE_EQ(tab.Value(Tab::kBoomJoint), 0.7 - 0.05);
  Timer(tab, Tab::kTimer + 1); // another timer is not the refresh
  boom.Set(0.3F, 0.0F);
  Timer(tab, Interface::kTimer);
  EXPECT_NEAR(tab.Value(Tab::kBoomPitch), 0.2 + 0.03, 1e-7);
}

TEST_F(ExcavatorDiagnosticsTest, TheJointTabShowsThePivotsAndTheMiddleEdgeInBothFrames)
{
  CGeoPoint antenna(5000.0, 3000.0, 120.0);
  machine->UpdatePosition(antenna, 1.25, 0.0, -0.03, 0.05);
  machine->Pose(0.5, 0.0, -0.2, -1.0, 0.1);
  machine->ComputePoints();
  Joints tab(machine.get(), nullptr);
  Show(tab);
  CGeoPoint frame[3], grid[3];
  machine->GetPivotPoints(frame[0], frame[1], frame[2], false);
  machine->GetPivotPoints(grid[0], grid[1], grid[2], true);
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const auto& f = Joints::kPoints[2 * i];
    const auto& g = Joints::kPoints[2 * i + 1];
    EXPECT_DOUBLE_EQ(tab.Value(f[0]), frame[i].Northing());
    EXPECT_DOUBLE_EQ(tab.Value(f[1]), frame[i].Easting());
    EXPECT_DOUBLE_EQ(tab.Value(f[2]), frame[i].Elevation());
    EXPECT_DOUBLE_EQ(tab.Value(g[0]), grid[i].Northing());
    EXPECT_DOUBLE_EQ(tab.Value(g[1]), grid[i].Easting());
    EXPECT_DOUBLE_EQ(tab.Value(g[2]), grid[i].Elevation());
  }
  EXPECT_NE(frame[0].Northing(), grid[0].Northing()) << "the two frames differ here";
  CGeoPoint edge;
  ASSERT_NE(machine->Attachment(), nullptr);
  ASSERT_TRUE(machine->Attachment()->MidEdge(edge, true));
  EXPECT_DOUBLE_EQ(tab.Value(Joints::kPoints[7][2]), edge.Elevation());
  const double angles[] = {0.05, -0.03, 0.5, 0.0, -0.2, -1.0};
  for (std::size_t i = 0; i < Joints::kAngles.size(); ++i)
    EXPECT_DOUBLE_EQ(tab.Value(Joints::kAngles[i]), angles[i]) << Joints::kAngles[i];
  EXPECT_EQ(tab.TabName(), L"Joint");
}

TEST_F(ExcavatorDiagnosticsTest, TheInterfaceTabBlanksItsFieldsAndKeepsItsSecondCheckAcrossAClose)
{
  Interface tab(machine.get(), nullptr);
  Show(tab);
  EXPECT_EQ(tab.TabName(), L"Komatsu");
  ::SendMessageW(Item(tab, Interface::kSecondCheck), BM_SETCHECK, BST_CHECKED, 0);
  tab.DestroyWindow();
  EXPECT_TRUE(tab.KeptSecondCheck());
  Show(tab);
  EXPECT_EQ(::SendMessageW(Item(tab, Interface::kSecondCheck), BM_GETCHECK, 0, 0), BST_CHECKED)
      << "given back when the window opens again";
  Timer(tab, Interface::kTimer);
  EXPECT_EQ(::SendMessageW(Item(tab, Interface::kSecondCheck), BM_GETCHECK, 0, 0), BST_UNCHECKED)
      << "every refresh clears it";
  EXPECT_EQ(tab.Value(Interface::kHeading), kUnset);
  for (UINT id : Interface::kAngles)
    EXPECT_EQ(tab.Value(id), kUnset) << id;
  for (UINT id : Interface::kDistances) {
    EXPECT_EQ(tab.Value(id), kUnset) << id;
    EXPECT_TRUE(Text(Item(tab, id)).empty()) << id;
  }
  tab.DestroyWindow();
  EXPECT_FALSE(tab.KeptSecondCheck());
}

// The event thread writes the body pitch and the boom angle in one pass; the tab reads them
// between passes, so the boom-body joint angle it shows is always that of one pass (here 0).
TEST_F(ExcavatorDiagnosticsTest, TheTabReadsTheAnglesOfOnePassWhileTheEventThreadWrites)
{
  machine->SetBody(0.0, 0.0);
  machine->Pose(0.0, 0.0, 0.0, 0.0, 0.0);
  Tab tab(machine.get(), {}, nullptr);
  Show(tab);
  std::atomic<bool> stop{false};
  std::thread passes([&] {
    for (int i = 0; !stop.load(); ++i) {
      CSingleLock pass(&machine->EventProcessingLock(), TRUE);
      const double angle = 0.001 * (i % 1000);
      machine->SetBody(angle, 0.0);
      machine->Pose(angle, 0.0, angle, angle, 0.0);
    }
  });
  int torn = 0;
  for (int tick = 0; tick < 300; ++tick) {
    Timer(tab, Tab::kTimer);
    if (tab.Value(Tab::kBoomJoint) != 0.0 || tab.Value(Tab::kStickJoint) != 0.0)
      ++torn;
  }
  stop = true;
  passes.join();
  EXPECT_EQ(torn, 0) << "ticks that showed angles of two passes";
}

TEST(ExcavatorDiagnosticsTabs, AreRuntimeClassesMadeByName)
{
  for (const char* name :
       {"CExcavatorDiagnosticsDlg", "CExcavatorJointDiagnosticsDlg", "CExcavatorKomatsuDiagnosticsDlg",
        "CExcavatorCalibrationDiagnosticsDlg", "CKomatsuDiagnosticsDlg", "CKomatsuKordelDiagnosticsDlg"}) {
    SCOPED_TRACE(name);
    CRuntimeClass* runtime = CRuntimeClass::FromName(name);
    ASSERT_NE(runtime, nullptr);
    std::unique_ptr<CObject> made(runtime->CreateObject());
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(VU21TabDialog)));
  }
}

} // namespace excavator_diagnostics_test

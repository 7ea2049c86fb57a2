// The calibration tab over an excavator made from a fixture file on the headless screen: the
// boom pivot to bucket distances; on a site without slew nothing else shows, with slew the slew
// record's first integer, the next four as two lower-case hex digits (third, second, fourth,
// fifth) and its five values. The site's slew setting is the tab's seam here (the site is the
// process's).
#include "rigvane/excavators/ExcavatorCalibrationDiagnosticsDlg.h"

#include "dovrel/tests/dialogs/DialogsTestSupport.h"
#include "rigvane/tests/excavators/DiagnosticsTabHost.h"
#include "rigvane/tests/excavators/ExcavatorTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

namespace excavator_calibration_tab_test {

using Tab = CExcavatorCalibrationDiagnosticsDlg;

// The excavator with its slew record set by the test.
class SlewingExcavator : public excavatortest::OpenExcavator {
public:
  using OpenExcavator::OpenExcavator;
  void SetSlew(const std::array<int, 5>& ints, const std::array<double, 5>& values)
  {
    for (std::size_t i = 0; i < 5; ++i) {
      m_slewInts[i] = ints[i];
      m_slewDoubles[i] = values[i];
    }
  }
  // The body turned to `bearing` as a pass turns it: the heading, then the body frame at the
  // receiver's position (the attachment's points follow on the pass's next step).
  void TurnBody(double bearing)
  {
    SetBearing(bearing);
    CGeoPoint at;
    m_primarySensor->GetPosition(at);
    m_bodyTrans.Set(geo_nee{0.0, 0.0, 0.0}, 0.0, 0.0, bearing, at.Easting(), at.Northing(), at.Elevation(), 1.0,
                    0.0, 0.0);
  }
};

class ExcavatorCalibrationTabTest : public dialogtest::DialogsFixture {
protected:
  void SetUp() override
  {
    DialogsFixture::SetUp();
    file = excavatortest::ExcavatorFile();
    machine = std::make_unique<SlewingExcavator>(L"Digger", *file);
    machine->UpdateParametersFromXML(*file);
    machine->Pose(0.4, 0.0, -0.6, -1.2);
    machine->ComputePoints();
    machine->SetSlew({7, 0x1a, 0xff, 3, 0}, {1.0, 2.5, 3.0, 4.0, 5.0});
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
  void Open(Tab& tab, bool slew)
  {
    tab.SetSlewForTest(slew);
    ASSERT_TRUE(tab.Create(Tab::IDD, host->Parent()));
    tab.ShowWindow(SW_SHOW);
    dlgtest::Pump();
    ::SendMessageW(tab.m_hWnd, WM_TIMER, Tab::kTimer, 0);
    dlgtest::Pump();
  }
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<SlewingExcavator> machine;
  std::unique_ptr<excavatortest::DiagnosticsTabHost> host;
};

TEST_F(ExcavatorCalibrationTabTest, WithoutSlewOnlyTheThreeDistancesShow)
{
  for (const bool slew : {false, true}) {
    SCOPED_TRACE(slew);
    Tab tab(machine.get(), nullptr);
    Open(tab, slew);
    double h = 0, v = 0, s = 0;
    machine->CalculateBoomPivotToBucket(h, v, s);
    EXPECT_DOUBLE_EQ(tab.Distance(0), h);
    EXPECT_DOUBLE_EQ(tab.Distance(1), v);
    EXPECT_DOUBLE_EQ(tab.Distance(2), s);
    for (UINT id : Tab::kDistances)
      EXPECT_TRUE(::IsWindowVisible(Item(tab, id))) << id;
    for (UINT id : {Tab::kFirst, Tab::kHex[0], Tab::kHex[3], Tab::kValues[0], Tab::kValues[4]})
      EXPECT_EQ(::IsWindowVisible(Item(tab, id)) != FALSE, slew) << id;
    if (slew) {
      EXPECT_EQ(tab.First(), 7);
      EXPECT_EQ(tab.Hex(0), L"ff") << "the third integer first";
      EXPECT_EQ(tab.Hex(1), L"1a");
      EXPECT_EQ(tab.Hex(2), L"03");
      EXPECT_EQ(tab.Hex(3), L"00");
      for (int i = 0; i < 5; ++i)
        EXPECT_DOUBLE_EQ(tab.SlewValue(i),
                         (std::array<double, 5>{1.0, 2.5, 3.0, 4.0, 5.0})[static_cast<std::size_t>(i)]);
    } else {
      EXPECT_EQ(tab.SlewValue(0), 2e-308) << "the slew record is not read";
    }
    EXPECT_EQ(tab.TabName(), L"Calibration");
    tab.DestroyWindow();
  }
}

// A pass turns the body frame and then moves the attachment's points; the tab reads both between
// passes, so the pivot and the mid edge it measures belong to one pose: each reading is that of
// the body turned north or turned east, never a pivot of one and an edge of the other.
TEST_F(ExcavatorCalibrationTabTest, TheTabMeasuresOnePoseWhileTheEventThreadTurnsTheBody)
{
  constexpr double kEast = 1.5707963267948966;
  const auto measured = [&](double bearing) {
    machine->TurnBody(bearing);
    machine->ComputePoints();
    std::array<double, 3> d{};
    machine->CalculateBoomPivotToBucket(d[0], d[1], d[2]);
    return d;
  };
  const std::array<double, 3> north = measured(0.0), east = measured(kEast);
  // Turned, with the edge still where the north pose left it: what a torn reading shows.
  machine->TurnBody(0.0);
  machine->ComputePoints();
  machine->TurnBody(kEast);
  std::array<double, 3> torn{};
  machine->CalculateBoomPivotToBucket(torn[0], torn[1], torn[2]);
  ASSERT_GT(std::fabs(torn[0] - north[0]), 0.1) << "the fixture shows a torn reading";
  ASSERT_GT(std::fabs(torn[0] - east[0]), 0.1);
  machine->ComputePoints();

  Tab tab(machine.get(), nullptr);
  Open(tab, true);
  std::atomic<bool> stop{false};
  std::thread passes([&] {
    for (int i = 0; !stop.load(); ++i) {
      {
        CSingleLock pass(&machine->EventProcessingLock(), TRUE);
        machine->TurnBody(i % 2 == 0 ? 0.0 : kEast);
        std::this_thread::yield(); // a pass takes its time between the two steps
        machine->ComputePoints();
      }
      // Between passes the tab gets its turn, as the event thread waits for its next wake-up.
      std::this_thread::yield();
    }
  });
  const auto same = [&](const std::array<double, 3>& pose) {
    for (int i = 0; i < 3; ++i)
      if (std::fabs(tab.Distance(i) - pose[static_cast<std::size_t>(i)]) > 1e-6)
        return false;
    return true;
  };
  int mixed = 0;
  for (int tick = 0; tick < 300; ++tick) {
    ::SendMessageW(tab.m_hWnd, WM_TIMER, Tab::kTimer, 0);
    if (!same(north) && !same(east))
      ++mixed;
  }
  stop = true;
  passes.join();
  EXPECT_EQ(mixed, 0) << "ticks that measured from a pivot and an edge of two poses";
  EXPECT_EQ(tab.First(), 7) << "the slew record read in the same go";
  tab.DestroyWindow();
}

} // namespace excavator_calibration_tab_test

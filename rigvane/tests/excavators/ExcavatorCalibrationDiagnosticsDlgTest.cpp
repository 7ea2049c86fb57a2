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

#include <memory>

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

} // namespace excavator_calibration_tab_test

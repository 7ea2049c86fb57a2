// The machine interface's receiver tab: thousandths cut toward zero (the largest int, shown empty,
// for no value), the error and cylinder texts, a readout reaching its fields, and, over an
// unconnected receiver on the headless screen, the calibration entry empty while the table has
// none and every refresh leaving the receiver's own values.
#include "rigvane/excavators/KomatsuDiagnosticsDlg.h"

#include "dovrel/tests/dialogs/DialogsTestSupport.h"
#include "dovrel/tests/gnss/GPSTestSupport.h"
#include "rigvane/tests/excavators/DiagnosticsTabHost.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace komatsu_diagnostics_test {

using Tab = CKomatsuDiagnosticsDlg;
using komatsu_diagnostics::kNoValue;

TEST(KomatsuDiagnostics, ThousandthsAreCutTowardZero)
{
  // 1.2345 gives 1234.5 and is cut to 1234; -0.0019 gives -1.9 and becomes -1, where rounding down
  // would give -2. 3e6 would be 3e9 thousandths, beyond the largest 32-bit int of 2147483647, so
  // it yields kNoValue as the unset 2e-308 does.
  const struct {
    double value;
    int shown;
  } cases[] = {{1.2345, 1234}, {-0.0019, -1},      {0.0009, 0},
               {-2.5, -2500},  {2e-308, kNoValue}, {3e6, kNoValue}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(komatsu_diagnostics::Thousandths(c.value), c.shown);
  }
}

TEST(KomatsuDiagnostics, TheStatesHaveTheirTexts)
{
  // Codes 0 to 3 have texts. 4 and -1 lie just outside on either side and must give an empty
  // string for both kinds, not a null pointer, since a std::wstring is built from the result.
  const struct {
    int code;
    const wchar_t* error;
    const wchar_t* cylinder;
  } cases[] = {{0, L"Normal", L"Normal"},
               {1, L"Cylinder stroke reading abnormal", L"Lift cylinder"},
               {2, L"Komatsu CAN communication abnormal", L"Tilt cylinder"},
               {3, L"Machine trouble", L"Angle cylinder"},
               {4, L"", L""},
               {-1, L"", L""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(std::wstring(komatsu_diagnostics::ErrorText(c.code)), c.error);
    EXPECT_EQ(std::wstring(komatsu_diagnostics::CylinderText(c.code)), c.cylinder);
  }
}

class KomatsuDiagnosticsTabTest : public dialogtest::DialogsFixture {
protected:
  void SetUp() override
  {
    DialogsFixture::SetUp();
    // The receiver is built from a machine file with one serial record and is not connected by the
    // fixture, so what it returns is its own idle state.
    file = gnsstest::MachineFileWith(gnsstest::SerialRecord(9, {115200}));
    receiver = std::make_unique<gnsstest::TestGPS>(L"Body", *file, nullptr);
    host = std::make_unique<excavatortest::DiagnosticsTabHost>();
    ASSERT_NE(host->Window(), nullptr);
  }
  void TearDown() override
  {
    // The window host goes while the receiver still exists, and the pump runs between them, so
    // that no queued message is handled after the receiver is gone.
    host.reset();
    dlgtest::Pump();
    receiver.reset();
    DialogsFixture::TearDown();
  }
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<gnsstest::TestGPS> receiver;
  std::unique_ptr<excavatortest::DiagnosticsTabHost> host;
};

TEST_F(KomatsuDiagnosticsTabTest, AReadoutReachesItsFields)
{
  // No receiver and no Create here: Show has to fill the tab's values without any window, and they
  // are read back directly.
  Tab tab(nullptr, nullptr);
  KomatsuReceiverReadout r;
  r.apc = {1.5, 2.5, 3.5};
  r.right = {7.0, 8.0, 9.25};
  // A body point takes three consecutive fields and its scalar the fourth: 0.1234 becomes 123,
  // -0.5678 becomes -567, 2.0 becomes 2000, and the scalar 0.0416 becomes 41.
  r.body[1] = {0.1234, -0.5678, 2.0};
  r.scalars[1] = 0.0416;
  // One unset component is enough to check that its field becomes kNoValue rather than a 0 cut
  // from a tiny number.
  r.body[3] = {2e-308, 0.0, 1.0};
  r.errorStatus = 2;
  r.cylinder = 3;
  r.alarm = 5;
  r.bladeType = 4;
  r.flags = {true, false, true, false, true};
  tab.Show(r);
  EXPECT_EQ(tab.Real(13512), 1.5);
  EXPECT_EQ(tab.Real(13501), 9.25);
  EXPECT_EQ(tab.Integer(13714), 123) << "idler right, thousandths";
  EXPECT_EQ(tab.Integer(13715), -567);
  EXPECT_EQ(tab.Integer(13716), 2000);
  EXPECT_EQ(tab.Integer(13717), 41);
  EXPECT_EQ(tab.Integer(13949), kNoValue);
  EXPECT_EQ(tab.Integer(Tab::kErrorCode), 2);
  EXPECT_EQ(tab.Description(Tab::kErrorText), L"Komatsu CAN communication abnormal");
  EXPECT_EQ(tab.Description(Tab::kCylinderText), L"Angle cylinder");
  EXPECT_EQ(tab.Integer(Tab::kAlarm), 5);
  EXPECT_EQ(tab.Integer(Tab::kBladeType), 4);
  // The flags were set alternately from true, so the even indexes must be checked; a shifted or
  // swapped pair would show.
  for (std::size_t i = 0; i < Tab::kFlags.size(); ++i)
    EXPECT_EQ(tab.Checked(Tab::kFlags[i]), i % 2 == 0) << Tab::kFlags[i];
}

TEST_F(KomatsuDiagnosticsTabTest, WithoutATableEntryTheCalibrationValueIsEmpty)
{
  Tab tab(receiver.get(), nullptr);
  ASSERT_TRUE(tab.Create(Tab::IDD, host->Parent()));
  tab.ShowWindow(SW_SHOW);
  dlgtest::Pump();
  EXPECT_EQ(tab.TabName(), L"Komatsu");
  EXPECT_EQ(tab.Integer(Tab::kTableIndex), 0);
  // The value held is kNoValue while the control's text is empty, so both sides of the exchange
  // are checked.
  EXPECT_EQ(tab.Integer(Tab::kTableValue), kNoValue);
  EXPECT_TRUE(Text(Item(tab, Tab::kTableValue)).empty()) << "the largest int shows empty";
  EXPECT_EQ(Text(Item(tab, 14423)), L"Left");
  EXPECT_EQ(Text(Item(tab, 14589)), L"Right");
  ::SendMessageW(tab.m_hWnd, WM_TIMER, Tab::kTimer, 0);
  dlgtest::Pump();
  int code = -1, cylinder = -1, alarm = -1;
  // Expected codes come from the receiver after the timer message, so the test assumes no
  // particular idle code, only that the refresh copied what the receiver reports.
  receiver->GetVodozoriErrorStatus(code, cylinder, alarm);
  EXPECT_EQ(tab.Integer(Tab::kErrorCode), code);
  EXPECT_EQ(tab.Integer(Tab::kBladeType), receiver->GetVodozoriBladeType());
  EXPECT_EQ(tab.Integer(Tab::kTableValue), kNoValue);
  tab.DestroyWindow();
}

} // namespace komatsu_diagnostics_test

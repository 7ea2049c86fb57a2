// The tab of the maker's dozer's fifteen slope-system values: each value in its field, the eighth
// with its sign reversed, unset values empty, and the fields on the headless screen.
#include "rigvane/excavators/KomatsuD51DiagnosticsDlg.h"

#include "dovrel/tests/dialogs/DialogsTestSupport.h"
#include "rigvane/tests/excavators/DiagnosticsTabHost.h"

#include <gtest/gtest.h>

#include <memory>

namespace komatsu_d51_diagnostics_test {

using Tab = CKomatsuD51QelvtoWEDiagnosticsDlg;

// Creates the parent window host that the tab needs. A failed assertion in SetUp makes gtest skip
// the test body, so the tests can use host without checking it.
class KomatsuD51DiagnosticsTest : public dialogtest::DialogsFixture {
protected:
  void SetUp() override
  {
    DialogsFixture::SetUp();
    host = std::make_unique<excavatortest::DiagnosticsTabHost>();
    ASSERT_NE(host->Window(), nullptr);
  }
  void TearDown() override
  {
    // The reverse of SetUp: the host goes first, and the pump dispatches what its closing left
    // queued before the base fixture takes its own state down.
    host.reset();
    dlgtest::Pump();
    DialogsFixture::TearDown();
  }
  std::unique_ptr<excavatortest::DiagnosticsTabHost> host;
};

TEST_F(KomatsuD51DiagnosticsTest, EachValueGoesToItsFieldTheEighthNegated)
{
  Tab tab(nullptr, nullptr);
  ASSERT_TRUE(tab.Create(Tab::IDD, host->Parent()));
  // 2e-308 marks a value that is not set. It is only stored and copied, never computed, so an
  // exact comparison holds.
  for (UINT id : Tab::kFields)
    EXPECT_EQ(tab.Value(id), 2e-308) << "empty before any value";
  CVodozoriDozer::D51QelvtoWEData data;
  for (std::size_t n = 0; n < data.values.size(); ++n)
    data.values[n] = 0.1 * static_cast<double>(n + 1);
  data.values[9] = 2e-308; // the real stays empty
  tab.Show(data);
  // Show sets the tab's values; UpdateData(FALSE) then carries them into the controls, which the
  // text check below reads.
  tab.UpdateData(FALSE);
  for (std::size_t n = 0; n < data.values.size(); ++n) {
    SCOPED_TRACE(n + 1);
    // Index 7 is the eighth value: 0.1 * 8 = 0.8 goes in and -0.8 is expected. Index 9 keeps the
    // unset mark, and its control must have no text.
    const double expected = n == 9 ? 2e-308 : n == 7 ? -0.8 : 0.1 * static_cast<double>(n + 1);
    EXPECT_DOUBLE_EQ(tab.Value(Tab::kFields[n]), expected);
    EXPECT_EQ(Text(Item(tab, Tab::kFields[n])).empty(), n == 9) << "field " << Tab::kFields[n];
  }
  EXPECT_EQ(tab.TabName(), L"QelvtoKMT");
  tab.DestroyWindow();
}

TEST(KomatsuD51Diagnostics, IsARuntimeClassMadeByName)
{
  // FromName searches the registered MFC classes by their literal name, so renaming the class
  // breaks this lookup. CreateObject gives null unless the class supports dynamic creation; the
  // caller owns the object it makes.
  CRuntimeClass* runtime = CRuntimeClass::FromName("CKomatsuD51QelvtoWEDiagnosticsDlg");
  ASSERT_NE(runtime, nullptr);
  std::unique_ptr<CObject> made(runtime->CreateObject());
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(VU21TabDialog)));
}

} // namespace komatsu_d51_diagnostics_test

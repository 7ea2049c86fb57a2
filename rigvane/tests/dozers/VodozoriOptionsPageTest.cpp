// The Vodozori dozer's options page between two plain pages of a running setup wizard, left with
// the sheet's Next and Back and typed into by keys: its label and title, the three choices it
// fixes whatever the wizard held, and a rename written into the file's header that makes the
// machine need a rebuild (and a name left as it was does not).
#include "rigvane/dozers/VodozoriOptionsDlg.h"

#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "rigvane/tests/dozers/DozerPagesTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace vodozori_options_page_test {

using Options = CVodozoriOptionsDlg;

class VodozoriOptionsPageTest : public dozerpagestest::DozerPageFixture {
protected:
  std::wstring SheetTitle() const
  {
    wchar_t text[128] = {};
    ::GetWindowTextW(SheetHwnd(), text, 128);
    return text;
  }
  std::wstring HeaderName() const
  {
    XMLMachine header;
    EXPECT_TRUE(file->ExtractHeader(header, 0));
    return header.Name.GetString();
  }
  static void ExpectFixedChoices()
  {
    EXPECT_EQ(CRigvanePage::m_positionInput, CString(L"Kordel"));
    EXPECT_EQ(CRigvanePage::m_controlType, CString(L"Kordel"));
    EXPECT_EQ(CRigvanePage::m_sensorInput, CString(L"Orvan Squared"));
  }
};

TEST_F(VodozoriOptionsPageTest, ShowsTheNameAndFixesTheThreeChoices)
{
  Options& page = Make<Options>();
  Open();
  EXPECT_EQ(ItemText(Options::kNameLabel), L"Configuration name:");
  EXPECT_EQ(SheetTitle(), L"Komatsu Advanced Dozer");
  EXPECT_EQ(ItemText(Options::kName), L"Rig");
  EXPECT_EQ(page.InitialName(), CString(L"Rig"));
  ExpectFixedChoices();
  for (UINT combo : {Options::kPositionInput, Options::kControlInterface, Options::kAuxiliarySystem})
    EXPECT_FALSE(Shown(combo)) << combo;

  // Whatever the wizard holds meanwhile, the page fixes the choices again on activation and on
  // leaving.
  Next();
  ASSERT_EQ(Active(), 2);
  CRigvanePage::m_positionInput = L"Generic";
  CRigvanePage::m_controlType = L"Generic";
  CRigvanePage::m_sensorInput = L"Vendrak";
  Back();
  ASSERT_EQ(Active(), 1);
  ExpectFixedChoices();
  CRigvanePage::m_sensorInput = L"DO1";
  Next();
  ExpectFixedChoices();
  EXPECT_FALSE(page.ReloadRequired()) << "the name is as it was";
  EXPECT_EQ(HeaderName(), L"Rig");
  EXPECT_TRUE(boxes.empty());
}

TEST_F(VodozoriOptionsPageTest, ARenameIsWrittenAndNeedsAReloadARenameBackDoesNot)
{
  Options& page = Make<Options>();
  Open();
  Type(Options::kName, L"77");
  Next();
  ASSERT_EQ(Active(), 2);
  EXPECT_EQ(HeaderName(), L"77");
  EXPECT_EQ(CRigvanePage::m_machineName, CString(L"77"));
  EXPECT_TRUE(page.ReloadRequired());

  Back();
  ASSERT_EQ(Active(), 1);
  EXPECT_EQ(ItemText(Options::kName), L"77") << "the page reads the renamed header";
  // The old name back (letters are not on the test's key path: the edit's text is set).
  ::SetWindowTextW(::GetDlgItem(Page(), static_cast<int>(Options::kName)), L"Rig");
  Next();
  EXPECT_EQ(HeaderName(), L"Rig");
  EXPECT_FALSE(page.ReloadRequired()) << "back to the name read first";
}

} // namespace vodozori_options_page_test

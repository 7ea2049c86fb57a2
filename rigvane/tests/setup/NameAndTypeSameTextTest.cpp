// The setup wizard's first page on the headless screen with the machine factory's own types, two
// of which show the same text ("Bulldozer": the plain dozer and the one on the maker's own blade
// sensing): the type chosen by keys in the type list is the entry chosen, not the first of that
// text, so Next brings up that type's options page.
#include "rigvane/tests/setup/SetupTestSupport.h"

#include "rigvane/dozers/BullDozer.h"
#include "rigvane/dozers/DozerOptionsDlg.h"
#include "rigvane/dozers/VodozoriDozer.h"
#include "rigvane/dozers/VodozoriOptionsDlg.h"

#include <gtest/gtest.h>

namespace {

using namespace setuptest;

class NameAndTypeSameTextTest : public SetupWizardFixture {
protected:
  // The position of `identifier` in the page's type list; -1 when it is not listed.
  static int Position(const CString& identifier)
  {
    CXMLMachineFile probe;
    probe.NewDocument();
    std::vector<MachineTypePair> types;
    int index = -1;
    CMachineFactory::Instance()->GetMachineDisplayNames(L"Rig 1", probe, types, index);
    for (size_t i = 0; i < types.size(); ++i)
      if (types[i].first == identifier)
        return static_cast<int>(i);
    return -1;
  }
  // Moves the type list from the entry it shows to `target` with the arrow keys.
  void ChooseByKeys(int target)
  {
    HWND combo = ::GetDlgItem(FirstPage()->m_hWnd, CNameAndTypeDlg::kMachineType);
    ASSERT_NE(combo, nullptr);
    ::SetFocus(combo);
    dlgtest::Pump();
    int shown = static_cast<int>(::SendMessageW(combo, CB_GETCURSEL, 0, 0));
    for (; shown < target; ++shown)
      dlgtest::Key(VK_DOWN);
    for (; shown > target; --shown)
      dlgtest::Key(VK_UP);
    dlgtest::Pump();
    ASSERT_EQ(::SendMessageW(combo, CB_GETCURSEL, 0, 0), target);
  }
};

TEST_F(NameAndTypeSameTextTest, TheSecondOfTwoEqualTextsIsTheTypeChosen)
{
  const int bulldozer = Position(CBullDozer::StaticIdentifier());
  const int vodozori = Position(CVodozoriDozer::StaticIdentifier());
  ASSERT_GE(bulldozer, 0);
  ASSERT_GT(vodozori, bulldozer) << "the Vodozori dozer is listed after the bulldozer";
  file = MachineFile(CBullDozer::StaticIdentifier(), L"Rig 1");
  StartWizard();
  OpenModeless();
  ASSERT_NE(FirstPage(), nullptr);

  struct Step {
    int position;
    const wchar_t* type;
    bool vodozoriPage;
  };
  for (const Step& step : {Step{vodozori, L"VodozoriDozer", true}, Step{bulldozer, L"BullDozer", false},
                           Step{vodozori, L"VodozoriDozer", true}}) {
    SCOPED_TRACE(CStringA(step.type).GetString());
    ASSERT_EQ(ActiveIndex(), 0);
    ChooseByKeys(step.position);
    PressNext();
    ASSERT_EQ(ActiveIndex(), 1);
    EXPECT_EQ(SharedChoices::MachineType(), CString(step.type));
    CPropertyPage* options = ActivePage();
    EXPECT_EQ(dynamic_cast<CVodozoriOptionsDlg*>(options) != nullptr, step.vodozoriPage);
    EXPECT_EQ(dynamic_cast<CDozerOptionsDlg*>(options) != nullptr, !step.vodozoriPage);
    PressBack();
  }
}

} // namespace

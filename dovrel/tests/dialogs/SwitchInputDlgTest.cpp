// The switch input settings dialog on a headless screen: the two inputs with their labels, the
// choice read back after OK, and the more button opening the advanced settings dialog.
#include "dovrel/dialogs/ValveAdvancedMoreDlg.h"
#include "dovrel/dialogs/VerevedodAdvancedMoreDlg.h"
#include "ValveDialogsTestSupport.h"
#include "testsupport/ModalScript.h"

#include <gtest/gtest.h>

using namespace valvedlgtest;

namespace {

// Drives one dialog at a time through real window messages: Make builds it, Open shows it, and
// tests press its buttons and then read FirstInput or the combo's item data. The combo pairs data
// 3 with the first input and 5 with "CAN Input". TearDown closes whatever a test left open, even
// after a failed ASSERT ended the body early.
class SwitchInputDlgTest : public ValveDialogsFixture {
protected:
  // emplace destroys the dialog built before, so a reference from an earlier Make must not be used
  // afterwards.
  CVerevedodAdvancedMoreDlg& Make(bool firstInput, bool firstLabel = true)
  {
    dlg_.emplace(firstInput, firstLabel, nullptr, 0);
    return *dlg_;
  }
  void TearDown() override
  {
    if (dlg_)
      Close(*dlg_);
    dlg_.reset();
    ValveDialogsFixture::TearDown();
  }
  std::optional<CVerevedodAdvancedMoreDlg> dlg_;
};

} // namespace

TEST_F(SwitchInputDlgTest, BuiltWithCanInputItIsSelectedAndOkWithoutAChangeKeepsIt)
{
  CVerevedodAdvancedMoreDlg& dlg = Make(false);
  Open(dlg);
  EXPECT_EQ(Text(dlg.m_hWnd), L"Advanced Valve Settings");
  ASSERT_EQ(dlg.Input().GetCount(), 2);
  EXPECT_EQ(Text(Item(dlg, CVerevedodAdvancedMoreDlg::kInput)), L"CAN Input");
  EXPECT_EQ(dlg.Input().GetCurSelItemData(), 5u);
  Press(dlg, CVerevedodAdvancedMoreDlg::kOk);
  EXPECT_FALSE(dlg.FirstInput());
}

TEST_F(SwitchInputDlgTest, TheFirstItemCarriesThreeAndReadsByTheLabelFlag)
{
  struct Case {
    bool firstLabel;
    const wchar_t* text;
  };
  // The label flag changes the text alone; the item data stays 3 in both cases.
  for (const Case& c : {Case{true, L"SIMPLE"}, Case{false, L"SMARTKNOB"}}) {
    CVerevedodAdvancedMoreDlg& dlg = Make(true, c.firstLabel);
    Open(dlg);
    EXPECT_EQ(Text(Item(dlg, CVerevedodAdvancedMoreDlg::kInput)), c.text);
    EXPECT_EQ(dlg.Input().GetCurSelItemData(), 3u);
    // The operator picks "CAN Input": OK reads the choice back.
    ::SendMessageW(Item(dlg, CVerevedodAdvancedMoreDlg::kInput), CB_SETCURSEL, 1, 0);
    // CB_SETCURSEL sends the dialog no notification, so OK has to read the combo itself to see the
    // new choice.
    Press(dlg, CVerevedodAdvancedMoreDlg::kOk);
    EXPECT_FALSE(dlg.FirstInput());
    Close(dlg);
  }
}

TEST_F(SwitchInputDlgTest, WithoutAMoreDialogTheMoreButtonIsHiddenAndWithOneItOpensIt)
{
  CVerevedodAdvancedMoreDlg& dlg = Make(true);
  Open(dlg);
  EXPECT_FALSE(Visible(dlg.Button(CVerevedodAdvancedMoreDlg::kMore)));
  Close(dlg);
  CValveAdvancedMoreDlg more(&controller, true, false);
  CVerevedodAdvancedMoreDlg& withMore = Make(true);
  // Set before Open, since the button's visibility is checked as soon as the dialog is up.
  withMore.SetMoreDialog(&more);
  Open(withMore);
  ASSERT_TRUE(Visible(withMore.Button(CVerevedodAdvancedMoreDlg::kMore)));
  std::wstring title;
  // Scheduled before the press, because the press returns only when the modal dialog has ended.
  testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
  script.Run({[&] {
    title = Text(::GetActiveWindow());
    ::PostMessageW(::GetActiveWindow(), WM_COMMAND, MAKEWPARAM(CValveAdvancedMoreDlg::kCancel, BN_CLICKED), 0);
  }});
  Press(withMore, CVerevedodAdvancedMoreDlg::kMore);
  EXPECT_TRUE(script.Done());
  EXPECT_FALSE(script.GaveUp());
  EXPECT_EQ(title, L"Advanced Settings");
  // Closed however: both LEDs off.
  EXPECT_EQ(controller.Calls().back(), "ClearRightLED()");
}

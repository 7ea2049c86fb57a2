// The Vurmel controller with a control box attached, on a headless screen: its switches come from
// the box only while external switches are on, and its valve offsets menu entry opens the offsets
// dialog with its advanced pages, whose end takes the advanced page's choice and deletes them.
#include "dovrel/can/Vurmel.h"

#include "dovrel/dialogs/ValveOffsetsDlg.h"
#include "dovrel/dialogs/VerevedodAdvancedMoreDlg.h"
#include "dovrel/kordel/Kordel.h"
#include "dovrel/sensor/MenuTree.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/tests/DialogTestSupport.h"
#include "testsupport/ModalScript.h"

#include <gtest/gtest.h>

namespace {

class VurmelKordelTest : public dlgtest::DialogFixture {
protected:
  VurmelKordelTest() : vurmel_(L"CMI", file_, false, true) { box_.UseReverseSwitch(true); }

  CXMLMachineFile file_;
  CVurmel vurmel_;
  CKordel box_;
};

} // namespace

TEST_F(VurmelKordelTest, SwitchesComeFromTheBoxOnlyWithExternalSwitchesOn)
{
  const struct {
    bool attach, external, fromBox;
  } cases[] = {{false, false, false}, {false, true, false}, {true, false, false}, {true, true, true}};
  for (const auto& c : cases) {
    vurmel_.SetKordel(c.attach ? &box_ : nullptr);
    vurmel_.SetUseExternalSwitches(c.external);
    EXPECT_EQ(vurmel_.ExternalSwitches(), c.fromBox) << c.attach << c.external;
    if (c.attach) {
      EXPECT_EQ(box_.UseOwnSwitches(), !c.external);
    }
    // The Vurmel has no reverse switch; the box has one in use.
    EXPECT_EQ(vurmel_.ReverseSwitch().Available(), c.fromBox) << c.attach << c.external;
    EXPECT_EQ(vurmel_.GetSwitchConfiguration(),
              c.fromBox ? box_.GetSwitchConfiguration() : static_cast<ULONG>(SWITCH_CONFIG_SMARTKNOB));
    EXPECT_EQ(vurmel_.SwitchDataIsValid(), c.fromBox ? box_.SwitchDataIsValid() : true);
    // The survey and auto side-shift switches always stay the Vurmel's own.
    EXPECT_TRUE(vurmel_.SurveyLeftSwitch().Available());
    EXPECT_TRUE(vurmel_.SurveyRightSwitch().Available());
    EXPECT_TRUE(vurmel_.AutoSideShiftSwitch().Available());
  }
}

TEST_F(VurmelKordelTest, ValveOffsetsEntryOpensTheOffsetsDialogAndItsEndDeletesThem)
{
  vurmel_.SetKordel(&box_);
  std::vector<MenuTree> menus;
  ASSERT_EQ(vurmel_.GetControlMenuIDs(500, menus), 502);
  for (int result : {IDCANCEL, IDOK}) {
    SCOPED_TRACE(result == IDOK ? "OK" : "Cancel");
    vurmel_.SetUseExternalSwitches(true);
    CWnd* window = nullptr;
    UINT unused = 0;
    ASSERT_TRUE(vurmel_.MenuRequest(500, &window, nullptr, 0, unused));
    auto* offsets = dynamic_cast<CValveOffsetsDlg*>(window);
    ASSERT_NE(offsets, nullptr);
    std::wstring title, advancedTitle;
    int advancedChoices = 0;
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    script.Run({
        [&] {
          // The offsets dialog: a touch on its caption opens the advanced page.
          wchar_t text[64] = {};
          ::GetWindowTextW(::GetActiveWindow(), text, 64);
          title = text;
          ::PostMessageW(::GetActiveWindow(), WM_COMMAND, MAKEWPARAM(CValveOffsetsDlg::kTitle, BN_CLICKED),
                         0);
        },
        [&] {
          // The advanced page, opened with the switch device: the operator picks "CAN Input".
          HWND page = ::GetActiveWindow();
          wchar_t text[64] = {};
          ::GetWindowTextW(page, text, 64);
          advancedTitle = text;
          HWND input = ::GetDlgItem(page, static_cast<int>(CVerevedodAdvancedMoreDlg::kInput));
          advancedChoices = static_cast<int>(::SendMessageW(input, CB_GETCOUNT, 0, 0));
          EXPECT_EQ(::SendMessageW(input, CB_GETCURSEL, 0, 0), 0);
          ::SendMessageW(input, CB_SETCURSEL, 1, 0);
          ::PostMessageW(page, WM_COMMAND, MAKEWPARAM(CVerevedodAdvancedMoreDlg::kOk, BN_CLICKED), 0);
        },
        [&] {
          const UINT button = result == IDOK ? CValveOffsetsDlg::kOk : CValveOffsetsDlg::kCancel;
          ::PostMessageW(::GetActiveWindow(), WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
        },
    });
    EXPECT_EQ(offsets->DoModal(), result);
    EXPECT_TRUE(script.Done());
    EXPECT_FALSE(script.GaveUp());
    EXPECT_EQ(title, L"Valve Offsets");
    EXPECT_EQ(advancedTitle, L"Advanced Valve Settings");
    EXPECT_EQ(advancedChoices, 2);
    bool changed = false;
    ASSERT_TRUE(vurmel_.EndMenuRequest(500, result, changed));
    EXPECT_EQ(changed, result == IDOK);
    // OK takes the advanced page's choice: external switches off, the box's own switches back in
    // charge. Cancel leaves the setting as it was.
    EXPECT_EQ(vurmel_.ExternalSwitches(), result != IDOK);
    EXPECT_EQ(box_.UseOwnSwitches(), result == IDOK);
    EXPECT_FALSE(vurmel_.ValveDialogsOpen());
  }
  CWnd* window = nullptr;
  UINT unused = 0;
  EXPECT_FALSE(vurmel_.MenuRequest(502, &window, nullptr, 0, unused));
}

// The trencher controller's diagnostics page on a headless screen, made through
// GetDiagnosticPages on a host dialog: the status and command bytes in hex, rates, modes, counts,
// switch states and the calibration run on each tick; the multipliers typed key by key and the
// zero-mode and failsafe choices written back to the controller.
#include "dovrel/machine_controllers/Trencor.h"
#include "dovrel/machine_controllers/TrencorDiagnosticsDlg.h"
#include "dovrel/tests/support/CanTestLink.h"
#include "dovrel/tests/support/can/ManualClock.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/tests/DialogTestSupport.h"

#include <gtest/gtest.h>

// A named namespace: the test files are compiled together.
namespace trencor_page_test {

using Page = CTrencorDiagnosticsDlg;

// Clears the field and types the text as key presses, so the page gets its edit messages as from a
// keyboard. End followed by 16 backspaces removes up to 16 characters. Digits have the same key
// codes as their characters, but the code of a dot is the Delete key, so it is sent as VK_DECIMAL.
// Other punctuation is not mapped.
void TypeInto(CWnd& dialog, UINT id, const wchar_t* text)
{
  dialog.GetDlgItem(id)->SetFocus();
  dlgtest::Pump();
  dlgtest::Key(VK_END);
  for (int i = 0; i < 16; ++i)
    dlgtest::Key(VK_BACK);
  for (const wchar_t* c = text; *c; ++c)
    dlgtest::Key(*c == L'.' ? VK_DECIMAL : *c);
}

std::wstring ItemText(CWnd& page, UINT id)
{
  CString text;
  page.GetDlgItemText(id, text);
  return text.GetString();
}

class PageTrencor : public CTrencor {
public:
  using CTrencor::CTrencor;
  // The first four bytes vary by test. The last is fixed at 0xAB, which the page shows as
  // lower-case ab, and each call adds one to the received count.
  void Status(BYTE b0, BYTE b1, BYTE b2, BYTE b3)
  {
    tagCAN_PACKET frame = CanFrame(0x18f00d42, CAN_FLAG_EXTENDED, 8, {b0, b1, b2, b3, 0, 0, 0, 0xAB});
    HandlePacket(frame);
  }
};

class TrencorDialogsTest : public dlgtest::DialogFixture {
protected:
  void SetUp() override
  {
    dlgtest::DialogFixture::SetUp();
    CQuantityUnits::Instance()->EnablePopUps(0); // typed text, not the pop-up keypad
    // From here time moves only when a test advances the clock, so the length of a switch press is
    // exact.
    trencor_.SetClock(clock_);
  }
  // The page made as the diagnostics window makes it, shown and ticked once.
  Page* MakePage()
  {
    dlgtest::CSampleDlg* host = Open(15006);
    std::vector<VU21TabDialog*> pages;
    trencor_.GetDiagnosticPages(pages, host);
    EXPECT_EQ(pages.size(), 1u);
    // Checked with EXPECT because ASSERT cannot be used in a function that returns a value. A null
    // goes back to the caller, whose own ASSERT ends the test.
    auto* page = pages.empty() ? nullptr : dynamic_cast<Page*>(pages[0]);
    EXPECT_NE(page, nullptr);
    if (!page)
      return nullptr;
    EXPECT_TRUE(page->Create(Page::IDD, host));
    page->ShowWindow(SW_SHOW);
    dlgtest::Pump();
    // Fills the items before the caller reads them, and counts as one read of the switches.
    Tick(*page);
    return page;
  }
  static void Tick(Page& page) { page.SendMessage(WM_TIMER, Page::kTimer, 0); }
  // SetCurSel changes the selection without notifying the parent, so the message a user's choice
  // would cause is sent by hand, with the item id in the low word and the notification in the high
  // word.
  static void Choose(Page& page, VU21ComboBox& combo, UINT id, int item)
  {
    combo.SetCurSel(item);
    page.SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELENDOK), reinterpret_cast<LPARAM>(combo.GetSafeHwnd()));
  }

  dlgtest::KeptUnits units_;
  dovreltest::ManualClock clock_;
  CXMLMachineFile file_;
  // Built from file_, so it stays declared after it.
  PageTrencor trencor_{file_};
};

TEST_F(TrencorDialogsTest, TickShowsFramesRatesCountsSwitchesAndCalibration)
{
  trencor_.SetRaiseElevationValveGain(100);
  trencor_.SetRaiseElevationValveOffset(VALVE_LEFT, 20);
  trencor_.SetElevationMultiplier(2000.0);
  trencor_.SetImplementElevation(static_cast<ImplementControlPosition>(2), 0.01, false);
  trencor_.Status(0x00, 0x10, 0x10, 0x00); // raise left pressed
  Page* page = MakePage();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->TabName(), L"Trencor");
  EXPECT_EQ(ItemText(*page, 15347), L"10");
  EXPECT_EQ(ItemText(*page, 15353), L"ab");
  EXPECT_EQ(ItemText(*page, 15354), L"1");
  EXPECT_EQ(ItemText(*page, 15643), L"28");
  EXPECT_EQ(ItemText(*page, 15645), L"02");
  EXPECT_EQ(ItemText(*page, 15845), L"00");
  // The same value as the 28 in item 15643, which is in hex: 0x28 is 40.
  EXPECT_EQ(ItemText(*page, 15654), L"40");
  EXPECT_EQ(ItemText(*page, 15653), L"2");
  EXPECT_EQ(ItemText(*page, 15651), L"0") << "no link: nothing sent";
  EXPECT_EQ(ItemText(*page, 15897), L"OFF");
  EXPECT_EQ(page->IsDlgButtonChecked(15192), BST_CHECKED) << "auto reads on";
  EXPECT_EQ(page->IsDlgButtonChecked(15195), BST_UNCHECKED) << "pressed, not yet released";

  // Released within 2 s: a short press, which the page's own query takes (and its count).
  clock_.Advance(300);
  // All four bytes back to zero is the release, 300 ms after the press and so inside the 2 s
  // limit. The box is checked on the release and not while the switch is held.
  trencor_.Status(0x00, 0x00, 0x00, 0x00);
  Tick(*page);
  EXPECT_EQ(page->IsDlgButtonChecked(15195), BST_CHECKED);
  // Reading a switch uses up its count. With the page open, each tick is such a read, so other
  // code asking afterwards finds 0.
  EXPECT_EQ(trencor_.RaiseLeftSwitch().Count, 0) << "the page's read reset the count";
  EXPECT_EQ(ItemText(*page, 15354), L"2");
  // An identical frame still counts as an update: it raises the count to 3 and ends the short
  // press.
  trencor_.Status(0x00, 0x00, 0x00, 0x00);
  Tick(*page);
  EXPECT_EQ(ItemText(*page, 15354), L"3");
  EXPECT_EQ(page->IsDlgButtonChecked(15195), BST_UNCHECKED) << "a short press is on for one update";

  // Each row pairs a start method with the text for it. No run is stopped before the next begins,
  // so the page must follow the latest start.
  const struct {
    void (CTrencor::*start)(ValveLocation);
    ValveLocation location;
    const wchar_t* shown;
  } runs[] = {{&CTrencor::StartCalibrationRaise, VALVE_LEFT, L"Raise Left"},
              {&CTrencor::StartCalibrationLower, VALVE_RIGHT, L"Lower Right"},
              {&CTrencor::StartCalibrationSteering, VALVE_RIGHT, L"Offset Right"}};
  for (const auto& run : runs) {
    (trencor_.*run.start)(run.location);
    Tick(*page);
    EXPECT_EQ(ItemText(*page, 15897), run.shown);
  }
  trencor_.EndDiagnostics();
}

TEST_F(TrencorDialogsTest, TypedMultipliersAndChosenModesReachTheController)
{
  // Set before the page is made, to values other than the first entry, so the selections found
  // below must have come from the controller.
  trencor_.SetZeroMode(2);
  trencor_.SetFailsafe(CTrencor::kFailsafeFloat);
  Page* page = MakePage();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(ItemText(*page, 15456), L"2000");
  EXPECT_EQ(ItemText(*page, 15500), L"2000");
  EXPECT_EQ(page->ZeroModeCombo().GetCount(), 4);
  EXPECT_EQ(page->ZeroModeCombo().GetCurSel(), 2);
  EXPECT_EQ(page->FailsafeCombo().GetCount(), 2);
  // The list index stands for the mode: 1 is float and 0 is block, as the choices further down
  // confirm.
  EXPECT_EQ(page->FailsafeCombo().GetCurSel(), 1);

  // The fraction shows that the dot arrived as a key and that the multiplier is kept as a double,
  // not cut to 1500.
  TypeInto(*page, 15456, L"1500.5");
  EXPECT_DOUBLE_EQ(trencor_.SteeringMultiplier(), 1500.5);
  TypeInto(*page, 15500, L"750");
  EXPECT_DOUBLE_EQ(trencor_.ElevationMultiplier(), 750.0);
  EXPECT_DOUBLE_EQ(trencor_.SteeringMultiplier(), 1500.5) << "each edit its own multiplier";

  Choose(*page, page->ZeroModeCombo(), 15328, 3);
  EXPECT_EQ(trencor_.ZeroMode(), 3);
  // The controller starts on float, so block is chosen first. Choosing float straight away would
  // pass even if the page wrote nothing back.
  Choose(*page, page->FailsafeCombo(), 15262, 0);
  EXPECT_EQ(trencor_.Failsafe(), CTrencor::kFailsafeBlock);
  Choose(*page, page->FailsafeCombo(), 15262, 1);
  EXPECT_EQ(trencor_.Failsafe(), CTrencor::kFailsafeFloat);
  trencor_.EndDiagnostics();
}

} // namespace trencor_page_test

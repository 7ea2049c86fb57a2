// The G+ controller's two editing dialogs and its packet page on a headless screen: the dialogs
// open through its cab menu (keys typed into the distance edits and a click on OK reach the
// controller's points, Cancel leaves them), the page through GetDiagnosticPages on a host dialog.
#include "dovrel/machine_controllers/GomacoGPlusDialogs.h"
#include "dovrel/machine_controllers/GomacoGPlus.h"
#include "dovrel/machine_controllers/GomacoGPlusDataDiagnosticsDlg.h"
#include "dovrel/machine_controllers/GomacoGPlusDiagnosticsDlg.h"
#include "dovrel/machine_controllers/GomacoGPlusPktDiagnosticsDlg.h"
#include "dovrel/sensor/MenuTree.h"
#include "dovrel/tests/support/CanTestLink.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/tests/DialogTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Replaces an edit's text by typing.
void TypeInto(CWnd& dialog, UINT id, const wchar_t* text)
{
  // The keys go to whatever has the focus, so the focus change is pumped through before the first
  // key.
  dialog.GetDlgItem(id)->SetFocus();
  dlgtest::Pump();
  dlgtest::Key(VK_END);
  // Backspacing from the end clears at most 16 characters; a longer text would keep its beginning.
  for (int i = 0; i < 16; ++i)
    dlgtest::Key(VK_BACK);
  // Keys are sent as virtual key codes. For digits these equal the character codes, but the code
  // of '.' is VK_DELETE and that of '-' is VK_INSERT, so both are mapped to the numeric pad keys.
  // Other characters are passed on unmapped.
  for (const wchar_t* c = text; *c; ++c)
    dlgtest::Key(*c == L'.' ? VK_DECIMAL : *c == L'-' ? VK_SUBTRACT : *c);
}

// Clicks the middle of the button, in its own client coordinates. The assertion leaves only this
// helper, so a missing button is reported but the calling test carries on.
void ClickButton(CWnd& dialog, UINT id)
{
  CWnd* button = dialog.GetDlgItem(id);
  ASSERT_NE(button, nullptr);
  RECT r;
  button->GetClientRect(&r);
  dlgtest::Click(button->GetSafeHwnd(), r.right / 2, r.bottom / 2);
}

// Lets a page test feed received frames without a link. The page tests build their own controller
// of this type, while the menu tests use the one in the fixture.
class PageGPlus : public CGomacoGPlus {
public:
  using CGomacoGPlus::CGomacoGPlus;
  void Receive(tagCAN_PACKET frame) { HandlePacket(frame); }
};

std::wstring ItemText(CWnd& page, UINT id)
{
  CString text;
  page.GetDlgItemText(id, text);
  return text.GetString();
}

class GomacoGPlusDialogsTest : public dlgtest::DialogFixture {
protected:
  // Opens the dialog of a menu entry and shows it.
  template <class Dialog> Dialog* Request(UINT id)
  {
    // MenuRequest hands back a dialog object that has no window yet; Create and ShowWindow follow
    // here. The caller must finish each request with EndMenuRequest, which is what carries the
    // values over to the controller.
    CWnd* window = nullptr;
    UINT result = 0;
    EXPECT_TRUE(gplus_.MenuRequest(id, &window, nullptr, 0, result));
    auto* dialog = dynamic_cast<Dialog*>(window);
    // A function that returns a value cannot use the ASSERT macros, so a wrong dialog is reported
    // here and returned as null, and the callers assert on the pointer.
    EXPECT_NE(dialog, nullptr);
    if (!dialog)
      return nullptr;
    EXPECT_TRUE(dialog->Create());
    dialog->ShowWindow(SW_SHOW);
    dlgtest::Pump();
    return dialog;
  }

  void SetUp() override
  {
    dlgtest::DialogFixture::SetUp();
    // Typed text, not the pop-up keypad.
    CQuantityUnits::Instance()->EnablePopUps(0);
  }

  // The file must stay declared before the controller, which is constructed from it.
  dlgtest::KeptUnits units_;
  CXMLMachineFile file_;
  CGomacoGPlus gplus_{file_};
};

TEST_F(GomacoGPlusDialogsTest, SteeringPointsTakeTheTypedValuesOnOkOnly)
{
  // In metres the typed text and the stored value are the same number, so -2.25 can be compared
  // directly.
  CQuantityUnits::Instance()->SetHorizontalDistance(hdist_Meters);
  std::vector<MenuTree> menus;
  // The menu is numbered from 200 before anything is requested; the steering points are then entry
  // 201 and the bridge deck points entry 202.
  gplus_.GetControlMenuIDs(200, menus);
  gplus_.SetSteeringPOIs(0.5, 1.0, 1.5, 2.0);

  auto* dialog = Request<CGomacoGPlusPOIDlg>(201);
  ASSERT_NE(dialog, nullptr);
  CString label;
  dialog->GetDlgItemText(14678, label);
  EXPECT_EQ(label, CString(L"Main POI: X"));
  dialog->GetDlgItemText(14677, label);
  EXPECT_EQ(label, CString(L"Secondary POI: Y"));
  TypeInto(*dialog, CGomacoGPlusPOIDlg::kMainY, L"-2.25");
  // The click only closes the dialog's side of the request. The controller learns the outcome from
  // the result passed to EndMenuRequest, and the old value of 1.0 must survive both.
  ClickButton(*dialog, CGomacoGPlusPOIDlg::kCancel);
  bool changed = false;
  EXPECT_TRUE(gplus_.EndMenuRequest(201, IDCANCEL, changed));
  EXPECT_FALSE(changed);
  EXPECT_EQ(gplus_.MainY(), 1.0);

  dialog = Request<CGomacoGPlusPOIDlg>(201);
  ASSERT_NE(dialog, nullptr);
  TypeInto(*dialog, CGomacoGPlusPOIDlg::kMainY, L"-2.25");
  TypeInto(*dialog, CGomacoGPlusPOIDlg::kSecondaryX, L"3");
  ClickButton(*dialog, CGomacoGPlusPOIDlg::kOk);
  // Clicking OK has already moved the text into the dialog's members. This is checked before
  // EndMenuRequest, which passes them to the controller.
  EXPECT_EQ(dialog->m_mainY, -2.25);
  EXPECT_TRUE(gplus_.EndMenuRequest(201, IDOK, changed));
  EXPECT_TRUE(changed);
  // The two fields that were not typed into must come back unchanged from their trip through the
  // dialog.
  EXPECT_EQ(gplus_.MainX(), 0.5);
  EXPECT_EQ(gplus_.MainY(), -2.25);
  EXPECT_EQ(gplus_.SecondaryX(), 3.0);
  EXPECT_EQ(gplus_.SecondaryY(), 2.0);
}

TEST_F(GomacoGPlusDialogsTest, BridgeDeckPointsTakeTheTypedValuesOnOkOnly)
{
  CQuantityUnits::Instance()->SetHorizontalDistance(hdist_Meters);
  // The mode is set before the menu is built and the deck dialog requested.
  gplus_.SetBridgeDeckMode();
  std::vector<MenuTree> menus;
  gplus_.GetControlMenuIDs(200, menus);
  // Point i is set to (i, -i), so a value that lands on the wrong point or in the wrong coordinate
  // shows up.
  for (int i = 0; i < 6; ++i)
    gplus_.SetBridgeDeckPoint(i, i, -i);

  auto* dialog = Request<CGomacoGPlusBridgeDeckPOIsDlg>(202);
  ASSERT_NE(dialog, nullptr);
  // Y3 is the sixth edit.
  TypeInto(*dialog, CGomacoGPlusBridgeDeckPOIsDlg::kFirstEdit + 5, L"7.5");
  ClickButton(*dialog, CGomacoGPlusBridgeDeckPOIsDlg::kCancel);
  bool changed = false;
  EXPECT_TRUE(gplus_.EndMenuRequest(202, IDCANCEL, changed));
  EXPECT_EQ(gplus_.BrideDeckY(2), -2.0);

  dialog = Request<CGomacoGPlusBridgeDeckPOIsDlg>(202);
  ASSERT_NE(dialog, nullptr);
  TypeInto(*dialog, CGomacoGPlusBridgeDeckPOIsDlg::kFirstEdit + 5, L"7.5");
  // The edits run X, Y for each point in turn: edit 2i is the X of point i and 2i + 1 its Y.
  // Offset 10 is therefore the X of point 5, as offset 5 is the Y of point 2.
  TypeInto(*dialog, CGomacoGPlusBridgeDeckPOIsDlg::kFirstEdit + 10, L"-1");
  ClickButton(*dialog, CGomacoGPlusBridgeDeckPOIsDlg::kOk);
  EXPECT_TRUE(gplus_.EndMenuRequest(202, IDOK, changed));
  EXPECT_TRUE(changed);
  EXPECT_EQ(gplus_.BrideDeckY(2), 7.5);
  EXPECT_EQ(gplus_.BrideDeckX(5), -1.0);
  EXPECT_EQ(gplus_.BrideDeckX(2), 2.0);
  EXPECT_EQ(gplus_.BrideDeckY(5), -5.0);
}

TEST_F(GomacoGPlusDialogsTest, PacketPageShowsChangedBytesOfTickedRowsOnly)
{
  PageGPlus gplus(file_);
  // Frame 0x467 fills row 5 of the page and 0x469 row 7, with byte n of the frame in column n.
  gplus.Receive(CanFrame(0x467, 0, 8, {0x11, 0x22, 0x33, 0x03, 0x44, 0x55, 0x66, 0x77}));
  gplus.Receive(CanFrame(0x469, 0, 8, {0xFF, 0x9C, 0, 0, 0, 0, 0, 0x0A}));
  // A dialog of this library's resources hosts the page.
  dlgtest::CSampleDlg* host = Open(15006);
  std::vector<VU21TabDialog*> pages;
  gplus.GetDiagnosticPages(pages, host);
  ASSERT_EQ(pages.size(), 3u);
  auto* page = dynamic_cast<CGomacoGPlusPktDiagnosticsDlg*>(pages[2]);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->TabName(), L"G+ CAN");
  ASSERT_TRUE(page->Create(CGomacoGPlusPktDiagnosticsDlg::IDD, host));
  page->ShowWindow(SW_SHOW);
  dlgtest::Pump();
  // The timer message is sent directly, so the refresh has finished when the call returns and the
  // test need not wait for a real tick.
  page->SendMessage(WM_TIMER, CGomacoGPlusPktDiagnosticsDlg::kTimer, 0);
  const auto& ids = CGomacoGPlusPktDiagnosticsDlg::kByteIds;
  EXPECT_EQ(ItemText(*page, ids[0][0]), L"00") << "nothing sent";
  EXPECT_EQ(ItemText(*page, ids[5][0]), L"11");
  EXPECT_EQ(ItemText(*page, ids[5][3]), L"03");
  EXPECT_EQ(ItemText(*page, ids[7][0]), L"ff");
  EXPECT_EQ(ItemText(*page, ids[7][7]), L"0a");
  EXPECT_EQ(ItemText(*page, 15460), L"1") << "0x467 count";
  EXPECT_EQ(ItemText(*page, 15843), L"1") << "0x469 count";

  // A byte that did not change is not written again.
  page->SetDlgItemText(ids[5][1], L"zz");
  // Byte 1 is still 0x22, so the marker "zz" survives the refresh; a page that rewrote every byte
  // would replace it.
  page->SendMessage(WM_TIMER, CGomacoGPlusPktDiagnosticsDlg::kTimer, 0);
  EXPECT_EQ(ItemText(*page, ids[5][1]), L"zz");
  // Unticked, the row keeps its bytes while the frame changes.
  ClickButton(*page, CGomacoGPlusPktDiagnosticsDlg::kRowChecks[5]);
  EXPECT_EQ(page->IsDlgButtonChecked(CGomacoGPlusPktDiagnosticsDlg::kRowChecks[5]), BST_UNCHECKED);
  // Bytes 0 and 1 change while the row is unticked. The row keeps showing 11, but the count still
  // goes up to 2, since the tick box holds back only the bytes.
  gplus.Receive(CanFrame(0x467, 0, 8, {0x0A, 0x23, 0x33, 0x03, 0x44, 0x55, 0x66, 0x77}));
  page->SendMessage(WM_TIMER, CGomacoGPlusPktDiagnosticsDlg::kTimer, 0);
  EXPECT_EQ(ItemText(*page, ids[5][0]), L"11");
  EXPECT_EQ(ItemText(*page, 15460), L"2");
  // Ticked again, the bytes that differ are updated; the others stay as they were.
  ClickButton(*page, CGomacoGPlusPktDiagnosticsDlg::kRowChecks[5]);
  // Both bytes that changed in the meantime are caught up on now, and 23 replaces the "zz" marker.
  page->SendMessage(WM_TIMER, CGomacoGPlusPktDiagnosticsDlg::kTimer, 0);
  EXPECT_EQ(ItemText(*page, ids[5][0]), L"0a");
  EXPECT_EQ(ItemText(*page, ids[5][1]), L"23");
  EXPECT_EQ(ItemText(*page, ids[5][2]), L"33");
  // A timer of another id changes nothing.
  gplus.Receive(CanFrame(0x467, 0, 8, {0x0B}));
  // The new byte 0x0B is waiting in a ticked row, so the cell would change if the page refreshed
  // on any timer at all.
  page->SendMessage(WM_TIMER, 70, 0);
  EXPECT_EQ(ItemText(*page, ids[5][0]), L"0a");
  gplus.EndDiagnostics();
}

TEST_F(GomacoGPlusDialogsTest, MainPageShowsWordsDistancesAndVelocity)
{
  CQuantityUnits::Instance()->SetVerticalDistance(vdist_Meters);
  PageGPlus gplus(file_);
  // The word is 465 plus the offset times the multiplier of 1500: 0.01 gives 15 counts and so 480,
  // while -0.01 at the right rear gives 450.
  gplus.SetImplementElevation(IMPLEMENT_CONTROL_FRONT, 0.01, false);  // left front: 480
  gplus.SetImplementElevation(IMPLEMENT_CONTROL_RIGHT, -0.01, false); // right rear: 450
  gplus.SendElevationData();
  gplus.SetStationing(static_cast<SteeringControlPosition>(0), -12.5);
  gplus.SetVelocity(1.0);
  gplus.SetReversing(true);
  dlgtest::CSampleDlg* host = Open(15006);
  std::vector<VU21TabDialog*> pages;
  gplus.GetDiagnosticPages(pages, host);
  ASSERT_EQ(pages.size(), 3u);
  auto* page = dynamic_cast<CGomacoGPlusDiagnosticsDlg*>(pages[0]);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->TabName(), L"G+");
  ASSERT_TRUE(page->Create(CGomacoGPlusDiagnosticsDlg::IDD, host));
  page->ShowWindow(SW_SHOW);
  dlgtest::Pump();
  page->SendMessage(WM_TIMER, CGomacoGPlusDiagnosticsDlg::kTimer, 0);
  EXPECT_EQ(ItemText(*page, CGomacoGPlusDiagnosticsDlg::kRawElevation[0]), L"480");
  EXPECT_EQ(ItemText(*page, CGomacoGPlusDiagnosticsDlg::kRawElevation[3]), L"450");
  // The page works the distance back from the word: (480 - 465) / 1500 = 0.010.
  EXPECT_EQ(ItemText(*page, CGomacoGPlusDiagnosticsDlg::kElevation[0]), L"0.010m");
  EXPECT_EQ(ItemText(*page, CGomacoGPlusDiagnosticsDlg::kElevation[3]), L"-0.010m");
  // The station is shown in thousandths, so -12.5 becomes -12500. The velocity is shown in feet
  // per minute: 1 metre per second is 196.85.
  EXPECT_EQ(ItemText(*page, CGomacoGPlusDiagnosticsDlg::kStation), L"-12500");
  EXPECT_EQ(ItemText(*page, CGomacoGPlusDiagnosticsDlg::kVelocity), L"196.85");
  EXPECT_EQ(ItemText(*page, CGomacoGPlusDiagnosticsDlg::kStopped), L"no");
  EXPECT_EQ(ItemText(*page, CGomacoGPlusDiagnosticsDlg::kReversing), L"yes");
  // No link: nothing was sent.
  EXPECT_EQ(ItemText(*page, CGomacoGPlusDiagnosticsDlg::kCounts[0]), L"0");
  // A multiplier of 0 divides by 1.
  gplus.SetElevationMultiplierFront(0);
  page->SendMessage(WM_TIMER, CGomacoGPlusDiagnosticsDlg::kTimer, 0);
  EXPECT_EQ(ItemText(*page, CGomacoGPlusDiagnosticsDlg::kElevation[0]), L"15.000m");
  EXPECT_EQ(ItemText(*page, CGomacoGPlusDiagnosticsDlg::kElevation[3]), L"-0.010m");
  gplus.EndDiagnostics();
}

TEST_F(GomacoGPlusDialogsTest, DataPageWritesTypedSettingsBack)
{
  PageGPlus gplus(file_);
  // The mode in byte 3 is received first because the slope frame after it is decoded by mode. In
  // mode 1 the bytes 00 FA are 250 ten-thousandths, taken with the sign reversed: -0.025.
  gplus.Receive(CanFrame(0x467, 0, 8, {0, 0, 0, 1}));
  gplus.Receive(CanFrame(0x9E, 0, 8, {0, 0x00, 0xFA})); // mode 1: left main -0.025
  dlgtest::CSampleDlg* host = Open(15006);
  std::vector<VU21TabDialog*> pages;
  gplus.GetDiagnosticPages(pages, host);
  ASSERT_EQ(pages.size(), 3u);
  auto* page = dynamic_cast<CGomacoGPlusDataDiagnosticsDlg*>(pages[1]);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->TabName(), L"G+ Data");
  ASSERT_TRUE(page->Create(CGomacoGPlusDataDiagnosticsDlg::IDD, host));
  page->ShowWindow(SW_SHOW);
  dlgtest::Pump();
  EXPECT_EQ(ItemText(*page, CGomacoGPlusDataDiagnosticsDlg::kElevationFront), L"1500");
  EXPECT_EQ(ItemText(*page, CGomacoGPlusDataDiagnosticsDlg::kNopzTimeout), L"2000");
  EXPECT_EQ(ItemText(*page, CGomacoGPlusDataDiagnosticsDlg::kTrackLength), L"4.000");

  // This page has no OK button: the new value is in the controller while the edit still has the
  // focus.
  TypeInto(*page, CGomacoGPlusDataDiagnosticsDlg::kElevationFront, L"4000");
  EXPECT_EQ(gplus.ElevationMultiplierFront(), 4000);
  TypeInto(*page, CGomacoGPlusDataDiagnosticsDlg::kTrackLength, L"3.5");
  EXPECT_EQ(gplus.TrackLength(), 3.5);
  TypeInto(*page, CGomacoGPlusDataDiagnosticsDlg::kNopzTimeout, L"5000");
  EXPECT_EQ(gplus.NopzTimeout(), 5000u);
  // A text that is no number leaves the value.
  TypeInto(*page, CGomacoGPlusDataDiagnosticsDlg::kStopVelocity, L"1.5");
  page->GetDlgItem(CGomacoGPlusDataDiagnosticsDlg::kStopVelocity)->SetFocus();
  dlgtest::Key(VK_END);
  // The minus is added at the end, giving "1.5-". The edit keeps the text as typed, and the
  // controller keeps 1.5, the last value that was a number.
  dlgtest::Key(VK_SUBTRACT);
  EXPECT_EQ(ItemText(*page, CGomacoGPlusDataDiagnosticsDlg::kStopVelocity), L"1.5-");
  EXPECT_EQ(gplus.StopVelocity(), 1.5);
  ClickButton(*page, CGomacoGPlusDataDiagnosticsDlg::kShowBridgeDeck);
  EXPECT_EQ(page->IsDlgButtonChecked(CGomacoGPlusDataDiagnosticsDlg::kShowBridgeDeck), BST_CHECKED);
  EXPECT_TRUE(gplus.ShowBridgeDeckPOIs());

  // The slopes are filled in by the timer, unlike the settings above, which are there as soon as
  // the page is created. A slope that was never received stays blank rather than showing zero.
  page->SendMessage(WM_TIMER, CGomacoGPlusDataDiagnosticsDlg::kTimer, 0);
  EXPECT_FALSE(ItemText(*page, CGomacoGPlusDataDiagnosticsDlg::kSlopes[2]).empty());
  EXPECT_TRUE(ItemText(*page, CGomacoGPlusDataDiagnosticsDlg::kSlopes[0]).empty()) << "never received";
  gplus.EndDiagnostics();
}

} // namespace

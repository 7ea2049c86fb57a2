// The PLC controller's diagnostics page on a headless screen: made through the controller's
// GetDiagnosticPages on a host dialog, refreshed by its timer message, showing the packet bytes,
// the elevation commands decoded back into distances and the flags and counts, and taking the
// keys the user types into the controller's settings at once.
#include "dovrel/machine_controllers/WirtgenPLC.h"
#include "dovrel/machine_controllers/WirtgenPLCDiagnosticsDlg.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/tests/DialogTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace wirtgen_plc_page_test {

// A dialog of this library's resources hosts the pages.
constexpr UINT kHostTemplate = 15006;
using D = CWirtgenPLCDiagnosticsDlg;

std::wstring Text(CWnd& page, UINT id)
{
  CString text;
  page.GetDlgItemText(id, text);
  return text.GetString();
}

// Takes the timer as an argument so that a test can also send one that is not the page's own.
void Tick(CWnd& page, UINT_PTR timer)
{
  page.SendMessage(WM_TIMER, timer, 0);
}

// Replaces an edit's text by real key presses, so the page hears of the change as it does from a
// user. The caret goes to the end and eight backspaces follow, so an old text of more than eight
// characters would not be cleared.
void Retype(CWnd& page, UINT id, const wchar_t* text)
{
  page.GetDlgItem(id)->SetFocus();
  dlgtest::Pump();
  for (int vk : {VK_END, VK_BACK, VK_BACK, VK_BACK, VK_BACK, VK_BACK, VK_BACK, VK_BACK, VK_BACK})
    dlgtest::Key(vk);
  // The code of a digit character is also its key code, but that of the full stop is the Delete
  // key's, so the point is sent as the keypad's decimal key.
  for (const wchar_t* c = text; *c; ++c)
    dlgtest::Key(*c == L'.' ? VK_DECIMAL : *c);
}

// The expected text comes from the same formatter and the current unit, so the tests compare
// values and do not fix a unit's spelling.
std::wstring VDistance(double metres)
{
  wchar_t buffer[128];
  return CQuantityUnits::Instance()->FormatVDistance(metres, 3, buffer, -1);
}

std::wstring HDistance(double metres)
{
  wchar_t buffer[128];
  return CQuantityUnits::Instance()->FormatHDistance(metres, 3, buffer, -1);
}

class WirtgenPLCPageTest : public dlgtest::DialogFixture {
protected:
  void SetUp() override
  {
    dlgtest::DialogFixture::SetUp();
    CQuantityUnits::Instance()->EnablePopUps(0);
    // The units object is shared, so the vertical unit is set before each test and not taken as it
    // was left.
    CQuantityUnits::Instance()->SetVerticalDistance(vdist_Meters);
  }

  // Uses EXPECT because ASSERT cannot stand in a function that returns a value; the caller checks
  // for null. The page comes from the controller, which must outlive its use.
  D* ShowPage(CWirtgenPLC& plc)
  {
    dlgtest::CSampleDlg* host = Open(kHostTemplate);
    std::vector<VU21TabDialog*> pages;
    plc.GetDiagnosticPages(pages, host);
    EXPECT_EQ(pages.size(), 1u);
    auto* page = dynamic_cast<D*>(pages.at(0));
    EXPECT_NE(page, nullptr);
    if (!page)
      return nullptr;
    EXPECT_TRUE(page->Create(D::IDD, host));
    page->ShowWindow(SW_SHOW);
    dlgtest::Pump();
    return page;
  }

  dlgtest::KeptUnits units_;
  CXMLMachineFile file_;
};

TEST_F(WirtgenPLCPageTest, ShowsTheTelegramBytesAndDecodedValues)
{
  CWirtgenPLC plc(file_);
  plc.SetElevationMultiplierFront(1000);
  plc.SetElevationMultiplierRear(0); // counts as 1
  plc.SetImplementElevation(IMPLEMENT_CONTROL_FRONT, 0.022, false); // 522 = 0a 02
  plc.SetImplementElevation(IMPLEMENT_CONTROL_LEFT, 0.0, false);    // rear: 500
  plc.SetCrossTrackError(static_cast<SteeringControlPosition>(4), 0.25);
  plc.SetVelocity(1.0);
  plc.SetReversing(true);
  D* page = ShowPage(plc);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->TabName(), L"Wirtgen PLC");
  Tick(*page, D::kTimer);
  struct Case {
    int byte;
    UINT control;
    // The control numbers follow no single sequence (byte 35 is control 7), so the mapping is
    // checked along with the text. Words are low byte first: 522 is 0x020A, shown as 0a in byte 14
    // and 02 in byte 15.
    const wchar_t* shown;
  } bytes[] = {{0, 16450, L"68"}, {1, 16451, L"22"}, {7, 16457, L"1a"}, {8, 15433, L"ae"}, {14, 15439, L"0a"},
               {15, 15440, L"02"}, {18, 15441, L"f4"}, {19, 15443, L"01"}, {35, 7, L"00"},  {36, 15464, L"01"},
               {39, 15467, L"16"}, {55, 15483, L"00"}};
  for (const Case& c : bytes) {
    EXPECT_EQ(D::ByteControl(c.byte), c.control) << c.byte;
    EXPECT_EQ(Text(*page, c.control), c.shown) << c.byte;
  }
  // Decoded as (word - 500) / multiplier: (522 - 500) / 1000 gives back 0.022.
  EXPECT_EQ(Text(*page, D::kElevation[0]), VDistance(0.022));
  EXPECT_EQ(Text(*page, D::kElevation[2]), VDistance(0.0));
  // A word of 0 reads as (0 - 500) / 1000 = -0.5 at the front, and as -500 at the rear, where the
  // divisor is 1.
  EXPECT_EQ(Text(*page, D::kElevation[1]), VDistance(-0.5)) << "a word never written reads 0";
  EXPECT_EQ(Text(*page, D::kElevation[3]), VDistance(-500.0)) << "a multiplier of 0 counts as 1";
  EXPECT_EQ(Text(*page, D::kFrontCrossTrack), HDistance(-0.25)) << "the error is kept negated";
  // 1 m/s is 60 / 0.3048 = 196.85 feet per minute.
  EXPECT_EQ(Text(*page, D::kVelocity), L"196.85") << "feet per minute";
  EXPECT_EQ(Text(*page, D::kStopped), L"no");
  EXPECT_EQ(Text(*page, D::kReversing), L"yes");
  EXPECT_EQ(Text(*page, D::kSent), L"0");
  EXPECT_EQ(Text(*page, D::kReceived), L"0");

  // An unchanged display is not written again; a changed one is; another timer changes nothing.
  page->SetDlgItemText(16450, L"zz");
  page->SetDlgItemText(15439, L"zz");
  plc.SetImplementElevation(IMPLEMENT_CONTROL_FRONT, 0.03, false); // 530 = 12 02
  Tick(*page, 70);
  EXPECT_EQ(Text(*page, 15439), L"zz");
  Tick(*page, D::kTimer);
  EXPECT_EQ(Text(*page, 16450), L"zz");
  EXPECT_EQ(Text(*page, 15439), L"12");
  plc.EndDiagnostics();
}

TEST_F(WirtgenPLCPageTest, TypedSettingsTakeEffectAtOnce)
{
  CWirtgenPLC plc(file_);
  D* page = ShowPage(plc);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Text(*page, 15494), L"3000");
  EXPECT_EQ(Text(*page, 15455), L"1350");
  EXPECT_EQ(Text(*page, 15841), L"900");
  // The track length is shown whole: twice the default half length of 0.953.
  EXPECT_EQ(Text(*page, 15877), L"1.906");
  EXPECT_EQ(Text(*page, 15725), L"2000");
  Retype(*page, 15494, L"1234");
  Retype(*page, 15458, L"77");
  Retype(*page, 15844, L"450");
  Retype(*page, 15877, L"2.5");
  Retype(*page, 15725, L"5000");
  // Neither a button nor a timer message comes between the keys and these checks, so the typing
  // alone has to carry the values over.
  EXPECT_EQ(plc.ElevationMultiplierFront(), 1234);
  EXPECT_EQ(plc.CrossTrackMultiplierRear(), 77);
  EXPECT_EQ(plc.SteeringMultiplierRear(), 450);
  EXPECT_DOUBLE_EQ(plc.TrackLength(), 2.5);
  EXPECT_EQ(plc.NopzTimeout(), 5000u);
  EXPECT_EQ(plc.ElevationMultiplierRear(), 3000) << "an untouched edit leaves its setting";
  // A second page replaces the first.
  std::vector<VU21TabDialog*> pages;
  // The first page is not used after this call, and there is still only one in the list.
  plc.GetDiagnosticPages(pages, nullptr);
  EXPECT_EQ(pages.size(), 1u);
  plc.EndDiagnostics();
}

} // namespace wirtgen_plc_page_test

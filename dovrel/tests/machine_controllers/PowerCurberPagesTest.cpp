// The curber controllers' diagnostics pages on a headless screen: each made through its
// controller's GetDiagnosticPages on a host dialog, refreshed by its timer message, decoding the
// frames' bytes back into distances, slopes and commands, and taking the keys the user types into
// the controller's settings at once.
#include "dovrel/machine_controllers/PowerCurber.h"
#include "dovrel/machine_controllers/PowerCurber7700.h"
#include "dovrel/machine_controllers/PowerCurber7700DiagnosticsDlg.h"
#include "dovrel/machine_controllers/PowerCurberDiagnosticsDlg.h"
#include "dovrel/tests/support/CanTestLink.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/tests/DialogTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>

namespace curber_pages_test {

// A dialog of this library's resources hosts the pages.
constexpr UINT kHostTemplate = 15006;

std::wstring Text(CWnd& page, UINT id)
{
  CString text;
  page.GetDlgItemText(id, text);
  return text.GetString();
}

void Tick(CWnd& page, UINT_PTR timer)
{
  page.SendMessage(WM_TIMER, timer, 0);
}

// Clears an edit by keys and types `text` into it.
void Retype(CWnd& page, UINT id, const wchar_t* text)
{
  page.GetDlgItem(id)->SetFocus();
  dlgtest::Pump();
  for (int vk : {VK_END, VK_BACK, VK_BACK, VK_BACK, VK_BACK, VK_BACK, VK_BACK, VK_BACK, VK_BACK})
    dlgtest::Key(vk);
  for (const wchar_t* c = text; *c; ++c)
    dlgtest::Key(*c == L'.' ? VK_DECIMAL : *c);
}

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

std::wstring Angle(double radians)
{
  wchar_t buffer[128];
  return CQuantityUnits::Instance()->FormatHAngle(radians, buffer, -1);
}

class PageCurber7700 : public CPowerCurber7700 {
public:
  using CPowerCurber7700::CPowerCurber7700;
  void Receive(tagCAN_PACKET frame) { HandlePacket(frame); }
};

class PowerCurberPagesTest : public dlgtest::DialogFixture {
protected:
  void SetUp() override
  {
    dlgtest::DialogFixture::SetUp();
    // Typed text, not the pop-up keypad.
    CQuantityUnits::Instance()->EnablePopUps(0);
    CQuantityUnits::Instance()->SetVerticalDistance(vdist_Meters);
  }

  // Makes the controller's page on the host and shows it.
  template <class Page> Page* ShowPage(CControlInterface& controller)
  {
    dlgtest::CSampleDlg* host = Open(kHostTemplate);
    std::vector<VU21TabDialog*> pages;
    controller.GetDiagnosticPages(pages, host);
    EXPECT_EQ(pages.size(), 1u);
    auto* page = dynamic_cast<Page*>(pages.at(0));
    EXPECT_NE(page, nullptr);
    if (!page)
      return nullptr;
    EXPECT_TRUE(page->Create(Page::IDD, host));
    page->ShowWindow(SW_SHOW);
    dlgtest::Pump();
    return page;
  }

  dlgtest::KeptUnits units_;
  CXMLMachineFile file_;
};

TEST_F(PowerCurberPagesTest, Curber7700PageShowsBytesOnlyWhenTheyChange)
{
  PageCurber7700 curber(file_, false);
  curber.SetElevationMultiplierFront(1000);
  curber.SetImplementElevation(IMPLEMENT_CONTROL_FRONT, 0.022, true); // word 0: 522 = 0a 02
  auto* page = ShowPage<CPowerCurber7700DiagnosticsDlg>(curber);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->TabName(), L"PC7700");
  const auto& ids = CPowerCurber7700DiagnosticsDlg::kByteIds;
  EXPECT_EQ(Text(*page, ids[0]), L"0a") << "two lower-case digits";
  EXPECT_EQ(Text(*page, ids[1]), L"02");
  EXPECT_EQ(Text(*page, ids[8]), L"01");
  EXPECT_EQ(Text(*page, ids[16]), L"ff") << "the spare frame";
  // An unchanged byte is not written again; a changed one is.
  page->SetDlgItemText(ids[1], L"zz");
  page->SetDlgItemText(ids[2], L"zz");
  curber.SetImplementElevation(IMPLEMENT_CONTROL_LEFT, 0.01, true); // word 1: 530 = 12 02
  Tick(*page, CPowerCurber7700DiagnosticsDlg::kTimer);
  EXPECT_EQ(Text(*page, ids[1]), L"zz");
  EXPECT_EQ(Text(*page, ids[2]), L"12");
  // A timer of another id changes nothing.
  curber.SetImplementElevation(IMPLEMENT_CONTROL_FRONT, 0.0, true);
  Tick(*page, 70);
  EXPECT_EQ(Text(*page, ids[0]), L"0a");
  Tick(*page, CPowerCurber7700DiagnosticsDlg::kTimer);
  EXPECT_EQ(Text(*page, ids[0]), L"f4");
  curber.EndDiagnostics();
}

TEST_F(PowerCurberPagesTest, Curber7700PageDecodesTheFramesAndTheReceivedSlopes)
{
  PageCurber7700 curber(file_, false);
  curber.SetElevationMultiplierFront(1000);
  curber.SetElevationMultiplierRear(2000);
  curber.SetImplementElevation(IMPLEMENT_CONTROL_FRONT, 0.04, true); // word 0: 540
  curber.SetImplementElevation(IMPLEMENT_CONTROL_LEFT, -0.05, true); // word 1: 400
  curber.SetImplementElevation(IMPLEMENT_CONTROL_REAR, 0.02, true);  // word 2: 520
  curber.SetImplementCrossSlope(IMPLEMENT_CONTROL_MAIN, std::atan(-0.025), true);
  curber.SetTrackLength(2.0);
  curber.SetCrossTrackMultiplierFront(1000);
  curber.SetCrossTrackError(static_cast<SteeringControlPosition>(4), -0.1);
  curber.SetLegAngle(static_cast<SteeringControlPosition>(4), 0.0); // 599
  curber.SetVelocity(1.0);
  curber.SetReversing(true);
  // Word 1 with status bit A, word 3 with bit B.
  curber.Receive(CanFrame(0x18FFB105, CAN_FLAG_EXTENDED, 8, {0xA0, 0x0F, 0xA1, 0x0F, 0x90, 0x01, 0x02, 0x00}));
  auto* page = ShowPage<CPowerCurber7700DiagnosticsDlg>(curber);
  ASSERT_NE(page, nullptr);
  using D = CPowerCurber7700DiagnosticsDlg;
  EXPECT_EQ(Text(*page, D::kRawElevation[0]), L"540");
  EXPECT_EQ(Text(*page, D::kRawElevation[1]), L"400");
  EXPECT_EQ(Text(*page, D::kRawElevation[3]), L"500");
  EXPECT_EQ(Text(*page, D::kElevation[0]), VDistance(0.04));
  EXPECT_EQ(Text(*page, D::kElevation[1]), VDistance(-0.05));
  EXPECT_EQ(Text(*page, D::kElevation[2]), VDistance(0.02));
  EXPECT_EQ(Text(*page, D::kCrossSlope), Angle(std::atan(-0.025)));
  EXPECT_EQ(Text(*page, D::kFrontSteering), L"599");
  EXPECT_EQ(Text(*page, D::kRearSteering), L"500");
  EXPECT_EQ(Text(*page, D::kReadings[0]), Angle(std::atan(0.1)));
  EXPECT_EQ(Text(*page, D::kReadings[2]), Angle(std::atan(0.01)));
  const bool a[4] = {false, true, false, false};
  const bool b[4] = {false, false, false, true};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(page->IsDlgButtonChecked(D::kStatusA[i]), a[i] ? BST_CHECKED : BST_UNCHECKED) << i;
    EXPECT_EQ(page->IsDlgButtonChecked(D::kStatusB[i]), b[i] ? BST_CHECKED : BST_UNCHECKED) << i;
  }
  EXPECT_EQ(Text(*page, D::kVelocity), L"196.85") << "feet per minute";
  EXPECT_EQ(Text(*page, D::kStopped), L"no");
  EXPECT_EQ(Text(*page, D::kReversing), L"yes");
  EXPECT_EQ(Text(*page, D::kCounts[0]), L"0") << "no link: nothing sent";
  EXPECT_EQ(Text(*page, D::kCounts[2]), L"0");

  // A multiplier of 0 divides by 1: the front corrections become raw distances.
  curber.SetElevationMultiplierFront(0);
  Tick(*page, D::kTimer);
  EXPECT_EQ(Text(*page, D::kElevation[0]), VDistance(40.0));
  EXPECT_EQ(Text(*page, D::kElevation[2]), VDistance(20.0));
  EXPECT_EQ(Text(*page, D::kElevation[1]), VDistance(-0.05));
  curber.EndDiagnostics();
}

TEST_F(PowerCurberPagesTest, Curber7700PageTakesTypedSettingsAtOnce)
{
  PageCurber7700 curber(file_, false);
  curber.SetElevationMultiplierFront(1000);
  curber.SetImplementElevation(IMPLEMENT_CONTROL_FRONT, 0.04, true); // word 0: 540
  auto* page = ShowPage<CPowerCurber7700DiagnosticsDlg>(curber);
  ASSERT_NE(page, nullptr);
  using D = CPowerCurber7700DiagnosticsDlg;
  EXPECT_EQ(Text(*page, D::kElevationFront), L"1000");
  EXPECT_EQ(Text(*page, power_curber_page::kSteeringRear), L"900");
  EXPECT_EQ(Text(*page, D::kTrackLength), L"1.906");
  EXPECT_EQ(Text(*page, D::kNopzTimeout), L"2000");
  EXPECT_EQ(Text(*page, D::kElevation[0]), VDistance(0.04));

  Retype(*page, D::kElevationFront, L"4000");
  EXPECT_EQ(curber.ElevationMultiplierFront(), 4000) << "no OK step";
  EXPECT_EQ(Text(*page, D::kElevation[0]), VDistance(0.04)) << "until the next tick";
  Tick(*page, D::kTimer);
  EXPECT_EQ(Text(*page, D::kElevation[0]), VDistance(0.01));
  struct Case {
    UINT id;
    const wchar_t* typed;
  };
  const Case cases[] = {{power_curber_page::kElevationRear, L"1234"},  {power_curber_page::kCrossTrackFront, L"1111"},
                        {power_curber_page::kCrossTrackRear, L"2222"}, {power_curber_page::kSteeringFront, L"333"},
                        {power_curber_page::kSteeringRear, L"444"},    {D::kTrackLength, L"3.5"},
                        {D::kNopzTimeout, L"5000"}};
  for (const Case& c : cases)
    Retype(*page, c.id, c.typed);
  EXPECT_EQ(curber.ElevationMultiplierRear(), 1234);
  EXPECT_EQ(curber.CrossTrackMultiplierFront(), 1111);
  EXPECT_EQ(curber.CrossTrackMultiplierRear(), 2222);
  EXPECT_EQ(curber.SteeringMultiplierFront(), 333);
  EXPECT_EQ(curber.SteeringMultiplierRear(), 444);
  EXPECT_EQ(curber.TrackLength(), 3.5);
  EXPECT_EQ(curber.NopzTimeout(), 5000u);
  // A text that is no number leaves the setting.
  page->GetDlgItem(D::kNopzTimeout)->SetFocus();
  dlgtest::Key(VK_END);
  dlgtest::Key(VK_SUBTRACT);
  EXPECT_EQ(Text(*page, D::kNopzTimeout), L"5000-");
  EXPECT_EQ(curber.NopzTimeout(), 5000u);
  curber.EndDiagnostics();
}

// The older curber with both sides' positioning good, so its elevation words are written.
class PageCurber : public CPowerCurber {
public:
  explicit PageCurber(CXMLMachineFile& file) : CPowerCurber(file)
  {
    for (int side = 0; side < 2; ++side) {
      const auto p = static_cast<ImplementControlPosition>(side);
      Set3DSensorOK(p, true);
      SetGPSOn(p, true, false);
      Set5OrMoreSatellites(p, true);
    }
  }
};

TEST_F(PowerCurberPagesTest, CurberPageDecodesTheMobaFrames)
{
  PageCurber curber(file_);
  curber.SetMoldOnRight(true);
  curber.SetImplementElevation(IMPLEMENT_CONTROL_RIGHT, 0.01, true); // front: -50 = FF CE
  curber.SetImplementElevation(IMPLEMENT_CONTROL_LEFT, 0.02, true);  // rear: 100
  curber.SetCrossTrackError(static_cast<SteeringControlPosition>(4), 0.1);
  curber.SetImplementCrossSlope(IMPLEMENT_CONTROL_LEFT, std::atan(-0.03), true);
  curber.SetImplementMainSlope(IMPLEMENT_CONTROL_LEFT, std::atan(0.025), true); // FA 00
  curber.SetStationing(static_cast<SteeringControlPosition>(5), 12.5);
  auto* page = ShowPage<CPowerCurberDiagnosticsDlg>(curber);
  ASSERT_NE(page, nullptr);
  using D = CPowerCurberDiagnosticsDlg;
  EXPECT_EQ(page->TabName(), L"Power Curber");
  EXPECT_EQ(Text(*page, D::kFirstByte[1]), L"01") << "control front, byte 0";
  EXPECT_EQ(Text(*page, D::kFirstByte[1] + 1), L"ff");
  EXPECT_EQ(Text(*page, D::kFirstByte[1] + 2), L"ce");
  EXPECT_EQ(Text(*page, D::kFirstByte[2] + 3), L"fa");
  EXPECT_EQ(Text(*page, D::kFirstByte[5] + 4), L"44") << "the station's single";
  EXPECT_EQ(Text(*page, D::kFrontElevation), VDistance(-0.01));
  EXPECT_EQ(Text(*page, D::kRearElevation), VDistance(0.02));
  EXPECT_EQ(Text(*page, D::kFrontSteering), HDistance(-0.1));
  EXPECT_EQ(Text(*page, D::kMainSlope), Angle(std::atan(0.025)));
  EXPECT_EQ(Text(*page, D::kRearSecond), Angle(std::atan(-0.03)));
  EXPECT_EQ(Text(*page, D::kStation), [] {
    wchar_t buffer[128];
    return std::wstring(CQuantityUnits::Instance()->FormatStationing(12.5, 3, buffer, -1));
  }());
  EXPECT_EQ(Text(*page, D::kInfoWord), L"0");
  EXPECT_EQ(page->IsDlgButtonChecked(D::kPaverMode), BST_UNCHECKED);
  for (UINT id : D::kCounts)
    EXPECT_EQ(Text(*page, id), L"0") << "no link: nothing sent";

  // A multiplier of 0 shows no value; typing 4000 decodes with 4000 from the next tick.
  curber.SetElevationMultiplierFront(0);
  Tick(*page, D::kTimer);
  EXPECT_EQ(Text(*page, D::kFrontElevation), L"");
  Retype(*page, D::kElevationFront, L"4000");
  EXPECT_EQ(curber.ElevationMultiplierFront(), 4000);
  Tick(*page, D::kTimer);
  EXPECT_EQ(Text(*page, D::kFrontElevation), VDistance(-50.0 / 4000.0));

  // Paver mode: the second words are elevations.
  curber.SetPaverMode(true);
  curber.SetElevationMultiplierRear(1000);
  curber.SetImplementElevation(IMPLEMENT_CONTROL_RIGHT, 0.01, true); // rear, second word: 10
  Tick(*page, D::kTimer);
  EXPECT_EQ(page->IsDlgButtonChecked(D::kPaverMode), BST_CHECKED);
  EXPECT_EQ(Text(*page, D::kRearSecond), VDistance(0.01));
  curber.EndDiagnostics();
}

} // namespace curber_pages_test

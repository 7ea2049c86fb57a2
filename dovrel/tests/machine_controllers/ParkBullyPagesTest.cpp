// The diagnostics pages of the Park Bully and G and Z controllers on a headless screen, each made
// through the controller's GetDiagnosticPages on a host dialog: the frame bytes (a changed byte
// as two lower-case digits, an unchanged one not written again), the commands decoded with the
// multipliers of the moment, the values and states, the received frames and slopes, the
// implement's points, and the edits typed into the page reaching the controller at once.
#include "dovrel/machine_controllers/GandZL.h"
#include "dovrel/machine_controllers/GandZLDiagnosticsDlg.h"
#include "dovrel/machine_controllers/ParkBully.h"
#include "dovrel/machine_controllers/ParkBullyDiagnosticsDlg.h"
#include "dovrel/tests/support/CanTestLink.h"
#include "dovrel/tests/support/can/ParkBullyMachine.h"
#include "dovrel/tests/support/implement/ImplementFixtures.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/tests/DialogTestSupport.h"
#include "tessam/GeoPoint.h"

#include <gtest/gtest.h>

namespace parkbully_pages_test {

// Replaces an edit's text by typing.
void Type(CWnd& page, UINT id, const wchar_t* text)
{
  page.GetDlgItem(id)->SetFocus();
  dlgtest::Pump();
  dlgtest::Key(VK_END);
  for (int i = 0; i < 16; ++i)
    dlgtest::Key(VK_BACK);
  for (const wchar_t* c = text; *c; ++c)
    dlgtest::Key(*c == L'.' ? VK_DECIMAL : *c == L'-' ? VK_SUBTRACT : *c);
}

std::wstring Shown(CWnd& page, UINT id)
{
  CString text;
  page.GetDlgItemText(id, text);
  return text.GetString();
}

using PageBully = dovreltest::ParkBullyMachine;

class PageGandZ : public CGandZL {
public:
  using CGandZL::CGandZL;
  void Receive(tagCAN_PACKET frame) { HandlePacket(frame); }
};

class ParkBullyPagesTest : public dlgtest::DialogFixture {
protected:
  void SetUp() override
  {
    dlgtest::DialogFixture::SetUp();
    CQuantityUnits::Instance()->EnablePopUps(0); // typed text, not the pop-up keypad
    CQuantityUnits::Instance()->SetVerticalDistance(vdist_Meters);
    CQuantityUnits::Instance()->SetHorizontalDistance(hdist_Meters);
  }

  // The controller's one page, made on a host dialog and shown.
  template <class Page, class Controller> Page* MakePage(Controller& controller)
  {
    dlgtest::CSampleDlg* host = Open(15006);
    std::vector<VU21TabDialog*> pages;
    controller.GetDiagnosticPages(pages, host);
    EXPECT_EQ(pages.size(), 1u);
    auto* page = pages.empty() ? nullptr : dynamic_cast<Page*>(pages[0]);
    EXPECT_NE(page, nullptr);
    if (!page || !page->Create(Page::IDD, host))
      return nullptr;
    page->ShowWindow(SW_SHOW);
    dlgtest::Pump();
    return page;
  }
  static void Tick(CWnd& page) { page.SendMessage(WM_TIMER, CParkBullyPage::kTimer, 0); }

  dlgtest::KeptUnits units_;
  CXMLMachineFile file_;
};

TEST_F(ParkBullyPagesTest, ParkBullyPageShowsBytesCommandsAndValues)
{
  PageBully bully(file_);
  bully.SetImplementElevation(IMPLEMENT_CONTROL_FRONT, -0.0664, true); // 266: 0a 01
  bully.SetImplementElevation(IMPLEMENT_CONTROL_LEFT, 0.01, true);     // 495
  bully.SetCrossTrackError(static_cast<SteeringControlPosition>(4), -0.1);
  bully.SetLegAngle(static_cast<SteeringControlPosition>(4), 0.0); // 606
  bully.SetVelocity(1.0);
  bully.SetReversing(true);
  auto* page = MakePage<CParkBullyDiagnosticsDlg>(bully);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->TabName(), L"ParkBully");
  // The edits hold the controller's settings.
  EXPECT_EQ(Shown(*page, 15494), L"3000");
  EXPECT_EQ(Shown(*page, 15458), L"1350");
  EXPECT_EQ(Shown(*page, 15844), L"900");
  EXPECT_EQ(Shown(*page, 15877), L"1.906");
  EXPECT_EQ(Shown(*page, 15725), L"2000");

  Tick(*page);
  EXPECT_EQ(Shown(*page, 15424), L"0a");
  EXPECT_EQ(Shown(*page, 15425), L"01");
  EXPECT_EQ(Shown(*page, 15426), L"ef");
  EXPECT_EQ(Shown(*page, 15430), L"d1");
  EXPECT_EQ(Shown(*page, 15845), L"5e");
  EXPECT_EQ(Shown(*page, 15846), L"02");
  EXPECT_EQ(Shown(*page, 15496), L"266");
  EXPECT_EQ(Shown(*page, 15498), L"495");
  EXPECT_EQ(Shown(*page, 15499), L"0.010m") << "rear word over the rear multiplier";
  EXPECT_EQ(Shown(*page, 15497), L"-0.066m");
  EXPECT_EQ(Shown(*page, 15853), L"606");
  EXPECT_EQ(Shown(*page, 15858), L"465");
  EXPECT_EQ(Shown(*page, 15855), L"0.100m") << "the error as stored";
  EXPECT_EQ(Shown(*page, 15909), L"196.85");
  EXPECT_EQ(Shown(*page, 15863), L"no");
  EXPECT_EQ(Shown(*page, 15756), L"yes");
  EXPECT_EQ(Shown(*page, 15432), L"0") << "nothing sent without a link";
  EXPECT_EQ(Shown(*page, 15862), L"0");

  // An unchanged byte is not written again; a changed one is.
  page->SetDlgItemText(15427, L"zz");
  page->SetDlgItemText(15424, L"zz");
  bully.SetImplementElevation(IMPLEMENT_CONTROL_FRONT, 0.0, true); // 465: d1 01
  Tick(*page);
  EXPECT_EQ(Shown(*page, 15427), L"zz");
  EXPECT_EQ(Shown(*page, 15424), L"d1");
  // Stopped: the elevation bytes read neutral.
  bully.SetStopped(true);
  Tick(*page);
  EXPECT_EQ(Shown(*page, 15426), L"d1");
  EXPECT_EQ(Shown(*page, 15863), L"yes");
  // A timer of another id does nothing.
  bully.SetStopped(false);
  page->SendMessage(WM_TIMER, 70, 0);
  EXPECT_EQ(Shown(*page, 15426), L"d1");
  bully.EndDiagnostics();
}

TEST_F(ParkBullyPagesTest, TypedSettingsReachTheControllerAndTheNextTick)
{
  PageBully bully(file_);
  bully.SetImplementElevation(IMPLEMENT_CONTROL_FRONT, 0.02, true); // 525
  auto* page = MakePage<CParkBullyDiagnosticsDlg>(bully);
  ASSERT_NE(page, nullptr);
  Tick(*page);
  EXPECT_EQ(Shown(*page, 15497), L"0.020m");
  Type(*page, 15494, L"4000");
  EXPECT_EQ(bully.ElevationMultiplierFront(), 4000);
  EXPECT_EQ(Shown(*page, 15497), L"0.020m") << "shown at the next tick";
  Tick(*page);
  EXPECT_EQ(Shown(*page, 15497), L"0.015m");
  Type(*page, 15494, L"0");
  Tick(*page);
  EXPECT_EQ(Shown(*page, 15497), L"60.000m") << "a multiplier of 0 divides by 1";

  struct Case {
    UINT id;
    const wchar_t* typed;
  };
  const Case cases[] = {{15504, L"2500"}, {15455, L"1200"}, {15458, L"1100"}, {15841, L"800"},
                        {15844, L"700"},  {15877, L"2.5"},  {15725, L"5000"}};
  for (const Case& c : cases)
    Type(*page, c.id, c.typed);
  EXPECT_EQ(bully.ElevationMultiplierRear(), 2500);
  EXPECT_EQ(bully.CrossTrackMultiplierFront(), 1200);
  EXPECT_EQ(bully.CrossTrackMultiplierRear(), 1100);
  EXPECT_EQ(bully.SteeringMultiplierFront(), 800);
  EXPECT_EQ(bully.SteeringMultiplierRear(), 700);
  EXPECT_EQ(bully.TrackLength(), 2.5);
  EXPECT_EQ(bully.NopzTimeout(), 5000u);
  // A text that is no number leaves the value.
  for (UINT id : {15725u, 15877u}) {
    page->GetDlgItem(id)->SetFocus();
    dlgtest::Key(VK_END);
    dlgtest::Key(VK_SUBTRACT);
  }
  EXPECT_EQ(bully.NopzTimeout(), 5000u);
  EXPECT_EQ(bully.TrackLength(), 2.5);
  bully.EndDiagnostics();
}

TEST_F(ParkBullyPagesTest, GandZPageShowsReceivedFramesSlopesAndPoints)
{
  PageGandZ gz(file_);
  std::unique_ptr<CXMLMachineFile> machine = implementtest::MachineFileWith(L"");
  implementtest::PlainImplement implement(L"Paver", *machine);
  CGeoPoint left(1234.5, 10.0, 100.0);
  implement.AddPOI(L"Left Elevation", left, false);
  implement.RemovePOI(L"Right Elevation");
  gz.SetImplement(&implement);
  gz.Receive(CanFrame(151, 0, 8, {0x00, 0xFF, 0x38, 0x0A, 0, 0, 0, 0}));
  gz.SetImplementElevation(static_cast<ImplementControlPosition>(4), 0.01, true); // 495
  auto* page = MakePage<CGandZLDiagnosticsDlg>(gz);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->TabName(), L"G&&Z");
  EXPECT_EQ(Shown(*page, 15494), L"3000");
  Tick(*page);
  EXPECT_EQ(Shown(*page, 15678), L"00");
  EXPECT_EQ(Shown(*page, 15679), L"ff");
  EXPECT_EQ(Shown(*page, 15680), L"38");
  EXPECT_EQ(Shown(*page, 15681), L"0a");
  EXPECT_EQ(Shown(*page, 15686), L"00") << "no frame 150 yet";
  EXPECT_EQ(Shown(*page, 15689), L"1");
  EXPECT_EQ(Shown(*page, 15697), L"0");
  EXPECT_FALSE(Shown(*page, 15687).empty());
  EXPECT_TRUE(Shown(*page, 15690).empty()) << "no slope 2 received";
  EXPECT_EQ(Shown(*page, 15505), L"495");
  EXPECT_EQ(Shown(*page, 15506), L"0.010m") << "word 2 over the front multiplier";
  EXPECT_EQ(Shown(*page, 15339), L"1234.500m");
  EXPECT_TRUE(Shown(*page, 15340).empty()) << "the implement has no such point";

  gz.Receive(CanFrame(150, 0, 3, {0x02, 0x00, 0xFA}));
  Tick(*page);
  EXPECT_EQ(Shown(*page, 15686), L"02");
  EXPECT_EQ(Shown(*page, 15688), L"00");
  EXPECT_EQ(Shown(*page, 15691), L"fa");
  EXPECT_EQ(Shown(*page, 15697), L"1");
  EXPECT_FALSE(Shown(*page, 15690).empty());
  Type(*page, 15841, L"1000");
  EXPECT_EQ(gz.SteeringMultiplierFront(), 1000);
  gz.EndDiagnostics();
}

} // namespace parkbully_pages_test

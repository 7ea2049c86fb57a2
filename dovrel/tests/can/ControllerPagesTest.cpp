// The diagnostics pages of the Vurmel and S-Net controllers on a headless screen: each hosted
// on a dialog, refreshed by its timer message, showing what its controller sent and received,
// and taking the user's keys into the controller's settings.
#include "dovrel/can/SNet.h"
#include "dovrel/can/SNetDiagnosticsDlg.h"
#include "dovrel/can/SNetRS232.h"
#include "dovrel/can/Vurmel.h"
#include "dovrel/can/VurmelDiagnosticsDlg.h"
#include "dovrel/tests/support/CanTestLink.h"
#include "dovrel/tests/support/can/ControllerBusPeer.h"
#include "dovrel/tests/support/can/ManualClock.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/tests/DialogTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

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

// Gives a control the focus and presses keys on it.
void Keys(CWnd& page, UINT id, std::initializer_list<int> keys)
{
  page.GetDlgItem(id)->SetFocus();
  dlgtest::Pump();
  for (int vk : keys)
    dlgtest::Key(vk);
}

// Gives an edit the focus, selects its whole text and types `text` over it, one character at a
// time, as the user does.
void Type(CWnd& page, UINT id, const wchar_t* text)
{
  page.GetDlgItem(id)->SetFocus();
  page.SendDlgItemMessage(id, EM_SETSEL, 0, -1);
  dlgtest::Pump();
  for (const wchar_t* c = text; *c; ++c) {
    platform::gui::InjectChar(*c);
    dlgtest::Pump();
  }
}

// Typed texts the C library reads as numbers that are none ("nan", an infinity), and one that
// reads as no number at all: none of them is a value the controller may take.
constexpr const wchar_t* kNoNumberTexts[] = {L"abc", L"nan", L"NaN", L"inf", L"-INF", L"-infinity"};

template <class Controller> class PageController : public Controller {
public:
  using Controller::Controller;
  using Controller::HandlePacket;
  // The emulator's link on `base`; each read of it waits 10 ms, not 100, so a close waits no
  // longer than that for the receive thread to see the stop.
  void UsePortBase(WORD base)
  {
    this->m_emulatorPortBase = base;
    this->m_emulatorReadWaitMs = 10;
  }
};

class ControllerPagesTest : public dlgtest::DialogFixture {
protected:
  // Makes the controller's page on the host and shows it.
  template <class Page> Page* ShowPage(CControlInterface& controller)
  {
    host_ = Open(kHostTemplate);
    std::vector<VU21TabDialog*> pages;
    controller.GetDiagnosticPages(pages, host_);
    EXPECT_EQ(pages.size(), 1u);
    auto* page = dynamic_cast<Page*>(pages.at(0));
    EXPECT_TRUE(page->Create(Page::IDD, host_));
    page->ShowWindow(SW_SHOW);
    dlgtest::Pump();
    return page;
  }

  dovreltest::ManualClock clock_;
  CXMLMachineFile file_;
  dlgtest::CSampleDlg* host_ = nullptr;
};

TEST_F(ControllerPagesTest, SNetPageDecodesTheSentPackets)
{
  PageController<CSNet> snet(file_);
  dovreltest::ControllerBusPeer peer;
  ASSERT_TRUE(peer.Bound());
  snet.UsePortBase(peer.PortBase());
  ASSERT_TRUE(snet.OpenComms());
  snet.SetpzGPSOn(IMPLEMENT_CONTROL_LEFT, true);
  snet.SetGPSOn(IMPLEMENT_CONTROL_LEFT, true, false);
  snet.Set5OrMoreSatellites(IMPLEMENT_CONTROL_LEFT, true);
  snet.SetCornerOfSorvikTx(IMPLEMENT_CONTROL_LEFT, true);
  snet.SetImplementElevation(IMPLEMENT_CONTROL_LEFT, 0.012, false);
  snet.SendElevationData();
  snet.SendSteeringData();
  ASSERT_TRUE(peer.NextFrame() && peer.NextFrame());
  snet.SetVelocity(2.0);
  snet.SetReversing(true);

  dlgtest::KeptUnits units;
  CQuantityUnits::Instance()->SetVerticalDistance(vdist_Meters);
  CSNetDiagnosticsDlg* page = ShowPage<CSNetDiagnosticsDlg>(snet);
  Tick(*page, CSNetDiagnosticsDlg::kTimer);
  EXPECT_EQ(page->TabName(), L"VAra CAN");
  EXPECT_EQ(Text(*page, CSNetDiagnosticsDlg::kLeftFlags), L"pz,G,5,C");
  EXPECT_EQ(Text(*page, CSNetDiagnosticsDlg::kRightFlags), L"");
  EXPECT_EQ(Text(*page, CSNetDiagnosticsDlg::kLeftElevation), L"-0.012m");
  EXPECT_EQ(Text(*page, CSNetDiagnosticsDlg::kFirstHex), L"F4");
  EXPECT_EQ(Text(*page, CSNetDiagnosticsDlg::kFirstHex + 1), L"FF");
  EXPECT_EQ(Text(*page, CSNetDiagnosticsDlg::kFirstHex + 6), L"07");
  // The configuration frame was never sent: its bytes are 0, which names no code.
  for (UINT field = 0; field < 6; ++field)
    EXPECT_EQ(Text(*page, CSNetDiagnosticsDlg::kFirstConfiguration + field), L"???");
  EXPECT_EQ(Text(*page, CSNetDiagnosticsDlg::kFirstCount), L"1");
  EXPECT_EQ(Text(*page, CSNetDiagnosticsDlg::kFirstCount + 2), L"1");
  EXPECT_EQ(Text(*page, CSNetDiagnosticsDlg::kVelocity), L"393.7");
  EXPECT_EQ(Text(*page, CSNetDiagnosticsDlg::kStopped), L"no");
  EXPECT_EQ(Text(*page, CSNetDiagnosticsDlg::kReversing), L"yes");

  // The user types a new forward position.
  Keys(*page, CSNetDiagnosticsDlg::kAzimuth, {VK_END, VK_BACK, VK_BACK, VK_BACK, VK_BACK, VK_BACK, '2'});
  EXPECT_EQ(snet.AzimuthForwardPosition(), 2.0);
  snet.EndDiagnostics();
  snet.CloseComms();
}

TEST_F(ControllerPagesTest, SNetPageKeepsTheForwardPositionForTypedTextThatIsNoNumber)
{
  CSNetRS232 snet(file_);
  snet.SetAzimuthForwardPosition(1.5);
  CSNetDiagnosticsDlg* page = ShowPage<CSNetDiagnosticsDlg>(snet);
  for (const wchar_t* text : kNoNumberTexts) {
    SCOPED_TRACE(CStringA(text).GetString());
    Type(*page, CSNetDiagnosticsDlg::kAzimuth, text);
    EXPECT_EQ(snet.AzimuthForwardPosition(), 1.5);
  }
  // A number typed after them is taken.
  Type(*page, CSNetDiagnosticsDlg::kAzimuth, L"-3.25");
  EXPECT_EQ(snet.AzimuthForwardPosition(), -3.25);
  snet.EndDiagnostics();
}

TEST_F(ControllerPagesTest, SNetPageOfTheSerialVariantShowsNothingSent)
{
  CSNetRS232 serial(file_);
  serial.SetImplementElevation(IMPLEMENT_CONTROL_LEFT, 0.5, false);
  CSNetDiagnosticsDlg* page = ShowPage<CSNetDiagnosticsDlg>(serial);
  Tick(*page, CSNetDiagnosticsDlg::kTimer);
  for (UINT i = 0; i < 32; ++i)
    EXPECT_EQ(Text(*page, CSNetDiagnosticsDlg::kFirstHex + i), L"00") << i;
  for (UINT i = 0; i < 4; ++i)
    EXPECT_EQ(Text(*page, CSNetDiagnosticsDlg::kFirstCount + i), L"0") << i;
  serial.EndDiagnostics();
}

TEST(SNetDiagnostics, ConfigurationCodesAndFlags)
{
  struct Code {
    int field;
    BYTE code;
    const wchar_t* text;
  };
  const Code codes[] = {{1, 1, L"AsP"},  {1, 5, L"Trm"},  {1, 6, L"???"}, {2, 4, L"2D"},  {3, 3, L"S+S"},
                        {4, 13, L"4TF"}, {4, 14, L"???"}, {5, 2, L"J19"}, {6, 2, L"GPS"}, {6, 0, L"???"}};
  for (const Code& c : codes)
    EXPECT_EQ(snet_diagnostics::ConfigurationText(c.field, c.code), CString(c.text))
        << c.field << "/" << c.code;
  struct Flags {
    BYTE b6, b7;
    const wchar_t* text;
  };
  const Flags flags[] = {
      {0x07, 0x01, L"pz,G,5,C"}, {0, 0, L""}, {0xFF, 0x07, L"pz,G,5,E,C,L,S,D,C,Ls,Lt"}, {0, 0x06, L"Ls,Lt"}};
  for (const Flags& f : flags)
    EXPECT_EQ(snet_diagnostics::StatusFlags(f.b6, f.b7), CString(f.text));
}

TEST_F(ControllerPagesTest, VurmelPageShowsFramesFlowsAndSetsTheFailsafe)
{
  PageController<CVurmel> vurmel(L"CMI", file_, false, true);
  vurmel.SetClock(clock_);
  tagCAN_PACKET autoOn = CanFrame(0x18F00D20, CAN_FLAG_EXTENDED, 8, {0, 0x10, 0x01, 0x10, 0, 0, 0, 0});
  vurmel.HandlePacket(autoOn);
  vurmel.SetLeftRearElevationValveGain(100);
  vurmel.SetRaiseElevationValveOffset(VALVE_LEFT, 30);
  vurmel.SetImplementElevation(IMPLEMENT_CONTROL_LEFT, 0.02, false);

  CVurmelDiagnosticsDlg* page = ShowPage<CVurmelDiagnosticsDlg>(vurmel);
  EXPECT_EQ(page->TabName(), L"CMI");
  Tick(*page, CVurmelDiagnosticsDlg::kTimer);
  EXPECT_EQ(Text(*page, CVurmelDiagnosticsDlg::kSwitchFrame), L"00 10 01 10 00 00 00 00 (1)");
  EXPECT_EQ(Text(*page, CVurmelDiagnosticsDlg::kFirstFrame), L"46 00 02 00 00 00 00 00");
  EXPECT_EQ(Text(*page, CVurmelDiagnosticsDlg::kFirstFlow), L"28%");
  EXPECT_EQ(Text(*page, CVurmelDiagnosticsDlg::kFirstFlow + 1), L"0%");
  EXPECT_EQ(Text(*page, CVurmelDiagnosticsDlg::kCalibrateMode), L"OFF");
  EXPECT_EQ(page->IsDlgButtonChecked(CVurmelDiagnosticsDlg::kFirstSwitch + 1), BST_CHECKED) << "auto left";
  EXPECT_EQ(page->IsDlgButtonChecked(CVurmelDiagnosticsDlg::kFirstSwitch + 3), BST_UNCHECKED) << "lower left";

  vurmel.StartCalibrationLower(VALVE_RIGHT);
  Tick(*page, CVurmelDiagnosticsDlg::kTimer);
  EXPECT_EQ(Text(*page, CVurmelDiagnosticsDlg::kCalibrateMode), L"Lower Right");

  // The user picks "Float" in the fail-safe list and "Retract" in the zero-mode list.
  Keys(*page, CVurmelDiagnosticsDlg::kFailsafe, {VK_DOWN});
  EXPECT_EQ(vurmel.Failsafe(), 64);
  Keys(*page, CVurmelDiagnosticsDlg::kZeroMode, {VK_DOWN, VK_DOWN});
  EXPECT_EQ(vurmel.ZeroMode(), 2);
  // And types a multiplier.
  Keys(*page, CVurmelDiagnosticsDlg::kElevationMultiplier, {VK_END, VK_BACK, VK_BACK, VK_BACK});
  EXPECT_EQ(vurmel.ElevationMultiplier(), 2.0);
  vurmel.EndDiagnostics();
}

TEST_F(ControllerPagesTest, VurmelPageKeepsTheMultipliersForTypedTextThatIsNoNumber)
{
  PageController<CVurmel> vurmel(L"CMI", file_, false, true);
  vurmel.SetClock(clock_);
  vurmel.SetElevationMultiplier(1.5);
  vurmel.SetSideShiftMultiplier(2.5);
  CVurmelDiagnosticsDlg* page = ShowPage<CVurmelDiagnosticsDlg>(vurmel);
  for (const wchar_t* text : kNoNumberTexts) {
    SCOPED_TRACE(CStringA(text).GetString());
    Type(*page, CVurmelDiagnosticsDlg::kElevationMultiplier, text);
    Type(*page, CVurmelDiagnosticsDlg::kSideShiftMultiplier, text);
    EXPECT_EQ(vurmel.ElevationMultiplier(), 1.5);
    EXPECT_EQ(vurmel.SideShiftMultiplier(), 2.5);
  }
  // Numbers typed after them are taken.
  Type(*page, CVurmelDiagnosticsDlg::kElevationMultiplier, L"0.75");
  Type(*page, CVurmelDiagnosticsDlg::kSideShiftMultiplier, L"4");
  EXPECT_EQ(vurmel.ElevationMultiplier(), 0.75);
  EXPECT_EQ(vurmel.SideShiftMultiplier(), 4.0);
  vurmel.EndDiagnostics();
}

TEST(VurmelDiagnostics, CalibrateModeTexts)
{
  const wchar_t* texts[] = {L"OFF",        L"ON",          L"Offset Left", L"Offset Right", L"Raise Left",
                            L"Lower Left", L"Raise Right", L"Lower Right", L"Unknown"};
  for (int mode = 0; mode < 9; ++mode)
    EXPECT_EQ(CVurmelDiagnosticsDlg::CalibrateModeText(mode), CString(texts[mode]));
  EXPECT_EQ(CVurmelDiagnosticsDlg::CalibrateModeText(-1), CString(L"Unknown"));
}

} // namespace

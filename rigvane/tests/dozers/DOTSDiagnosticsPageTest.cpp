// The simulator link's diagnostics page on a headless screen, ticked by hand in place of its
// 100 ms timer: the surface controls left alone until a surface packet is stored, the pose
// controls refreshed on every tick, and the grids formatted only for a packet newer than the one
// they last showed.
#include "rigvane/dozers/CDOTSDiagnosticsDlg.h"

#include "pemrin/tests/DialogTestSupport.h"
#include "platform/gui/WinUser.h"
#include "rigvane/tests/dozers/DOTSTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace dotstest;

namespace {

// Copies the control's text into a std::wstring, so that EXPECT_EQ can compare it with a wide
// literal and print both sides on a failure.
std::wstring TextOf(CWnd& page, UINT id)
{
  CString text;
  page.GetDlgItemText(static_cast<int>(id), text);
  return text.GetString();
}

// Holds the chain a page needs: a machine file, a machine reading it, a link on that machine and a
// host window. Each is handed to the next by reference or raw pointer, so the members are declared
// in order of dependence. What TearDown leaves is destroyed in reverse, the link before the
// machine and the machine before the file.
class DOTSDiagnosticsPage : public dlgtest::DialogFixture {
protected:
  void SetUp() override
  {
    dlgtest::DialogFixture::SetUp();
    units = std::make_unique<dlgtest::KeptUnits>();
    // Metres are set because the first test expects a distance with its unit, "1000.500m".
    CQuantityUnits::Instance()->SetHorizontalDistance(hdist_Meters);
    host = ::CreateWindowExW(0, L"#32770", L"Host", WS_POPUP | WS_VISIBLE, 0, 0, 900, 600, nullptr, nullptr,
                             nullptr, nullptr);
    file = rigvanetest::PlainMachineFile();
    machine = std::make_unique<LinkMachine>(*file, log);
    link = std::make_unique<ParsingLink>(machine.get());
  }
  void TearDown() override
  {
    // The page's window goes first, while its C++ object and its host still exist; then the
    // object, then the host. The messages left over are pumped before the base fixture closes
    // down.
    if (page && page->m_hWnd)
      page->DestroyWindow();
    page.reset();
    if (host)
      ::DestroyWindow(host);
    dlgtest::Pump();
    dlgtest::DialogFixture::TearDown();
    units.reset();
  }
  // Creates the page on the link as it stands at that moment. Packets stored before this call
  // count as already shown, which the second test relies on; those stored after it are new to the
  // next tick.
  CCDOTSDiagnosticsDlg& Open()
  {
    page = std::make_unique<CCDOTSDiagnosticsDlg>(link.get(), nullptr);
    EXPECT_TRUE(page->Create(CCDOTSDiagnosticsDlg::IDD, CWnd::FromHandle(host)));
    page->ShowWindow(SW_SHOW);
    dlgtest::Pump();
    return *page;
  }
  // Parse must answer the full packet size, meaning that the link took the whole packet in one
  // call. Otherwise the checks that follow would read an older state.
  void Store(const Bytes& packet) { ASSERT_EQ(link->Parse(packet), static_cast<int>(packet.size())); }

  std::unique_ptr<dlgtest::KeptUnits> units;
  HWND host = nullptr;
  CallLog log;
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<LinkMachine> machine;
  std::unique_ptr<ParsingLink> link;
  std::unique_ptr<CCDOTSDiagnosticsDlg> page;
};

} // namespace

TEST_F(DOTSDiagnosticsPage, BeforeAnySurfaceOnlyThePoseIsShownAndItShowsZerosAndOff)
{
  CCDOTSDiagnosticsDlg& p = Open();
  EXPECT_EQ(p.TabName(), L"CDOTS");
  EXPECT_EQ(p.LastShownCount(), 0);
  // Even a tick must leave the surface controls empty here, while the pose controls get their
  // count of 0 and "Off" without any packet.
  p.Tick();
  EXPECT_EQ(TextOf(p, CCDOTSDiagnosticsDlg::kSurfaceRaw), L"");
  EXPECT_EQ(TextOf(p, CCDOTSDiagnosticsDlg::kText1), L"");
  EXPECT_EQ(TextOf(p, CCDOTSDiagnosticsDlg::kGrid1), L"");
  EXPECT_EQ(TextOf(p, CCDOTSDiagnosticsDlg::kPoseCount), L"0");
  EXPECT_EQ(TextOf(p, CCDOTSDiagnosticsDlg::kPoseRaw), L"");
  for (UINT id : {CCDOTSDiagnosticsDlg::kAuto, CCDOTSDiagnosticsDlg::kRaise, CCDOTSDiagnosticsDlg::kLower})
    EXPECT_EQ(TextOf(p, id), L"Off") << id;
  EXPECT_EQ(p.m_implementEasting.m_value, 0.0);
  EXPECT_EQ(p.m_bodyCrossSlope.m_value, 0.0);

  Pose pose;
  // PosePacket writes this button as 7 and the lower one as 1. Both must read "On", so the value 1
  // is not required.
  pose.autoOn = true;
  pose.lower = true;
  const Bytes packet = PosePacket(pose);
  Store(packet);
  p.Tick();
  EXPECT_EQ(TextOf(p, CCDOTSDiagnosticsDlg::kPoseCount), L"1");
  EXPECT_EQ(TextOf(p, CCDOTSDiagnosticsDlg::kPoseRaw),
            std::wstring(CCDOTSDiagnosticsDlg::HexText(packet).GetString()));
  // Six bytes at three characters each make 18: the type 0x0003 and the length 106, which is 6A in
  // hex, both low byte first.
  EXPECT_EQ(TextOf(p, CCDOTSDiagnosticsDlg::kPoseRaw).substr(0, 18), L"03 00 6A 00 00 00 ");
  EXPECT_EQ(TextOf(p, CCDOTSDiagnosticsDlg::kAuto), L"On");
  EXPECT_EQ(TextOf(p, CCDOTSDiagnosticsDlg::kRaise), L"Off");
  EXPECT_EQ(TextOf(p, CCDOTSDiagnosticsDlg::kLower), L"On");
  // Listed in the wire order of Pose::values, so that index i names the same quantity on both
  // sides. Swapping two entries here would hide or invent a mix-up in the page.
  const double* shown[12] = {
      &p.m_implementEasting.m_value, &p.m_implementNorthing.m_value,  &p.m_implementElevation.m_value,
      &p.m_implementHeading.m_value, &p.m_implementMainSlope.m_value, &p.m_implementCrossSlope.m_value,
      &p.m_bodyEasting.m_value,      &p.m_bodyNorthing.m_value,       &p.m_bodyElevation.m_value,
      &p.m_bodyHeading.m_value,      &p.m_bodyMainSlope.m_value,      &p.m_bodyCrossSlope.m_value};
  for (int i = 0; i < 12; ++i)
    EXPECT_DOUBLE_EQ(*shown[i], pose.values[i]) << i;
  EXPECT_EQ(TextOf(p, CCDOTSDiagnosticsDlg::kImplementEasting), L"1000.500m");
  // Still no surface: its controls were never touched.
  EXPECT_EQ(TextOf(p, CCDOTSDiagnosticsDlg::kSurfaceRaw), L"");
}

TEST_F(DOTSDiagnosticsPage, GridsAreFormattedOnlyForANewerSurfacePacket)
{
  // The counts run through the whole test: this packet is 1, the next two are 2 and 3, and the one
  // sent before the timer messages is the fourth.
  Surface first;
  Store(SurfacePacket(first));
  CCDOTSDiagnosticsDlg& p = Open();
  EXPECT_EQ(p.LastShownCount(), 1);
  p.Tick();
  // The packet stored before the page opened: its values are shown, its grids are not.
  EXPECT_EQ(TextOf(p, CCDOTSDiagnosticsDlg::kSurfaceCount), L"1");
  EXPECT_EQ(TextOf(p, CCDOTSDiagnosticsDlg::kText1), L"Design A");
  EXPECT_EQ(TextOf(p, CCDOTSDiagnosticsDlg::kGrid1), L"");

  // Two packets between two ticks: only the last is shown, and its grids once.
  Surface second;
  second.text1 = "Second";
  // 1 by 2 gives two values in each grid, so both grids below hold exactly two.
  second.dimension1 = 1;
  second.dimension2 = 2;
  second.grid1 = {0.5f, -1.25f};
  second.grid2 = {3.0f, 0.1f};
  // Starts as a copy, so the dimensions and the second grid stay equal. Text1, text2, the flag and
  // the first grid differ, and they tell which packet was shown.
  Surface third = second;
  third.text1 = "Third";
  // An empty text travels as a length of 0 with no bytes after it, and the control must then be
  // empty too.
  third.text2 = "";
  third.flag = false;
  third.grid1 = {2.0f, 4.0f};
  Store(SurfacePacket(second));
  const Bytes last = SurfacePacket(third);
  Store(last);
  p.Tick();
  // The last shown count jumps from 1 to 3, since the tick takes the link's latest packet and does
  // not step through those between.
  EXPECT_EQ(p.LastShownCount(), 3);
  EXPECT_EQ(TextOf(p, CCDOTSDiagnosticsDlg::kSurfaceCount), L"3");
  EXPECT_EQ(TextOf(p, CCDOTSDiagnosticsDlg::kText1), L"Third");
  EXPECT_EQ(TextOf(p, CCDOTSDiagnosticsDlg::kText2), L"");
  EXPECT_EQ(TextOf(p, CCDOTSDiagnosticsDlg::kSurfaceFlag), L"0");
  EXPECT_EQ(TextOf(p, CCDOTSDiagnosticsDlg::kDimension1), L"1");
  EXPECT_EQ(TextOf(p, CCDOTSDiagnosticsDlg::kDimension2), L"2");
  EXPECT_EQ(TextOf(p, CCDOTSDiagnosticsDlg::kGrid1), L"2.00000000 4.00000000 ");
  EXPECT_EQ(TextOf(p, CCDOTSDiagnosticsDlg::kGrid2), L"3.00000000 0.10000000 ");
  EXPECT_EQ(TextOf(p, CCDOTSDiagnosticsDlg::kSurfaceRaw),
            std::wstring(CCDOTSDiagnosticsDlg::HexText(last).GetString()));
  // These are the defaults of Surface, which neither later packet changes. They are compared as
  // floats because they travel as 32-bit values.
  EXPECT_FLOAT_EQ(static_cast<float>(p.m_value1.m_value), 1.5f);
  EXPECT_FLOAT_EQ(static_cast<float>(p.m_value3.m_value), 0.125f);
  EXPECT_FLOAT_EQ(static_cast<float>(p.m_value6.m_value), 0.75f);
  EXPECT_FLOAT_EQ(static_cast<float>(p.m_further2.m_value), 20.0f);

  // No new packet: the grids are not formatted again.
  p.GetDlgItem(CCDOTSDiagnosticsDlg::kGrid1)->SetWindowText(L"kept");
  p.Tick();
  EXPECT_EQ(TextOf(p, CCDOTSDiagnosticsDlg::kGrid1), L"kept");
  // The timer's own id refreshes; any other is not the page's.
  Store(SurfacePacket(second));
  // A newer packet is waiting now, so a refresh would be visible. SendMessage returns only after
  // the page has handled the message, so the text can be checked at once.
  p.SendMessage(WM_TIMER, 58, 0);
  EXPECT_EQ(TextOf(p, CCDOTSDiagnosticsDlg::kGrid1), L"kept");
  p.SendMessage(WM_TIMER, CCDOTSDiagnosticsDlg::kTimer, 0);
  EXPECT_EQ(TextOf(p, CCDOTSDiagnosticsDlg::kGrid1), L"0.50000000 -1.25000000 ");
  EXPECT_EQ(TextOf(p, CCDOTSDiagnosticsDlg::kText1), L"Second");
}

// Both formatters put a space after every item, the last included, and give an empty text for no
// items. Hex digits are upper case and padded to two, so 0x0A gives "0A".
TEST(DOTSDiagnosticsText, HexAndGridTexts)
{
  EXPECT_STREQ(CCDOTSDiagnosticsDlg::HexText({}).GetString(), L"");
  EXPECT_STREQ(CCDOTSDiagnosticsDlg::HexText({0x00, 0x0A, 0xFF, 0x3c}).GetString(), L"00 0A FF 3C ");
  EXPECT_STREQ(CCDOTSDiagnosticsDlg::GridText({}).GetString(), L"");
  // Eight decimals are kept, so 1e-9 rounds to 0.00000000.
  EXPECT_STREQ(CCDOTSDiagnosticsDlg::GridText({1.0f, -0.5f, 1e-9f}).GetString(),
               L"1.00000000 -0.50000000 0.00000000 ");
}

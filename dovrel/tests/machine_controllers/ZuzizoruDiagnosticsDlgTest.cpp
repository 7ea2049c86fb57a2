// The Zuzizoru diagnostics page on a headless screen, made through GetDiagnosticPages on a host
// dialog and refreshed by its timer message: the sent packets and the heartbeat byte by byte,
// the decoded elevations, slopes and status letters, the counts, and what it leaves alone.
#include "dovrel/machine_controllers/ZuzizoruDiagnosticsDlg.h"
#include "dovrel/machine_controllers/Zuzizoru.h"

#include "dovrel/tests/support/CanTestLink.h"
#include "dovrel/tests/support/can/ControllerBusPeer.h"
#include "dovrel/tests/support/can/ManualClock.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/tests/DialogTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace zuzizoru_page_tests {
namespace {

// A dialog of this library's resources hosts the page.
constexpr UINT kHostTemplate = 15006;
using Page = CZuzizoruDiagnosticsDlg;

class PageZuzizoru : public CZuzizoru {
public:
  explicit PageZuzizoru(CXMLMachineFile& file) : CZuzizoru(file) { m_emulatorReadWaitMs = 10; }
  void UsePortBase(WORD base) { m_emulatorPortBase = base; }
  void Receive(tagCAN_PACKET frame) { HandlePacket(frame); }
  // With `shortContents` set, the controller reports fewer bytes than the page needs.
  void GetPacketContents(std::vector<BYTE>& bytes) override
  {
    CZuzizoru::GetPacketContents(bytes);
    if (shortContents)
      bytes.resize(47);
  }
  using CZuzizoru::GetPacketContents;
  bool shortContents = false;
};

std::wstring Text(CWnd& page, UINT id)
{
  CString text;
  page.GetDlgItemText(id, text);
  return text.GetString();
}

class ZuzizoruPageTest : public dlgtest::DialogFixture {
protected:
  void SetUp() override
  {
    dlgtest::DialogFixture::SetUp();
    CQuantityUnits::Instance()->SetVerticalDistance(vdist_Meters);
    CQuantityUnits::Instance()->SetGrade(grade_Percent);
  }

  Page* ShowPage()
  {
    host_ = Open(kHostTemplate);
    std::vector<VU21TabDialog*> pages;
    zuzi_.GetDiagnosticPages(pages, host_);
    EXPECT_EQ(pages.size(), 1u);
    auto* page = dynamic_cast<Page*>(pages.at(0));
    EXPECT_NE(page, nullptr);
    if (!page)
      return nullptr;
    EXPECT_TRUE(page->Create(Page::IDD, host_));
    page->ShowWindow(SW_SHOW);
    dlgtest::Pump();
    return page;
  }
  // Sends both elevation packets through the bus peer.
  void SendBoth()
  {
    zuzi_.SendElevationData();
    zuzi_.SendSecondaryElevationData();
    ASSERT_TRUE(peer_.NextFrame() && peer_.NextFrame());
  }
  void Tick(UINT_PTR timer = Page::kTimer) { page_->SendMessage(WM_TIMER, timer, 0); }

  dlgtest::KeptUnits units_;
  CXMLMachineFile file_;
  PageZuzizoru zuzi_{file_};
  dovreltest::ControllerBusPeer peer_;
  dlgtest::CSampleDlg* host_ = nullptr;
  Page* page_ = nullptr;
};

TEST_F(ZuzizoruPageTest, ShowsSentPacketsHeartbeatAndCounts)
{
  ASSERT_TRUE(peer_.Bound());
  zuzi_.UsePortBase(peer_.PortBase());
  ASSERT_TRUE(zuzi_.OpenComms());
  zuzi_.SetImplementElevation(IMPLEMENT_CONTROL_LEFT, -0.012, false);
  zuzi_.SetImplementElevation(IMPLEMENT_CONTROL_RIGHT, 0.5, false);
  zuzi_.SetImplementCrossSlope(IMPLEMENT_CONTROL_LEFT, std::atan(0.02), false);
  zuzi_.SetImplementMainSlope(IMPLEMENT_CONTROL_RIGHT, std::atan(-0.015), false);
  zuzi_.SetpzGPSOn(IMPLEMENT_CONTROL_LEFT, true);
  zuzi_.SetGPSOn(IMPLEMENT_CONTROL_LEFT, true, false);
  zuzi_.SetCornerOfSorvikTx(IMPLEMENT_CONTROL_LEFT, true);
  zuzi_.SetOutOfDesign(IMPLEMENT_CONTROL_LEFT, true);
  zuzi_.SetOutOfDesign(IMPLEMENT_CONTROL_RIGHT, true);
  SendBoth();
  zuzi_.Receive(CanFrame(0x18FF4517, CAN_FLAG_EXTENDED, 8, {200, 0x0E, 0xAB, 0, 0, 0, 0, 0xFF}));
  zuzi_.Receive(CanFrame(0x18FF4617, CAN_FLAG_EXTENDED, 8, {}));
  zuzi_.Receive(CanFrame(0x123, 0, 8, {}));

  page_ = ShowPage();
  ASSERT_NE(page_, nullptr);
  EXPECT_EQ(page_->TabName(), L"Zuzizoru");
  // The left packet: elevation 12 mm (sent inverted), cross slope 200, status pz, G and corner,
  // out of design.
  EXPECT_EQ(Text(*page_, Page::kLeftBytes), L"0c");
  EXPECT_EQ(Text(*page_, Page::kLeftBytes + 2), L"c8");
  EXPECT_EQ(Text(*page_, Page::kLeftBytes + 6), L"03");
  EXPECT_EQ(Text(*page_, Page::kLeftBytes + 7), L"81");
  EXPECT_EQ(Text(*page_, Page::kRightBytes), L"0c");
  EXPECT_EQ(Text(*page_, Page::kRightBytes + 1), L"fe");
  EXPECT_EQ(Text(*page_, Page::kHeartbeatBytes), L"c8");
  EXPECT_EQ(Text(*page_, Page::kHeartbeatBytes + 2), L"ab");
  EXPECT_EQ(Text(*page_, Page::kHeartbeatBytes + 7), L"ff");
  EXPECT_EQ(Text(*page_, Page::kLeftElevation), L"0.012m");
  EXPECT_EQ(Text(*page_, Page::kRightElevation), L"-0.500m");
  EXPECT_EQ(Text(*page_, Page::kLeftCrossSlope), L"2.00%");
  EXPECT_EQ(Text(*page_, Page::kRightMainSlope), L"-1.50%");
  EXPECT_EQ(Text(*page_, Page::kLeftMainSlope), L"0.00%");
  EXPECT_EQ(Text(*page_, Page::kLeftStatus), L"pz,G,C,OD");
  EXPECT_EQ(Text(*page_, Page::kRightStatus), L"OD");
  EXPECT_EQ(Text(*page_, Page::kHeartbeatFirstByte), L"200");
  EXPECT_EQ(Text(*page_, Page::kLeftCount), L"1");
  EXPECT_EQ(Text(*page_, Page::kRightCount), L"1");
  EXPECT_EQ(Text(*page_, Page::kHeartbeatCount), L"1");
  EXPECT_EQ(Text(*page_, Page::kOtherCount), L"2");
  EXPECT_EQ(Text(*page_, Page::kEmptyReal), L"");
  EXPECT_EQ(Text(*page_, Page::kEmptyText), L"");

  // A byte that did not change is not written again; one that changed is.
  page_->SetDlgItemText(Page::kLeftBytes + 1, L"zz");
  page_->SetDlgItemText(Page::kHeartbeatBytes + 1, L"zz");
  zuzi_.SetImplementElevation(IMPLEMENT_CONTROL_LEFT, -0.013, false);
  SendBoth();
  Tick();
  EXPECT_EQ(Text(*page_, Page::kLeftBytes), L"0d");
  EXPECT_EQ(Text(*page_, Page::kLeftBytes + 1), L"zz");
  EXPECT_EQ(Text(*page_, Page::kHeartbeatBytes + 1), L"zz");
  EXPECT_EQ(Text(*page_, Page::kLeftElevation), L"0.013m");
  EXPECT_EQ(Text(*page_, Page::kLeftCount), L"2");

  // A timer of another id changes nothing.
  zuzi_.Receive(CanFrame(0x18FF4517, CAN_FLAG_EXTENDED, 8, {7}));
  Tick(70);
  EXPECT_EQ(Text(*page_, Page::kHeartbeatFirstByte), L"200");
  EXPECT_EQ(Text(*page_, Page::kHeartbeatCount), L"1");
  Tick();
  EXPECT_EQ(Text(*page_, Page::kHeartbeatFirstByte), L"7");
  EXPECT_EQ(Text(*page_, Page::kHeartbeatCount), L"2");

  // Fewer than 48 bytes from the controller: nothing changes.
  zuzi_.Receive(CanFrame(0x18FF4517, CAN_FLAG_EXTENDED, 8, {9}));
  zuzi_.shortContents = true;
  Tick();
  EXPECT_EQ(Text(*page_, Page::kHeartbeatFirstByte), L"7");
  EXPECT_EQ(Text(*page_, Page::kHeartbeatCount), L"2");
  zuzi_.shortContents = false;
  Tick();
  EXPECT_EQ(Text(*page_, Page::kHeartbeatCount), L"3");

  zuzi_.EndDiagnostics();
  zuzi_.CloseComms();
}

TEST(ZuzizoruStatusText, LettersOfTheSetBits)
{
  const struct {
    BYTE status6;
    BYTE status7;
    const wchar_t* text;
  } cases[] = {
      {0x00, 0x00, L""},           {0xFF, 0x00, L"pz,G,5,E,C,L,S,D"},
      {0x00, 0xFF, L"C,Ls,Lt,OD"}, {0x81, 0x86, L"pz,D,Ls,Lt,OD"},
      {0x00, 0x78, L""}, // bits 3-6 of byte 7 carry no letter
  };
  for (const auto& c : cases)
    EXPECT_EQ(zuzizoru_diagnostics::StatusText(c.status6, c.status7), CString(c.text))
        << int(c.status6) << " " << int(c.status7);
}

} // namespace
} // namespace zuzizoru_page_tests

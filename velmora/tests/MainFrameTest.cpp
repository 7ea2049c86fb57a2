// The main frame loaded from the program's resources on a headless screen: DDE execute
// commands, the site and VPN status panes, and the status-bar progress bar.
#include "velmora/MainFrame.h"
#include "velmora/ProgressBar.h"

#include "platform/base/Heap.h"
#include "platform/gui/Dde.h"
#include "velmora/StringManager.h"
#include "velmora/resources/VelmoraResource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform::gui {
// Loads the real main frame on a headless screen, drives it with window messages and reads the
// outcome from its status bar. The fixture builds the display, the application object and then the
// frame, each of which the next relies on. A DDE command goes from Execute through the frame to
// CommandApp, which records it, while AckWindow counts the frame's replies. Pane runs the idle
// update before it reads a text. The connection table outlives a single test, so the tests that
// use it clear it first and last.
void UseHeadlessDisplay(int width, int height);
} // namespace platform::gui

namespace {

// Keeps the text of each command instead of opening a file, and answers TRUE as if it had been
// carried out.
class CommandApp : public CWinAppEx {
public:
  CommandApp() : CWinAppEx(TRUE) {}
  BOOL OnDDECommand(LPTSTR command) override
  {
    // The text is copied into a string, so it stays readable after the sender's global memory is
    // freed.
    commands.emplace_back(command);
    return TRUE;
  }
  std::vector<std::wstring> commands;
};

// Plays the sending side of a DDE conversation: it unpacks the acknowledgement and frees both the
// returned command memory and the packed parameter.
class AckWindow : public CWnd {
public:
  int acks = 0;
  LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override
  {
    if (message == WM_DDE_ACK) {
      ++acks;
      UINT_PTR status = 0, memory = 0;
      ::UnpackDDElParam(WM_DDE_ACK, l, &status, &memory);
      lastStatus = status;
      ::GlobalFree(reinterpret_cast<HGLOBAL>(memory));
      ::FreeDDElParam(WM_DDE_ACK, l);
      return 0;
    }
    return CWnd::WindowProc(message, w, l);
  }
  UINT_PTR lastStatus = 0;
};

// Dispatches what is queued and returns as soon as the queue is empty, so it never waits for a
// message to come.
void Pump()
{
  MSG m;
  while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&m);
    ::DispatchMessageW(&m);
  }
}

class MainFrameTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    platform::gui::UseHeadlessDisplay(1600, 900);
    app = std::make_unique<CommandApp>();
    // A frame window deletes itself once its window is destroyed, hence the plain pointer and no
    // delete in TearDown.
    frame = new CMainFrame;
    ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE));
    app->m_pMainWnd = frame;
    frame->MoveWindow(0, 0, 1600, 600);
    frame->ShowWindow(SW_SHOW);
    frame->RecalcLayout();
    Pump();
  }
  void TearDown() override
  {
    if (::IsWindow(frame->m_hWnd))
      frame->DestroyWindow();
    app->m_pMainWnd = nullptr;
    app.reset();
    Pump();
  }
  // A DDE execute of `length` characters, as the desktop or a second copy sends it.
  LRESULT Execute(AckWindow& ack, const std::wstring& command)
  {
    HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, (command.size() + 1) * sizeof(wchar_t));
    auto* text = static_cast<wchar_t*>(::GlobalLock(memory));
    std::wmemcpy(text, command.c_str(), command.size() + 1);
    ::GlobalUnlock(memory);
    // The count is compared with its earlier value because the caller need not reset it between
    // two commands.
    const int acksBefore = ack.acks;
    const LRESULT result = frame->SendMessage(WM_DDE_EXECUTE, reinterpret_cast<WPARAM>(ack.m_hWnd),
                                              ::PackDDElParam(WM_DDE_EXECUTE, 0, reinterpret_cast<UINT_PTR>(memory)));
    // An acknowledgement that was posted arrives only while messages are pumped, so this must come
    // before the counts are compared.
    Pump();
    // An acknowledgement hands the commands back to the sender, who frees them then; a command the
    // frame ignores is never acknowledged, so the sender still holds it.
    if (ack.acks == acksBefore)
      ::GlobalFree(memory);
    return result;
  }
  CString Pane(int index)
  {
    // Pane texts are refreshed by the idle update. Without these two messages the text read would
    // be the one from the last update.
    frame->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
    frame->StatusBar().SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
    return frame->StatusBar().GetPaneText(index);
  }

  std::unique_ptr<CommandApp> app;
  CMainFrame* frame = nullptr;
};

} // namespace

TEST_F(MainFrameTest, DdeCommandsBelow520CharactersRunAndLongerOnesAreIgnored)
{
  AckWindow ack;
  ASSERT_TRUE(ack.CreateEx(0, L"STATIC", L"", WS_POPUP, CRect(0, 0, 1, 1), nullptr, 0));
  const std::wstring open = L"[open(\"/p/x.QJ3\")]";
  // The limit is tested from both sides: 519 characters still run, 520 do not.
  const struct {
    size_t length;
    bool runs;
  } cases[] = {{open.size(), true}, {519, true}, {520, false}, {2000, false}};
  for (const auto& c : cases) {
    app->commands.clear();
    ack.acks = 0;
    std::wstring command = open;
    // Blanks pad the 18 characters of the command, so the 519 case carries 501 of them.
    command.resize(c.length, L' ');
    EXPECT_EQ(Execute(ack, command), 0);
    EXPECT_EQ(ack.acks, c.runs ? 1 : 0) << c.length;
    // This has to stop the test on a mismatch, since the next check reads the first entry.
    ASSERT_EQ(app->commands.size(), c.runs ? 1u : 0u) << c.length;
    if (c.runs) {
      EXPECT_EQ(app->commands[0], command);
      EXPECT_EQ(ack.lastStatus, 0x8000u);
    }
  }
  // A disabled frame acknowledges the command but does not run it.
  app->commands.clear();
  frame->EnableWindow(FALSE);
  Execute(ack, open);
  frame->EnableWindow(TRUE);
  // The last case of the loop left the count at 0, so this 1 comes from the disabled frame alone.
  EXPECT_EQ(ack.acks, 1);
  EXPECT_TRUE(app->commands.empty());
  ack.DestroyWindow();
}

TEST_F(MainFrameTest, StatusPanesShowTheSiteAndVpnStates)
{
  ClearTarvelloConnectionTable();
  EXPECT_STREQ(Pane(1), L"");
  EXPECT_STREQ(Pane(2), L"");
  frame->SendMessage(WM_VESK_SERVER_CONNECTED, 0, 0);
  EXPECT_STREQ(Pane(1), L"Tarvello3D Connected");
  // Without a document the active record is the default one.
  FindTarvelloConnectionParams(L"").vpnState = 5;
  EXPECT_STREQ(Pane(2), L"VPN Credentials Invalid");
  FindTarvelloConnectionParams(L"").vpnState = 7;
  EXPECT_STREQ(Pane(2), L"");
  ClearTarvelloConnectionTable();
}

TEST_F(MainFrameTest, TheSitePaneReadAgainAfterADisconnectionShowsNoState)
{
  ClearTarvelloConnectionTable();
  frame->SendMessage(WM_VESK_SERVER_CONNECTED, 0, 0);
  EXPECT_STREQ(Pane(1), L"Tarvello3D Connected");
  // A connection applied anew asks the pane to read the state again; the site then goes before
  // the pane is updated.
  CMainFrame::SiteStatePaneCache() = 5;
  // The 5 placed in the cache survives the disconnection, yet the pane must show no text for it.
  frame->SendMessage(WM_VESK_SERVER_DISCONNECTED, 0, 0);
  EXPECT_EQ(frame->SiteState(), 5);
  EXPECT_STREQ(Pane(1), L"");
  ClearTarvelloConnectionTable();
}

TEST_F(MainFrameTest, ProgressBarTakesItsShareOfTheFirstPaneAndGivesItBack)
{
  CRect pane;
  frame->StatusBar().GetItemRect(0, &pane);
  ASSERT_GT(pane.Width(), 100);
  {
    CProgressBar bar(L"", 50, 100);
    ASSERT_TRUE(::IsWindow(bar.m_hWnd));
    EXPECT_EQ(bar.LastRect().left, pane.left);
    // With a share of 50 and a pane 200 pixels wide, the bar ends 100 pixels before the pane's
    // right edge.
    EXPECT_EQ(bar.LastRect().right, pane.right - (50 * pane.Width()) / 100);
    EXPECT_EQ(bar.LastRect().top, pane.top + pane.Height() / 10);
    // SetPos returns the position before the call, which is 1 here and not 0.
    EXPECT_EQ(bar.SetPos(40), 1) << "creation stepped the bar once";
  }
  // The bar went out of scope above, and its end put the idle text back into the pane.
  EXPECT_STREQ(frame->StatusBar().GetPaneText(0), velmora::ResourceString(AFX_IDS_IDLEMESSAGE));
  EXPECT_STREQ(frame->StatusBar().GetPaneText(0), L"Ready");

  CProgressBar labelled(L"Loading site.dxf", 100, 10);
  CClientDC dc(&frame->StatusBar());
  CFont* font = frame->StatusBar().GetFont();
  // The label is measured in the status bar's own font, since another font would give other
  // widths.
  CFont* old = font ? dc.SelectObject(font) : nullptr;
  const int label = dc.GetTextExtent(CString(L"Loading site.dxf")).cx;
  const int blank = dc.GetTextExtent(CString(L" ")).cx;
  if (old)
    dc.SelectObject(old);
  // The bar starts after the label and four blanks: a label of 90 pixels and blanks of 4 put it
  // 106 pixels into the pane.
  EXPECT_EQ(labelled.LastRect().left, pane.left + label + 4 * blank);
  EXPECT_EQ(labelled.LastRect().right, pane.right);
  EXPECT_STREQ(frame->StatusBar().GetPaneText(0), L"Loading site.dxf");
}

TEST(CProgressBar, WithoutAMainWindowNothingIsMade)
{
  // A plain TEST without the fixture, so there is no frame whose status bar could hold the bar.
  CProgressBar bar(L"x", 50, 100);
  EXPECT_FALSE(::IsWindow(bar.m_hWnd));
  EXPECT_EQ(bar.SetPos(10), 0);
  EXPECT_FALSE(bar.Resize());
}

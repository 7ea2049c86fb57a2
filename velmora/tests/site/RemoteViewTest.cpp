// The remote view as the manager opens it for a machine client, against the scripted site server
// (whose proxy answer points at a libvncserver frame buffer of 320 x 200 on loopback): the view
// takes the remote screen's size and sits in the middle of the screen, Escape leaves it open, a
// second request focuses it, closing drops it; a refused password shows text 1627 and the view goes;
// a link lost while the view is open puts text 1629 in its title and the view stays.
#include "testsupport/VncPeer.h"
#include "velmora/site/VeskVncViewerDlg.h"
#include "velmora/tests/site/SiteFrameFixture.h"
#include "velmora/tests/site/SiteListTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using velmora::test::ServeUntil;

class RemoteView : public velmora::test::OfficeSite {
protected:
  void SetUp() override
  {
    OfficeSite::SetUp();
    ASSERT_TRUE(vnc.Started());
    frame->VncSettings().connectTimeoutSeconds = 5;
    frame->VncSettings().readTimeoutSeconds = 5;
    frame->VncSettings().pollMicroseconds = 2000;
    platform::mfc::SetMessageBoxHook([this](HWND, LPCWSTR text, LPCWSTR, UINT) {
      messages.emplace_back(text ? text : L"");
      return IDOK;
    });
    machine = vesk_test::ConnectedClient(server.Port(), L"Dozer 4", L"Bulldozer", machineLog);
    ASSERT_TRUE(machine);
    machineId = machine->ClientId();
    ASSERT_TRUE(ServeUntil([&] { return frame->FindClient(machineId) != nullptr; }));
    const uint32_t address = frame->FindClient(machineId)->Address;
    ASSERT_NE(address, 0u);
    // The proxy the server knows for the machine's VNC port, asked for before the view opens.
    server.SetIpProxy(0, address, 5900, 0x7F000001, vnc.Port());
    ASSERT_EQ(site->RequestIpProxy(0, address, 5900), 0);
    ASSERT_TRUE(ServeUntil([&] {
      uint32_t proxy = 0;
      uint16_t port = 0;
      return site->GetIpProxy(0, address, 5900, proxy, port) == 0;
    }));
  }
  void TearDown() override
  {
    if (CVeskVncViewerDlg* view = frame->View(machineId))
      view->DestroyWindow();
    platform::mfc::SetMessageBoxHook(nullptr);
    machine.reset();
    OfficeSite::TearDown();
  }
  // The proxy the site knows for the machine's VNC port now points at `peer` (announced by the
  // server and taken by the site client).
  void PointProxyAt(testsupport::VncPeer& peer)
  {
    const uint32_t address = frame->FindClient(machineId)->Address;
    server.SetIpProxy(0, address, 5900, 0x7F000001, peer.Port());
    server.SendTo(Peer(), 46,
                  vesk_test::Payload().U8(0).U32(address).U16(5900).U32(0x7F000001).U16(peer.Port()).bytes);
    ASSERT_TRUE(ServeUntil([&] {
      uint32_t proxy = 0;
      uint16_t port = 0;
      return site->GetIpProxy(0, address, 5900, proxy, port) == 0 && port == peer.Port();
    }));
  }
  CString Text(HWND window)
  {
    wchar_t text[128] = {};
    ::GetWindowTextW(window, text, 128);
    return text;
  }

  testsupport::VncPeer vnc{320, 200, "zqv"};
  vesk_test::NotificationLog machineLog;
  std::unique_ptr<qelv_vesk::CVesk> machine;
  uint32_t machineId = 0;
  std::vector<std::wstring> messages;
};

TEST_F(RemoteView, TheViewTakesTheRemoteScreenCentredAndEscapeKeepsIt)
{
  ASSERT_TRUE(frame->ShowClientVncViewer(machineId));
  CVeskVncViewerDlg* view = frame->View(machineId);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(Text(view->m_hWnd), CString(L"Remote connection - Dozer 4"));
  ASSERT_TRUE(ServeUntil([&] {
    CRect client;
    view->GetClientRect(&client);
    return client.Width() == 320 && client.Height() == 200;
  }));
  CRect window;
  view->GetWindowRect(&window);
  EXPECT_EQ(window.left, 640 / 2 - window.Width() / 2);
  EXPECT_EQ(window.top, 480 / 2 - window.Height() / 2);
  CRect control;
  view->Viewer().GetWindowRect(&control);
  view->ScreenToClient(&control);
  EXPECT_EQ(control, CRect(0, 0, 320, 200));

  for (UINT key : {VK_ESCAPE, VK_RETURN}) {
    ::PostMessageW(view->Viewer().m_hWnd, WM_KEYDOWN, key, 0);
    velmora::test::Pump();
    ASSERT_TRUE(::IsWindow(view->m_hWnd)) << key;
    EXPECT_TRUE(frame->HasVncViewer(machineId));
  }

  EXPECT_TRUE(frame->ShowClientVncViewer(machineId)) << "the open view is focused";
  EXPECT_EQ(frame->View(machineId), view);
  EXPECT_EQ(vnc.Accepted(), 1);

  view->SendMessage(WM_CLOSE);
  velmora::test::Pump();
  EXPECT_FALSE(frame->HasVncViewer(machineId));
  EXPECT_TRUE(messages.empty());
}

TEST_F(RemoteView, ALinkLostWhileTheViewIsOpenIsShownInItsTitleAndTheViewStays)
{
  ASSERT_TRUE(frame->ShowClientVncViewer(machineId));
  CVeskVncViewerDlg* view = frame->View(machineId);
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(ServeUntil([&] { return view->Viewer().GetWidth() == 320; }));
  EXPECT_TRUE(view->Viewer().IsConnected());
  vnc.CutViewers();
  ASSERT_TRUE(ServeUntil([&] { return Text(view->m_hWnd) == CString(L"Remote connection - Dozer 4 - connection lost"); }))
      << CStringA(Text(view->m_hWnd)).GetString();
  EXPECT_FALSE(view->Viewer().IsConnected());
  EXPECT_TRUE(frame->HasVncViewer(machineId));
  EXPECT_TRUE(messages.empty()) << "no box over the view";
}

TEST_F(RemoteView, ARefusedPasswordShowsTheFailureAndTheViewGoes)
{
  testsupport::VncPeer other(320, 200, "not-the-setting");
  ASSERT_NO_FATAL_FAILURE(PointProxyAt(other));
  EXPECT_FALSE(frame->ShowClientVncViewer(machineId));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].rfind(L"VNC connection failed: ", 0), 0u);
  EXPECT_GT(messages[0].size(), std::wstring(L"VNC connection failed: ").size()) << "with the library's reason";
  ASSERT_TRUE(ServeUntil([&] { return !frame->HasVncViewer(machineId); }));
}

// The user closes the view while the box telling of its failed connection is up (the box's loop
// handles the close): the view goes, and the manager neither touches it after the box nor keeps
// it among the open views.
TEST_F(RemoteView, AViewClosedWhileItsFailureIsShownIsNotKept)
{
  testsupport::VncPeer other(320, 200, "not-the-setting");
  ASSERT_NO_FATAL_FAILURE(PointProxyAt(other));
  bool closedUnderTheBox = false;
  platform::mfc::SetMessageBoxHook([&](HWND, LPCWSTR text, LPCWSTR, UINT) {
    messages.emplace_back(text ? text : L"");
    const HWND view = ::FindWindowW(nullptr, L"Remote connection - Dozer 4");
    if (view) {
      ::PostMessageW(view, WM_CLOSE, 0, 0);
      velmora::test::Pump();
      closedUnderTheBox = !::IsWindow(view);
    }
    return IDOK;
  });
  EXPECT_FALSE(frame->ShowClientVncViewer(machineId));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].rfind(L"VNC connection failed: ", 0), 0u);
  EXPECT_TRUE(closedUnderTheBox);
  EXPECT_FALSE(frame->HasVncViewer(machineId)) << "the view that went is not kept";
  velmora::test::Pump();
  EXPECT_FALSE(frame->HasVncViewer(machineId));
}

TEST_F(RemoteView, AClientWithoutARecordGetsNoView)
{
  EXPECT_FALSE(frame->ShowClientVncViewer(machineId + 1000));
  EXPECT_TRUE(messages.empty());
}

// A view whose VNC control cannot be bound (a dialog without it) says so with text 1628 and
// leaves no window; the object is then the caller's, alive until it deletes it (the manager's
// path for a view that was never made).
class ViewWithoutControl : public CVeskVncViewerDlg {
protected:
  void DoDataExchange(CDataExchange* pDX) override { CDialog::DoDataExchange(pDX); }
};

TEST(RemoteViewOpening, AViewWithoutItsControlSaysSoAndStaysTheCallers)
{
  platform::gui::UseHeadlessDisplay(640, 480);
  sitetest::MessageBoxes boxes;
  auto* view = new ViewWithoutControl;
  EXPECT_FALSE(view->Open(L"Remote connection - Dozer 4", 7, L"127.0.0.1", 1, L"zqv"));
  EXPECT_EQ(view->m_hWnd, nullptr);
  EXPECT_EQ(view->ClientId(), 7u);
  EXPECT_EQ(boxes.shown,
            std::vector<std::wstring>{L"Unable to create remote connection, the VNC component is not correctly registered"});
  delete view;
}

} // namespace

// The running program on a private X server (Xvfb) against the scripted site server on loopback
// UDP (VELMORA_RAS=none), with the site's machines as site clients of their own, worked through
// the connections pane's context menu:
// - "Messaging and file transfer..." opens the machine's property sheet; a text typed on its
//   messaging page and sent with Enter reaches the machine, whose answer comes into the page in
//   red (its header underlined in red under our own green entry); a second request for the same
//   machine opens nothing;
// - "Remote connection to client" opens the machine's remote view through the server's proxy
//   answer to a 320 x 200 frame buffer on loopback: its client area shows the remote screen,
//   centred on the program's screen, and Escape or Enter leave it open; a frame buffer asking
//   another password makes the view show text 1627 and close.
//
// What the list holds, a sheet's opening and what a remote view tells come from the program's site
// log ("listed: ...", "sheet: ...", "remote view: ..."); the colours and the remote screen from the
// X window.
#include "testsupport/VncPeer.h"
#include "velmora/tests/xvfb/SiteProgramOnX.h"

#include "vesk/data/MessageLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using xvfbsite::LinesWith;

// A horizontal run of one colour in a picture.
struct ColourRun {
  int y, left, right; // right excluded
};

// The runs of exactly `colour` at least `length` pixels long, top to bottom.
std::vector<ColourRun> RunsOf(const xgrab::Picture& p, std::uint32_t colour, int length)
{
  std::vector<ColourRun> runs;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width;) {
      if ((p.At(x, y) & 0xFFFFFF) != colour) {
        ++x;
        continue;
      }
      const int left = x;
      while (x < p.width && (p.At(x, y) & 0xFFFFFF) == colour)
        ++x;
      if (x - left >= length)
        runs.push_back({y, left, x});
    }
  return runs;
}

// The box of the pixels of `colour` and their number.
struct Box {
  int left = 0, top = 0, right = 0, bottom = 0; // right and bottom excluded
  size_t count = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};
Box BoxOf(const xgrab::Picture& p, std::uint32_t colour)
{
  Box b{p.width, p.height, 0, 0, 0};
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      if ((p.At(x, y) & 0xFFFFFF) == colour) {
        b.left = std::min(b.left, x);
        b.top = std::min(b.top, y);
        b.right = std::max(b.right, x + 1);
        b.bottom = std::max(b.bottom, y + 1);
        ++b.count;
      }
  return b.count ? b : Box{};
}

class SiteRemoteOnX : public xvfbsite::SiteProgramOnX {
protected:
  SiteRemoteOnX() : SiteProgramOnX("remote.qj3", L"remote") {}

  // The program connected, both machines connected and listed at their positions (Dozer 4 in the
  // list's first row, Grader 7 in its second).
  void StartWithMachines()
  {
    ASSERT_TRUE(StartConnected()) << "the program did not connect\n" << Log();
    ASSERT_TRUE(m_dozer.Connect(m_server.Port(), L"Dozer 4", L"Bulldozer"));
    ASSERT_TRUE(m_grader.Connect(m_server.Port(), L"Grader 7", L"Grader"));
    const std::string both = "listed: \"Dozer 4\" at 1000.000 2000.000; \"Grader 7\" at 1100.000 2100.000";
    const bool listed = xvfbsite::SendUntil(
        [&] {
          m_dozer.SendPosition(1000.0, 2000.0);
          m_grader.SendPosition(1100.0, 2100.0);
        },
        [&] { return xvfbsite::LastIn(Log(), "listed:") == both; });
    ASSERT_TRUE(listed) << "the list shows: " << xvfbsite::LastIn(Log(), "listed:") << "\n" << Log();
  }
  // Selects the list's row `row` with a click, right-clicks it and, once the menu shows, walks
  // `downs` items down and chooses the item with Return.
  void ChooseFromRowMenu(int row, int downs)
  {
    const testsupport::XServer::Origin o = m_xvfb->ScreenWindowOrigin();
    const std::string at = std::to_string(o.x + kFirstRow.x) + " " + std::to_string(o.y + kFirstRow.y + kRowHeight * row);
    m_xvfb->XDo("mousemove " + at + " click 1");
    const xgrab::Picture selected = Settled();
    m_xvfb->XDo("mousemove " + at + " click 3");
    const xgrab::Picture menu =
        ScreenOnce([&](const xgrab::Picture& p) { return Difference(selected, p) > 200u; }, 10s);
    ASSERT_GT(menu.width, 0) << "no context menu on row " << row;
    std::string keys;
    for (int i = 0; i < downs; ++i)
      keys += "Down ";
    m_xvfb->XDo("key --delay 40 " + keys + "Return");
  }
  // The server's proxy answer for the machines' VNC port is `vnc`; the program connected with
  // both machines listed; Dozer 4's row > "Remote connection to client".
  void RemoteConnectionThrough(testsupport::VncPeer& vnc)
  {
    ASSERT_TRUE(vnc.Started());
    // Every client of the scripted server has the address 127.0.0.1.
    m_server.SetIpProxy(0, 0x7F000001, 5900, 0x7F000001, vnc.Port());
    StartWithMachines();
    if (!HasFatalFailure())
      ChooseFromRowMenu(0, kRemoteDowns);
  }
  // The chat entries the machine's site client holds, oldest first.
  static std::vector<std::wstring> Received(xvfbsite::SiteMachine& machine)
  {
    std::vector<std::wstring> texts;
    qelv_vesk::CVeskListsLock lock(machine.vesk.get());
    qelv_vesk::CVeskMessageLog* messages = machine.vesk->MessageLog();
    if (!messages)
      return texts;
    for (POSITION at = messages->GetHeadPosition(); at;)
      texts.push_back(messages->GetNext(at).Text());
    return texts;
  }
  // The program's client id (it connected first).
  std::uint32_t ProgramId()
  {
    const std::vector<std::uint32_t> ids = m_server.ClientIds();
    return ids.empty() ? 0 : ids.front();
  }
  bool Logged(const std::string& line, std::chrono::milliseconds timeout = 30s)
  {
    return WaitForLog(
        [&](const std::string& log) {
          const std::vector<std::string> lines = LinesWith(log, line);
          return std::find(lines.begin(), lines.end(), line) != lines.end();
        },
        timeout);
  }

  // Where the program's 1024 x 768 screen shows what the test clicks: the connections list's first
  // row (in its name column) and the row height, the messaging page's text box.
  struct Spot {
    int x, y;
  };
  static constexpr Spot kFirstRow{80, 424};
  static constexpr int kRowHeight = 16;
  static constexpr Spot kMessageBox{380, 480};
  // The context menu's items of a machine's row: remote connection, centre plan view, messaging.
  static constexpr int kRemoteDowns = 1, kMessagingDowns = 3;
  // The chat view's colours: our own entries, the machine's.
  static constexpr std::uint32_t kSent = 0x008F00, kReceived = 0xFF0000;
  // The colour the frame buffer shows.
  static constexpr std::uint32_t kRemoteColour = 0xFF00FF;

  xvfbsite::SiteMachine m_dozer, m_grader;
};

} // namespace

// Right click on Dozer 4 > "Messaging and file transfer...": its sheet opens; on the Messaging
// page a text and Enter reach the machine; the machine's answer comes in red under our own entry;
// a second request for the machine opens no second sheet.
TEST_F(SiteRemoteOnX, MessagingAMachineFromTheClientList)
{
  StartWithMachines();
  if (HasFatalFailure())
    return;
  ChooseFromRowMenu(0, kMessagingDowns);
  if (HasFatalFailure())
    return;
  ASSERT_TRUE(Logged("sheet: \"Dozer 4\" opened")) << Log();
  // The sheet opens on its file transfer page; Ctrl+Tab turns to the Messaging page.
  const xgrab::Picture sheet = Settled();
  Keys("ctrl+Tab");
  const xgrab::Picture page = ScreenOnce([&](const xgrab::Picture& p) { return Difference(sheet, p) > 100u; }, 10s);
  ASSERT_GT(page.width, 0) << "Ctrl+Tab did not show the Messaging page";
  m_xvfb->ClickAt(m_xvfb->ScreenWindowOrigin(), kMessageBox.x, kMessageBox.y);
  XDo("type --delay 5 'Stop at station 120'");
  Settled();
  Keys("Return");

  ASSERT_TRUE(testsupport::WaitFor(
      [&] {
        const std::vector<std::wstring> texts = Received(m_dozer);
        return std::find(texts.begin(), texts.end(), L"Stop at station 120") != texts.end();
      },
      30s, kLook))
      << "the machine did not receive the text";
  // Our entry shows in dark green (its header underlined); the machine's answer then comes in red
  // below it, its header starting where ours does.
  const xgrab::Picture sent = ScreenOnce([&](const xgrab::Picture& p) { return !RunsOf(p, kSent, 12).empty(); }, 30s);
  ASSERT_GT(sent.width, 0) << "our entry did not show in green";
  const std::vector<ColourRun> redBefore = RunsOf(sent, kReceived, 12);
  ASSERT_EQ(m_dozer.vesk->SendTextMessage(ProgramId(), L"Copy, stopping"), 0);
  const auto answered = [&](const xgrab::Picture& p) {
    const std::vector<ColourRun> green = RunsOf(p, kSent, 12);
    if (green.empty())
      return false;
    for (const ColourRun& red : RunsOf(p, kReceived, 12)) {
      const bool old = std::any_of(redBefore.begin(), redBefore.end(),
                                   [&](const ColourRun& r) { return r.y == red.y && r.left == red.left; });
      if (!old && red.y > green.back().y && std::abs(red.left - green.back().left) <= 2)
        return true;
    }
    return false;
  };
  EXPECT_GT(ScreenOnce(answered, 30s).width, 0) << "the machine's answer did not show in red under our entry";

  const size_t opened = LinesWith(Log(), "sheet: ").size();
  ChooseFromRowMenu(0, kMessagingDowns);
  EXPECT_TRUE(Logged("sheet: \"Dozer 4\" already open")) << Log();
  EXPECT_EQ(LinesWith(Log(), "sheet: \"Dozer 4\" opened").size(), 1u);
  EXPECT_EQ(LinesWith(Log(), "sheet: ").size(), opened + 1);
}

// Right click on Dozer 4 > "Remote connection to client", through the server's proxy answer: the
// view's client area is the 320 x 200 remote screen, centred on the program's screen; Escape and
// Enter leave it open.
TEST_F(SiteRemoteOnX, RemoteConnectionShowsTheMachinesScreenCentred)
{
  testsupport::VncPeer vnc(320, 200, "zqv");
  vnc.Fill(0xFF, 0x00, 0xFF);
  RemoteConnectionThrough(vnc);
  if (HasFatalFailure())
    return;
  const auto remoteShown = [&](const xgrab::Picture& p) {
    const Box b = BoxOf(p, kRemoteColour);
    return b.count == 320u * 200u && b.Width() == 320 && b.Height() == 200;
  };
  const xgrab::Picture shown = ScreenOnce(remoteShown, 30s);
  ASSERT_GT(shown.width, 0) << "no 320 x 200 remote screen\n" << Log();
  EXPECT_EQ(vnc.Accepted(), 1);
  const Box b = BoxOf(shown, kRemoteColour);
  // The window is centred: its client area sits in the middle across, and lower than the middle
  // by half the caption.
  EXPECT_EQ(b.left, shown.width / 2 - 160);
  EXPECT_GT(b.top, shown.height / 2 - 100);
  EXPECT_LT(b.top, shown.height / 2 - 100 + 20);

  Keys("Escape");
  Keys("Return");
  const xgrab::Picture after = Settled();
  EXPECT_TRUE(remoteShown(after)) << "Escape or Enter closed the remote view";
  EXPECT_TRUE(LinesWith(Log(), "remote view: ").empty()) << Log();
}

// The frame buffer asks another password than the program's remote-view password: the view says
// "VNC connection failed: " with the reason, and once the message is answered it goes.
TEST_F(SiteRemoteOnX, AWrongPasswordShowsTheFailureAndTheViewCloses)
{
  testsupport::VncPeer vnc(320, 200, "not-the-setting");
  RemoteConnectionThrough(vnc);
  if (HasFatalFailure())
    return;
  ASSERT_TRUE(WaitForLog([](const std::string& log) {
    return !LinesWith(log, "remote view: VNC connection failed: ").empty();
  })) << Log();
  const std::string failed = LinesWith(Log(), "remote view: VNC connection failed: ").front();
  EXPECT_GT(failed.size(), std::string("remote view: VNC connection failed: ").size()) << "with the reason";
  EXPECT_TRUE(LinesWith(Log(), "remote view: closed").empty()) << "the view closes once the message is answered";
  Settled();
  Keys("Return");
  EXPECT_TRUE(Logged("remote view: closed Remote connection - Dozer 4")) << Log();
}

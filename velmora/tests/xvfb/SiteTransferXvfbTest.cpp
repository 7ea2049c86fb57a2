// The running program on a private X server (Xvfb) against the scripted site server on loopback
// UDP with two machine clients: File > "Export to Tarvello3D clients..." (and the Tarvello3D
// menu's item of the same text) opens the send-to-machines wizard; both machines are chosen, Next,
// a message typed, Send: each machine's in-box receives the open project stamped with the
// program's client name as owner and the message as description, and the page reports the
// completed transfer. A transfer the server holds (it keeps the transfer request to itself) is
// cancelled from the page, which reports it cancelled.
//
// What the page reports is read from the program's site log ("transfer: <status text>").
#include "velmora/tests/MachineFileBytes.h"
#include "velmora/tests/xvfb/SiteProgramOnX.h"

#include "vesk/data/SiteClients.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using xvfbsite::LinesWith;

class SiteTransferOnX : public xvfbsite::SiteProgramOnX {
protected:
  SiteTransferOnX() : SiteProgramOnX("Site1.qj3", L"Site1") {}

  // Both machines connected with their machine files, and known to the program as machines.
  void JoinMachines()
  {
    for (auto [machine, name, inbox] : {std::tuple{&m_dozer, L"Dozer 4", "dozer-inbox"},
                                        std::tuple{&m_grader, L"Grader 7", "grader-inbox"}}) {
      ASSERT_TRUE(machine->Connect(m_server.Port(), name, L"Bulldozer"));
      fs::create_directories(m_work / inbox);
      machine->vesk->SetInboxPath((m_work / inbox).wstring());
      const std::vector<std::uint8_t> file = MachineFileBytes(name);
      ASSERT_EQ(machine->vesk->SetHostObject(file.data(), static_cast<std::uint32_t>(file.size())), 0);
    }
    const std::string both = "machines: " + std::to_string(m_dozer.Id()) + " \"Dozer 4\"; " +
                             std::to_string(m_grader.Id()) + " \"Grader 7\"";
    ASSERT_TRUE(xvfbsite::SendUntil(
        [&] {
          m_dozer.SendPosition(1000.0, 2000.0);
          m_grader.SendPosition(1100.0, 2100.0);
        },
        [&] {
          const auto lines = LinesWith(Log(), "machines:");
          return !lines.empty() && lines.back() == both;
        }))
        << "the program does not know both machines\n"
        << Log();
  }

  // The program's client name as a machine lists it (the program connected first).
  std::wstring ProgramName()
  {
    const std::vector<std::uint32_t> ids = m_server.ClientIds();
    if (ids.empty())
      return {};
    qelv_vesk::CVeskListsLock lock(m_dozer.vesk.get());
    qelv_vesk::CVeskClient* program = m_dozer.vesk->Clients()->Find(ids.front());
    return program ? program->GetName() : std::wstring();
  }
  // The files of a machine's in-box; a received file is written through a hidden temporary one
  // renamed into place, which is not yet a file received (a slow run looked while it was there).
  static std::vector<fs::path> Inbox(const fs::path& folder)
  {
    std::vector<fs::path> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
      if (entry.is_regular_file() && entry.path().filename().native().rfind('.', 0) != 0)
        files.push_back(entry.path());
    return files;
  }
  // The wizard from a menu (its picture once it settled): File > "Export to Tarvello3D clients..."
  // clicked, or the Tarvello3D menu's second item.
  xgrab::Picture OpenWizard(bool fromFileMenu)
  {
    const xgrab::Picture before = Settled();
    Keys(fromFileMenu ? "alt+f" : "alt+d");
    const xgrab::Picture menu =
        ScreenOnce([&](const xgrab::Picture& p) { return Difference(before, p) > 100u; }, 10s);
    if (menu.width == 0)
      return menu;
    if (fromFileMenu)
      m_xvfb->ClickAt(m_xvfb->ScreenWindowOrigin(), kExportItem.x, kExportItem.y);
    else
      Keys("Down Down Return");
    return ScreenOnce([&](const xgrab::Picture& p) { return Difference(before, p) > 20000u; }, 30s);
  }
  // The machine rows clicked (the first, then the others with Shift), then Next.
  xgrab::Picture ChooseMachinesAndNext(const xgrab::Picture& wizard, int rows)
  {
    const testsupport::XServer::Origin o = m_xvfb->ScreenWindowOrigin();
    m_xvfb->ClickAt(o, kFirstRow.x, kFirstRow.y);
    if (rows > 1)
      m_xvfb->XDo("mousemove " + std::to_string(o.x + kFirstRow.x) + " " +
                  std::to_string(o.y + kFirstRow.y + kRowHeight * (rows - 1)) + " keydown shift click 1 keyup shift");
    const xgrab::Picture chosen =
        ScreenOnce([&](const xgrab::Picture& p) { return Difference(wizard, p) > 100u; }, 10s);
    Keys("alt+n");
    // The transfer page is what the clicks go to once it has stood for a while, not a picture
    // of the sheet between two steps of turning its page.
    if (ScreenOnce([&](const xgrab::Picture& p) { return Difference(chosen, p) > 20000u; }, 30s).width == 0)
      return {};
    return Steady(std::chrono::milliseconds(300));
  }
  // The message typed into the transfer page, then Send.
  void TypeAndSend(const xgrab::Picture& page, const std::string& message)
  {
    const testsupport::XServer::Origin o = m_xvfb->ScreenWindowOrigin();
    m_xvfb->ClickAt(o, kMessage.x, kMessage.y);
    XDo("type --delay 5 '" + message + "'");
    ScreenOnce([&](const xgrab::Picture& p) { return Difference(page, p) > 50u; }, 10s);
    ClickSend();
  }
  void ClickSend() { m_xvfb->ClickAt(m_xvfb->ScreenWindowOrigin(), kSend.x, kSend.y); }
  bool Reported(const std::string& text, std::chrono::milliseconds timeout = 60s)
  {
    return WaitForLog([&](const std::string& log) { return !LinesWith(log, "transfer: " + text).empty(); },
                      timeout);
  }

  // Where the program's 1024 x 768 screen shows what the test clicks: the File menu's item, the
  // selection page's first machine row and the row height, the transfer page's message and Send.
  struct Spot {
    int x, y;
  };
  static constexpr Spot kExportItem{120, 299}; // below "P&rint Setup..." and the in-box item
  static constexpr Spot kFirstRow{260, 178};
  static constexpr int kRowHeight = 16;
  static constexpr Spot kMessage{410, 445};
  static constexpr Spot kSend{588, 513};

  xvfbsite::SiteMachine m_dozer, m_grader;
};

} // namespace

// File > "Export to Tarvello3D clients...", both machines, Next, a message, Send: each machine's
// in-box holds the open project under the copy's name, stamped with the program's client name and
// the message; the page reports the completed transfer.
TEST_F(SiteTransferOnX, ExportSendsTheOpenProjectToBothMachines)
{
  ASSERT_TRUE(StartConnected()) << "the program did not connect\n" << Log();
  JoinMachines();
  const xgrab::Picture wizard = OpenWizard(true);
  ASSERT_GT(wizard.width, 0) << "File > Export to Tarvello3D clients... opened no wizard";
  const xgrab::Picture page = ChooseMachinesAndNext(wizard, 2);
  ASSERT_GT(page.width, 0) << "Next did not lead to the transfer page";
  TypeAndSend(page, "Stage 2 design");
  ASSERT_TRUE(Reported("Completed transfer of file to server")) << Log();

  std::wstring sender = ProgramName();
  ASSERT_FALSE(sender.empty());
  sender.erase(std::remove(sender.begin(), sender.end(), L':'), sender.end());
  for (const fs::path& inbox : {m_work / "dozer-inbox", m_work / "grader-inbox"}) {
    std::vector<fs::path> files;
    ASSERT_TRUE(testsupport::WaitFor([&] { return !(files = Inbox(inbox)).empty(); }, 60s, kLook))
        << inbox << " received nothing";
    ASSERT_EQ(files.size(), 1u);
    const std::wstring name = files[0].filename().wstring();
    EXPECT_EQ(name.rfind(L"Site1(" + sender + L"_", 0), 0u) << files[0];
    EXPECT_EQ(files[0].extension(), ".QJ3");
    CQJ3File received;
    qjfile_Error error{};
    ASSERT_TRUE(received.Read(files[0].wstring().c_str(), &error, nullptr)) << files[0];
    EXPECT_EQ(received.OwnerId(), CString(sender.c_str()));
    EXPECT_EQ(received.Description(), CString(L"Stage 2 design"));
  }
  const std::vector<std::string> reports = LinesWith(Log(), "transfer:");
  EXPECT_TRUE(std::none_of(reports.begin(), reports.end(), [](const std::string& line) {
    return line.find("error") != std::string::npos;
  })) << Log();
}

// The Tarvello3D menu's item runs the same wizard. The server falls silent before Send, so the
// transfer's blocks go unconfirmed and it stays under way; the page's button, now "Cancel",
// cancels it and the page reports it cancelled; the machine receives nothing. The program keeps
// resending to the silent server for longer than the system's few seconds (a loaded machine may
// take them between the two clicks), within the engine's silence limit.
TEST_F(SiteTransferOnX, TheSiteMenusItemSendsAndCancelMidWayReportsIt)
{
  ASSERT_TRUE(StartConnected({"VELMORA_SITE_TRANSMISSIONS=40"})) << "the program did not connect\n" << Log();
  JoinMachines();
  const xgrab::Picture wizard = OpenWizard(false);
  ASSERT_GT(wizard.width, 0) << "the Tarvello3D menu's Export to Tarvello3D clients... opened no wizard";
  const xgrab::Picture page = ChooseMachinesAndNext(wizard, 1);
  ASSERT_GT(page.width, 0) << "Next did not lead to the transfer page";
  const testsupport::XServer::Origin o = m_xvfb->ScreenWindowOrigin();
  m_xvfb->ClickAt(o, kMessage.x, kMessage.y);
  XDo("type --delay 5 held");
  const xgrab::Picture typed = ScreenOnce([&](const xgrab::Picture& p) { return Difference(page, p) > 50u; }, 10s);
  m_server.SetSilent(true);
  ClickSend();
  // The button reads "Cancel" once the site client took the transfer, which the cancel may find
  // under way or still waiting its turn.
  ASSERT_GT(ScreenOnce([&](const xgrab::Picture& p) { return Difference(typed, p) > 20u; }, 30s).width, 0);
  EXPECT_TRUE(LinesWith(Log(), "transfer: Completed").empty()) << Log();
  ClickSend();
  EXPECT_TRUE(Reported("Cancelled transfer of file to server")) << Log();
  EXPECT_TRUE(Inbox(m_work / "dozer-inbox").empty());
}

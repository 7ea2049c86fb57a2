// The running program on a private X server against the scripted site server on loopback
// (VELMORA_RAS=none): the server asks for the site password and "Tarvello Login" shows the site's
// name; a wrong password typed is refused and the login asks again; the right one is accepted as
// its digest; when the stored password is refused later the login asks again, and Cancel ends
// the connection. A machine sends a project with points on layer "A": it lands in the data
// folder's Inbox, the in-box's "Points only" adds them to the open project, Ctrl+Z takes them
// back and the in-box's Delete empties the folder.
//
// What the program shows is read from its site log ("login: <site name>", "status: ...").
#include "project/QJ3File.h"
#include "tessam/GeoPoint.h"
#include "vesk/client/Vesk.h"
#include "vesk/tests/support/ClientHarness.h"
#include "velmora/tests/xvfb/PressUntil.h"
#include "velmora/tests/xvfb/SiteProgramOnX.h"
#include "velmora/tests/xvfb/ProgramOnX.h"
#include "vesk/tests/support/SiteServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

int CountLines(const std::string& log, const std::string& message)
{
  int n = 0;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);)
    n += line.find("\"" + message + "\"") != std::string::npos;
  return n;
}

// The files in folders named "Inbox" under `root`.
std::vector<fs::path> InboxFiles(const fs::path& root)
{
  std::vector<fs::path> files;
  std::error_code error;
  for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error))
    if (it->is_regular_file(error) && it->path().parent_path().filename() == "Inbox")
      files.push_back(it->path());
  return files;
}

// The number of points of the layer "A" of a project file; -1 when it cannot be read.
int PointsOnA(const fs::path& file)
{
  CQJ3File project;
  qjfile_Error error{};
  if (!project.Read(file.wstring().c_str(), &error, nullptr))
    return -1;
  const std::uint16_t layer = project.NamedLayerIndex(L"A");
  return layer == qjfile_None16 ? 0 : static_cast<int>(project.NumberOfPoints(layer, 0));
}

class SiteChatOnX : public xvfbprogram::ProgramOnX {
protected:
  void SetUp() override
  {
    ProgramOnX::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    m_project = m_work / "site.qj3";
    CQJ3File project;
    project.SetName(L"site");
    project.SetTarvelloConnectionParams(L"S1", L"", L"", L"127.0.0.1", m_server.Port(), 30, 0);
    qjfile_Error error{};
    ASSERT_NE(project.Write(m_project.wstring().c_str(), &error), 0);
  }
  bool StartConnected()
  {
    std::vector<std::string> environment = m_folder.Environment(m_display);
    environment.push_back("VELMORA_RAS=none");
    m_program = std::make_unique<testsupport::ChildProcess>(
        std::vector<std::string>{m_folder.Program().string(), m_project.string()}, environment);
    return m_program->Started() && WaitForWindow(m_program.get()) && WaitForLog([](const std::string& log) {
             return log.find("status: Connected to Tarvello3D server 127.0.0.1") != std::string::npos;
           });
  }
  std::string Log() { return testsupport::ReadAll(m_work / "bin" / "AsBuiltClientView.log"); }
  template <class Holds> bool WaitForLog(Holds holds, std::chrono::milliseconds timeout = 60s)
  {
    return testsupport::WaitFor([&] { return holds(Log()); }, timeout, std::chrono::milliseconds(20));
  }
  bool LoginsShown(int count)
  {
    return WaitForLog([&](const std::string& log) { return CountLines(log, "login: North Quarry") >= count; });
  }
  std::int32_t Program()
  {
    const std::vector<std::uint32_t> ids = m_server.ClientIds();
    return ids.empty() ? 0 : static_cast<std::int32_t>(ids.back());
  }
  // The server's authentication answers so far, accepted (1) or refused (0).
  std::vector<int> Answers()
  {
    std::vector<int> answers;
    for (const auto& report : m_server.Recorder().Reports())
      if (report.type == 58 && !report.payload.empty())
        answers.push_back(report.payload[0]);
    return answers;
  }
  bool AnswersAre(const std::vector<int>& want)
  {
    return testsupport::WaitFor([&] { return Answers() == want; }, 30s, kLook);
  }
  void TypePassword(const std::string& password)
  {
    XDo("type --delay 5 '" + password + "'");
    Keys("Return");
  }

  // File > "Open Tarvello3D In-Box..." (the ninth item of a project's File menu, which opens with
  // no item chosen); the in-box's picture once it settled.
  xgrab::Picture OpenInbox()
  {
    const xgrab::Picture before = Settled();
    Keys("alt+f");
    if (ScreenOnce([&](const xgrab::Picture& p) { return Difference(before, p) > 100u; }, 10s).width == 0)
      return {};
    Keys("Down Down Down Down Down Down Down Down Down Return");
    return ScreenOnce([&](const xgrab::Picture& p) { return Difference(before, p) > 20000u; }, 30s);
  }
  // Presses the in-box button `tabs` tab stops after the list, then OK on its question. The
  // question is looked for against the screen with the focus already on the button: against the
  // in-box as it opened, the focus moving through the buttons could pass for it on a loaded
  // machine, and the Return then went to the in-box before the question stood.
  void PressInboxButton(int tabs, const xgrab::Picture& /*inbox*/)
  {
    std::string keys;
    for (int i = 0; i < tabs; ++i)
      keys += i ? " Tab" : "Tab";
    Keys(keys);
    const xgrab::Picture onButton = Settled(); // once the program has taken the tabs
    Keys("space");
    ASSERT_GT(ScreenOnce([&](const xgrab::Picture& p) { return Difference(onButton, p) > 100u; }, 10s).width, 0)
        << "no question";
    Keys("Return");
  }
  bool SaveUntil(int points)
  {
    return xvfbsite::RepeatUntil([&] { Keys("ctrl+s"); }, [&] { return PointsOnA(m_project) == points; });
  }

  vesk_test::SiteServer m_server;
  fs::path m_project;
  std::unique_ptr<testsupport::ChildProcess> m_program;
};

} // namespace

TEST_F(SiteChatOnX, TheSitePasswordIsAskedAgainAfterARefusalAndCancelDisconnects)
{
  m_server.SetPassword("granite", 3600000);
  ASSERT_TRUE(StartConnected()) << "the program did not connect\n" << Log();
  const std::string name = "North Quarry";
  m_server.SendTo(Program(), 53,
                  vesk_test::Payload()
                      .U8(static_cast<std::uint8_t>(name.size() + 1))
                      .Raw(reinterpret_cast<const std::uint8_t*>(name.c_str()), name.size() + 1)
                      .bytes);
  ASSERT_TRUE(m_server.Ping(Program()));
  m_server.SendTo(Program(), 56, vesk_test::Payload().U8(0).bytes);
  ASSERT_TRUE(LoginsShown(1)) << "no login with the site's name\n" << Log();
  Settled();

  TypePassword("gravel");
  ASSERT_TRUE(AnswersAre({0})) << "the wrong password did not reach the server";
  ASSERT_TRUE(LoginsShown(2)) << "the refusal did not ask again\n" << Log();
  Settled();
  TypePassword("granite");
  ASSERT_TRUE(AnswersAre({0, 1})) << "the right password was not accepted as its digest";

  // The server changes the password and asks again: the stored one is refused, the login asks.
  m_server.SetPassword("basalt", 3600000);
  m_server.SendTo(Program(), 56, vesk_test::Payload().U8(0).bytes);
  ASSERT_TRUE(AnswersAre({0, 1, 0}));
  ASSERT_TRUE(LoginsShown(3)) << Log();
  Settled();
  Keys("Escape");
  EXPECT_TRUE(WaitForLog([](const std::string& log) {
    return log.find("status: Disconnected from Tarvello3D server") != std::string::npos;
  })) << "Cancel did not end the connection\n"
      << Log();
  ExitProgram(*m_program);
}

TEST_F(SiteChatOnX, AProjectInTheInboxAddsItsPointsUndoesAndIsDeleted)
{
  ASSERT_TRUE(StartConnected()) << "the program did not connect\n" << Log();
  const std::uint32_t program = static_cast<std::uint32_t>(Program());
  vesk_test::NotificationLog dozerLog;
  auto dozer = vesk_test::ConnectedClient(m_server.Port(), L"Dozer 4", L"Bulldozer", dozerLog);
  ASSERT_TRUE(dozer);
  const fs::path sent = m_work / "survey.qj3";
  {
    CQJ3File survey;
    const std::uint16_t layer = survey.CreateNewLayer(L"A", 3, nullptr, nullptr);
    for (int i = 0; i < 3; ++i) {
      CGeoPoint position(10.0 + i, 20.0 + i, 1.0);
      survey.AddPointBasic((L"P" + std::to_wstring(i + 1)).c_str(), L"", position, layer, qjfile_PtGrid, 0, 3);
    }
    survey.SetOwnerId(L"Dozer 4");
    qjfile_Error error{};
    ASSERT_NE(survey.Write(sent.wstring().c_str(), &error), 0);
  }
  std::uint32_t fileId = 0;
  ASSERT_EQ(dozer->SendFile(fileId, sent.wstring(), {program}, L"north pit", 0), 0);
  ASSERT_TRUE(testsupport::WaitFor([&] { return InboxFiles(m_folder.Root()).size() == 1; }, 60s, kLook))
      << "the file did not land in the data folder's Inbox";
  // The notice of the file that stays in the in-box closes itself; Return closes it sooner.
  Settled();
  Keys("Return");

  const xgrab::Picture inbox = OpenInbox();
  ASSERT_GT(inbox.width, 0) << "no in-box";
  PressInboxButton(5, inbox); // Open, Save as, Delete, Import all data, Points only
  Keys("Escape");
  EXPECT_TRUE(SaveUntil(3)) << "Points only did not add the three points";
  // A second merge taken back with Ctrl+Z: the saved project keeps the first merge's points only.
  const xgrab::Picture second = OpenInbox();
  ASSERT_GT(second.width, 0) << "no in-box for the second merge";
  PressInboxButton(5, second);
  Keys("Escape");
  Settled();
  Keys("ctrl+z");
  Settled();
  const auto savedBefore = fs::last_write_time(m_project);
  EXPECT_TRUE(xvfbsite::RepeatUntil([&] { Keys("ctrl+s"); },
                                     [&] { return fs::last_write_time(m_project) != savedBefore; }))
      << "Ctrl+S did not save after Ctrl+Z";
  EXPECT_EQ(PointsOnA(m_project), 3) << "Ctrl+Z did not take the second merge's points back";

  const xgrab::Picture again = OpenInbox();
  ASSERT_GT(again.width, 0) << "no in-box the second time";
  PressInboxButton(3, again); // Open, Save as, Delete
  EXPECT_TRUE(testsupport::WaitFor([&] { return InboxFiles(m_folder.Root()).empty(); }, 30s, kLook))
      << "Delete did not empty the in-box";
  Keys("Escape");
  dozer->LoseInterest(&dozerLog);
  dozer->DisconnectFromServer();
  Settled();
  ExitProgram(*m_program, Log());
}

// The running program on a private X server (Xvfb) against the scripted site server on loopback
// UDP, with no dial-up (VELMORA_RAS=none) and the project's direct connection to the server: the
// opened project connects, the Tarvello3D connection command (33140) disconnects on Yes and
// connects again, and the status text follows; two machine clients publish machine files as host
// objects and the program mirrors each with a virtual machine, follows a machine's positions and
// drops the machine of a client that left; machines that published before the program joined get
// their virtual machines too; a project sent to the program's in-box merges into the
// open project; File > Exit ends the run cleanly and the site client leaves the server.
//
// What the program knows of the site is read from its log beside it (logger "Velmora.Site", its
// positions shown with VELMORA_SITE_LOG=information).
#include "project/QJ3File.h"
#include "rigvane/machine/CustomMachine.h"
#include "tessam/GeoPoint.h"
#include "velmora/ProjectConnection.h"
#include "velmora/tests/MachineFileBytes.h"
#include "velmora/tests/xvfb/SiteProgramOnX.h"
#include "vesk/client/Vesk.h"
#include "vesk/data/VeskMachinePosition.h"
#include "vesk/tests/support/ClientHarness.h"
#include "vesk/tests/support/SiteServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A project holding the points `names` in its layer "ASBUILT".
bool WritePointsProject(const fs::path& file, std::initializer_list<const wchar_t*> names)
{
  CQJ3File project;
  const std::uint16_t layer = project.CreateNewLayer(L"ASBUILT", 3, nullptr, nullptr);
  double n = 0;
  for (const wchar_t* name : names) {
    CGeoPoint position(n, n, 1.0);
    n += 1;
    project.AddPointBasic(name, L"", position, layer, qjfile_PtGrid, 0, 3);
  }
  qjfile_Error error{};
  return project.Write(file.wstring().c_str(), &error) != 0;
}

// The names of the points of a project file's layer "ASBUILT"; empty when it cannot be read.
std::vector<std::wstring> AsBuiltPoints(const fs::path& file)
{
  CQJ3File project;
  qjfile_Error error{};
  if (!project.Read(file.wstring().c_str(), &error, nullptr))
    return {};
  const std::uint16_t layer = project.NamedLayerIndex(L"ASBUILT");
  if (layer == qjfile_None16)
    return {};
  std::vector<std::wstring> names;
  for (std::uint32_t i = 0; i < project.NumberOfPoints(layer, 0); ++i)
    names.emplace_back(project.PointName(layer, i));
  std::sort(names.begin(), names.end());
  return names;
}

using MachineClient = xvfbsite::SiteMachine;
using xvfbsite::LastIn;
using xvfbsite::LinesWith;

class SiteOnX : public xvfbsite::SiteProgramOnX {
protected:
  SiteOnX() : SiteProgramOnX("site.qj3", L"site") {}

  // The last line of the log that starts with `prefix`; empty when there is none.
  std::string Last(const std::string& prefix) { return LastIn(Log(), prefix); }
  // Calls `send` until the log's last line of the kind `prefix` is `line`: the program takes what a
  // client sends only once it knows the client, so the client repeats it.
  template <class Send> bool SendUntilLast(Send send, const std::string& prefix, const std::string& line)
  {
    return xvfbsite::SendUntil(send, [&] { return Last(prefix) == line; });
  }
  // The dozer and the grader (its machine file a custom machine's) connect and publish their
  // machine files as host objects.
  bool ConnectAndPublish(MachineClient& dozer, MachineClient& grader)
  {
    if (!dozer.Connect(m_server.Port(), L"Dozer 4", L"Bulldozer") ||
        !grader.Connect(m_server.Port(), L"Grader 7", L"Grader"))
      return false;
    const std::vector<std::uint8_t> dozerFile = MachineFileBytes(L"Dozer 4");
    const std::vector<std::uint8_t> graderFile =
        MachineFileBytes(L"Grader 7", CCustomMachine::StaticIdentifier());
    return dozer.vesk->SetHostObject(dozerFile.data(), static_cast<std::uint32_t>(dozerFile.size())) == 0 &&
           grader.vesk->SetHostObject(graderFile.data(), static_cast<std::uint32_t>(graderFile.size())) == 0;
  }
  // Both machines send their positions until the log lists a virtual machine for each.
  bool SendUntilBothListed(MachineClient& dozer, MachineClient& grader)
  {
    const std::string both = "machines: " + std::to_string(dozer.Id()) + " \"Dozer 4\"; " +
                             std::to_string(grader.Id()) + " \"Grader 7\"";
    return SendUntilLast(
        [&] {
          dozer.SendPosition(1000.0, 2000.0);
          grader.SendPosition(1100.0, 2100.0);
        },
        "machines:", both);
  }
  // Tarvello3D > "Tarvello3D Connection" (command 33140) from the project's menu.
  void ConnectionCommand()
  {
    const xgrab::Picture before = Settled();
    ASSERT_TRUE(xvfbprogram::PressUntil(
        [&] { Keys("alt+d"); },
        [&] {
          return ScreenOnce([&](const xgrab::Picture& p) { return Difference(before, p) > 100u; }, 5s).width >
                 0;
        }))
        << "the Tarvello3D menu did not open";
    Keys("Down Return");
  }
  // File > Exit: the run ends with exit code 0.
  void ExitCleanly()
  {
    ExitProgram(*m_program);
  }
  // The server's id of the program: the last client that connected before the machines.
  std::uint32_t ProgramId()
  {
    const std::vector<std::uint32_t> ids = m_server.ClientIds();
    return ids.empty() ? 0 : ids.back();
  }

  // Whether the server's engine dropped the client `id` on its disconnect (the engine reports a
  // failed disconnect item for a peer it gives up).
  bool LeftTheServer(std::uint32_t id)
  {
    return m_server.Recorder().WaitFor(
        [&] {
          const auto& reports = m_server.Recorder().reports();
          return std::any_of(reports.begin(), reports.end(), [&](const vesk_test::Report& r) {
            return r.type == 3 && r.destination == static_cast<std::int32_t>(id);
          });
        },
        30000);
  }

};

} // namespace

// The opened project connects and the status text says so; 33140 asks, and Yes disconnects; 33140
// again connects. File > Exit ends the run with 0, and the site client leaves the server on its way
// out (its disconnect reaches the server).
TEST_F(SiteOnX, TheConnectionCommandDisconnectsAndConnectsAndExitLeavesTheSite)
{
  ASSERT_TRUE(StartConnected()) << "the program did not connect to the site on opening the project\n"
                                << Log();
  const std::uint32_t first = ProgramId();
  ASSERT_NE(first, 0u) << "the server has no client";

  ConnectionCommand();
  // The question "Tarvello3D is connected. Do you want to disconnect...?" answered Yes (its default).
  ASSERT_TRUE(xvfbprogram::PressUntil(
      [&] { Keys("Return"); },
      [&] {
        return WaitForLog(
            [](const std::string& log) {
              return LinesWith(log, "status: Disconnected from Tarvello3D server").size() == 1;
            },
            3s);
      }))
      << "Yes on the question did not disconnect\n"
      << Log();

  EXPECT_TRUE(LeftTheServer(first)) << "the disconnection did not reach the server";

  ConnectionCommand();
  ASSERT_TRUE(WaitForLog([](const std::string& log) {
    return LinesWith(log, "status: Connected to Tarvello3D server 127.0.0.1").size() == 2;
  })) << "the connection command did not connect again\n"
      << Log();
  EXPECT_EQ(Last("status:").rfind(
                "status: Connected to Tarvello3D server 127.0.0.1 : " + std::to_string(m_server.Port()), 0),
            0u)
      << Last("status:");

  const std::uint32_t program = ProgramId();
  ExitCleanly();
  // The instance went with the program: its disconnect reached the server, which dropped it.
  EXPECT_TRUE(LeftTheServer(program)) << "the program's site client did not leave the server";
  for (const auto& entry : fs::directory_iterator(m_work / "bin"))
    EXPECT_NE(entry.path().extension(), ".dmp") << "the run left a crash report";
}

// Two machine clients publish their machine files as host objects: each gets a virtual machine in
// the program; a position moves one; a client that leaves the site loses its machine.
TEST_F(SiteOnX, MachineClientsGetVirtualMachinesThatFollowTheirPositionsAndGoWithThem)
{
  ASSERT_TRUE(StartConnected()) << "the program did not connect\n" << Log();
  MachineClient dozer, grader;
  ASSERT_TRUE(ConnectAndPublish(dozer, grader)) << "the machine clients did not connect and publish";
  ASSERT_TRUE(SendUntilBothListed(dozer, grader)) << "the machine clients got no virtual machines\n"
                                                  << Log();
  // Both listed says nothing of the positions: a machine made when its host object arrives is
  // moved by its client's next position, not by one sent before, and the listing may come from
  // the dozer's position alone. So the grader repeats its own until its machine is there.
  const std::string graderAt = "machine " + std::to_string(grader.Id()) + " at ";
  ASSERT_TRUE(
      SendUntilLast([&] { grader.SendPosition(1100.0, 2100.0); }, graderAt, graderAt + "1100.000 2100.000"))
      << "the grader's machine is not at its position\n"
      << Log();

  // A position moves the dozer's machine, and a second one moves it on.
  for (const auto& [east, north, text] :
       {std::tuple{1234.5, 5678.25, "1234.500 5678.250"}, std::tuple{1240.0, 5690.5, "1240.000 5690.500"}}) {
    const std::string at = "machine " + std::to_string(dozer.Id()) + " at ";
    EXPECT_TRUE(
        SendUntilLast([&, east = east, north = north] { dozer.SendPosition(east, north); }, at, at + text))
        << "the dozer's machine is not at " << text << "\n"
        << Log();
  }
  // The grader's machine stayed where its own position put it.
  EXPECT_EQ(Last(graderAt), graderAt + "1100.000 2100.000");

  // The grader leaves the site: its machine goes, the dozer's stays.
  grader.vesk->DisconnectFromServer();
  const std::string dozerOnly = "machines: " + std::to_string(dozer.Id()) + " \"Dozer 4\"";
  EXPECT_TRUE(WaitForLog([&](const std::string& log) { return LastIn(log, "machines:") == dozerOnly; }))
      << "the machine of the client that left is still there\n"
      << Log();
  ExitCleanly();
}

// Machines that published their machine files before the program joined the site: the server tells
// the program of their host objects as it connects, before its client list names them, and each
// still gets its virtual machine.
TEST_F(SiteOnX, MachinesThatPublishedBeforeTheProgramJoinedGetVirtualMachines)
{
  MachineClient dozer, grader;
  ASSERT_TRUE(ConnectAndPublish(dozer, grader)) << "the machine clients did not connect and publish";
  // Both announcements reached the server before the program starts.
  ASSERT_TRUE(m_server.Recorder().WaitFor(
      [&] {
        const auto& received = m_server.Recorder().received();
        auto announced = [&](std::uint32_t id) {
          return std::any_of(received.begin(), received.end(), [&](const vesk_test::Received& r) {
            return r.type == 21 && r.peerId == static_cast<std::int32_t>(id);
          });
        };
        return announced(dozer.Id()) && announced(grader.Id());
      },
      30000))
      << "the machines' host objects were not announced";

  ASSERT_TRUE(StartConnected()) << "the program did not connect\n" << Log();
  EXPECT_TRUE(SendUntilBothListed(dozer, grader))
      << "the machines that published first got no virtual machines\n"
      << Log();
  ExitCleanly();
}

// A machine sends a project with points to the program's in-box: it merges into the open project,
// which Ctrl+S then saves with the points.
TEST_F(SiteOnX, AProjectSentToTheInboxMergesIntoTheOpenProject)
{
  ASSERT_TRUE(StartConnected()) << "the program did not connect\n" << Log();
  const std::uint32_t program = ProgramId();
  MachineClient dozer;
  ASSERT_TRUE(dozer.Connect(m_server.Port(), L"Dozer 4", L"Bulldozer"));
  const fs::path sent = m_work / "as-built.qj3";
  ASSERT_TRUE(WritePointsProject(sent, {L"M1", L"M2"}));
  ASSERT_TRUE(AsBuiltPoints(m_project).empty());

  std::uint32_t fileId = 0;
  ASSERT_EQ(dozer.vesk->SendFile(fileId, sent.wstring(), {program}, L"as-built", kInboxMergeFlags), 0);
  const std::vector<std::wstring> merged{L"M1", L"M2"};
  EXPECT_TRUE(xvfbsite::RepeatUntil([&] { Keys("ctrl+s"); }, [&] { return AsBuiltPoints(m_project) == merged; }))
      << "the sent project's points are not in the saved project";
  ExitCleanly();
}

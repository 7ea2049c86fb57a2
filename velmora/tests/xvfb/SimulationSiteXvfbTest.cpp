// The 3D simulation view in site mode from the running program on a private X server, against the
// scripted site server on loopback UDP: two machine clients publish bulldozers standing on the
// project's TIN; the clients pane's "Monitor machine in 3D view" opens the view in site mode,
// showing the two machines apart on the terrain, and when one client leaves the site (the server
// drops it from its list) its model goes and the other stays.
#include "tessam/GeoTIN.h"
#include "velmora/tests/simulation/BullDozerFileBytes.h"
#include "velmora/tests/xvfb/ScenePixels.h"
#include "velmora/tests/xvfb/SiteProgramOnX.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using xvfbsite::LastIn;

using xvfbscene::IsDozer;
using xvfbscene::IsSand;

std::size_t Count(const xgrab::Picture& p, bool (*test)(std::uint32_t))
{
  return static_cast<std::size_t>(std::count_if(p.pixels.begin(), p.pixels.end(), test));
}
// The machines' models on the screen: runs of columns holding the models' colour, apart by more
// than a few columns without it.
int ModelsSideBySide(const xgrab::Picture& p)
{
  std::vector<int> perColumn(static_cast<std::size_t>(std::max(p.width, 0)), 0);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      if (IsDozer(p.At(x, y)))
        ++perColumn[static_cast<std::size_t>(x)];
  int runs = 0, gap = 1000;
  for (int count : perColumn) {
    if (count >= 2) {
      if (gap > 4)
        ++runs;
      gap = 0;
    } else {
      ++gap;
    }
  }
  return runs;
}


class SimulationSiteOnX : public xvfbsite::SiteProgramOnX {
protected:
  SimulationSiteOnX() : SiteProgramOnX("ground.qj3", L"ground") {}

  void SetUp() override
  {
    SiteProgramOnX::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    std::error_code error;
    fs::copy_file(VELMORA_RENDER3D_ARCHIVE, m_work / "bin" / "3dRender.dat", error);
    ASSERT_FALSE(error) << error.message();
    // The site project again, with a level square of 40 m at 10 m as its current TIN.
    CQJ3File project;
    project.SetName(L"ground");
    project.SetTarvelloConnectionParams(L"S1", L"", L"", L"127.0.0.1", m_server.Port(), 30, 0);
    auto* tin = new CGeoTIN;
    const double corners[] = {1980, 4980, 10, 1980, 5020, 10, 2020, 5020, 10, 2020, 4980, 10};
    const int triangles[] = {0, 1, 2, 0, 2, 3};
    ASSERT_TRUE(tin->SetBasicTINData(corners, 4, triangles, 2, nullptr));
    project.AddTin(tin, 0, 0, 0, 0, L"ground");
    project.SetCurrentTinIndex(0);
    qjfile_Error written{};
    ASSERT_NE(project.Write(m_project.wstring().c_str(), &written), 0);
  }
  // A bulldozer client named `name` publishing its machine file, until the program lists it.
  bool Publish(xvfbsite::SiteMachine& machine, const wchar_t* name)
  {
    if (!machine.Connect(m_server.Port(), name, L"Bulldozer"))
      return false;
    const std::vector<std::uint8_t> bytes = BullDozerFileBytes(name);
    return machine.vesk->SetHostObject(bytes.data(), static_cast<std::uint32_t>(bytes.size())) == 0;
  }
  // Sends the position until the program's machine of the client stands there.
  bool StandAt(xvfbsite::SiteMachine& machine, double east, double north, const std::string& text)
  {
    const std::string at = "machine " + std::to_string(machine.Id()) + " at ";
    return xvfbsite::SendUntil([&] { machine.SendPosition(east, north); },
                               [&] { return LastIn(Log(), at) == at + text; });
  }
  xgrab::Picture Grab() { return xgrab::GrabNamedWindow(m_display, "Velmora"); }
};

} // namespace

TEST_F(SimulationSiteOnX, MonitoredMachinesStandApartAndOneGoesWhenItsClientLeavesTheSite)
{
  ASSERT_TRUE(StartConnected()) << "the program did not connect to the site\n" << Log();
  xvfbsite::SiteMachine west, east;
  ASSERT_TRUE(Publish(west, L"Dozer 7") && Publish(east, L"Dozer 8")) << "the machine clients did not publish";
  ASSERT_TRUE(StandAt(west, 1995.0, 5000.0, "1995.000 5000.000")) << Log();
  ASSERT_TRUE(StandAt(east, 2005.0, 5000.0, "2005.000 5000.000")) << Log();

  // The clients pane's "Monitor machine in 3D view" (the last item of a client's context menu)
  // on the first client's row, as the pane lays its rows out on this screen: the 3D view on the
  // project's TIN in site mode, the local bulldozer gone and the two machines apart.
  const testsupport::XServer::Origin origin = m_xvfb->ScreenWindowOrigin();
  const xgrab::Picture before = Settled();
  ASSERT_TRUE(m_xvfb->XDo("mousemove " + std::to_string(origin.x + 81) + " " + std::to_string(origin.y + 424) +
                          " click 3"));
  // The keys go to the context menu once it is up and has stood (a slowed program may take them
  // before the menu opens, and then the view behind takes them).
  ASSERT_GT(ScreenOnce([&](const xgrab::Picture& p) { return Difference(before, p) > 200u; }, 30s).width, 0)
      << "no context menu on the client's row";
  ASSERT_GT(Steady(std::chrono::milliseconds(300)).width, 0);
  XDo("key --delay 50 Up Return");
  const xgrab::Picture monitored = ScreenOnce(
      [&](const xgrab::Picture& p) { return Count(p, IsSand) > 5000 && ModelsSideBySide(p) == 2; }, 30s);
  if (monitored.width == 0)
    xvfbprogram::WritePpm(Grab(), m_work / "not-monitored.ppm");
  ASSERT_GT(monitored.width, 0) << "the two site machines are not shown apart on the terrain: \""
                                << ActiveCaption() << "\"";

  // One client leaves the site: the server drops it from its list at once. The view keeps a
  // machine that a list of the same second as the list before it left out, so another client
  // joins and leaves the site (each a new list) until a list of a later second has come: the
  // model of the client that left goes then, and the other stays.
  east.vesk->DisconnectFromServer();
  xgrab::Picture dropped;
  const bool gone = xvfbsite::RepeatUntil(
      [&] {
        xvfbsite::SiteMachine passer;
        passer.Connect(m_server.Port(), L"Rover 3", L"Rover");
      },
      [&] {
        dropped = Grab();
        return Count(dropped, IsSand) > 5000 && ModelsSideBySide(dropped) == 1;
      });
  if (!gone)
    xvfbprogram::WritePpm(dropped, m_work / "not-dropped.ppm");
  ASSERT_TRUE(gone) << "the machine of the client that left is still shown\n" << Log();
  EXPECT_EQ(LastIn(Log(), "machines:"), "machines: " + std::to_string(west.Id()) + " \"Dozer 7\"");
  ExitProgram(*m_program);
}

// The connections list's Refresh of 100 machine rows on a road (each row's station and offset on
// the project's current alignment, the names, the cell texts of the sort) against the 100
// CGeoRoadIterator::CenterlineDeltas of the same positions alone, in one run: refresh/deltas is
// the cost of a refresh over that of placing its machines on the road.
#include "lorvik/ChatProject.h"
#include "project/QJ3File.h"
#include "tessam/GeoArc.h"
#include "tessam/GeoLine.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoRoadIterator.h"
#include "velmora/site/VeskConnectionsListCtrl.h"
#include "velmora/tests/site/SiteListWriter.h"
#include "vesk/client/Vesk.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace platform::gui {
void UseHeadlessDisplay(int width, int height);
} // namespace platform::gui

namespace {

using Clock = std::chrono::steady_clock;
// Sets the number of rows, reference positions and iterators alike, so both timed halves handle
// the same count.
constexpr int kMachines = 100;

double Seconds(Clock::time_point from)
{
  return std::chrono::duration<double>(Clock::now() - from).count();
}

// 1.2 km of road: lines and arcs turning alternately, a level profile.
CGeoRoad* MakeRoad()
{
  // The caller hands this pointer to the project and goes on using it for its iterators, so the
  // road must outlive them.
  auto* road = new CGeoRoad;
  road->SetPOBInfo(0.0, 10000.0, 20000.0, 20.0, false);
  double azimuth = 0.7;
  for (int i = 0; i < 8; ++i) {
    CGeoPoint at = road->EndPtHorizontal();
    // Each element starts where the one before ended and, from the second on, at its end azimuth,
    // so the road has no kinks; 0.7 only aims the first line.
    if (i > 0)
      azimuth = road->EndAzimuthHorizontal();
    if (i % 2 == 0) {
      CGeoLine line(at, azimuth, 100.0, 0.0);
      road->AddHorizontal(georoad_HorzLine, &line);
    } else {
      // Odd i only: i = 1 and 5 turn right, 3 and 7 turn left.
      CGeoArc arc(at, azimuth, 400.0, 50.0, (i / 2) % 2 ? geodef_TurnLeft : geodef_TurnRight, 0.0);
      road->AddHorizontal(georoad_HorzArc, &arc);
    }
  }
  road->AddVertical(georoad_VertPoint, 0.0, 100.0, 0.0, nullptr);
  // Reads the end station, so the horizontal elements must all be in place first.
  road->AddVertical(georoad_VertPoint, road->EndStationHorizontal(), 100.0, 0.0, nullptr);
  return road;
}

// Supplies the project and chat through the overridden getters; both pointers are borrowed and are
// set before the window is created.
class BenchList : public VeskConnectionsListCtrl {
public:
  CQJ3File* project = nullptr;
  Lorvik::CChatProject* chat = nullptr;

protected:
  CQJ3File* ActiveProject() override { return project; }
  Lorvik::CChatProject* ChatProject() override { return chat; }
};

void BM_RefreshMachineRowsOnARoad(benchmark::State& state)
{
  platform::gui::UseHeadlessDisplay(800, 600);
  CQJ3File project;
  CGeoRoad* road = MakeRoad();
  project.AddAlignment(road, 0xFFFF, 0x100, 0, 0);
  project.SetCurrentAlignmentIndex(0);
  Lorvik::CSmartPtr<Lorvik::CChatProject> chat = Lorvik::CChatProject::CreateInstance(L"ChatProject");
  chat->InitProject(L"bench.qj3", L"/bench/bench.qj3");

  qelv_vesk::CVesk site;
  std::vector<geo_nee> positions;
  CGeoRoadIterator placer(road);
  for (int i = 0; i < kMachines; ++i) {
    CGeoPoint on;
    double azimuth = 0;
    // Stations run 10, 19, ... 901 and offsets cycle from -3 to 3: i = 9 gives station 91, offset
    // -1.
    placer.CenterlinePoint(10.0 + i * 9.0, (i % 7) - 3.0, 0.0, on, azimuth, nullptr, nullptr);
    // Kept so that the reference loop places exactly the points the clients report.
    positions.push_back(on.Grid());
    qelv_vesk::CVeskClient client(static_cast<uint32_t>(i + 1), L"Dozer " + std::to_wstring(i + 1));
    client.SetClientType(qelv_vesk::VeskClientType_Machine);
    client.SetClientSubType(L"Bulldozer");
    client.addressText = L"10.0.1." + std::to_wstring(i + 1) + L":5000";
    qelv_vesk::VeskMachinePosition p{};
    p.timeStamp = 1700000000000 + i;
    p.northing = positions.back().north;
    p.easting = positions.back().east;
    p.elevation = positions.back().elev;
    client.SetPosition(p);
    // Held for one addition and released at the end of the loop body, so it is no longer held when
    // the list reads the clients.
    qelv_vesk::CVeskListsLock lock(&site);
    sitetest::ListWriter::Add(*site.Clients(), client);
  }

  CWnd parent;
  parent.CreateEx(0, AfxRegisterWndClass(0), L"bench", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr, nullptr);
  BenchList list;
  list.project = &project;
  list.chat = chat.get();
  list.SetSite(&site);
  list.Create(WS_CHILD | LVS_REPORT, CRect(0, 0, 700, 500), &parent, 578);
  list.Initialise(nullptr);
  // Rows left without a station would make the refresh look cheap, so the run stops before timing;
  // only the first row's station is looked at.
  if (list.Rows().size() != static_cast<size_t>(kMachines) || list.Rows().front().station == GEO_UNSET) {
    state.SkipWithError("the machines were not placed on the road");
    return;
  }

  // One iterator per machine, kept across rounds: each is asked about the same point every time,
  // and any state it holds is never shared between machines.
  std::vector<CGeoRoadIterator> iterators(kMachines, CGeoRoadIterator(road));
  double refresh = 0, deltas = 0;
  for (auto _ : state) {
    auto t = Clock::now();
    list.Refresh();
    refresh += Seconds(t);
    // Restarting the clock keeps the refresh out of the reference time.
    t = Clock::now();
    for (int i = 0; i < kMachines; ++i) {
      CGeoPoint point(positions[static_cast<size_t>(i)]);
      double station, offset, dz, azimuth, grade;
      iterators[static_cast<size_t>(i)].CenterlineDeltas(point, station, offset, dz, azimuth, grade, nullptr);
      // Keeps the compiler from dropping a result that nothing else reads.
      benchmark::DoNotOptimize(station);
    }
    deltas += Seconds(t);
  }
  // A ratio of the totals over all rounds, not a mean of per-round ratios.
  state.counters["refresh/deltas"] = deltas > 0 ? refresh / deltas : 0;
  // Seconds to microseconds per round: 0.5 s over 1,000 rounds gives 500.
  state.counters["refresh_us"] = refresh / static_cast<double>(state.iterations()) * 1e6;
  list.DestroyWindow();
  parent.DestroyWindow();
}
// The time the library itself reports covers the refresh and the reference loop together;
// refresh_us holds the refresh alone.
BENCHMARK(BM_RefreshMachineRowsOnARoad)->Unit(benchmark::kMicrosecond);

} // namespace

// A dump truck's haul from end to end: read from its file, on the generic NMEA simulator, on a
// site whose design has a load and a dump zone. Standing a full stopping time in the load zone
// asks; Yes records the load, which reaches the test site server as the load event; driven on to
// the dump zone it asks again and records the dump; the count dialog then shows the one load and
// the legs' times. And the logging hook on another thread against the haul dialogs and the cab
// menu on this one.
#include "rigvane/haul/DumpTruckHaulDlg.h"

#include "dovrel/gnss/GenericNMEAGPS.h"
#include "dovrel/gnss/GenericNMEAGPSSimulator.h"
#include "dovrel/sensor/MenuTree.h"
#include "dovrel/tests/gnsssim/SimTestSupport.h"
#include "project/QJ3File.h"
#include "rigvane/site/SiteMachineClient.h"
#include "rigvane/tests/dialogs/MachineDialogsTestSupport.h"
#include "rigvane/tests/haul/DumpTruckTestSupport.h"
#include "testsupport/WaitFor.h"
#include "vesk/data/VeskGuid.h"
#include "vesk/data/VeskMachinePosition.h"
#include "vesk/tests/support/ClientHarness.h"
#include "vesk/tests/support/SiteServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <thread>

namespace dumptruck_run_test {

using namespace machinedlgtest;

constexpr ULONGLONG kStart = 1798000000000ull; // a day in 2026, ms since 1970
constexpr std::chrono::seconds kPatience(20);

class HandClock : public CSensorClock {
public:
  ULONGLONG JavaTime() const override { return now.load(); }
  DWORD TickCount() const override { return static_cast<DWORD>(now.load()); }
  std::atomic<ULONGLONG> now{kStart};
};

class RunTruck : public CDumpTruck {
public:
  using CDumpTruck::CDumpTruck;
  using CDumpTruck::CheckVeskLoggingConditions;
};

// One pass of the logging hook, as the event thread makes it after a position.
bool LoggingPass(RunTruck& truck)
{
  qelv_vesk::VeskMachinePosition current{}, last{};
  bool storeAsLast = false;
  return truck.CheckVeskLoggingConditions(current, last, storeAsLast);
}

// A design with a 80 m square load zone around (1000, 2000) and one around (1000, 2100).
void AddZones(CQJ3File& design)
{
  const auto square = [&](std::uint16_t layer, double north, double east) {
    const std::uint16_t pline = design.CreateNewPLine(layer, 0, 0, 0);
    for (const geo_nee& v : std::vector<geo_nee>{{north - 40, east - 40, 0},
                                                 {north + 40, east - 40, 0},
                                                 {north + 40, east + 40, 0},
                                                 {north - 40, east + 40, 0}})
      design.AddPLineVertex(layer, pline, v, 0);
    design.ClosePLine(layer, pline);
  };
  square(design.CreateNewLayer(L"LOAD", 1, L"1", L""), 1000.0, 2000.0);
  square(design.CreateNewLayer(L"DUMP", 2, L"1", L""), 1000.0, 2100.0);
}

// The site events the server received, by their ids.
std::vector<std::vector<std::uint8_t>> EventIds(vesk_test::SiteServer& server)
{
  std::vector<std::vector<std::uint8_t>> ids;
  for (const vesk_test::Received& item : server.Recorder().ReceivedItems())
    if (item.type == 60 && item.payload.size() >= 24)
      ids.emplace_back(item.payload.begin() + 8, item.payload.begin() + 24);
  return ids;
}

std::vector<std::uint8_t> Bytes(const qelv_vesk::VeskGuid_t& id)
{
  std::vector<std::uint8_t> out(16);
  std::memcpy(out.data(), &id, 16);
  return out;
}

class DumpTruckRun : public MachineDialogsFixture {
protected:
  void SetUp() override
  {
    MachineDialogsFixture::SetUp();
    // The truck's file as the program reads it from the disk: a generic NMEA receiver on the cab.
    const CString path = (std::filesystem::path(VELMORA_TEST_DATA) / "haul" / "DumpTruckNmea.xml").wstring().c_str();
    file = std::make_unique<CXMLMachineFile>();
    ASSERT_TRUE(file->ReadFromFile(path));
    truck = dumptrucktest::MakeTruck<RunTruck>(*file);
    truck->SetEventClock(&clock);
    GPSSimulatorSeams seams;
    seams.Clock = &held;
    seams.TickMs = dumptrucktest::HeldTickClock::kTickMs;
    truck->SetSimulatorSeams(seams);
    // The test's thread plays the user-interface thread; the user answers Yes.
    truck->SetQuestionSeams([this](std::function<void()> task) { uiQueue.push_back(std::move(task)); return true; },
                            [this](const CString& text, UINT style, DWORD timeout) {
                              asked.push_back({text.GetString(), style});
                              askedTimeout = timeout;
                              return IDYES;
                            });
  }
  void TearDown() override
  {
    truck.reset();
    MachineDialogsFixture::TearDown();
  }
  void RunUi()
  {
    while (!uiQueue.empty()) {
      auto task = std::move(uiQueue.front());
      uiQueue.pop_front();
      task();
    }
  }
  void MoveTo(CGenericNMEAGPSSimulator& simulator, double north, double east)
  {
    CGeoPoint p(north, east, 50.0);
    simulator.ChangeSimulatorPos(p);
  }

  HandClock clock;
  dumptrucktest::HeldTickClock held;
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<RunTruck> truck;
  std::deque<std::function<void()>> uiQueue;
  std::vector<dialogtest::ShownBox> asked;
  DWORD askedTimeout = 0;
};

TEST_F(DumpTruckRun, ALoadAndADumpInTheirZonesReachTheSiteServerAndTheCountDialog)
{
  simtest::ScopedLocalization localization(simtest::ScopedLocalization::Calibrated);
  vesk_test::SiteServer server;
  server.SetProtocolVersion(12); // events go straight to the server (no data logger)
  ASSERT_EQ(CSiteMachineClient::Instance(), nullptr);
  CSiteMachineClient::CreateInstance(vesk_test::FastClientSettings(), nullptr, L"unit-truck");
  struct DropClient {
    ~DropClient() { CSiteMachineClient::DestroyInstance(); }
  } dropClient;
  CSiteMachineClient* site = CSiteMachineClient::Instance();
  ASSERT_NE(site, nullptr);
  vesk_test::NotificationLog log;
  site->RegisterInterest(&log);
  site->Connect(L"Truck 5", L"dump truck", L"", L"127.0.0.1", server.Port());
  ASSERT_TRUE(log.WaitForIndex(1));

  ASSERT_TRUE(truck->StartSimulator());
  auto* simulator = dynamic_cast<CGenericNMEAGPSSimulator*>(truck->GnssSensor());
  ASSERT_NE(simulator, nullptr);
  CQJ3File design;
  AddZones(design);
  ASSERT_TRUE(truck->SetLoadDumpPolygon(&design));
  truck->SetCheckForAutoHaulCount(true);
  truck->SetCheckForStandStill(true);
  truck->SetCheckForPolygon(true);

  // In the load zone: the first pass takes the stand-still reference; a full stopping time less
  // a millisecond later nothing is asked, at the full time the question goes to the UI thread.
  MoveTo(*simulator, 1000.0, 2000.0);
  LoggingPass(*truck);
  clock.now += 59999;
  LoggingPass(*truck);
  EXPECT_TRUE(uiQueue.empty());
  clock.now += 1;
  LoggingPass(*truck);
  ASSERT_EQ(uiQueue.size(), 1u);
  EXPECT_TRUE(truck->ConfirmationOpen());
  RunUi();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].text, std::wstring(CDumpTruck::ConfirmLoadDumpMsg().GetString()));
  EXPECT_EQ(asked[0].type, 0x24u);
  EXPECT_EQ(askedTimeout, 5000u);
  // The next pass takes the Yes and records the load.
  EXPECT_TRUE(LoggingPass(*truck)) << "a pass after an event logs at once";
  EXPECT_TRUE(truck->IsLoaded());
  EXPECT_EQ(truck->GetLoadCount(), 1);
  EXPECT_FALSE(truck->ConfirmationOpen());
  const ULONGLONG loadedAt = clock.now.load();
  ASSERT_TRUE(testsupport::WaitFor([&] { return !EventIds(server).empty(); }, kPatience));
  EXPECT_EQ(EventIds(server).front(), Bytes(CDumpTruck::kLoadEventId));

  // Driven 100 m (the host counts the haul's distance) into the dump zone within 30 s of the
  // load: standing there a full stopping time asks, and Yes records the dump.
  clock.now += 30000;
  MoveTo(*simulator, 1000.0, 2100.0);
  truck->SetCurrHaulDistance(100.0);
  LoggingPass(*truck);
  clock.now += 60000;
  LoggingPass(*truck);
  ASSERT_EQ(uiQueue.size(), 1u);
  RunUi();
  LoggingPass(*truck);
  EXPECT_FALSE(truck->IsLoaded());
  const ULONGLONG dumpedAt = clock.now.load();
  EXPECT_EQ(truck->GetLastLoadDumpCycle(), dumpedAt - loadedAt);
  ASSERT_TRUE(testsupport::WaitFor([&] { return EventIds(server).size() == 2; }, kPatience));
  EXPECT_EQ(EventIds(server).back(), Bytes(CDumpTruck::kDumpEventId));

  // Ten seconds on, the count dialog shows the one load, the hauls' time from the load to the
  // dump, the haul under way, and the times of day of the dump and of the load.
  clock.now += 10000;
  std::wstring count, total, current, dumpTime, loadTime;
  CDumpTruckHaulDlg dlg(truck.get());
  script.Run({[&] {
    CWnd& page = *dlg.CountPage();
    wchar_t text[64] = {};
    ::GetWindowTextW(Item(page, CDumpTruckHaulCountDlg::kLoadCount), text, 64);
    count = text;
    ::GetWindowTextW(Item(page, CDumpTruckHaulCountDlg::kTotalDuration), text, 64);
    total = text;
    ::GetWindowTextW(Item(page, CDumpTruckHaulCountDlg::kCurrentDuration), text, 64);
    current = text;
    ::GetWindowTextW(Item(page, CDumpTruckHaulCountDlg::kLastStateTime), text, 64);
    dumpTime = text;
    ::GetWindowTextW(Item(page, CDumpTruckHaulCountDlg::kOtherStateTime), text, 64);
    loadTime = text;
    Press(dlg.m_hWnd, CDumpTruckHaulDlg::kOk);
  }});
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(count, L"1");
  EXPECT_EQ(total, L"01:30");
  EXPECT_EQ(current, L"00:10");
  EXPECT_EQ(dumpTime, std::wstring(dumptruck::TimeOfDayText(dumpedAt).GetString()));
  EXPECT_EQ(loadTime, std::wstring(dumptruck::TimeOfDayText(loadedAt).GetString()));
  EXPECT_NE(dumpTime, loadTime);
  site->LoseInterest(&log);
}

// The logging hook runs on the event thread while the UI thread reads the haul state for the
// count dialog and the cab menu and records by the menu; the truck's own lock keeps them apart.
TEST_F(DumpTruckRun, TheLoggingHookRunsAgainstTheHaulDialogsAndTheCabMenu)
{
  simtest::ScopedLocalization localization(simtest::ScopedLocalization::Calibrated);
  ASSERT_TRUE(truck->StartSimulator());
  auto* simulator = dynamic_cast<CGenericNMEAGPSSimulator*>(truck->GnssSensor());
  ASSERT_NE(simulator, nullptr);
  MoveTo(*simulator, 1000.0, 2000.0);
  truck->SetCheckForAutoHaulCount(true);
  truck->SetStoppingTimeTolerance(0);
  truck->SetCurrHaulDistance(0.0);
  // The event thread's questions queue up for a UI thread that never takes them here.
  std::mutex queued;
  int posted = 0;
  truck->SetQuestionSeams(
      [&](std::function<void()>) {
        std::lock_guard hold(queued);
        ++posted;
        return true;
      },
      [](const CString&, UINT, DWORD) { return IDYES; });

  constexpr int kPasses = 300;
  std::atomic<int> passes{0};
  const auto eventPasses = [&] {
    for (int i = 0; i < kPasses; ++i) {
      clock.now += 40000;
      LoggingPass(*truck);
      truck->SendEventLoadOn(true, true);
      truck->UpdateTravelledDistances(1.5);
      truck->AddToHaulList(L"LOAD_1 10:00:00", 120.0);
      truck->SendEventLoadOff(true, true);
      ++passes;
    }
  };
  CDumpTruckHaulDlg dlg(truck.get());
  std::thread event;
  int refreshes = 0;
  script.Run({[&] {
    // The event thread starts once the dialog is up, so that both run together.
    event = std::thread(eventPasses);
    while (passes.load() < kPasses || refreshes == 0) {
      dlg.CountPage()->Refresh();
      dlg.ListPage()->OnSetActive();
      std::vector<MenuTree> menus;
      truck->GetControlMenuIDs(500, menus);
      CWnd* none = nullptr;
      unsigned result = 0;
      truck->MenuRequest(500, &none, nullptr, 0, result);
      ++refreshes;
    }
    Press(dlg.m_hWnd, CDumpTruckHaulDlg::kOk);
  }});
  const INT_PTR closed = dlg.DoModal();
  if (event.joinable())
    event.join();
  ASSERT_EQ(closed, IDOK);
  EXPECT_GT(refreshes, 0);
  EXPECT_LE(truck->HaulList().size(), CDumpTruck::kHaulListLength);
  EXPECT_GE(truck->GetLoadCount(), kPasses);
}

// On the machine's own event thread: each position the simulator delivers runs a pass whose
// logging hook hands its question to this thread, which answers it, refreshes the haul dialogs
// and builds the cab menu while the next passes run; four hauls, moved 120 m between the spots.
TEST_F(DumpTruckRun, OnTheEventThreadTheHookAsksThisThreadWhileTheDialogsAndTheMenuRun)
{
  simtest::ScopedLocalization localization(simtest::ScopedLocalization::Calibrated);
  ASSERT_TRUE(truck->StartSimulator());
  auto* simulator = dynamic_cast<CGenericNMEAGPSSimulator*>(truck->GnssSensor());
  ASSERT_NE(simulator, nullptr);
  truck->SetCheckForAutoHaulCount(true);
  truck->SetStoppingTimeTolerance(0);
  std::mutex queued;
  std::deque<std::function<void()>> questions;
  truck->SetQuestionSeams(
      [&](std::function<void()> task) {
        std::lock_guard hold(queued);
        questions.push_back(std::move(task));
        return true;
      },
      [](const CString&, UINT, DWORD) { return IDYES; });
  const auto takeQuestion = [&] {
    std::lock_guard hold(queued);
    if (questions.empty())
      return std::function<void()>();
    auto task = std::move(questions.front());
    questions.pop_front();
    return task;
  };

  truck->OpenComms();
  ASSERT_TRUE(truck->EventThreadRunning());
  struct StopThread {
    CDumpTruck& truck;
    ~StopThread() { truck.ShutDownEventThread(false); }
  } stopThread{*truck};

  CDumpTruckHaulDlg dlg(truck.get());
  int asked = 0;
  bool allRecorded = true;
  script.Run({[&] {
    for (int haul = 0; haul < 4; ++haul) {
      const double east = haul % 2 == 0 ? 2000.0 : 2120.0;
      clock.now += 40000;
      truck->SetCurrHaulDistance(0.0);
      // Each poll delivers a position, so each is a pass of the event thread.
      std::function<void()> question;
      const bool gotQuestion = testsupport::WaitFor(
          [&] {
            MoveTo(*simulator, 1000.0, east);
            question = takeQuestion();
            return static_cast<bool>(question);
          },
          kPatience);
      if (!gotQuestion) {
        allRecorded = false;
        break;
      }
      ++asked;
      question();
      dlg.CountPage()->Refresh();
      dlg.ListPage()->OnSetActive();
      std::vector<MenuTree> menus;
      truck->GetControlMenuIDs(700, menus);
      const bool loaded = haul % 2 == 0;
      if (!testsupport::WaitFor(
              [&] {
                MoveTo(*simulator, 1000.0, east);
                return truck->IsLoaded() == loaded && !truck->ConfirmationOpen();
              },
              kPatience)) {
        allRecorded = false;
        break;
      }
    }
    Press(dlg.m_hWnd, CDumpTruckHaulDlg::kOk);
  }});
  ASSERT_EQ(dlg.DoModal(), IDOK);
  truck->ShutDownEventThread(false);
  EXPECT_TRUE(allRecorded);
  EXPECT_EQ(asked, 4);
  EXPECT_EQ(truck->GetLoadCount(), 2);
  EXPECT_FALSE(truck->IsLoaded());
}

} // namespace dumptruck_run_test

// The project plan view with the machine-side site client connected to the scripted site server on
// loopback: a machine client that publishes its machine and positions gets the machine tooltip
// over its position only while the office is connected, and its machine is drawn in the frame
// buffer; the site client's engine thread delivers client lists, positions and host objects while
// the view draws and reads the records and their virtual machines (a test for `make tsan`).
// Also: how a client record reads as a tooltip mark, and the servers the site-database query
// offers.
#include "velmora/tests/PlanViewMouseFixture.h"
#include "velmora/tests/SiteClientTestSupport.h"

#include "pemrin/XMLMachineFile.h"
#include "platform/mfc/WinApp.h"
#include "platform/ras/Ras.h"
#include "rigvane/machine/MachineFactory.h"
#include "rigvane/machine/VirtualMachine.h"
#include "rigvane/site/SiteMachineClient.h"
#include "velmora/ProjectConnection.h"
#include "velmora/QJ3Doc.h"
#include "velmora/TarvelloConnection.h"
#include "velmora/VeskClientManager.h"
#include "velmora/resources/SiteChatResource.h"
#include "velmora/site/TarvelloInboxDlg.h"
#include "vesk/data/SiteClients.h"
#include "vesk/tests/support/ClientHarness.h"
#include "vesk/tests/support/SiteServer.h"
#include "zentha/EpochTime.h"
#include "zentha/Paths.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using velmora::test::PlanViewMouseFixture;
using velmora::test::PumpMessages;

using velmora::test::MachineFileBytes;
using velmora::test::ServeUntil;

qelv_vesk::VeskMachinePosition SitePositionAt(std::uint64_t time, double east, double north)
{
  qelv_vesk::VeskMachinePosition position{};
  position.timeStamp = time;
  position.easting = east;
  position.northing = north;
  position.elevation = 10.0;
  return position;
}

class QJ3PlanViewSiteTest : public PlanViewMouseFixture {
protected:
  vesk_test::SiteServer server;
  CSiteMachineClient* site = nullptr;

  void SetUp() override
  {
    PlanViewMouseFixture::SetUp();
    site = velmora::test::StartOfficeSiteClient(Folder());
    ASSERT_NE(site, nullptr);
  }
  void TearDown() override
  {
    if (site)
      site->LoseInterest(frame);
    CSiteMachineClient::DestroyInstance();
    PlanViewMouseFixture::TearDown();
    ClearTarvelloConnectionTable();
    CMachineFactory::DestroyInstance();
  }
  // An empty project in a 400 x 400 view at 4 pixels per metre: the window shows 0..100.
  CQJ3PlanView* ShowEmpty()
  {
    CQJ3File project;
    return Show(project, "site.qj3", 400, 400, 50, 50, 4);
  }
  // Connects the office through the active project's site-server record.
  bool ConnectOffice(CQJ3PlanView* view)
  {
    TarvelloConnectionParams& record = FindTarvelloConnectionParams(view->GetDocument()->GetPathName());
    record.serverAddress[0] = L"127.0.0.1";
    record.serverPort[0] = server.Port();
    record.clientName = L"office";
    record.UpdateValid();
    frame->ApplyProjectConnection(false);
    return ServeUntil([&] { return frame->SiteState() == 2; });
  }
  CVirtualMachine* VirtualMachineOf(std::uint32_t id) { return velmora::test::SiteVirtualMachineOf(site, id); }
  // Pixels of the frame buffer within 10 pixels of the point that are not the background's.
  static int MarkedPixelsAround(CQJ3PlanView* view, CPoint p)
  {
    int marked = 0;
    for (int y = p.y - 10; y <= p.y + 10; ++y)
      for (int x = p.x - 10; x <= p.x + 10; ++x)
        marked += (view->FrameBufferDC().GetPixel(x, y) & 0xFFFFFF) != (view->BackgroundColor() & 0xFFFFFF) ? 1 : 0;
    return marked;
  }
  // Sends the machine's position, again with a later time while the office has not taken it (a
  // position can be lost on the way), until the machine's record is there.
  bool PlaceUntilSeen(qelv_vesk::CVesk& machine, double east, double north)
  {
    std::uint64_t time = _currentjavatime();
    return ServeUntil([&] {
      if (RecordAt(machine.ClientId(), east))
        return true;
      machine.SetPosition(SitePositionAt(++time, east, north));
      return false;
    });
  }
  bool RecordAt(std::uint32_t id, double east)
  {
    const VeskClientRecord* record = frame->FindClient(id);
    return record && record->HasPosition && record->GridPosition.east == east;
  }
};

TEST_F(QJ3PlanViewSiteTest, AMachineIsTippedAndDrawnOnlyWhileTheOfficeIsConnected)
{
  CQJ3PlanView* view = ShowEmpty();
  ASSERT_NE(view, nullptr);
  const CPoint at = At(view, 40, 60);
  Move(view, at);
  EXPECT_TRUE(view->m_toolTipText.IsEmpty()); // no connection: no machine tooltip

  ASSERT_TRUE(ConnectOffice(view));
  vesk_test::NotificationLog machineLog; // outlives the machine that notifies it
  qelv_vesk::CVesk machine(vesk_test::FastClientSettings(), L"unit-dozer");
  machine.RegisterInterest(&machineLog);
  machine.ConnectToServer(L"Dozer 4", L"Bulldozer", L"", L"127.0.0.1", server.Port());
  ASSERT_TRUE(machineLog.WaitForIndex(1));
  const std::uint32_t id = machine.ClientId();
  const std::vector<std::uint8_t> bytes = MachineFileBytes(L"Dozer 4");
  ASSERT_EQ(machine.SetHostObject(bytes.data(), static_cast<std::uint32_t>(bytes.size())), 0);
  ASSERT_TRUE(PlaceUntilSeen(machine, 40, 60));
  ASSERT_TRUE(ServeUntil([&] { return VirtualMachineOf(id) != nullptr; }));

  // The tooltip over the machine's position names it; a move away hides it.
  Move(view, at);
  EXPECT_EQ(view->m_toolTipText.Find(L"Dozer 4\nOrvan"), 0) << view->m_toolTipText.GetString();
  EXPECT_EQ(view->m_toolTipMode, 2);
  Move(view, At(view, 90, 10));
  EXPECT_TRUE(view->m_toolTipText.IsEmpty());
  EXPECT_EQ(view->m_toolTipMode, 0);

  // The machine's project settings reach its record and its tooltip.
  ASSERT_EQ(machine.SetProjectSettings(L"Road 9", L"Final grade", 0.25, L"Built", L"CL 1"), 0);
  ASSERT_TRUE(ServeUntil([&] {
    const VeskClientRecord* record = frame->FindClient(id);
    return record && record->DesignSurface == L"Final grade";
  }));
  EXPECT_EQ(frame->FindClient(id)->Alignment, CString(L"CL 1"));
  EXPECT_DOUBLE_EQ(frame->FindClient(id)->DesignSurfaceOffset, 0.25);
  Move(view, at);
  EXPECT_NE(view->m_toolTipText.Find(L"Final grade"), -1);
  EXPECT_NE(view->m_toolTipText.Find(L"CL 1"), -1);

  // A later position moves the machine: the tooltip follows it.
  ASSERT_TRUE(PlaceUntilSeen(machine, 70, 30));
  Move(view, at);
  EXPECT_TRUE(view->m_toolTipText.IsEmpty());
  Move(view, At(view, 70, 30));
  EXPECT_EQ(view->m_toolTipText.Find(L"Dozer 4"), 0);

  // A drawing pass with the machine connected draws it (the plain machine of this host object
  // has no drawing of its own; DrawnClients below checks what is drawn).
  Tick(view);
  EXPECT_GT(view->DrawPasses(), 0);

  // Disconnected: no tooltip, however the records looked a moment ago.
  site->Disconnect();
  ASSERT_TRUE(ServeUntil([&] { return frame->FindClient(id) == nullptr; }));
  Move(view, At(view, 70, 30));
  EXPECT_TRUE(view->m_toolTipText.IsEmpty());
  machine.LoseInterest(&machineLog);
  machine.DisconnectFromServer();
}

// The engine threads of the office and of two machines deliver client lists, host objects and
// positions while the user-interface thread refreshes the records, draws the view (the machines
// through their virtual machines) and walks the records for the tooltip.
TEST_F(QJ3PlanViewSiteTest, SiteNotificationsArriveWhileTheViewDrawsAndReadsTheMachines)
{
  CQJ3PlanView* view = ShowEmpty();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(ConnectOffice(view));
  constexpr int kMachines = 2;
  constexpr int kPositions = 60;
  std::vector<std::unique_ptr<vesk_test::NotificationLog>> logs; // outlive the machines
  std::vector<std::unique_ptr<qelv_vesk::CVesk>> machines;
  for (int i = 0; i < kMachines; ++i) {
    machines.push_back(std::make_unique<qelv_vesk::CVesk>(vesk_test::FastClientSettings(),
                                                          L"unit-dozer-" + std::to_wstring(i)));
    logs.push_back(std::make_unique<vesk_test::NotificationLog>());
    machines.back()->RegisterInterest(logs.back().get());
    machines.back()->ConnectToServer((L"Dozer " + std::to_wstring(i)).c_str(), L"Bulldozer", L"", L"127.0.0.1",
                                     server.Port());
    ASSERT_TRUE(logs.back()->WaitForIndex(1));
  }
  std::atomic<bool> done{false};
  std::mutex stopLock;
  std::condition_variable stopped;
  bool stop = false;
  std::thread feeder([&] {
    const std::uint64_t start = _currentjavatime();
    for (int step = 0; step < kPositions; ++step)
      for (int i = 0; i < kMachines; ++i) {
        auto& m = *machines[static_cast<std::size_t>(i)];
        if (step % 20 == 0) {
          const std::vector<std::uint8_t> bytes =
              MachineFileBytes((L"Dozer " + std::to_wstring(i) + L" v" + std::to_wstring(step)).c_str());
          m.SetHostObject(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        }
        m.SetPosition(SitePositionAt(start + static_cast<std::uint64_t>(step) + 1, 10.0 + step, 20.0 + 30.0 * i));
      }
    done = true;
    // A position can be lost on the way: the last one goes out again until the view has it.
    std::unique_lock<std::mutex> hold(stopLock);
    for (std::uint64_t again = kPositions + 1; !stop; ++again) {
      for (int i = 0; i < kMachines; ++i)
        machines[static_cast<std::size_t>(i)]->SetPosition(
            SitePositionAt(start + again, 10.0 + (kPositions - 1), 20.0 + 30.0 * i));
      stopped.wait_for(hold, std::chrono::milliseconds(20), [&] { return stop; });
    }
  });
  const double lastEast = 10.0 + (kPositions - 1);
  auto allLast = [&] {
    for (auto& m : machines)
      if (!RecordAt(m->ClientId(), lastEast))
        return false;
    return true;
  };
  const bool arrived = ServeUntil([&] {
    Tick(view);
    Move(view, At(view, 10.0 + (view->DrawPasses() % kPositions), 20.0));
    for (auto& m : machines)
      VirtualMachineOf(m->ClientId());
    return done && allLast();
  });
  {
    std::lock_guard<std::mutex> hold(stopLock);
    stop = true;
  }
  stopped.notify_all();
  feeder.join();
  EXPECT_TRUE(arrived);
  for (std::size_t i = 0; i < machines.size(); ++i) {
    machines[i]->LoseInterest(logs[i].get());
    machines[i]->DisconnectFromServer();
  }
}

// A virtual machine that counts the times it is drawn.
class CountedMachine : public CVirtualMachine {
public:
  explicit CountedMachine(CMachine* inner) : CVirtualMachine(inner) {}
  int drawn = 0;
  void DrawPlanToDC(CDC*, COLORREF, MachineToWindowFn, void*) override { ++drawn; }
};

// What one client draws: its machine when it has one; else a type-2 client with a position in the
// window a red ring there; nothing for any other client.
TEST_F(QJ3PlanViewSiteTest, DrawnClients)
{
  CQJ3PlanView* view = ShowEmpty();
  ASSERT_NE(view, nullptr);
  Tick(view);
  CountedMachine machine(
      CMachineFactory::Instance()->CreateVirtualMachine(CString(), velmora::test::PlainMachineFile(L"Dozer").get()));
  VeskClientRecord record;
  record.HasPosition = true;
  record.Type = 1;
  record.GridPosition = geo_nee{30, 70, 0};
  view->DrawSiteClient(record, &machine);
  EXPECT_EQ(machine.drawn, 1);
  EXPECT_EQ(MarkedPixelsAround(view, At(view, 70, 30)), 0); // a type-1 client without a machine
  view->DrawSiteClient(record, nullptr);
  EXPECT_EQ(MarkedPixelsAround(view, At(view, 70, 30)), 0);
  record.Type = 2;
  view->DrawSiteClient(record, nullptr);
  const CPoint ring = At(view, 70, 30);
  EXPECT_GT(MarkedPixelsAround(view, ring), 0);
  EXPECT_EQ(view->FrameBufferDC().GetPixel(ring.x + 2, ring.y) & 0xFFFFFF, RGB(255, 0, 0) & 0xFFFFFF);
  record.GridPosition = geo_nee{30, 170, 0}; // outside the window
  record.HasPosition = true;
  view->DrawSiteClient(record, nullptr);
  record.GridPosition = geo_nee{80, 20, 0};
  record.HasPosition = false;
  view->DrawSiteClient(record, nullptr);
  EXPECT_EQ(MarkedPixelsAround(view, At(view, 20, 80)), 0);
}

// A project a machine sends to the in-box merges into the open project as an undo step of its
// own: Undo takes back only the merge (the user's change before it stays) and Redo brings the
// machine's points back, although their file has gone from the in-box.
TEST_F(QJ3PlanViewSiteTest, AnInBoxMergeIsAnUndoStepOfItsOwn)
{
  CQJ3PlanView* view = ShowEmpty();
  ASSERT_NE(view, nullptr);
  auto* doc = dynamic_cast<CQJ3Doc*>(view->GetDocument());
  ASSERT_NE(doc, nullptr);
  const std::wstring oldData = _halvexOrvanPath();
  _setHalvexOrvanPath(Folder().wstring().c_str());
  const std::filesystem::path inbox = Folder() / "Inbox";
  std::filesystem::create_directories(inbox);
  site->SetInboxPath(inbox.wstring());
  ASSERT_TRUE(ConnectOffice(view));

  // The user's change: a point on layer "MINE", with its step.
  CQJ3File& project = doc->ProjectFile();
  const std::uint16_t mine = project.CreateNewLayer(L"MINE", 1, nullptr, nullptr);
  CGeoPoint own(5.0, 5.0, 1.0);
  project.AddPointBasic(L"OWN", L"", own, mine, qjfile_PtGrid, 0, 1);
  doc->PushUndoState(700, 701);

  CQJ3File sent;
  const std::uint16_t asBuilt = sent.CreateNewLayer(L"ASBUILT", 3, nullptr, nullptr);
  for (int i = 0; i < 2; ++i) {
    CGeoPoint at(10.0 + i, 10.0, 1.0);
    sent.AddPointBasic(i ? L"M2" : L"M1", L"", at, asBuilt, qjfile_PtGrid, 0, 3);
  }
  qjfile_Error error{};
  ASSERT_EQ(sent.Write((Folder() / "machine.qj3").wstring().c_str(), &error), 1);
  vesk_test::NotificationLog machineLog;
  qelv_vesk::CVesk machine(vesk_test::FastClientSettings(), L"unit-dozer");
  machine.RegisterInterest(&machineLog);
  machine.ConnectToServer(L"Dozer 4", L"Bulldozer", L"", L"127.0.0.1", server.Port());
  ASSERT_TRUE(machineLog.WaitForIndex(1));
  std::uint32_t id = 0;
  ASSERT_EQ(machine.SendFile(id, (Folder() / "machine.qj3").wstring(), {site->ClientId()}, L"as-built",
                             kInboxMergeFlags),
            0);
  const auto layerPoints = [&](const wchar_t* name) {
    const std::uint16_t layer = project.NamedLayerIndex(name);
    return layer == qjfile_None16 ? 0u : project.NumberOfPoints(layer, 0);
  };
  const bool merged = ServeUntil([&] { return layerPoints(L"ASBUILT") == 2; });
  machine.LoseInterest(&machineLog);
  _setHalvexOrvanPath(oldData.c_str());
  ASSERT_TRUE(merged) << "the sent project was not merged";
  EXPECT_FALSE(std::filesystem::exists(inbox / "machine.qj3"));

  doc->OnCmdMsg(ID_EDIT_UNDO, CN_COMMAND, nullptr, nullptr);
  EXPECT_EQ(layerPoints(L"ASBUILT"), 0u);
  EXPECT_EQ(layerPoints(L"MINE"), 1u) << "Undo took the user's change with the merge";
  doc->OnCmdMsg(ID_EDIT_REDO, CN_COMMAND, nullptr, nullptr);
  EXPECT_EQ(layerPoints(L"ASBUILT"), 2u) << "Redo lost the machine's points";
  EXPECT_EQ(layerPoints(L"MINE"), 1u);
}

// A project a machine sends may bring a surface: the plan draws it as soon as it is merged,
// whether the site hands the file over or the user merges it from the in-box list, not only after
// some later change of the project's TINs.
TEST_F(QJ3PlanViewSiteTest, ATinMergedFromTheInBoxIsDrawnAtOnce)
{
  enum class Path { Site, InBoxList };
  for (const Path path : {Path::InBoxList, Path::Site}) {
    SCOPED_TRACE(path == Path::Site ? "handed over by the site" : "merged from the in-box list");
    CQJ3PlanView* view = ShowEmpty();
    ASSERT_NE(view, nullptr);
    auto* doc = dynamic_cast<CQJ3Doc*>(view->GetDocument());
    ASSERT_NE(doc, nullptr);
    CQJ3File& project = doc->ProjectFile();
    Tick(view);
    const CPoint southSide = At(view, 50, 20);
    ASSERT_EQ(MarkedPixelsAround(view, southSide), 0) << "nothing drawn there before the merge";

    const std::filesystem::path inbox = Folder() / (path == Path::Site ? "Inbox" : "List");
    std::filesystem::create_directories(inbox);
    CQJ3File sent;
    sent.AddTin(velmora::test::SquareTin(20, 20, 60, 1.0), 0xFFFF, 0x100, 0, 0);
    sent.SetOwnerId(L"Dozer 4");
    sent.SetDescription(L"pad");
    const std::filesystem::path file = (path == Path::Site ? Folder() : inbox) / "pad.qj3";
    qjfile_Error error{};
    ASSERT_EQ(sent.Write(file.wstring().c_str(), &error), 1);

    if (path == Path::Site) {
      const std::wstring oldData = _halvexOrvanPath();
      _setHalvexOrvanPath(Folder().wstring().c_str());
      site->SetInboxPath(inbox.wstring());
      ASSERT_TRUE(ConnectOffice(view));
      vesk_test::NotificationLog machineLog;
      qelv_vesk::CVesk machine(vesk_test::FastClientSettings(), L"unit-dozer");
      machine.RegisterInterest(&machineLog);
      machine.ConnectToServer(L"Dozer 4", L"Bulldozer", L"", L"127.0.0.1", server.Port());
      ASSERT_TRUE(machineLog.WaitForIndex(1));
      std::uint32_t id = 0;
      ASSERT_EQ(machine.SendFile(id, file.wstring(), {site->ClientId()}, L"pad", kInboxMergeFlags), 0);
      const bool merged = ServeUntil([&] { return project.NumberOfTins() == 1; });
      machine.LoseInterest(&machineLog);
      _setHalvexOrvanPath(oldData.c_str());
      ASSERT_TRUE(merged) << "the sent project was not merged";
    } else {
      platform::mfc::SetMessageBoxHook([](HWND, LPCWSTR, LPCWSTR, UINT) { return IDOK; });
      CTarvelloInboxDlg list(doc, Wide(inbox));
      ASSERT_TRUE(list.Create(IDD_TARVELLO_INBOX));
      ASSERT_GE(list.Selected(), 0);
      list.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_INBOX_SURFACE_ONLY, BN_CLICKED), 0);
      list.DestroyWindow();
      platform::mfc::SetMessageBoxHook({});
      ASSERT_EQ(project.NumberOfTins(), 1);
    }
    Tick(view);
    EXPECT_GT(MarkedPixelsAround(view, southSide), 0) << "the merged TIN is not drawn";
    AfxGetDocManager()->CloseAllDocuments(TRUE);
    PumpMessages();
  }
}

// A project a machine sends that cannot be read leaves the in-box all the same (nothing else
// would take it out), but the user is told, by its name, that it could not be read, and the open
// project, to which nothing was added, keeps its unmodified mark and takes no undo step.
TEST_F(QJ3PlanViewSiteTest, AnUnreadableInBoxProjectIsReportedAndChangesNothing)
{
  CQJ3PlanView* view = ShowEmpty();
  ASSERT_NE(view, nullptr);
  auto* doc = dynamic_cast<CQJ3Doc*>(view->GetDocument());
  ASSERT_NE(doc, nullptr);
  const std::wstring oldData = _halvexOrvanPath();
  _setHalvexOrvanPath(Folder().wstring().c_str());
  const std::filesystem::path inbox = Folder() / "Inbox";
  std::filesystem::create_directories(inbox);
  site->SetInboxPath(inbox.wstring());
  ASSERT_TRUE(ConnectOffice(view));
  doc->SetModifiedFlag(FALSE);
  const std::size_t steps = doc->UndoFiles().size();
  std::vector<std::wstring> told;
  platform::mfc::SetMessageBoxHook([&](HWND, LPCWSTR text, LPCWSTR, UINT) {
    told.emplace_back(text ? text : L"");
    return IDOK;
  });

  std::ofstream(Folder() / "cut.qj3") << "truncated";
  vesk_test::NotificationLog officeLog, machineLog;
  qelv_vesk::CVesk machine(vesk_test::FastClientSettings(), L"unit-dozer");
  machine.RegisterInterest(&machineLog);
  machine.ConnectToServer(L"Dozer 4", L"Bulldozer", L"", L"127.0.0.1", server.Port());
  const bool connected = machineLog.WaitForIndex(1);
  site->RegisterInterest(&officeLog);
  std::uint32_t id = 0;
  const bool sent = connected && machine.SendFile(id, (Folder() / "cut.qj3").wstring(), {site->ClientId()},
                                                  L"as-built", kInboxMergeFlags) == 0;
  // The file is in the in-box once the site client has announced it; the document takes it when
  // the queue is served.
  const bool received = sent && officeLog.WaitForCount(10, 1);
  const bool taken = received && ServeUntil([&] { return !std::filesystem::exists(inbox / "cut.qj3"); });
  site->LoseInterest(&officeLog);
  machine.LoseInterest(&machineLog);
  platform::mfc::SetMessageBoxHook({});
  _setHalvexOrvanPath(oldData.c_str());
  ASSERT_TRUE(received);
  ASSERT_TRUE(taken) << "the unreadable project stayed in the in-box";

  EXPECT_FALSE(doc->IsModified()) << "the project was marked modified with nothing merged";
  EXPECT_EQ(doc->UndoFiles().size(), steps);
  ASSERT_EQ(told.size(), 1u) << "the user was not told of the unreadable project";
  EXPECT_NE(told[0].find(L"cut.qj3"), std::wstring::npos) << told[0];
}

// The as-built notice asks the site client's queue for cells; while the queue gives none, the
// project and the view are left as they are.
TEST_F(QJ3PlanViewSiteTest, AnAsBuiltNoticeWithoutCellsChangesNothing)
{
  CQJ3PlanView* view = ShowEmpty();
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(CQJ3PlanView::PendingAsBuiltCells().empty());
  const std::uint64_t requested = view->RequestedChange();
  view->SendMessage(WM_VESK_ASBUILT_NOTIFICATION, 0, 0);
  EXPECT_FALSE(Project(view).GridChanged());
  EXPECT_EQ(view->RequestedChange(), requested);
}

TEST(QJ3PlanViewSiteMarks, AClientRecordReadsAsATooltipMark)
{
  VeskClientRecord machine;
  machine.Name = L"Dozer 7";
  machine.TypeText = L"Orvan";
  machine.SubType = L"Bulldozer";
  machine.AddressText = L"10.0.0.7";
  machine.Type = 1;
  machine.Tracked = true;
  machine.HasVirtualMachine = true;
  machine.HasPosition = true;
  machine.GridPosition = geo_nee{20, 10, 0};
  machine.OperatorId = 3;
  machine.OperatorName = L"Ann";
  machine.DelayId = 6;
  machine.DelayName = L"Rain";
  machine.DesignSurface = L"Final";
  struct Case {
    const char* name;
    int outlinePoints;
    uint32_t type;
    bool tracked;
    int kind;
  };
  const Case cases[] = {
      {"machine with an outline", 12, 1, true, 1},
      {"machine without an outline", 0, 1, true, 2},
      {"site client", 0, 2, true, 2},
      {"software client", 0, 1, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VeskClientRecord record = machine;
    record.Type = c.type;
    record.Tracked = c.tracked;
    record.HasVirtualMachine = c.type == 1 && c.tracked;
    record.Outline.Reset();
    for (int i = 0; i < c.outlinePoints; ++i)
      record.Outline.Add(CGeoPoint(20.0 + std::sin(i * 0.5), 10.0 + std::cos(i * 0.5), 0.0));
    const CQJ3PlanView::SiteClientMark mark = CQJ3PlanView::SiteClientMarkOf(record);
    EXPECT_EQ(mark.displayKind, c.kind);
    EXPECT_TRUE(mark.hasPosition);
    EXPECT_EQ(mark.footprint.GetSize(), c.kind == 1 ? c.outlinePoints : 0);
  }
  const CString tip = CQJ3PlanView::SiteClientToolTip(CQJ3PlanView::SiteClientMarkOf(machine));
  EXPECT_EQ(tip.Find(L"Dozer 7\nOrvan (Bulldozer)\n10.0.0.7"), 0) << tip.GetString();
  EXPECT_NE(tip.Find(L"Ann"), -1);
  EXPECT_NE(tip.Find(L"Rain"), -1); // a delay shows as the second activity
  EXPECT_NE(tip.Find(L"Final"), -1);
  EXPECT_EQ(tip.Find(L"Task"), -1); // no task
}

TEST(QJ3PlanViewSiteQuery, TheQueryOffersTheRecentServersWithTheConnectedOneMarked)
{
  struct Case {
    std::vector<CString> recent;
    const wchar_t* connected;
    int index;
    std::size_t listed;
  };
  const Case cases[] = {
      {{L"a.site", L"", L"b.site", L"c.site"}, L"b.site", 1, 3},
      {{L"a.site", L"b.site"}, L"B.SITE", -1, 2}, // case-sensitive
      {{L"", L"", L"", L""}, L"", -1, 0},         // an empty name is never listed, nor matched
      {{L"a.site", L"a.site"}, L"a.site", 0, 2},
  };
  for (const Case& c : cases) {
    std::vector<CString> list{L"stale"};
    EXPECT_EQ(CQJ3PlanView::SiteQueryServers(c.recent, c.connected, list), c.index) << c.connected;
    EXPECT_EQ(list.size(), c.listed);
  }
  // Without a site client there is no connected server.
  EXPECT_TRUE(CQJ3PlanView::ConnectedSiteServerName().IsEmpty());
}

} // namespace

// The site-client manager's client records over hand-made client lists on a test clock: which
// clients get records, a client that leaves loses its record at once, the 15-minute filter of
// positions, the virtual machine and its outline following a position, the cached names, and the
// machine alert's sounds.
#include "velmora/VeskClientManager.h"

#include "rigvane/machine/MachineFactory.h"
#include "rigvane/machine/VirtualMachine.h"
#include "vesk/data/SiteClients.h"
#include "velmora/tests/SiteClientTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace platform::gui {
void UseHeadlessDisplay(int width, int height);
} // namespace platform::gui

namespace {

// A whole number of seconds, so the Stamp a record takes, kNow / 1000, is exactly 1,800,000,000.
// No test moves the clock; ages come from the positions' time stamps.
constexpr int64_t kNow = 1'800'000'000'000; // milliseconds since 1970
constexpr uint32_t kOwnId = 1;

// A virtual machine whose point of interest is the last site position it was given (the outline
// is the machine's own avoidance polygon around that point).
class PointMachine : public CVirtualMachine {
public:
  explicit PointMachine(CMachine* inner) : CVirtualMachine(inner) {}
  int updates = 0;
  void UpdateFromVeskMachineData(const qelv_vesk::VeskMachinePosition& record) override
  {
    // North comes first in geo_nee, while PositionAt takes east first. Swapping the two would put
    // the outline away from the client's position.
    at = geo_nee{record.northing, record.easting, record.elevation};
    placed = true;
    ++updates;
  }
  bool PrimaryPointOfInterest(CGeoPoint& point, bool) override
  {
    // Before the first position the caller's point stays as it was and the answer is false.
    if (placed)
      point = CGeoPoint(at);
    return placed;
  }
  bool PrimaryPointOfInterest(PointOfInterestType, CGeoPoint& point, bool grid) override
  {
    return PrimaryPointOfInterest(point, grid);
  }

private:
  geo_nee at{};
  bool placed = false;
};

// A real frame window whose surroundings are test fields: the manager's hooks for the time, the
// active document, the sounds and a client's virtual machine read or fill them, so a test sets a
// field and then refreshes.
class RecordsFrame : public VeskClientManager<CFrameWnd> {
public:
  RecordsFrame() : VeskClientManager<CFrameWnd>(5) {}
  bool activeDocument = true;
  int64_t now = kNow;
  std::vector<int> sounds;
  std::map<uint32_t, CVirtualMachine*> machines; // owned by the test

  using VeskClientManagerBase::TakeClientList;
  using VeskClientManagerBase::UpdateMachineAlert;
  // Gives the manager's own table by reference, picked by the message that announces its update,
  // so a test can fill it without a server. Any message not tested for gives the operator table.
  std::map<uint32_t, CString>& Names(UINT message)
  {
    if (message == WM_VESK_TASK_LIST_UPDATED)
      return m_taskNames;
    if (message == WM_VESK_DELAY_LIST_UPDATED)
      return m_delayNames;
    if (message == WM_VESK_ACTIVITY_LIST_UPDATED)
      return m_activityNames;
    if (message == WM_VESK_MATERIAL_LIST_UPDATED)
      return m_materialNames;
    return m_operatorNames;
  }
  void MarkUnread(uint32_t id) { m_unread[id] = true; }

protected:
  CString ActiveProjectKey() override { return L"/site/records.QJ3"; }
  void SetConnectionStatusText(const CString&, const CString&) override {}
  bool HasActiveDocument() override { return activeDocument; }
  int64_t NowMs() override { return now; }
  void Announce(int sound) override { sounds.push_back(sound); }
  CVirtualMachine* VirtualMachineOf(qelv_vesk::CVeskClient& client) override
  {
    // Null tells the manager that the client has no virtual machine. A machine that a test deletes
    // must leave the map first, or its dangling pointer comes out here.
    const auto found = machines.find(client.GetClientId());
    return found == machines.end() ? nullptr : found->second;
  }
};

// The type is a bare number so that case tables can list it: 1 shows as Orvan, 2 as Tarvello3D, 0
// as Unknown. The default address matters, because a client with an empty one gets no record.
std::unique_ptr<qelv_vesk::CVeskClient> Client(uint32_t id, uint32_t type, const wchar_t* subType,
                                               const wchar_t* address = L"10.0.0.7:5000")
{
  auto client = std::make_unique<qelv_vesk::CVeskClient>(id, L"client " + std::to_wstring(id));
  client->SetClientType(static_cast<qelv_vesk::VeskClientType>(type));
  client->SetClientSubType(subType);
  client->addressText = address;
  return client;
}

qelv_vesk::VeskMachinePosition PositionAt(int64_t time, double east, double north)
{
  // Zeroed first, so ids and status flags that a test does not set are 0, which means no names and
  // no alert.
  qelv_vesk::VeskMachinePosition position{};
  position.timeStamp = static_cast<uint64_t>(time);
  position.easting = east;
  position.northing = north;
  position.elevation = 12.5;
  return position;
}

class ClientRecords : public ::testing::Test {
protected:
  RecordsFrame* frame = nullptr;
  // Keeps the clients alive for the whole test, while list is what the manager is shown. Taking a
  // client out of list makes it leave without freeing the object.
  std::vector<std::unique_ptr<qelv_vesk::CVeskClient>> owned;
  std::vector<qelv_vesk::CVeskClient*> list;

  void SetUp() override
  {
    platform::gui::UseHeadlessDisplay(640, 480);
    frame = new RecordsFrame;
    ASSERT_TRUE(frame->Create(nullptr, L"records"));
  }
  void TearDown() override
  {
    // No delete follows, since a CFrameWnd deletes itself once its window is gone. The map of
    // machines goes with it, so a test has to delete its machines before this.
    frame->DestroyWindow();
    CMachineFactory::DestroyInstance();
  }
  qelv_vesk::CVeskClient* Add(std::unique_ptr<qelv_vesk::CVeskClient> client)
  {
    owned.push_back(std::move(client));
    list.push_back(owned.back().get());
    return owned.back().get();
  }
  void Refresh() { frame->TakeClientList(list, kOwnId); }
  // A virtual machine for the client.
  CVirtualMachine* GiveMachine(uint32_t id)
  {
    CVirtualMachine* inner =
        CMachineFactory::Instance()->CreateVirtualMachine(CString(), velmora::test::PlainMachineFile(L"Dozer").get());
    auto* machine = new PointMachine(inner);
    frame->machines[id] = machine;
    return machine;
  }
  void TearDownMachines()
  {
    for (auto& [id, machine] : frame->machines)
      delete machine;
    frame->machines.clear();
  }
};

TEST_F(ClientRecords, OnlyOtherClientsWithAnAddressGetRecordsAndTheKindDecidesTracking)
{
  struct Case {
    uint32_t id, type;
    const wchar_t* subType;
    const wchar_t* address;
    bool record, tracked, virtualMachine;
    const wchar_t* typeText;
  };
  // The first two rows get no record for one reason each: the own id, then the empty address.
  // Among the other type 1 rows the subtype decides: Dozer is tracked and has a virtual machine,
  // Velmora and iPhone have neither. Type 2 is tracked without a virtual machine.
  const Case cases[] = {
      {kOwnId, 1, L"Dozer", L"10.0.0.1:1", false, false, false, L""},
      {3, 1, L"Dozer", L"", false, false, false, L""},
      {4, 1, L"Dozer", L"10.1.2.3:7", true, true, true, L"Orvan"},
      {5, 1, L"Velmora", L"10.1.2.4:7", true, false, false, L"Orvan"},
      {6, 1, L"iPhone", L"10.1.2.5:7", true, false, false, L"Orvan"},
      {7, 2, L"", L"10.1.2.6:7", true, true, false, L"Tarvello3D"},
      {8, 0, L"", L"10.1.2.7:7", true, false, false, L"Unknown"},
  };
  for (const Case& c : cases)
    Add(Client(c.id, c.type, c.subType, c.address));
  Refresh();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const VeskClientRecord* record = frame->FindClient(c.id);
    ASSERT_EQ(record != nullptr, c.record);
    if (!record)
      continue;
    EXPECT_EQ(record->Tracked, c.tracked);
    EXPECT_EQ(record->HasVirtualMachine, c.virtualMachine);
    EXPECT_EQ(record->TypeText, CString(c.typeText));
    EXPECT_EQ(record->Stamp, kNow / 1000);
  }
  EXPECT_EQ(frame->FindClient(4)->AddressText, CString(L"10.1.2.3"));
  // Seven clients less the own one and the one without an address.
  EXPECT_EQ(frame->Clients().size(), 5u);
}

TEST_F(ClientRecords, AClientThatLeavesLosesItsRecordAtTheNextRefreshEvenWithinTheSameSecond)
{
  Add(Client(4, 1, L"Dozer"));
  Add(Client(9, 2, L""));
  Refresh();
  // The unread mark is kept by id, apart from the record, so it has to go as well; otherwise a
  // later client with the same id would start out with unread messages.
  frame->MarkUnread(4);
  ASSERT_TRUE(frame->HasUnreadMessages(4));
  list.erase(list.begin()); // client 4 leaves; the clock has not moved on
  Refresh();
  EXPECT_EQ(frame->FindClient(4), nullptr);
  EXPECT_FALSE(frame->HasUnreadMessages(4));
  EXPECT_NE(frame->FindClient(9), nullptr);
  // The client that stayed keeps its record across refreshes.
  const VeskClientRecord* kept = frame->FindClient(9);
  Refresh();
  // Compares addresses: the refresh updates the record where it is, so a pointer from FindClient
  // outlasts it while the client stays.
  EXPECT_EQ(frame->FindClient(9), kept);
}

TEST_F(ClientRecords, AFirstPositionIsTakenHoweverOldLaterOnesOnlyWithinFifteenMinutes)
{
  qelv_vesk::CVeskClient* client = Add(Client(7, 2, L""));
  client->SetPosition(PositionAt(kNow - 3 * 86400000LL, 100.0, 200.0)); // days old
  Refresh();
  const VeskClientRecord* record = frame->FindClient(7);
  ASSERT_NE(record, nullptr);
  ASSERT_TRUE(record->HasPosition);
  EXPECT_DOUBLE_EQ(record->GridPosition.east, 100.0);
  EXPECT_DOUBLE_EQ(record->GridPosition.north, 200.0);

  struct Case {
    int64_t age;
    bool taken;
  };
  // The age is kNow less the time stamp. The limit itself, 15 minutes, is still taken, one
  // millisecond more is not, and a position five seconds ahead of the clock is. The refused one is
  // newer than the three-day-old position in the record, which stays all the same.
  const Case cases[] = {{kStalePositionMs + 1, false}, {kStalePositionMs, true}, {0, true}, {-5000, true}};
  double east = 300.0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.age);
    // A new easting for each case, 310 to 340, so that a match can come only from this case's
    // position and not from one taken before.
    east += 10.0;
    client->SetPosition(PositionAt(kNow - c.age, east, 200.0));
    Refresh();
    EXPECT_EQ(frame->FindClient(7)->GridPosition.east == east, c.taken);
    EXPECT_EQ(frame->FindClient(7)->Position.timeStamp == static_cast<uint64_t>(kNow - c.age), c.taken);
  }
}

TEST_F(ClientRecords, WithoutAnActiveDocumentNoPositionIsTaken)
{
  qelv_vesk::CVeskClient* client = Add(Client(7, 2, L""));
  client->SetPosition(PositionAt(kNow, 100.0, 200.0));
  frame->activeDocument = false;
  Refresh();
  ASSERT_NE(frame->FindClient(7), nullptr);
  EXPECT_FALSE(frame->FindClient(7)->HasPosition);
  frame->activeDocument = true;
  // No new position is set: this refresh takes the one the client still holds.
  Refresh();
  EXPECT_TRUE(frame->FindClient(7)->HasPosition);
}

TEST_F(ClientRecords, AMachineClientsVirtualMachineFollowsThePositionAndGivesTheOutline)
{
  qelv_vesk::CVeskClient* client = Add(Client(4, 1, L"Dozer"));
  CVirtualMachine* machine = GiveMachine(4);
  ASSERT_NE(machine, nullptr);
  const double steps[][2] = {{1000.0, 2000.0}, {1010.0, 2005.0}};
  for (const auto& step : steps) {
    client->SetPosition(PositionAt(kNow, step[0], step[1]));
    Refresh();
    const VeskClientRecord* record = frame->FindClient(4);
    ASSERT_NE(record, nullptr);
    ASSERT_GE(record->Outline.GetSize(), 3);
    CGeoPoint at(step[1], step[0], 12.5);
    CGeoPolyLine outline(record->Outline);
    EXPECT_TRUE(outline.IsInside(at, 0.0)) << step[0];
    CGeoPoint far(step[1] + 50.0, step[0], 12.5);
    EXPECT_FALSE(outline.IsInside(far, 0.0));
  }
  // A machine client without a virtual machine keeps its position, but no outline.
  frame->machines.erase(4);
  // Deleted only after the map has let go of it, so that neither the next refresh nor
  // TearDownMachines meets the pointer again.
  delete machine;
  client->SetPosition(PositionAt(kNow, 1500.0, 2500.0));
  Refresh();
  EXPECT_DOUBLE_EQ(frame->FindClient(4)->GridPosition.east, 1500.0);
  TearDownMachines();
}

TEST_F(ClientRecords, CachedNamesFollowThePositionsIdsAndTheTables)
{
  frame->Names(WM_VESK_TASK_LIST_UPDATED)[5] = L"Strip topsoil";
  frame->Names(WM_VESK_DELAY_LIST_UPDATED)[6] = L"Rain";
  frame->Names(WM_VESK_ACTIVITY_LIST_UPDATED)[7] = L"Push";
  frame->Names(WM_VESK_OPERATOR_LIST_UPDATED)[3] = L"Ann";
  frame->Names(WM_VESK_MATERIAL_LIST_UPDATED)[9] = L"Clay";
  qelv_vesk::CVeskClient* client = Add(Client(4, 1, L"Dozer"));
  // Puts a position with these ids on the client, refreshes, and returns a copy of the record,
  // which later calls do not alter. The time stamp is kNow each time; an equal stamp does not keep
  // a position from being taken.
  auto place = [&](uint32_t task, uint32_t delay, uint32_t activity, uint32_t op, uint32_t material) {
    qelv_vesk::VeskMachinePosition position = PositionAt(kNow, 1.0, 2.0);
    position.assignedTaskId = task;
    position.delayId = delay;
    position.activityId = activity;
    position.operatorId = op;
    position.materialId = material;
    client->SetPosition(position);
    Refresh();
    return *frame->FindClient(4);
  };
  // The first record takes the operator from its position at once.
  VeskClientRecord record = place(5, 6, 7, 3, 9);
  EXPECT_EQ(record.TaskName, CString(L"Strip topsoil"));
  EXPECT_EQ(record.DelayName, CString(L"Rain"));
  EXPECT_EQ(record.ActivityName, CString(L"Push"));
  EXPECT_EQ(record.OperatorName, CString(L"Ann"));
  EXPECT_EQ(record.MaterialName, CString(L"Clay"));
  // Ids the tables do not know keep the names, except the material's; ids 0 empty them.
  record = place(50, 60, 70, 30, 90);
  EXPECT_EQ(record.TaskId, 50u);
  EXPECT_EQ(record.TaskName, CString(L"Strip topsoil"));
  EXPECT_EQ(record.DelayName, CString(L"Rain"));
  EXPECT_EQ(record.ActivityName, CString(L"Push"));
  EXPECT_EQ(record.OperatorName, CString(L"Ann"));
  EXPECT_EQ(record.MaterialName, CString());
  record = place(0, 0, 0, 0, 0);
  EXPECT_EQ(record.TaskName, CString());
  EXPECT_EQ(record.DelayName, CString());
  EXPECT_EQ(record.ActivityName, CString());
  EXPECT_EQ(record.OperatorName, CString());
}

TEST_F(ClientRecords, TheMachineAlertSoundsWhenItStartsAndWhenItEnds)
{
  qelv_vesk::CVeskClient* machine = Add(Client(4, 1, L"Dozer"));
  qelv_vesk::CVeskClient* site = Add(Client(7, 2, L""));
  // The alert is worked out from the positions the clients hold. No records are needed, and this
  // test never refreshes.
  auto flags = [](qelv_vesk::CVeskClient* client, uint32_t status) {
    qelv_vesk::VeskMachinePosition position = PositionAt(kNow, 1.0, 2.0);
    position.statusFlags = status;
    client->SetPosition(position);
  };
  struct Step {
    uint32_t machineFlags, siteFlags;
    bool alert;
    std::vector<int> sounds;
  };
  // 8 is announced when the alert begins and 13 when it ends; each row lists the whole history so
  // far. In the last step both clients have the flag, yet 8 comes once.
  const Step steps[] = {
      {0, kMachineAlertFlag, false, {}},            // only machine clients count
      {kMachineAlertFlag | 1, 0, true, {8}},         // starts
      {kMachineAlertFlag, 0, true, {8}},             // holds: no sound again
      {0, 0, false, {8, 13}},                        // ends
      {kMachineAlertFlag, kMachineAlertFlag, true, {8, 13, 8}},
  };
  for (const Step& step : steps) {
    flags(machine, step.machineFlags);
    flags(site, step.siteFlags);
    frame->UpdateMachineAlert(list);
    EXPECT_EQ(frame->MachineAlert(), step.alert);
    EXPECT_EQ(frame->sounds, step.sounds);
  }
  // A disconnection while the alert holds ends it with its sound.
  frame->OnServerDisconnected(0, 0);
  EXPECT_FALSE(frame->MachineAlert());
  EXPECT_EQ(frame->sounds, (std::vector<int>{8, 13, 8, 13}));
}

} // namespace

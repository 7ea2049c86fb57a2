// A machine with the machine-side site client: its site and log records carry the client's ids, a
// site record and a saved machine file reach an office client through the scripted server, and
// the operator text and its menu item follow the connection.
#include "rigvane/site/SiteMachineClient.h"

#include "rigvane/machine/MachineLogOutput.h"
#include "rigvane/tests/support/MachineMenusTestSupport.h"
#include "rigvane/tests/support/MachineTextTopoTestSupport.h"
#include "testsupport/TempFolder.h"
#include "testsupport/WaitFor.h"
#include "vesk/data/SiteClients.h"
#include "vesk/data/SiteLists.h"
#include "vesk/tests/support/ClientHarness.h"
#include "vesk/tests/support/SiteServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

using namespace std::chrono_literals;
using namespace rigvanetest;

namespace {

// Connects a real site client to the scripted server and hangs a test machine on it, so each test
// starts with a connected client, filled lists and a chosen operator, activity, delay and
// material. The machine finds the client through the singleton, since it is never passed in.
class MachineWithSiteClient : public ::testing::Test {
protected:
  vesk_test::SiteServer server;
  vesk_test::NotificationLog log;
  // Not owned: the singleton is released through DestroyInstance. A test that destroys it early
  // must set this to null, because TearDown takes a non-null pointer as still valid.
  CSiteMachineClient* client = nullptr;
  // Declared before the blade, the propulsion and the machine because their construction uses the
  // file.
  std::unique_ptr<CXMLMachineFile> file = PlainMachineFile();
  TextTopoImplement blade{*file, 3.0};
  TextTopoPositionSensor primary;
  ScriptedPropulsion propulsion{*file};
  std::unique_ptr<TextTopoMachine> machine;

  void SetUp() override
  {
    // An instance left by an earlier test would carry its own connection and ids into this one.
    ASSERT_EQ(CSiteMachineClient::Instance(), nullptr);
    // Positions go straight to the server while the data logger is off (below version 13).
    server.SetProtocolVersion(12);
    // Each list gets one entry with an id of its own (3, 11, 21, 71), so a record that mixes up
    // two fields fails the checks.
    server.SetGenericEntry(4, 3, "Ann");
    server.SetGenericEntry(2, 11, "dig");
    server.SetGenericEntry(3, 21, "rain");
    server.SetGenericEntry(7, 71, "gravel");
    CSiteMachineClient::CreateInstance(vesk_test::FastClientSettings(), nullptr, L"unit-machine");
    client = CSiteMachineClient::Instance();
    ASSERT_NE(client, nullptr);
    // Registered before connecting, so the notification awaited below cannot be missed.
    client->RegisterInterest(&log);
    client->Connect(L"Dozer 4", L"Bulldozer", L"", L"127.0.0.1", server.Port());
    ASSERT_TRUE(log.WaitForIndex(1));
    // The selections below are made by name while the records carry ids, so all four lists must
    // have arrived first. They are filled while the client runs, so each look at them takes the
    // lists lock.
    ASSERT_TRUE(testsupport::WaitFor(
        [&] {
          qelv_vesk::CVeskListsLock lock(client);
          return client->Operators()->size() == 1 && client->Activities()->size() == 1 &&
                 client->Delays()->size() == 1 && client->Materials()->size() == 1;
        },
        10s));
    client->SetOperatorName(L"Ann");
    client->SetMachineActivity(L"dig");
    client->SetMachineDelay(L"rain");
    client->SetMachineMaterial(L"gravel");
    machine = std::make_unique<TextTopoMachine>(L"Dozer 4", *file);
    // The first coordinate is the northing; the office test looks for this 1000.0 in the record it
    // receives.
    primary.position = CGeoPoint(1000.0, 500.0, 100.0);
    machine->SetPrimary(&primary);
    machine->SetPropulsion(&propulsion);
    machine->SetImplementForTest(&blade);
  }
  void TearDown() override
  {
    // The machine goes first, while the client it looks up still exists, and the log is
    // unregistered before the client is destroyed.
    machine.reset();
    if (client)
      client->LoseInterest(&log);
    CSiteMachineClient::DestroyInstance();
  }
  // Asks the machine for its context menu with command ids counted from a base of 1000, and looks
  // for the operator item, base + 17, so 1017, among the children of the menu heads.
  bool OperatorItemOffered()
  {
    std::vector<MenuTree> menu;
    constexpr int b = 1000;
    machine->GetContextMenuIDs(static_cast<ContextSource>(0), b, menu);
    for (const MenuTree& head : menu) {
      const std::vector<int> ids = menutest::Ids(head.children);
      if (std::find(ids.begin(), ids.end(), b + 17) != ids.end())
        return true;
    }
    return false;
  }
};

TEST_F(MachineWithSiteClient, SiteAndLogRecordsCarryTheClientsIds)
{
  ASSERT_EQ(client->MachineOperatorId(), 3u);
  qelv_vesk::VeskMachinePosition record{};
  machine->UpdateVeskMachineData(record);
  EXPECT_EQ(record.clientId, client->ClientId());
  // Without this check the comparison above would also pass if both ids were 0.
  EXPECT_NE(record.clientId, 0u);
  EXPECT_EQ(record.operatorId, 3u);
  EXPECT_EQ(record.activityId, 11u);
  EXPECT_EQ(record.delayId, 21u);
  EXPECT_EQ(record.materialId, 71u);
  EXPECT_EQ(record.assignedTaskId, 0u);
  // An assignment from the server is carried too.
  server.SendTo(static_cast<std::int32_t>(client->ClientId()), 72,
                vesk_test::Payload().U32(42).U32(client->ClientId()).bytes);
  // The assignment arrives asynchronously; reading the record before its notification could still
  // give task 0.
  ASSERT_TRUE(log.WaitForIndex(27));
  machine->UpdateVeskMachineData(record);
  EXPECT_EQ(record.assignedTaskId, 42u);

  mblog_Position logged;
  // The log record is filled by a separate method from the site record, so the same four ids are
  // checked again there.
  machine->BuildMachineLogRecord(logged);
  EXPECT_EQ(logged.operatorId, 3);
  EXPECT_EQ(logged.activity, 11);
  EXPECT_EQ(logged.delay, 21);
  EXPECT_EQ(logged.material, 71);

  // Without a site client the ids stay 0.
  client->LoseInterest(&log);
  CSiteMachineClient::DestroyInstance();
  // Tells TearDown that the client is already gone.
  client = nullptr;
  qelv_vesk::VeskMachinePosition alone{};
  machine->UpdateVeskMachineData(alone);
  EXPECT_EQ(alone.clientId + alone.operatorId + alone.activityId + alone.delayId + alone.materialId, 0u);
  // The record is reused and still holds 3, 11, 21 and 71 from above, so a sum of 0 shows that the
  // ids are overwritten and not just skipped.
  machine->BuildMachineLogRecord(logged);
  EXPECT_EQ(logged.operatorId + logged.activity + logged.delay + logged.material, 0);
}

// Follows two separate paths from the machine through the server to a second client: the saved
// file, which arrives as the held host object, and the position record. Every look at the office's
// lists is a poll under its lock, because both arrive asynchronously.
TEST_F(MachineWithSiteClient, ASavedMachineAndItsSiteRecordReachTheOffice)
{
  testsupport::TempFolder folder("rigvane-sitebindings");
  ASSERT_TRUE(folder.Made());
  vesk_test::NotificationLog officeLog;
  // The office keeps other clients' host objects under its data folder.
  auto office = std::make_unique<qelv_vesk::CVesk>(vesk_test::FastClientSettings(), L"unit-office");
  office->RegisterInterest(&officeLog);
  // Set before connecting, so the folder is known by the time host objects can arrive.
  office->SetOrvanPath(folder.Path().wstring());
  office->ConnectToServer(L"office", L"Velmora office", L"", L"127.0.0.1", server.Port());
  ASSERT_TRUE(officeLog.WaitForIndex(1));
  const std::uint32_t id = client->ClientId();
  // The office must list the machine's client before anything is saved or sent, as the later polls
  // look up their data in that entry.
  ASSERT_TRUE(testsupport::WaitFor(
      [&] {
        qelv_vesk::CVeskListsLock lock(office.get());
        return office->GetVeskMachineFromClientId(id) != nullptr;
      },
      10s));

  // The test machine's own SaveXML only counts; the path is set through it, then the base saves.
  machine->CMachine::SaveXML(CString((folder.Path() / "dozer.xml").wstring().c_str()), false);
  // The qualified call bypasses the test machine's override. This overload takes no path and uses
  // the one set by the call before.
  ASSERT_TRUE(machine->CMachine::SaveXML(false));
  ASSERT_TRUE(testsupport::WaitFor(
      [&] {
        qelv_vesk::CVeskListsLock lock(office.get());
        const qelv_vesk::CVeskClient* entry = office->GetVeskMachineFromClientId(id);
        // The entry exists before its host object does, so an empty one means keep waiting.
        if (!entry || entry->heldHostObject.empty())
          return false;
        const std::string text(entry->heldHostObject.begin(), entry->heldHostObject.end());
        return text.find("<Machine name=\"Dozer 4\">") != std::string::npos;
      },
      10s));
  // The test machine counts its site-record passes; the base's pass sends the record.
  machine->CMachine::DoVeskLogging();
  ASSERT_TRUE(testsupport::WaitFor(
      [&] {
        qelv_vesk::CVeskListsLock lock(office.get());
        const qelv_vesk::CVeskClient* entry = office->GetVeskMachineFromClientId(id);
        // Zeroed anew on each poll, so a missing entry leaves client id 0, which does not match,
        // and the wait goes on.
        qelv_vesk::VeskMachinePosition held{};
        if (entry)
          entry->GetPosition(&held);
        return held.clientId == id && held.operatorId == 3 && held.northing == 1000.0;
      },
      10s));
  // The log is unregistered while both objects live; the office, declared after it, is then
  // destroyed before it.
  office->LoseInterest(&officeLog);
}

TEST_F(MachineWithSiteClient, TheOperatorTextAndItsMenuItemFollowTheConnection)
{
  struct State {
    const char* what;
    std::function<void()> enter;
    const wchar_t* text;
    bool offered;
  };
  // The order matters, as each state builds on the one before: the client is first connected, then
  // disconnected, then destroyed, and nothing reconnects it.
  const State states[] = {
      {"connected", [] {}, L"Ann", true},
      {"disconnected", [&] { client->Disconnect(); }, L"?", false},
      {"no site client",
       [&] {
         client->LoseInterest(&log);
         CSiteMachineClient::DestroyInstance();
         client = nullptr;
       },
       L"?", false},
  };
  for (const State& s : states) {
    SCOPED_TRACE(s.what);
    s.enter();
    for (bool in2D : {false, true}) {
      machine->Set2DMode(in2D, false);
      // A text that is never expected is put in first, so "Ann" or "?" can only come from the
      // update that follows, and not from an earlier pass of the loop.
      machine->SetText(CMachine::TEXT_OPERATOR, L"Someone");
      machine->DoMachineTextUpdate(false);
      EXPECT_EQ(machine->Text(CMachine::TEXT_OPERATOR), CString(s.text)) << in2D;
    }
    // The loop ends in 2D mode, so the mode is set back before the menu is asked for.
    machine->Set2DMode(false, false);
    EXPECT_EQ(OperatorItemOffered(), s.offered);
  }
}

} // namespace

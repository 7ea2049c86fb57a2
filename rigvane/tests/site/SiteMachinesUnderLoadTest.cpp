// The office's site client while its engine thread takes client lists, host objects and positions
// from two machines: the reading thread (the user interface's part) walks the client list under
// the lists lock, makes and renews the virtual machines from the host objects, moves them to the
// positions and asks their avoidance outlines, as the frame and the plan view do. Run under
// `make tsan` this is the check that the engine's writes and these reads never race.
#include "rigvane/site/SiteMachineClient.h"

#include "pemrin/XMLMachineFile.h"
#include "rigvane/machine/MachineFactory.h"
#include "rigvane/machine/VirtualMachine.h"
#include "testsupport/TempFolder.h"
#include "testsupport/WaitFor.h"
#include "vesk/data/SiteClients.h"
#include "vesk/tests/support/ClientHarness.h"
#include "vesk/tests/support/SiteServer.h"
#include "zentha/EpochTime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;

namespace {

std::vector<std::uint8_t> HostObject(const std::wstring& name)
{
  CXMLMachineFile file;
  file.NewDocument();
  XMLMachine header;
  header.Name = name.c_str();
  file.CreateHeader(header);
  const CStringA utf8 = file.WriteToStringUtf8(false);
  return std::vector<std::uint8_t>(utf8.GetString(), utf8.GetString() + utf8.GetLength());
}

TEST(SiteMachinesUnderLoad, TheEngineDeliversWhileTheReaderBuildsAndMovesTheMachines)
{
  vesk_test::SiteServer server;
  testsupport::TempFolder folder{"rigvane-siteload"};
  ASSERT_TRUE(folder.Made());
  vesk_test::NotificationLog officeLog; // outlives the office's instance, gone with `instance`
  struct Instance {
    vesk_test::NotificationLog& log;
    ~Instance()
    {
      if (CSiteMachineClient* site = CSiteMachineClient::Instance())
        site->LoseInterest(&log);
      CSiteMachineClient::DestroyInstance();
      CMachineFactory::DestroyInstance();
    }
  } instance{officeLog};
  ASSERT_EQ(CSiteMachineClient::Instance(), nullptr);
  CSiteMachineClient::CreateInstance(vesk_test::FastClientSettings(), nullptr, L"unit-office");
  CSiteMachineClient* office = CSiteMachineClient::Instance();
  ASSERT_NE(office, nullptr);
  office->SetOrvanPath(folder.Path().wstring());
  office->RegisterInterest(&officeLog);
  office->ConnectToServer(L"office", L"Velmora", L"", L"127.0.0.1", server.Port());
  ASSERT_TRUE(officeLog.WaitForIndex(1));

  constexpr int kMachines = 2, kSteps = 80;
  std::vector<std::unique_ptr<vesk_test::NotificationLog>> logs; // outlive the machines
  std::vector<std::unique_ptr<qelv_vesk::CVesk>> machines;
  for (int i = 0; i < kMachines; ++i) {
    logs.push_back(std::make_unique<vesk_test::NotificationLog>());
    machines.push_back(vesk_test::ConnectedClient(server.Port(), L"Dozer " + std::to_wstring(i), L"Bulldozer",
                                                  *logs.back()));
    ASSERT_NE(machines.back(), nullptr);
  }
  const std::uint64_t start = _currentjavatime();
  std::atomic<bool> fed{false};
  std::mutex stopLock;
  std::condition_variable stopped;
  bool stop = false;
  std::thread feeder([&] {
    for (int step = 0; step < kSteps; ++step)
      for (int i = 0; i < kMachines; ++i) {
        qelv_vesk::CVesk& m = *machines[static_cast<std::size_t>(i)];
        if (step % 20 == 0) {
          const auto bytes = HostObject(L"Dozer " + std::to_wstring(i) + L" v" + std::to_wstring(step));
          m.SetHostObject(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        }
        qelv_vesk::VeskMachinePosition position{};
        position.timeStamp = start + static_cast<std::uint64_t>(step) + 1;
        position.easting = 100.0 + step;
        position.northing = 200.0 + i;
        m.SetPosition(position);
      }
    fed = true;
    // A position can be lost on the way: the last one goes out again until the reader has it.
    std::unique_lock<std::mutex> hold(stopLock);
    for (std::uint64_t again = kSteps + 1; !stop; ++again) {
      for (int i = 0; i < kMachines; ++i) {
        qelv_vesk::VeskMachinePosition position{};
        position.timeStamp = start + again;
        position.easting = 100.0 + (kSteps - 1);
        position.northing = 200.0 + i;
        machines[static_cast<std::size_t>(i)]->SetPosition(position);
      }
      stopped.wait_for(hold, 20ms, [&] { return stop; });
    }
  });

  // The reader: what the frame's refresh and the plan view's drawing do with each client.
  auto lastSeen = [&] {
    int atLast = 0;
    qelv_vesk::CVeskListsLock lock(office);
    for (const auto& [id, element] : *office->Clients()) {
      auto* client = static_cast<qelv_vesk::CVeskClient*>(element.get());
      if (id == office->ClientId() || client->GetClientAddress() == 0)
        continue;
      qelv_vesk::VeskMachinePosition position{};
      client->GetPosition(&position);
      CVirtualMachine* machine = office->GetClientVirtualMachine(client);
      if (machine) {
        machine->UpdateFromVeskMachineData(position);
        CGeoPolyLine outline;
        machine->CreateAvoidancePolygon(outline, 0.0);
      }
      atLast += machine && position.easting == 100.0 + (kSteps - 1) ? 1 : 0;
    }
    return fed && atLast == kMachines;
  };
  const bool arrived = testsupport::WaitFor(lastSeen, 20s);
  {
    std::lock_guard<std::mutex> hold(stopLock);
    stop = true;
  }
  stopped.notify_all();
  feeder.join();
  EXPECT_TRUE(arrived);
  for (int i = 0; i < kMachines; ++i)
    EXPECT_TRUE(office->VirtualMachines().Contains(machines[static_cast<std::size_t>(i)]->ClientId()));

  for (auto& m : machines)
    m->DisconnectFromServer();
}

} // namespace

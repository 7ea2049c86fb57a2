// What the site dialog tests share: the machine-side site client connected to the scripted site
// server, whose client list and task list the test writes (the server's own lists hold neither
// kinds nor addresses nor machine ids, nor any task), an office client that sends task details,
// and the headless dialog fixture (message boxes answered by the test).
#pragma once

#include "dovrel/tests/dialogs/DialogsTestSupport.h"
#include "dovrel/tests/laser/SorvikTxDialogsTestSupport.h"
#include "rigvane/site/SiteMachineClient.h"
#include "testsupport/ModalScript.h"
#include "testsupport/WaitFor.h"
#include "vesk/data/SiteClients.h"
#include "vesk/data/SiteLists.h"
#include "vesk/data/Tasks.h"
#include "vesk/tests/support/ClientHarness.h"
#include "vesk/tests/support/SiteServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sitedlgtest {

using namespace std::chrono_literals;
using sorviktxtest::Chosen;
using sorviktxtest::Pick;
using sorviktxtest::Press;

// The machine's own id on the server (its first client) and the machine id the list gives it.
inline constexpr std::uint32_t kOwnId = 100;
inline constexpr std::uint32_t kOwnMachineId = 7;
inline constexpr std::uint16_t kTaskAssign = 72;

struct ListedClient {
  std::uint32_t id;
  std::string name;
  std::uint16_t type;
  std::string address;
  std::string subType;
  std::uint32_t machineId = 0;
};

struct ListedTask {
  std::uint32_t id;
  std::string name;
};

inline std::vector<std::uint8_t> Field(const std::string& text)
{
  std::vector<std::uint8_t> bytes(text.begin(), text.end());
  bytes.push_back(0);
  return bytes;
}

class SiteDialogsFixture : public dialogtest::DialogsFixture {
protected:
  void SetUp() override
  {
    DialogsFixture::SetUp();
    ASSERT_EQ(CSiteMachineClient::Instance(), nullptr);
    server.SetHook([this](std::uint16_t type, std::int32_t peer, const std::vector<std::uint8_t>&) {
      return Answer(type, peer);
    });
    CSiteMachineClient::CreateInstance(vesk_test::FastClientSettings(), nullptr, L"unit-machine");
    client = CSiteMachineClient::Instance();
    ASSERT_NE(client, nullptr);
    client->RegisterInterest(&log);
  }
  void TearDown() override
  {
    if (office)
      office->LoseInterest(&officeLog);
    office.reset();
    if (client)
      client->LoseInterest(&log);
    CSiteMachineClient::DestroyInstance();
    server.SetHook({});
    DialogsFixture::TearDown();
  }

  // The lists the server gives; the machine's own entry comes first.
  void SetLists(std::vector<ListedClient> clients, std::vector<ListedTask> tasks)
  {
    std::lock_guard<std::mutex> guard(m_listsLock);
    m_clients = std::move(clients);
    m_clients.insert(m_clients.begin(), {kOwnId, "Dozer 4", 1, "127.0.0.1:0", "Bulldozer", kOwnMachineId});
    m_tasks = std::move(tasks);
  }
  // Connects the machine and waits until it holds both lists.
  void Connect()
  {
    std::size_t clients = 0, tasks = 0;
    {
      std::lock_guard<std::mutex> guard(m_listsLock);
      clients = m_clients.size();
      tasks = m_tasks.size();
    }
    client->Connect(L"Dozer 4", L"Bulldozer", L"", L"127.0.0.1", server.Port());
    ASSERT_TRUE(log.WaitForIndex(1));
    ASSERT_EQ(client->ClientId(), kOwnId);
    ASSERT_TRUE(testsupport::WaitFor(
        [&] {
          qelv_vesk::CVeskListsLock lock(client);
          return client->Clients() && client->Clients()->size() == clients && client->Tasks() &&
                 client->Tasks()->size() == tasks;
        },
        10s));
  }
  // The office sends a task's details; the machine holds them once they came whole.
  void SendTask(qelv_vesk::CVeskTaskDetail detail)
  {
    if (!office) {
      office = vesk_test::ConnectedClient(server.Port(), L"office", L"Velmora office", officeLog);
      ASSERT_TRUE(office);
    }
    const std::uint32_t id = detail.GetId();
    const std::size_t areas = detail.Areas().size();
    ASSERT_EQ(office->TaskAddUpdate(detail), 0);
    qelv_vesk::CVeskTaskDetail held;
    ASSERT_TRUE(testsupport::WaitFor(
        [&] { return client->TaskDetails(id, held) == 0 && held.Areas().size() == areas; }, 10s));
  }
  // The server assigns the task to the machine.
  void Assign(std::uint32_t taskId)
  {
    server.SendTo(static_cast<std::int32_t>(kOwnId), kTaskAssign, vesk_test::Payload().U32(taskId).U32(kOwnId).bytes);
    ASSERT_TRUE(testsupport::WaitFor([&] { return client->MachineTaskId() == taskId; }, 10s));
  }
  // The task assignments the machine sent, as (task, machine) pairs.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> AssignmentsSent()
  {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> sent;
    for (const auto& r : server.Recorder().ReceivedItems())
      if (r.type == kTaskAssign && r.peerId == static_cast<std::int32_t>(kOwnId) && r.payload.size() >= 8)
        sent.emplace_back(Be32(r.payload, 0), Be32(r.payload, 4));
    return sent;
  }

  vesk_test::SiteServer server;
  vesk_test::NotificationLog log, officeLog;
  testsupport::ModalScript script;
  CSiteMachineClient* client = nullptr;
  std::unique_ptr<qelv_vesk::CVesk> office;

private:
  static std::uint32_t Be32(const std::vector<std::uint8_t>& p, std::size_t at)
  {
    return std::uint32_t(p[at]) << 24 | std::uint32_t(p[at + 1]) << 16 | std::uint32_t(p[at + 2]) << 8 | p[at + 3];
  }
  // List versions (the clients' and the tasks'), the client list and the task list.
  bool Answer(std::uint16_t type, std::int32_t peer)
  {
    switch (type) {
    case 4:
      server.SendTo(peer, 5, vesk_test::Payload().U16(2).U16(1).U32(1).U16(8).U32(1).bytes);
      return true;
    case 7:
      SendClients(peer);
      return true;
    case 64:
      SendTasks(peer);
      return true;
    default:
      return false;
    }
  }
  void SendClients(std::int32_t peer)
  {
    std::lock_guard<std::mutex> guard(m_listsLock);
    server.SendTo(peer, 9, vesk_test::Payload().U32(0).bytes);
    for (const ListedClient& c : m_clients) {
      const auto name = Field(c.name), address = Field(c.address), kind = Field(c.subType);
      vesk_test::Payload p;
      p.U8(2).U32(c.id).U8(static_cast<std::uint8_t>(name.size())).U8(static_cast<std::uint8_t>(address.size()));
      p.U16(c.type).U8(static_cast<std::uint8_t>(kind.size())).U32(c.machineId).Raw(name).Raw(address).Raw(kind);
      server.SendTo(peer, 81, p.bytes);
    }
    server.SendTo(peer, 10, vesk_test::Payload().U8(1).bytes);
  }
  void SendTasks(std::int32_t peer)
  {
    constexpr std::uint16_t kTasks = 8;
    std::lock_guard<std::mutex> guard(m_listsLock);
    server.SendTo(peer, 13, vesk_test::Payload().U16(kTasks).U32(0).bytes);
    for (const ListedTask& t : m_tasks) {
      const auto name = Field(t.name);
      server.SendTo(peer, 12,
                    vesk_test::Payload().U8(1).U16(kTasks).U32(t.id).U8(static_cast<std::uint8_t>(name.size())).Raw(name).bytes);
    }
    server.SendTo(peer, 14, vesk_test::Payload().U16(kTasks).U8(1).bytes);
  }

  std::mutex m_listsLock;
  std::vector<ListedClient> m_clients;
  std::vector<ListedTask> m_tasks;
};

} // namespace sitedlgtest

// The site's text messages and the chat log, as the manager keeps them against the scripted site
// server: a machine's message lands in the chat log's project with its sender marked unread and
// one message sound, a repeated notification adds nothing, and SendChatMessage reaches the
// machine, goes into the chat log and tells the chat-log callbacks.
#include "lorvik/ChatEntry.h"
#include "lorvik/ChatProject.h"
#include "velmora/tests/site/SiteFrameFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using velmora::test::ServeUntil;

struct CountingTarget : CallbackTarget {
  std::vector<unsigned> values;
  void Invoke(unsigned value) override { values.push_back(value); }
};

class ChatMessages : public velmora::test::OfficeSite {
protected:
  void SetUp() override
  {
    OfficeSite::SetUp();
    log = Lorvik::CChatLog::InitLog((data.Path() / "chat").wstring());
    ASSERT_TRUE(log);
    ASSERT_TRUE(log->LogStartProject(L"site.qj3", L"/site/site.qj3"));
    frame->chatLog = log.get();
    machine = vesk_test::ConnectedClient(server.Port(), L"Dozer 4", L"Bulldozer", machineLog);
    ASSERT_TRUE(machine);
    machineId = machine->ClientId();
    ownId = site->ClientId();
    ASSERT_TRUE(ServeUntil([&] { return log->GetCurrentProject()->FindClient(static_cast<int>(machineId)); }));
  }
  void TearDown() override
  {
    frame->UnregisterCallback(WM_VESK_CHAT_LOG_UPDATED, &target);
    frame->chatLog = nullptr;
    machine.reset();
    OfficeSite::TearDown();
  }
  std::vector<std::wstring> Chat()
  {
    std::vector<std::wstring> texts;
    for (const auto& entry : log->GetCurrentProject()->GetChatBetween(static_cast<int>(ownId),
                                                                       static_cast<int>(machineId), false))
      texts.insert(texts.begin(), entry->GetMessageW()); // newest first: oldest ends first
    return texts;
  }
  Lorvik::CSmartPtr<Lorvik::CChatLog> log;
  vesk_test::NotificationLog machineLog;
  std::unique_ptr<qelv_vesk::CVesk> machine;
  uint32_t machineId = 0, ownId = 0;
  CountingTarget target;
};

TEST_F(ChatMessages, AMachinesMessageLandsInTheChatLogMarkedUnreadWithOneSound)
{
  EXPECT_FALSE(frame->HasUnreadMessages(machineId));
  ASSERT_EQ(machine->SendTextMessage(ownId, L"Blade is down"), 0);
  ASSERT_TRUE(ServeUntil([&] { return frame->HasUnreadMessages(machineId); }));
  EXPECT_EQ(frame->sounds, 1);
  EXPECT_EQ(Chat(), std::vector<std::wstring>{L"Blade is down"});

  // A notification with nothing new copies nothing and rings nothing.
  frame->SendMessage(WM_VESK_CHAT_LOG_UPDATED, 0, 0);
  EXPECT_EQ(Chat().size(), 1u);
  EXPECT_EQ(frame->sounds, 1);
}

TEST_F(ChatMessages, ASentMessageReachesTheMachineAndTheChatLogAndTellsTheCallbacks)
{
  // The machine takes messages only from clients on its own list.
  ASSERT_TRUE(ServeUntil([&] {
    qelv_vesk::CVeskListsLock lock(machine.get());
    return machine->GetVeskMachineFromClientId(ownId) != nullptr;
  }));
  frame->RegisterCallback(WM_VESK_CHAT_LOG_UPDATED, &target);
  ASSERT_TRUE(frame->SendChatMessage(machineId, L"On my way"));
  EXPECT_EQ(target.values.size(), 1u) << "the callbacks hear of the send at once";
  EXPECT_TRUE(machineLog.WaitForIndex(3)) << "the machine's chat-log notification";
  ASSERT_TRUE(ServeUntil([&] { return Chat().size() == 1; }));
  EXPECT_EQ(Chat(), std::vector<std::wstring>{L"On my way"});
  EXPECT_FALSE(frame->HasUnreadMessages(machineId)) << "our own message marks nobody unread";
  EXPECT_EQ(frame->sounds, 0);
}

} // namespace

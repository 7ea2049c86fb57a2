// The chat pane against the scripted site server: a machine's message to this program opens the
// machine's pane (its name as the title, the message in the history), a second message adds to
// the same pane, and what is typed there and sent with Enter reaches the machine.
#include "lorvik/ChatEntry.h"
#include "lorvik/ChatProject.h"
#include "platform/gui/Input.h"
#include "velmora/resources/ChatPaneResource.h"
#include "velmora/site/ChatLogDlgBar.h"
#include "velmora/tests/site/SiteFrameFixture.h"
#include "vesk/data/MessageLog.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using velmora::test::ServeUntil;

class ChatPaneSite : public velmora::test::OfficeSite {
protected:
  // Every message this program receives or sends is stamped in the same millisecond, as an
  // answer typed at once may be: each still reaches the chat log and its pane.
  qelv_vesk::VeskClientSettings SiteSettings() override
  {
    qelv_vesk::VeskClientSettings settings = OfficeSite::SiteSettings();
    settings.utcNow = [] { return std::uint64_t{1798904141324}; };
    return settings;
  }

  void SetUp() override
  {
    OfficeSite::SetUp();
    log = Lorvik::CChatLog::InitLog((data.Path() / "chat").wstring());
    ASSERT_TRUE(log);
    ASSERT_TRUE(log->LogStartProject(L"site.qj3", L"/site/site.qj3"));
    frame->chatLog = log.get();
    frame->ShowWindow(SW_SHOW);
    machine = vesk_test::ConnectedClient(server.Port(), L"Dozer 4", L"Bulldozer", machineLog);
    ASSERT_TRUE(machine);
    machineId = machine->ClientId();
    ownId = site->ClientId();
    ASSERT_TRUE(ServeUntil([&] { return log->GetCurrentProject()->FindClient(static_cast<int>(machineId)); }));
    ASSERT_TRUE(ServeUntil([&] { return frame->FindClient(machineId) != nullptr; }));
  }
  void TearDown() override
  {
    machine.reset();
    OfficeSite::TearDown();
    frame = nullptr;
  }
  CString History(ChatLogDlgBar& pane)
  {
    CString text;
    pane.View()->History().GetWindowText(text);
    return text;
  }
  // The texts the machine has received from this program.
  std::vector<std::wstring> MachineReceived()
  {
    std::vector<std::wstring> texts;
    qelv_vesk::CVeskListsLock lock(machine.get());
    if (const qelv_vesk::CVeskMessageLog* messages = machine->MessageLog())
      for (POSITION at = messages->GetHeadPosition(); at;) {
        const qelv_vesk::CVeskMessageInfo& m = messages->GetNext(at);
        if (m.SourceId() == ownId && m.DestId() == machineId)
          texts.push_back(m.Text());
      }
    return texts;
  }

  Lorvik::CSmartPtr<Lorvik::CChatLog> log;
  vesk_test::NotificationLog machineLog;
  std::unique_ptr<qelv_vesk::CVesk> machine;
  uint32_t machineId = 0, ownId = 0;
};

TEST_F(ChatPaneSite, AMachinesMessageOpensItsPaneAndAnAnswerTypedThereReachesTheMachine)
{
  EXPECT_EQ(frame->ChatPane(machineId), nullptr);
  ASSERT_EQ(machine->SendTextMessage(ownId, L"Blade is down"), 0);
  ASSERT_TRUE(ServeUntil([&] { return frame->ChatPane(machineId) != nullptr; }));
  ChatLogDlgBar* pane = frame->ChatPane(machineId);
  ASSERT_NE(pane->View(), nullptr);
  EXPECT_TRUE(pane->IsWindowVisible());
  CString title;
  pane->GetWindowText(title);
  EXPECT_EQ(title, CString(L"Dozer 4"));
  ASSERT_TRUE(ServeUntil([&] { return History(*pane).Find(L"Blade is down") >= 0; }));
  EXPECT_EQ(History(*pane).Find(L"Dozer 4 ("), 0) << "named after the sender";

  // A second message lands in the same pane.
  ASSERT_EQ(machine->SendTextMessage(ownId, L"Fixed"), 0);
  ASSERT_TRUE(ServeUntil([&] { return History(*pane).Find(L"Fixed") >= 0; }));
  EXPECT_EQ(frame->ChatPane(machineId), pane);

  // The machine takes messages only from clients on its own list.
  ASSERT_TRUE(ServeUntil([&] {
    qelv_vesk::CVeskListsLock lock(machine.get());
    return machine->GetVeskMachineFromClientId(ownId) != nullptr;
  }));
  CWnd* line = pane->View()->GetDlgItem(IDC_CHAT_MESSAGE);
  ASSERT_NE(line, nullptr);
  line->SetWindowText(L"On my way");
  frame->SetForegroundWindow();
  line->SetFocus();
  platform::gui::InjectKeyPress(VK_RETURN);
  velmora::test::Pump(); // the program's loop: the key is offered to the view first
  ASSERT_TRUE(ServeUntil([&] { return MachineReceived() == std::vector<std::wstring>{L"On my way"}; }));
  ASSERT_TRUE(ServeUntil([&] { return History(*pane).Find(L"On my way") >= 0; }));
  CString text;
  line->GetWindowText(text);
  EXPECT_TRUE(text.IsEmpty());
}

// A pane hidden by its user comes back when the site server connects: every chat pane of the
// current project is shown.
TEST_F(ChatPaneSite, TheServersConnectionShowsEveryChatPaneOfTheProject)
{
  ASSERT_EQ(machine->SendTextMessage(ownId, L"Blade is down"), 0);
  ASSERT_TRUE(ServeUntil([&] { return frame->ChatPane(machineId) != nullptr; }));
  ChatLogDlgBar* pane = frame->ChatPane(machineId);
  frame->HideChatPane(machineId);
  EXPECT_FALSE(pane->IsWindowVisible());
  frame->ServerConnected();
  EXPECT_TRUE(pane->IsWindowVisible());
  EXPECT_EQ(frame->ChatPane(machineId), pane);
}

} // namespace

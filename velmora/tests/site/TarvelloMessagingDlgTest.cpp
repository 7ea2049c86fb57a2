// The messaging page and the client property sheet on a headless screen: the chat history with
// one client from the project's chat log, oldest first, only later entries added on a chat-log
// notification, the unread mark cleared, callbacks removed with the page, Enter taken by the
// page; the sheet's pages, caption, last page and the callback when its window is gone.
#include "velmora/site/TarvelloMessagingDlg.h"

#include "lorvik/ChatLog.h"
#include "lorvik/LogTime.h"
#include "testsupport/TempFolder.h"
#include "velmora/VeskClientManager.h"
#include "velmora/resources/SiteTransfersResource.h"
#include "velmora/site/TarvelloClientPropertySheet.h"
#include "vesk/client/Vesk.h"

#include "velmora/tests/site/ChatTestSupport.h"
#include "velmora/tests/site/SitePageTestSupport.h"

#include <gtest/gtest.h>

namespace platform::gui {
void UseHeadlessDisplay(int width, int height);
} // namespace platform::gui

namespace {

using Lorvik::CSmartPtr;
using velmora::test::ChatAt;

constexpr std::uint32_t kChatOwnId = 7, kChatPeerId = 12, kChatOtherId = 30;

class ManagerFrame : public VeskClientManager<CFrameWnd> {
public:
  ManagerFrame() : VeskClientManager<CFrameWnd>(5) {}
  void MarkUnread(std::uint32_t id) { m_unread[id] = true; }

protected:
  CString ActiveProjectKey() override { return L"/site/messaging.QJ3"; }
  void SetConnectionStatusText(const CString&, const CString&) override {}
};

class PageUnderTest : public CTarvelloMessagingDlg {
public:
  PageUnderTest(std::uint32_t peer, VeskClientManagerBase* manager, Lorvik::CChatLog* log)
      : CTarvelloMessagingDlg(peer), m_manager(manager), m_log(log)
  {
  }

protected:
  VeskClientManagerBase* Manager() override { return m_manager; }
  Lorvik::CChatLog* ChatLog() override { return m_log; }
  std::uint32_t OwnClientId() override { return kChatOwnId; }

private:
  VeskClientManagerBase* m_manager;
  Lorvik::CChatLog* m_log;
};

class MessagingPage : public ::testing::Test {
protected:
  void SetUp() override
  {
    platform::gui::UseHeadlessDisplay(1024, 768);
    log = Lorvik::CChatLog::InitLog(folder.Path().wstring());
    ASSERT_TRUE(log);
    ASSERT_TRUE(log->LogStartProject(L"site.qj3", L"/site/site.qj3"));
    ASSERT_TRUE(log->AddClient(ClientDetails{L"Office", static_cast<int>(kChatOwnId), L""}));
    ASSERT_TRUE(log->AddClient(ClientDetails{L"Dozer 4", static_cast<int>(kChatPeerId), L""}));
    ASSERT_TRUE(log->AddClient(ClientDetails{L"Grader 2", static_cast<int>(kChatOtherId), L""}));
    ASSERT_TRUE(frame->Create(nullptr, L"messaging manager"));
  }
  void TearDown() override
  {
    if (sheet.m_hWnd)
      sheet.DestroyWindow();
    frame->DestroyWindow(); // the frame deletes itself
    velmora::test::PumpPages();
  }
  void Open(PageUnderTest& page)
  {
    sheet.AddPage(&page);
    ASSERT_TRUE(sheet.Create());
    velmora::test::PumpPages();
  }
  static CString History(PageUnderTest& page)
  {
    CString text;
    page.History().GetWindowText(text);
    return text;
  }
  static CString Header(const wchar_t* name, int minute) { return velmora::test::ChatHeader(name, minute); }

  testsupport::TempFolder folder{"velmora-messaging"};
  CSmartPtr<Lorvik::CChatLog> log;
  ManagerFrame* frame = new ManagerFrame;
  ManagerFrame& manager = *frame;
  CPropertySheet sheet{L"Dozer 4"};
};

TEST_F(MessagingPage, ShowsTheChatOldestFirstAndAddsOnlyLaterEntries)
{
  ASSERT_TRUE(log->LogChat(kChatPeerId, kChatOwnId, L"second", ChatAt(5)));
  ASSERT_TRUE(log->LogChat(kChatOwnId, kChatPeerId, L"first", ChatAt(1)));
  ASSERT_TRUE(log->LogChat(kChatOtherId, kChatOwnId, L"not ours", ChatAt(2)));
  manager.MarkUnread(kChatPeerId);
  PageUnderTest page(kChatPeerId, &manager, log.get());
  Open(page);
  const CString shown = Header(L"Office", 1) + L"first\r\n" + Header(L"Dozer 4", 5) + L"second\r\n";
  EXPECT_EQ(History(page), shown);
  EXPECT_FALSE(manager.HasUnreadMessages(kChatPeerId)) << "the page clears the client's unread mark";

  // On the chat-log notification the manager fans out, the entries not shown yet are added in
  // the log's order: two at the time of the last one shown (messages of one millisecond), then a
  // later one.
  ASSERT_TRUE(log->LogChat(kChatPeerId, kChatOwnId, L"same time", ChatAt(5)));
  ASSERT_TRUE(log->LogChat(kChatOwnId, kChatPeerId, L"same time too", ChatAt(5)));
  ASSERT_TRUE(log->LogChat(kChatPeerId, kChatOwnId, L"third", ChatAt(9)));
  manager.NotifyCallbacks(qelv_vesk::CVesk::WM_VESK_CHAT_LOG_UPDATED, 0);
  const CString all = shown + Header(L"Dozer 4", 5) + L"same time\r\n" + Header(L"Office", 5) + L"same time too\r\n" +
                      Header(L"Dozer 4", 9) + L"third\r\n";
  EXPECT_EQ(History(page), all);
  manager.NotifyCallbacks(qelv_vesk::CVesk::WM_VESK_CHAT_LOG_UPDATED, 0);
  EXPECT_EQ(History(page), all) << "nothing repeats";
  manager.NotifyCallbacks(qelv_vesk::CVesk::WM_VESK_SEND_FILE_PROGRESS, 50);

  // Gone with its window: the manager calls nothing of it any more.
  sheet.DestroyWindow();
  ASSERT_TRUE(log->LogChat(kChatPeerId, kChatOwnId, L"late", ChatAt(20)));
  manager.NotifyCallbacks(qelv_vesk::CVesk::WM_VESK_CHAT_LOG_UPDATED, 0);
  manager.NotifyCallbacks(qelv_vesk::CVesk::WM_VESK_SEND_FILE_PROGRESS, 50);
}

TEST_F(MessagingPage, WithoutBothClientsInTheLogNothingShows)
{
  ASSERT_TRUE(log->LogChat(kChatPeerId, kChatOwnId, L"hello", ChatAt(1)));
  PageUnderTest page(99, &manager, log.get());
  Open(page);
  EXPECT_EQ(History(page), CString());
}

// The manager's chat-log notifications a test hears of (a send through the manager tells them).
class ChatLogNotices : public CallbackTarget {
public:
  void Invoke(unsigned int) override { ++count; }
  int count = 0;
};

// Enter in the message edit is the page's Send: the sheet stays open and the text goes through
// the site-client manager; an empty text does nothing.
TEST_F(MessagingPage, EnterSendsAndKeepsTheSheetOpen)
{
  PageUnderTest page(kChatPeerId, &manager, log.get());
  Open(page);
  ChatLogNotices notices;
  manager.RegisterCallback(qelv_vesk::CVesk::WM_VESK_CHAT_LOG_UPDATED, &notices);
  HWND edit = ::GetDlgItem(page.m_hWnd, IDC_SITE_MESSAGE);
  ::SetWindowTextW(edit, L"on my way");
  ::SetFocus(edit);
  ::PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
  velmora::test::PumpPages();
  EXPECT_TRUE(::IsWindow(sheet.m_hWnd));
  EXPECT_TRUE(::IsWindowVisible(sheet.m_hWnd));
  wchar_t text[32] = {L'x'};
  ::GetWindowTextW(edit, text, 32);
  EXPECT_STREQ(text, L"");
  EXPECT_EQ(notices.count, 1) << "the text went through the manager's SendChatMessage";
  ::PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
  velmora::test::PumpPages();
  EXPECT_TRUE(::IsWindow(sheet.m_hWnd));
  EXPECT_EQ(notices.count, 1) << "an empty text sends nothing";
  manager.UnregisterCallback(qelv_vesk::CVesk::WM_VESK_CHAT_LOG_UPDATED, &notices);
}

class ClosedSheets : public CallbackTarget {
public:
  void Invoke(unsigned int id) override { ids.push_back(id); }
  std::vector<unsigned int> ids;
};

// The sheet of one client: caption, its two pages, self-deletion with the callback, and the
// page active at close opening the next sheet asked for the last page.
TEST(ClientPropertySheet, OpensOnTheLastPageAndTellsWhenItIsGone)
{
  platform::gui::UseHeadlessDisplay(1024, 768);
  const int saved = CTarvelloClientPropertySheet::LastPage();
  CTarvelloClientPropertySheet::LastPage() = 0;
  ClosedSheets closed;
  auto* first = new CTarvelloClientPropertySheet(kChatPeerId, L"Dozer 4", -1);
  first->SetCallback(&closed);
  ASSERT_TRUE(first->Create());
  CString caption;
  first->GetWindowText(caption);
  EXPECT_EQ(caption, CString(L"Dozer 4"));
  EXPECT_EQ(first->GetPageCount(), 2);
  EXPECT_EQ(first->GetActiveIndex(), 0) << "the file transfer page before any sheet closed";
  EXPECT_TRUE(first->GetStyle() & WS_MINIMIZEBOX);
  EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(first->m_hWnd, IDOK)));
  ASSERT_TRUE(first->SetActivePage(1));
  first->DestroyWindow(); // deletes the sheet
  EXPECT_EQ(closed.ids, std::vector<unsigned int>{kChatPeerId});
  EXPECT_EQ(CTarvelloClientPropertySheet::LastPage(), 1);

  auto* second = new CTarvelloClientPropertySheet(kChatOtherId, L"Grader 2", -1);
  ASSERT_TRUE(second->Create());
  EXPECT_EQ(second->GetActiveIndex(), 1);
  second->DestroyWindow();
  auto* third = new CTarvelloClientPropertySheet(kChatOtherId, L"Grader 2", 0);
  ASSERT_TRUE(third->Create());
  EXPECT_EQ(third->GetActiveIndex(), 0);
  third->DestroyWindow();
  velmora::test::PumpPages();
  CTarvelloClientPropertySheet::LastPage() = saved;
}

} // namespace

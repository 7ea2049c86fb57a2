// The chat pane on a headless screen: the history of one client oldest first, only later entries
// on a refresh, coloured by direction; Enter sends, an empty line sends nothing and disables
// Send Message; Send Attached File needs an attachment and empties the path and the message;
// cancelling "Select File..." leaves no attachment; the attach menu's recent-file items; every
// send progress moves the bar; Clear is enabled and does nothing; the manager keeps one pane per
// client, and the view's destruction hides the pane and leaves no callback behind.
#include "velmora/site/ChatLogDlgBar.h"

#include "lorvik/ChatLog.h"
#include "lorvik/LogTime.h"
#include "platform/gui/Input.h"
#include "testsupport/TempFolder.h"
#include "velmora/VeskClientManager.h"
#include "velmora/resources/ChatPaneResource.h"
#include "velmora/resources/SiteConnectionsResource.h"

#include "velmora/tests/site/ChatTestSupport.h"
#include "velmora/tests/site/SitePageTestSupport.h"

#include <gtest/gtest.h>

namespace platform::gui {
void UseHeadlessDisplay(int width, int height);
} // namespace platform::gui

namespace {

using Lorvik::CSmartPtr;
using velmora::test::ChatAt;
using velmora::test::ChatHeader;

constexpr std::uint32_t kOwnId = 7, kPeerId = 12, kOtherId = 30;

class ChatFrame : public VeskClientManager<CFrameWnd> {
public:
  ChatFrame() : VeskClientManager<CFrameWnd>(5) {}
  Lorvik::CChatLog* chatLog = nullptr;
  Lorvik::CChatLog* ChatLog() override { return chatLog; }
  size_t Targets(UINT message) { return m_callbacks[message].size(); }

protected:
  CString ActiveProjectKey() override { return L"/site/chat.QJ3"; }
  void SetConnectionStatusText(const CString&, const CString&) override {}
};

// The view with the site client and the file dialog replaced by records and answers.
class TestView : public ChatLogView {
public:
  struct Sent {
    std::wstring path, message;
  };
  std::vector<Sent> sent;
  std::wstring dialogAnswer; // empty: the dialog is cancelled
  int dialogRuns = 0;
  bool siteThere = true;

protected:
  std::uint32_t OwnClientId() override { return kOwnId; }
  bool HasSiteClient() override { return siteThere; }
  bool SendFileToPeer(const CString& path, const CString& message) override
  {
    sent.push_back({path.GetString(), message.GetString()});
    return true;
  }
  INT_PTR RunAttachmentDialog(CFileDialog& dialog) override
  {
    ++dialogRuns;
    if (dialogAnswer.empty())
      return IDCANCEL;
    wcscpy(dialog.m_ofn.lpstrFile, dialogAnswer.c_str());
    return IDOK;
  }
};

class TestPane : public ChatLogDlgBar {
public:
  TestView* view = nullptr;

protected:
  std::unique_ptr<ChatLogView> MakeView() override
  {
    auto made = std::make_unique<TestView>();
    view = made.get();
    return made;
  }
};

class ChatPane : public ::testing::Test {
protected:
  void SetUp() override
  {
    platform::gui::UseHeadlessDisplay(1024, 768);
    platform::gui::ResetInputState();
    log = Lorvik::CChatLog::InitLog(folder.Path().wstring());
    ASSERT_TRUE(log);
    ASSERT_TRUE(log->LogStartProject(L"site.qj3", L"/site/site.qj3"));
    ASSERT_TRUE(log->AddClient(ClientDetails{L"Office", static_cast<int>(kOwnId), L""}));
    ASSERT_TRUE(log->AddClient(ClientDetails{L"Dozer 4", static_cast<int>(kPeerId), L""}));
    ASSERT_TRUE(log->AddClient(ClientDetails{L"Grader 2", static_cast<int>(kOtherId), L""}));
    frame->chatLog = log.get();
    ASSERT_TRUE(frame->Create(nullptr, L"chat manager"));
    // A fixed place: the attach menu opens to the right of its button, clear of the pointer.
    frame->MoveWindow(0, 0, 700, 560);
    frame->ShowWindow(SW_SHOW);
  }
  void TearDown() override
  {
    frame->UnregisterCallback(WM_VESK_CHAT_LOG_UPDATED, &chatTarget);
    pane.reset();
    frame->DestroyWindow(); // the frame deletes itself
    velmora::test::PumpPages();
    platform::gui::ResetInputState();
  }
  void Open()
  {
    pane = std::make_unique<TestPane>();
    ASSERT_TRUE(pane->Create(L"Dozer 4", frame, kPeerId, frame));
    ASSERT_NE(pane->view, nullptr);
    view = pane->view;
    velmora::test::PumpPages();
  }
  CString History()
  {
    CString text;
    view->History().GetWindowText(text);
    return text;
  }
  CString TextOf(UINT id)
  {
    CString text;
    ::GetDlgItemTextW(view->m_hWnd, static_cast<int>(id), text.GetBuffer(512), 512);
    text.ReleaseBuffer();
    return text;
  }
  CWnd* Item(UINT id) { return view->GetDlgItem(static_cast<int>(id)); }
  // Whether the pane's tool bar shows the command enabled after an idle update.
  bool ToolEnabled(UINT id)
  {
    ChatLogDlgFrmToolBar& bar = pane->ToolBar();
    bar.SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
    const int index = bar.CommandToIndex(id);
    EXPECT_GE(index, 0) << id;
    return index >= 0 && !(bar.GetButtonStyle(index) & TBBS_DISABLED);
  }
  void Type(const wchar_t* text) { ::SetDlgItemTextW(view->m_hWnd, IDC_CHAT_MESSAGE, text); }
  void PressEnterInTheMessageLine()
  {
    frame->SetForegroundWindow();
    Item(IDC_CHAT_MESSAGE)->SetFocus();
    platform::gui::InjectKeyPress(VK_RETURN);
    velmora::test::PumpPages();
  }
  // The format of the history's characters [from, to).
  CHARFORMAT FormatOf(long from, long to)
  {
    view->History().SetSel(from, to);
    CHARFORMAT cf{};
    cf.cbSize = sizeof(cf);
    view->History().SendMessage(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
    return cf;
  }

  struct CountingTarget : CallbackTarget {
    std::vector<unsigned> values;
    void Invoke(unsigned value) override { values.push_back(value); }
  };

  testsupport::TempFolder folder{"velmora-chatpane"};
  CSmartPtr<Lorvik::CChatLog> log;
  ChatFrame* frame = new ChatFrame;
  std::unique_ptr<TestPane> pane;
  TestView* view = nullptr;
  CountingTarget chatTarget;
};

TEST_F(ChatPane, ShowsTheChatOldestFirstInTheColoursOfItsDirectionAndAddsOnlyLaterEntries)
{
  ASSERT_TRUE(log->LogChat(kPeerId, kOwnId, L"second", ChatAt(5)));
  ASSERT_TRUE(log->LogChat(kOwnId, kPeerId, L"first", ChatAt(1)));
  ASSERT_TRUE(log->LogChat(kOtherId, kOwnId, L"not ours", ChatAt(2)));
  Open();
  const CString first = ChatHeader(L"Office", 1) + L"first\r\n";
  EXPECT_EQ(History(), first + ChatHeader(L"Dozer 4", 5) + L"second\r\n");
  EXPECT_EQ(FormatOf(first.GetLength() - 7, first.GetLength() - 2).crTextColor, CChatLogEditCtrl::kSentColour);
  const long received = first.GetLength() + ChatHeader(L"Dozer 4", 5).GetLength();
  EXPECT_EQ(FormatOf(received, received + 6).crTextColor, CChatLogEditCtrl::kReceivedColour);

  // The chat-log notification adds the entries not shown yet: a later one, and one at the last
  // shown time (an answer sent in the millisecond a message came), once.
  ASSERT_TRUE(log->LogChat(kPeerId, kOwnId, L"same time", ChatAt(5)));
  ASSERT_TRUE(log->LogChat(kPeerId, kOwnId, L"third", ChatAt(9)));
  frame->SendMessage(WM_VESK_CHAT_LOG_UPDATED, 0, 0);
  const CString all = first + ChatHeader(L"Dozer 4", 5) + L"second\r\n" + ChatHeader(L"Dozer 4", 5) +
                      L"same time\r\n" + ChatHeader(L"Dozer 4", 9) + L"third\r\n";
  EXPECT_EQ(History(), all);
  frame->SendMessage(WM_VESK_CHAT_LOG_UPDATED, 0, 0);
  EXPECT_EQ(History(), all) << "nothing new, nothing added";
  // The pane carries the client's name and sits at the frame's right side.
  CString title;
  pane->GetWindowText(title);
  EXPECT_EQ(title, CString(L"Dozer 4"));
  EXPECT_EQ(pane->GetBarStyle() & CBRS_ALIGN_ANY, static_cast<DWORD>(CBRS_ALIGN_RIGHT));
  EXPECT_TRUE(pane->IsWindowVisible());
}

TEST_F(ChatPane, EnterSendsTheMessageAndAnEmptyLineSendsNothingWithSendMessageDisabled)
{
  frame->RegisterCallback(WM_VESK_CHAT_LOG_UPDATED, &chatTarget);
  Open();
  EXPECT_FALSE(ToolEnabled(ID_CHAT_SEND_MESSAGE));
  PressEnterInTheMessageLine();
  EXPECT_TRUE(chatTarget.values.empty()) << "an empty line sends nothing";

  Type(L"Blade up");
  EXPECT_TRUE(ToolEnabled(ID_CHAT_SEND_MESSAGE));
  PressEnterInTheMessageLine();
  // The manager's send tells the chat-log callbacks at once.
  EXPECT_EQ(chatTarget.values.size(), 1u);
  EXPECT_EQ(TextOf(IDC_CHAT_MESSAGE), CString());
  EXPECT_FALSE(ToolEnabled(ID_CHAT_SEND_MESSAGE));

  // Without a chat project nothing is sent, yet the typed text goes.
  frame->chatLog = nullptr;
  Type(L"lost");
  pane->SendMessage(WM_COMMAND, MAKEWPARAM(ID_CHAT_SEND_MESSAGE, 0), 0);
  EXPECT_EQ(chatTarget.values.size(), 1u);
  EXPECT_EQ(TextOf(IDC_CHAT_MESSAGE), CString());
}

TEST_F(ChatPane, SendAttachedFileNeedsAnAttachmentAndEmptiesPathAndMessageAfterTheSend)
{
  CWinApp app{L"ChatPaneTest"};
  CRecentFileList recent(0, L"Recent File List", L"File%d", 5);
  recent.Add(L"/site/north.qj3");
  app.m_pRecentFileList = &recent;
  struct ListGoes {
    CWinApp& app;
    ~ListGoes() { app.m_pRecentFileList = nullptr; }
  } listGoes{app};
  Open();
  EXPECT_FALSE(ToolEnabled(ID_CHAT_SEND_ATTACHED_FILE));
  pane->SendMessage(WM_COMMAND, MAKEWPARAM(ID_CHAT_SEND_ATTACHED_FILE, 0), 0);
  EXPECT_TRUE(view->sent.empty());

  // A real click on the attach button; the first recent file below "Select File..." and the
  // separator.
  CRect button;
  view->AttachButton().GetWindowRect(&button);
  platform::gui::InjectClick(button.CenterPoint().x, button.CenterPoint().y);
  platform::gui::InjectKeyPress(VK_DOWN);
  platform::gui::InjectKeyPress(VK_DOWN);
  platform::gui::InjectKeyPress(VK_RETURN);
  velmora::test::PumpPages();
  EXPECT_EQ(view->attachmentPath, CString(L"/site/north.qj3"));
  EXPECT_EQ(TextOf(IDC_CHAT_ATTACHMENT), CString(L"/site/north.qj3"));
  EXPECT_EQ(view->dialogRuns, 0);
  EXPECT_TRUE(ToolEnabled(ID_CHAT_SEND_ATTACHED_FILE));

  Type(L"new design");
  pane->SendMessage(WM_COMMAND, MAKEWPARAM(ID_CHAT_SEND_ATTACHED_FILE, 0), 0);
  ASSERT_EQ(view->sent.size(), 1u);
  EXPECT_EQ(view->sent[0].path, L"/site/north.qj3");
  EXPECT_EQ(view->sent[0].message, L"new design");
  EXPECT_TRUE(view->attachmentPath.IsEmpty());
  EXPECT_EQ(TextOf(IDC_CHAT_MESSAGE), CString());
  EXPECT_EQ(TextOf(IDC_CHAT_ATTACHMENT), CString());
  EXPECT_FALSE(ToolEnabled(ID_CHAT_SEND_ATTACHED_FILE));
  // The transfer is in the chat log, the bar shows from 0 and the sending label is up.
  const auto transfer = log->GetCurrentProject()->FindMostRecentFileTransferBetween(kOwnId, kPeerId);
  ASSERT_TRUE(transfer);
  EXPECT_EQ(transfer->GetMessageW(), L"new design");
  EXPECT_TRUE(view->Progress().IsWindowVisible());
  EXPECT_EQ(view->Progress().GetPos(), 0);
  EXPECT_TRUE(Item(IDC_CHAT_SENDING_LABEL)->IsWindowVisible());
}

TEST_F(ChatPane, WithoutTheSiteClientAnAttachedFileIsNeitherSentNorRecordedAndStaysChosen)
{
  Open();
  view->siteThere = false;
  view->dialogAnswer = L"/site/chosen.qj3";
  view->AttachButton().m_nMenuResult = ID_ATTACH_SELECT_FILE;
  view->OnAttachChoice();
  Type(L"new design");
  pane->SendMessage(WM_COMMAND, MAKEWPARAM(ID_CHAT_SEND_ATTACHED_FILE, 0), 0);
  EXPECT_TRUE(view->sent.empty());
  EXPECT_FALSE(log->GetCurrentProject()->FindMostRecentFileTransferBetween(kOwnId, kPeerId));
  EXPECT_EQ(view->attachmentPath, CString(L"/site/chosen.qj3"));
  EXPECT_EQ(TextOf(IDC_CHAT_MESSAGE), CString(L"new design"));
  EXPECT_FALSE(view->Progress().IsWindowVisible());
}

TEST_F(ChatPane, CancellingSelectFileLeavesNoAttachmentEvenAfterAnEarlierChoice)
{
  Open();
  view->dialogAnswer = L"/site/chosen.qj3";
  view->AttachButton().m_nMenuResult = ID_ATTACH_SELECT_FILE;
  view->OnAttachChoice();
  EXPECT_EQ(view->attachmentPath, CString(L"/site/chosen.qj3"));
  EXPECT_EQ(TextOf(IDC_CHAT_ATTACHMENT), CString(L"/site/chosen.qj3"));

  view->dialogAnswer.clear();
  view->OnAttachChoice();
  EXPECT_EQ(view->dialogRuns, 2);
  EXPECT_TRUE(view->attachmentPath.IsEmpty());
  EXPECT_EQ(TextOf(IDC_CHAT_ATTACHMENT), CString());
  EXPECT_FALSE(ToolEnabled(ID_CHAT_SEND_ATTACHED_FILE));

  // A recent-file item beyond the list also leaves none.
  view->AttachButton().m_nMenuResult = ID_ATTACH_RECENT_FILE5;
  view->OnAttachChoice();
  EXPECT_TRUE(view->attachmentPath.IsEmpty());
}

TEST(ChatPaneAttachMenu, ShowsTheRecentFilesAsTheirItemsForTheListsLength)
{
  CRecentFileList five(0, L"Recent File List", L"File%d", 5), three(0, L"Recent File List", L"File%d", 3);
  for (CRecentFileList* list : {&five, &three}) {
    list->Add(L"/site/b.qj3");
    list->Add(L"/site/a.qj3");
  }
  const struct {
    CRecentFileList* list;
    std::vector<std::wstring> items; // the texts after "Select File..." and the separator
  } cases[] = {{&five, {L"/site/a.qj3", L"/site/b.qj3", L"", L"", L""}},
               {&three, {L"/site/a.qj3", L"/site/b.qj3", L""}},
               {nullptr, {}}};
  ChatLogSelectFileAttachBtn button;
  for (const auto& c : cases) {
    HMENU menu = button.PrepareMenu(c.list);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(::GetMenuItemCount(menu), static_cast<int>(2 + c.items.size()));
    EXPECT_EQ(::GetMenuItemID(menu, 0), static_cast<UINT>(ID_ATTACH_SELECT_FILE));
    for (size_t k = 0; k < c.items.size(); ++k) {
      wchar_t text[256] = {};
      ::GetMenuStringW(menu, static_cast<UINT>(k + 2), text, 256, MF_BYPOSITION);
      EXPECT_EQ(std::wstring(text), c.items[k]) << k;
      EXPECT_EQ(::GetMenuItemID(menu, static_cast<int>(k + 2)), ID_ATTACH_RECENT_FILE1 + k);
    }
  }
}

TEST_F(ChatPane, EverySendProgressMovesTheBarAndClearIsEnabledAndDoesNothing)
{
  ASSERT_TRUE(log->LogChat(kPeerId, kOwnId, L"hello", ChatAt(1)));
  Open();
  // Progress of any transfer of the site client, through the manager.
  frame->SendMessage(WM_VESK_SEND_FILE_PROGRESS, 40, 0);
  EXPECT_EQ(view->Progress().GetPos(), 40);
  ::ShowWindow(Item(IDC_CHAT_SENDING_LABEL)->m_hWnd, SW_SHOW);
  frame->SendMessage(WM_VESK_SEND_FILE_PROGRESS, 100, 0);
  EXPECT_EQ(view->Progress().GetPos(), 100);
  EXPECT_FALSE(Item(IDC_CHAT_SENDING_LABEL)->IsWindowVisible());
  EXPECT_TRUE(view->Progress().IsWindowVisible());

  const CString before = History();
  EXPECT_TRUE(ToolEnabled(ID_CHAT_CLEAR_LOG));
  EXPECT_TRUE(ToolEnabled(ID_CHAT_REMOTE_CONNECTION));
  pane->SendMessage(WM_COMMAND, MAKEWPARAM(ID_CHAT_CLEAR_LOG, 0), 0);
  EXPECT_EQ(History(), before);
  EXPECT_FALSE(before.IsEmpty());
  // The pane's idle update leaves the view's own controls enabled.
  pane->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
  view->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
  EXPECT_TRUE(Item(IDC_CHAT_MESSAGE)->IsWindowEnabled());
  EXPECT_TRUE(view->IsWindowEnabled());
}

TEST_F(ChatPane, PaneAndViewIdsComeFromOneCountFromAHundred)
{
  const UINT before = NextChatPaneId();
  EXPECT_GE(before, 100u);
  Open();
  EXPECT_EQ(static_cast<UINT>(pane->GetDlgCtrlID()), before + 1);
  EXPECT_EQ(static_cast<UINT>(view->GetDlgCtrlID()), before + 2);
}

TEST_F(ChatPane, TheManagerKeepsOnePanePerClientAndTheViewsDestructionHidesItAndLeavesNoCallback)
{
  const size_t chatTargets = frame->Targets(WM_VESK_CHAT_LOG_UPDATED),
               progressTargets = frame->Targets(WM_VESK_SEND_FILE_PROGRESS);
  CWnd* made = frame->CreateChatPane(static_cast<int>(kPeerId), L"Dozer 4");
  ASSERT_NE(made, nullptr);
  ChatLogDlgBar* kept = frame->ChatPane(kPeerId);
  ASSERT_EQ(kept, made);
  EXPECT_EQ(frame->Targets(WM_VESK_CHAT_LOG_UPDATED), chatTargets + 1);
  EXPECT_EQ(frame->Targets(WM_VESK_SEND_FILE_PROGRESS), progressTargets + 1);
  EXPECT_EQ(frame->CreateChatPane(static_cast<int>(kPeerId), L"Dozer 4"), made) << "one pane per client";
  EXPECT_TRUE(kept->IsWindowVisible());

  kept->View()->DestroyWindow();
  EXPECT_FALSE(kept->IsWindowVisible());
  EXPECT_EQ(frame->Targets(WM_VESK_CHAT_LOG_UPDATED), chatTargets);
  EXPECT_EQ(frame->Targets(WM_VESK_SEND_FILE_PROGRESS), progressTargets);
  // Notifications after the close reach nothing.
  frame->SendMessage(WM_VESK_SEND_FILE_PROGRESS, 50, 0);
  frame->SendMessage(WM_VESK_CHAT_LOG_UPDATED, 0, 0);

  // Asked again, the manager makes the client a new pane.
  CWnd* again = frame->CreateChatPane(static_cast<int>(kPeerId), L"Dozer 4");
  ASSERT_NE(again, nullptr);
  ASSERT_NE(frame->ChatPane(kPeerId)->View(), nullptr);
  EXPECT_TRUE(::IsWindow(frame->ChatPane(kPeerId)->View()->m_hWnd));
  EXPECT_TRUE(again->IsWindowVisible());
  EXPECT_EQ(frame->Targets(WM_VESK_SEND_FILE_PROGRESS), progressTargets + 1);
  frame->HideChatPane(kPeerId);
  EXPECT_FALSE(again->IsWindowVisible());
}

} // namespace

namespace {

TEST_F(ChatPane, WideningThePaneStretchesTheLinesAndKeepsTheAttachButtonAtTheRightEdge)
{
  Open();
  auto place = [&](UINT id) {
    CRect r;
    view->GetDlgItem(static_cast<int>(id))->GetWindowRect(&r);
    view->ScreenToClient(&r);
    return r;
  };
  CRect viewRect, paneRect;
  view->GetWindowRect(&viewRect);
  pane->GetWindowRect(&paneRect);
  const CRect line = place(IDC_CHAT_MESSAGE), button = place(IDC_CHAT_ATTACH_BUTTON), history = place(IDC_CHAT_HISTORY);
  // The tool bar is across the top, the view below it over the rest of the pane.
  EXPECT_GT(viewRect.top, paneRect.top);
  EXPECT_EQ(viewRect.bottom, paneRect.bottom);

  pane->SetWindowPos(nullptr, 0, 0, paneRect.Width() + 100, paneRect.Height(), SWP_NOMOVE | SWP_NOZORDER);
  const CRect wideLine = place(IDC_CHAT_MESSAGE), wideButton = place(IDC_CHAT_ATTACH_BUTTON),
              wideHistory = place(IDC_CHAT_HISTORY);
  EXPECT_EQ(wideLine.left, line.left);
  EXPECT_EQ(wideLine.right, line.right + 100);
  EXPECT_EQ(wideHistory.right, history.right + 100);
  EXPECT_EQ(wideButton.left, button.left + 100);
  EXPECT_EQ(wideButton.Width(), button.Width());
  EXPECT_EQ(wideButton.top, button.top);
}

} // namespace

// The chat history control on a headless screen: header and message texts, who is named, the
// colours and effects of each part, and messages kept as the characters they hold.
#include "velmora/site/ChatLogEditCtrl.h"

#include "lorvik/ChatEntry.h"
#include "lorvik/LogTime.h"

#include <gtest/gtest.h>

namespace platform::gui {
void UseHeadlessDisplay(int width, int height);
} // namespace platform::gui

namespace {

using Lorvik::CChatClient;
using Lorvik::CChatEntry;
using Lorvik::CSmartPtr;

class ChatLogEditCtrlTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    platform::gui::UseHeadlessDisplay(800, 600);
    m_parent = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(m_parent, nullptr);
    ASSERT_TRUE(history.Create(CChatLogEditCtrl::kStyle, CRect(0, 0, 380, 280), CWnd::FromHandle(m_parent), 574));
  }
  void TearDown() override
  {
    history.DestroyWindow();
    ::DestroyWindow(m_parent);
  }
  CString Text()
  {
    CString text;
    history.GetWindowText(text);
    return text;
  }
  // The format of the characters [from, to).
  CHARFORMAT FormatOf(long from, long to)
  {
    history.SetSel(from, to);
    CHARFORMAT cf{};
    cf.cbSize = sizeof(cf);
    history.SendMessage(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
    return cf;
  }

  CSmartPtr<CChatClient> me = CChatClient::CreateChatClient(ClientDetails{L"Office:2", 7, L""});
  CSmartPtr<CChatClient> peer = CChatClient::CreateChatClient(ClientDetails{L"Dozer 4", 12, L""});
  CChatLogEditCtrl history;

private:
  HWND m_parent = nullptr;
};

TEST(ChatLogHeader, NamesTheSenderWithMonthDayFourDigitYearAndTime)
{
  SYSTEMTIME t{};
  t.wYear = 2021;
  t.wMonth = 3;
  t.wDay = 5;
  t.wHour = 9;
  t.wMinute = 7;
  t.wSecond = 3;
  EXPECT_EQ(CChatLogEditCtrl::HeaderText(L"Dozer 4", t), CString(L"Dozer 4 (03/05/2021 09:07:03) : "));
}

// Sent: receiver is the peer, named after this program, green; received: receiver is this
// program, named after the peer, red. Headers italic and underlined, messages plain, 8 points.
TEST_F(ChatLogEditCtrlTest, WritesEachEntryInTheColoursOfItsDirection)
{
  struct Case {
    bool sent;
    const wchar_t* message;
    const wchar_t* name;
    COLORREF colour;
  };
  const Case cases[] = {
      {true, L"Go to grade", L"Office:2", RGB(0, 143, 0)},
      {false, L"On my way", L"Dozer 4", RGB(255, 0, 0)},
  };
  for (const Case& c : cases) {
    history.SetWindowText(L"");
    CSmartPtr<CChatEntry> entry =
        c.sent ? CChatEntry::CreateChatEntry(me, peer, c.message) : CChatEntry::CreateChatEntry(peer, me, c.message);
    history.AppendEntry(entry, me, peer);
    const CString header = CChatLogEditCtrl::HeaderText(c.name, entry->GetEntryTimeLocal());
    EXPECT_EQ(Text(), header + c.message + L"\r\n") << c.message;

    const long headerEnd = header.GetLength();
    CHARFORMAT head = FormatOf(0, headerEnd);
    EXPECT_EQ(head.crTextColor, c.colour) << c.message;
    EXPECT_EQ(head.dwEffects & (CFE_ITALIC | CFE_UNDERLINE | CFE_BOLD | CFE_AUTOCOLOR), CFE_ITALIC | CFE_UNDERLINE);
    EXPECT_EQ(head.yHeight, 160);
    EXPECT_STREQ(head.szFaceName, L"MS Sans Serif");
    CHARFORMAT body = FormatOf(headerEnd, headerEnd + static_cast<long>(wcslen(c.message)));
    EXPECT_EQ(body.crTextColor, c.colour) << c.message;
    EXPECT_EQ(body.dwEffects & (CFE_ITALIC | CFE_UNDERLINE | CFE_BOLD | CFE_AUTOCOLOR), 0u) << c.message;
  }
}

TEST_F(ChatLogEditCtrlTest, AppendsEntriesInTheOrderGiven)
{
  CSmartPtr<CChatEntry> first = CChatEntry::CreateChatEntry(me, peer, L"one");
  CSmartPtr<CChatEntry> second = CChatEntry::CreateChatEntry(peer, me, L"two");
  history.AppendEntry(first, me, peer);
  history.AppendEntry(second, me, peer);
  const CString expected = CChatLogEditCtrl::HeaderText(L"Office:2", first->GetEntryTimeLocal()) + L"one\r\n" +
                           CChatLogEditCtrl::HeaderText(L"Dozer 4", second->GetEntryTimeLocal()) + L"two\r\n";
  EXPECT_EQ(Text(), expected);
  // The second entry's header takes the received colour although it follows a green message.
  const long at = CChatLogEditCtrl::HeaderText(L"Office:2", first->GetEntryTimeLocal()).GetLength() + 5;
  EXPECT_EQ(FormatOf(at, at + 3).crTextColor, CChatLogEditCtrl::kReceivedColour);
}

// A message that reads as formatted text is shown as its characters, in the message colour: the
// peer cannot recolour or restyle the history.
TEST_F(ChatLogEditCtrlTest, TakesFormattedLookingMessagesAsPlainText)
{
  const wchar_t* rtf = L"{\\rtf1{\\colortbl;\\red0\\green0\\blue255;}\\cf1\\b fake}";
  CSmartPtr<CChatEntry> entry = CChatEntry::CreateChatEntry(peer, me, rtf);
  history.AppendEntry(entry, me, peer);
  const CString header = CChatLogEditCtrl::HeaderText(L"Dozer 4", entry->GetEntryTimeLocal());
  EXPECT_EQ(Text(), header + rtf + L"\r\n");
  CHARFORMAT body = FormatOf(header.GetLength(), header.GetLength() + static_cast<long>(wcslen(rtf)));
  EXPECT_EQ(body.crTextColor, CChatLogEditCtrl::kReceivedColour);
  EXPECT_EQ(body.dwEffects & CFE_BOLD, 0u);
}

TEST_F(ChatLogEditCtrlTest, IgnoresAnEntryWithoutBothClients)
{
  CSmartPtr<CChatEntry> entry = CChatEntry::CreateChatEntry(me, peer, L"x");
  history.AppendEntry(entry, me, nullptr);
  history.AppendEntry(nullptr, me, peer);
  EXPECT_EQ(Text(), CString());
}

} // namespace

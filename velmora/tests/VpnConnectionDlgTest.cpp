// The VPN question, opened from the program's own template on a headless screen and driven by
// real clicks and keys.
#include "velmora/VpnConnectionDlg.h"

#include "platform/gui/Input.h"
#include "velmora/resources/VelmoraResource.h"

#include <gtest/gtest.h>

namespace platform::gui {
void UseHeadlessDisplay(int width, int height);
} // namespace platform::gui

namespace {

// Drains the queue and returns at once when it is empty. AfxPreTranslateMessage goes first, so
// that the dialog sees its keys; a message it takes is not dispatched a second time.
void Pump()
{
  MSG m;
  for (int round = 0; round < 3; ++round)
    while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (AfxPreTranslateMessage(&m))
        continue;
      ::TranslateMessage(&m);
      ::DispatchMessageW(&m);
    }
}

// The last member tells whether a password is kept with the entry, which decides below whether the
// password box is open for typing.
const std::vector<RasEntryInfo> kEntries{{L"Office", L"bob", false}, {L"Site VPN", L"saved-user", true}};

class VpnDialog : public ::testing::Test {
protected:
  void SetUp() override
  {
    platform::gui::UseHeadlessDisplay(800, 600);
    platform::gui::ResetInputState();
  }
  void TearDown() override
  {
    if (dialog && dialog->m_hWnd)
      dialog->DestroyWindow();
    dialog.reset();
    // Clears what the closed dialog left queued, so that the next test does not receive it.
    Pump();
    platform::gui::ResetInputState();
  }
  void Open(const TarvelloConnectionParams& record, const CString& message = L"")
  {
    // Opened modeless below, so the test keeps control and can send input. A test that opens twice
    // destroys the first window itself, because this assignment deletes the old dialog object.
    dialog = std::make_unique<OpenVPNConnectionDlg>(record, kEntries, message, nullptr);
    ASSERT_TRUE(dialog->Create(IDD_VPN_CONNECTION));
    dialog->ShowWindow(SW_SHOW);
    Pump();
  }
  HWND Item(int id) { return ::GetDlgItem(dialog->m_hWnd, id); }
  void Click(int id)
  {
    RECT r{};
    ::GetWindowRect(Item(id), &r);
    platform::gui::InjectClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    Pump();
  }
  void Type(int id, const wchar_t* text)
  {
    // The click moves the focus to the control, which is where injected characters go.
    Click(id);
    for (const wchar_t* c = text; *c; ++c)
      platform::gui::InjectChar(*c);
    Pump();
  }
  CString Text(int id)
  {
    wchar_t buffer[128] = {};
    ::GetWindowTextW(Item(id), buffer, 128);
    return buffer;
  }
  int Selected() { return static_cast<int>(::SendMessageW(Item(IDC_VPN_ENTRY), CB_GETCURSEL, 0, 0)); }

  std::unique_ptr<OpenVPNConnectionDlg> dialog;
  TarvelloConnectionParams record;
};

} // namespace

TEST_F(VpnDialog, PreselectsTheProjectEntryElseTheFirst)
{
  // A name that is not among the entries and an empty name both fall back to entry 0.
  const struct {
    const wchar_t* entry;
    int selected;
  } cases[] = {{L"Site VPN", 1}, {L"Gone", 0}, {L"", 0}};
  for (const auto& c : cases) {
    record.vpnConnectionName = c.entry;
    Open(record);
    EXPECT_EQ(Selected(), c.selected) << c.entry;
    dialog->DestroyWindow();
  }
}

TEST_F(VpnDialog, EntryUserMarkerShowsTheSavedUserAndPlaceholder)
{
  record.vpnConnectionName = L"Site VPN";
  // This marker in place of a user name ticks the box; the user shown then comes from the entry.
  record.vpnUserName = L"_USE_RAS_ENTRY_USER_NAME_";
  Open(record);
  EXPECT_EQ(::SendMessageW(Item(IDC_VPN_USE_ENTRY_USER), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_STREQ(Text(IDC_VPN_USER), L"saved-user");
  EXPECT_FALSE(::IsWindowEnabled(Item(IDC_VPN_USER)));
  EXPECT_FALSE(::IsWindowEnabled(Item(IDC_VPN_PASSWORD)));
  // Nothing was typed here: the eight characters stand for the password kept with the entry.
  EXPECT_EQ(Text(IDC_VPN_PASSWORD).GetLength(), 8);
  EXPECT_FALSE(::IsWindowEnabled(Item(IDC_VPN_APPLY_TO_PROJECT)));
}

TEST_F(VpnDialog, TypingAUserEnablesApplyButAPasswordAloneDoesNot)
{
  Open(record);
  Type(IDC_VPN_PASSWORD, L"pw");
  EXPECT_TRUE(dialog->PasswordEntered());
  EXPECT_FALSE(::IsWindowEnabled(Item(IDC_VPN_APPLY_TO_PROJECT)));
  Type(IDC_VPN_USER, L"carol");
  EXPECT_TRUE(dialog->UserNameChanged());
  EXPECT_TRUE(::IsWindowEnabled(Item(IDC_VPN_APPLY_TO_PROJECT)));

  Click(IDOK);
  // The record named no entry, so the first one is the answer. The values are read after OK, from
  // the dialog object the fixture still holds.
  EXPECT_STREQ(dialog->SelectedEntry().name, L"Office");
  EXPECT_STREQ(dialog->UserName(), L"carol");
  EXPECT_STREQ(dialog->Password(), L"pw");
  EXPECT_FALSE(dialog->UseEntryUserName());
}

TEST_F(VpnDialog, ChoosingAnotherEntryWithTheBoxTickedTakesItsUser)
{
  Open(record);
  Click(IDC_VPN_USE_ENTRY_USER);
  EXPECT_STREQ(Text(IDC_VPN_USER), L"bob");
  EXPECT_TRUE(::IsWindowEnabled(Item(IDC_VPN_PASSWORD))) << "no password is kept with this entry";
  // Down arrow in the closed list picks the next entry.
  Click(IDC_VPN_ENTRY);
  // The click drops the list down; Escape closes it, so that the arrow key acts on the closed
  // list.
  platform::gui::InjectKeyPress(VK_ESCAPE);
  Pump();
  ::SetFocus(Item(IDC_VPN_ENTRY));
  platform::gui::InjectKeyPress(VK_DOWN);
  Pump();
  EXPECT_EQ(Selected(), 1);
  EXPECT_STREQ(Text(IDC_VPN_USER), L"saved-user");
}

TEST_F(VpnDialog, MessageIsShownOnlyWhenGiven)
{
  Open(record);
  EXPECT_FALSE(::IsWindowVisible(Item(IDC_VPN_MESSAGE)));
  dialog->DestroyWindow();
  Open(record, L"Credentials refused");
  EXPECT_TRUE(::IsWindowVisible(Item(IDC_VPN_MESSAGE)));
  EXPECT_STREQ(Text(IDC_VPN_MESSAGE), L"Credentials refused");
}

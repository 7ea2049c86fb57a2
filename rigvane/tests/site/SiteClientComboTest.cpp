// The site client combo and the message keypad on a headless screen with real clicks and keys,
// over a client list the scripted site server gives: which clients are listed with which icon
// under the two flags, appending on a second fill, the recipient the keypad preselects, locks and
// hands back, and the last choice preselected by the next combo.
#include "rigvane/site/TarvelloClientCombo.h"
#include "rigvane/site/VESKMessageKeypadDlg.h"
#include "rigvane/tests/site/SiteDialogsTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace sitedlgtest;

const std::vector<ListedClient> kClients = {
    {101, "Office A", 1, "10.0.0.5:4000", "Velmora"},
    {102, "Pocket", 1, "10.0.0.6:4000", "iPhone"},
    {103, "Grader 2", 1, "10.0.0.7:4000", "Grader"},
    {104, "Far away", 1, "", "Grader"},                 // no address known
    {105, "Site desk", 2, "10.0.0.8:4000", "Grader"},   // not a machine-control client
    {106, "Planner", 1, "10.0.0.9:4000", "Plenvar"},
    {107, "Loose", 1, "10.0.0.10:4000", "velmora"},     // office only when exactly so
};

struct ComboEntry {
  std::wstring name;
  unsigned id;
  UINT icon;
};

std::vector<ComboEntry> Items(CTarvelloClientCombo& combo)
{
  std::vector<ComboEntry> items;
  const auto names = dlgtest::ComboItems(combo);
  for (int i = 0; i < combo.GetCount(); ++i)
    items.push_back({names[static_cast<size_t>(i)], static_cast<unsigned>(combo.GetItemData(i)), combo.ItemIcon(i)});
  return items;
}

bool operator==(const ComboEntry& a, const ComboEntry& b)
{
  return a.name == b.name && a.id == b.id && a.icon == b.icon;
}

void PrintTo(const ComboEntry& item, std::ostream* os)
{
  *os << CStringA(item.name.c_str()).GetString() << "/" << item.id << "/" << item.icon;
}

class SiteClientCombo : public SiteDialogsFixture {
protected:
  void SetUp() override
  {
    SiteDialogsFixture::SetUp();
    SetLists(kClients, {});
    Connect();
  }
  // The keypad up without a parent; its combo is filled as it opens.
  void OpenKeypad(CVESKMessageKeypadDlg& dlg) { Open(dlg); }
};

TEST_F(SiteClientCombo, ListsMachineControlClientsWithAnAddressByTheFlags)
{
  const ComboEntry office{L"Office A", 101, 13020}, phone{L"Pocket", 102, 13019}, grader{L"Grader 2", 103, 0},
      planner{L"Planner", 106, 13020}, loose{L"Loose", 107, 0}, self{L"Dozer 4", kOwnId, 0};
  const struct {
    bool office, self;
    std::vector<ComboEntry> items;
  } cases[] = {
      {false, false, {phone, grader, loose}},
      {true, false, {office, phone, grader, planner, loose}},
      {false, true, {self, phone, grader, loose}},
  };
  // A combo of its own for each case (the control set's combo keeps item icons by position).
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, nullptr, L"host", WS_POPUP, 0, 0, 300, 300, nullptr, nullptr));
  for (const auto& c : cases) {
    CTarvelloClientCombo combo;
    ASSERT_TRUE(combo.Create(CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | WS_VSCROLL | WS_CHILD,
                             CRect(0, 0, 200, 200), &host, 1));
    combo.LoadClients(true, c.office, c.self);
    EXPECT_EQ(Items(combo), c.items) << c.office << c.self;
    EXPECT_EQ(combo.GetCurSel(), 0) << "nothing chosen before: the first item";
    combo.DestroyWindow();
  }
  host.DestroyWindow();
  // Appending: a second fill lists every client twice.
  CVESKMessageKeypadDlg dlg;
  OpenKeypad(dlg);
  dlg.m_recipientCombo.LoadClients(false, false, false);
  EXPECT_EQ(Items(dlg.m_recipientCombo), (std::vector<ComboEntry>{office, phone, grader, planner, loose, phone, grader, loose}));
  // No virtual machine was looked up for the office and phone clients, none made for the grader
  // whose host object is not known.
  EXPECT_FALSE(client->VirtualMachines().Contains(101));
  EXPECT_FALSE(client->VirtualMachines().Contains(103));
  Close(dlg);
}

TEST_F(SiteClientCombo, WithoutASiteClientTheComboStaysEmptyAndGivesNoClient)
{
  CVESKMessageKeypadDlg dlg;
  OpenKeypad(dlg);
  client->LoseInterest(&log);
  CSiteMachineClient::DestroyInstance();
  client = nullptr;
  dlg.m_recipientCombo.ResetContent();
  dlg.m_recipientCombo.LoadClients(false, true, true);
  EXPECT_EQ(dlg.m_recipientCombo.GetCount(), 0);
  EXPECT_EQ(dlg.m_recipientCombo.GetCurClientId(), 0u);
  dlg.m_recipientCombo.SetCurClientId(103); // no such item: nothing changes
  EXPECT_EQ(dlg.m_recipientCombo.GetCurSel(), CB_ERR);
  Press(dlg.m_hWnd, CVESKMessageKeypadDlg::kOk);
  EXPECT_EQ(dlg.m_recipientClientId, 0);
}

TEST_F(SiteClientCombo, TheKeypadsCaptionsAndItsPreselectedRecipient)
{
  const struct {
    int preselected;
    std::wstring shown;
  } cases[] = {{-1, L"Office A"}, {103, L"Grader 2"}, {999, L"Office A"} /* not listed */};
  for (const auto& c : cases) {
    CVESKMessageKeypadDlg dlg;
    dlg.m_recipientClientId = c.preselected;
    OpenKeypad(dlg);
    EXPECT_EQ(Chosen(dlg.m_hWnd, CVESKMessageKeypadDlg::kRecipient), c.shown) << c.preselected;
    EXPECT_TRUE(dlg.m_recipientCombo.IsWindowEnabled());
    if (c.preselected == -1) {
      for (const auto& [id, text] : std::vector<std::pair<UINT, std::wstring>>{
               {10138, L"SP"}, {10135, L"CAPS"}, {10136, L"SHFT"}, {CVESKMessageKeypadDlg::kRecipientLabel, L"To :"}})
        EXPECT_EQ(Text(Item(dlg, id)), text) << id;
      EXPECT_EQ(::GetFocus(), Item(dlg, 10060)) << "the message edit has the focus";
    }
    Close(dlg);
  }
}

TEST_F(SiteClientCombo, ALockedRecipientIsKeptAndAChosenOneBecomesTheNextPreselection)
{
  {
    CVESKMessageKeypadDlg dlg;
    dlg.m_recipientClientId = 106;
    dlg.m_lockRecipient = true;
    bool enabled = true;
    std::wstring shown;
    script.Run({[&] {
                  enabled = dlg.m_recipientCombo.IsWindowEnabled() != FALSE;
                  shown = Chosen(dlg.m_hWnd, CVESKMessageKeypadDlg::kRecipient);
                  ::SetDlgItemTextW(dlg.m_hWnd, 10060, L"hi");
                },
                [&] { Press(dlg.m_hWnd, CVESKMessageKeypadDlg::kOk); }});
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_FALSE(script.GaveUp());
    EXPECT_FALSE(enabled);
    EXPECT_EQ(shown, L"Planner");
    EXPECT_EQ(dlg.m_recipientClientId, 106);
    EXPECT_EQ(dlg.m_text, L"hi");
  }
  {
    CVESKMessageKeypadDlg dlg;
    std::wstring picked;
    // Chosen by program, not by the mouse: the icon bitmaps are not in this build, and the control
    // set's combo then sizes its selection field from a bitmap height of 0 and lies over the keys.
    script.Run({[&] { dlg.m_recipientCombo.SetCurSel(2); }, // Grader 2
                [&] {
                  picked = Chosen(dlg.m_hWnd, CVESKMessageKeypadDlg::kRecipient);
                  Press(dlg.m_hWnd, CVESKMessageKeypadDlg::kOk);
                }});
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_FALSE(script.GaveUp());
    EXPECT_EQ(picked, L"Grader 2");
    EXPECT_EQ(dlg.m_recipientClientId, 103);
    EXPECT_EQ(client->GetLastSelectedClientId(), 103u);
  }
  {
    CVESKMessageKeypadDlg dlg;
    std::wstring shown;
    script.Run({[&] {
      shown = Chosen(dlg.m_hWnd, CVESKMessageKeypadDlg::kRecipient);
      Press(dlg.m_hWnd, CVESKMessageKeypadDlg::kCancel);
    }});
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(shown, L"Grader 2") << "the last choice is preselected";
    EXPECT_EQ(dlg.m_recipientClientId, -1) << "cancel keeps the caller's value";
  }
}

} // namespace

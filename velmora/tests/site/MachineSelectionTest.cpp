// The machine selection rules as tables (filters, the Last on cell and its sort, a picker date
// before 1970), and the selection page in the send-to-machines wizard over the machine-side
// site client against the scripted site server with two machines on loopback.
#include "velmora/site/MachineSelection.h"

#include "platform/ras/Ras.h"
#include "rigvane/machine/MachineFactory.h"
#include "rigvane/site/SiteMachineClient.h"
#include "testsupport/TempFolder.h"
#include "velmora/TarvelloConnection.h"
#include "velmora/site/TarvelloClientSelectionDlg.h"
#include "velmora/site/TarvelloFileTransferDlg.h"
#include "velmora/resources/SiteTransfersResource.h"
#include "velmora/tests/SiteClientTestSupport.h"
#include "vesk/data/SiteClients.h"
#include "vesk/tests/support/ClientHarness.h"
#include "vesk/tests/support/SiteServer.h"
#include "zentha/EpochTime.h"

#include "velmora/tests/site/SitePageTestSupport.h"

#include <gtest/gtest.h>

#include <regex>

namespace platform::gui {
void UseHeadlessDisplay(int width, int height);
} // namespace platform::gui

namespace {

using namespace site_selection;

constexpr std::int64_t kSelectDayMs = 86400000;
constexpr std::int64_t kMarch2021 = 1614600000000; // 1 March 2021

MachineSource Machine(std::uint32_t id, const wchar_t* name, std::uint32_t address, bool position, std::int64_t time)
{
  MachineSource m;
  m.clientId = id;
  m.name = name;
  m.subType = L"Bulldozer";
  m.address = address;
  m.hasPosition = position;
  m.time = time;
  if (position) {
    m.activity = L"Dozing";
    m.operatorName = L"Ann";
  }
  return m;
}

std::vector<std::uint32_t> Ids(const std::vector<MachineRow>& rows)
{
  std::vector<std::uint32_t> ids;
  for (const MachineRow& r : rows)
    ids.push_back(r.clientId);
  return ids;
}

TEST(MachineSelectionFilter, ListsByLastPositionConnectionOrAll)
{
  const std::vector<MachineSource> machines = {
      Machine(1, L"recent", 0x7F000001, true, kMarch2021 - kSelectDayMs),
      Machine(2, L"old", 0, true, kMarch2021 - 30 * kSelectDayMs),
      Machine(3, L"connected, no position", 0x7F000001, false, 0),
      Machine(4, L"at the very time", 0, true, kMarch2021 - 7 * kSelectDayMs),
  };
  const std::int64_t weekAgo = kMarch2021 - 7 * kSelectDayMs;
  const struct {
    int filter;
    std::int64_t since;
    std::vector<std::uint32_t> ids;
  } cases[] = {
      {ActiveSince, weekAgo, {1, 4}},
      {ActiveSince, 0, {1, 2, 4}},
      {ConnectedNow, weekAgo, {1, 3}},
      {All, weekAgo, {1, 2, 3, 4}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Ids(FilterMachines(machines, c.filter, c.since)), c.ids) << c.filter;

  // Listed under "all" with its last-on time, activity and operator although older than the date.
  const MachineRow old = FilterMachines(machines, All, weekAgo)[1];
  EXPECT_EQ(old.lastOn, kMarch2021 - 30 * kSelectDayMs);
  EXPECT_EQ(old.activity, CString(L"Dozing"));
  EXPECT_EQ(old.operatorName, CString(L"Ann"));
  // Connected without a position: empty activity and operator.
  const MachineRow bare = FilterMachines(machines, ConnectedNow, weekAgo)[1];
  EXPECT_EQ(bare.lastOn, 0);
  EXPECT_EQ(CellText(bare, 2), CString()) << "Last on of time 0 is empty";
  EXPECT_EQ(CellText(bare, 3), CString());
  EXPECT_EQ(CellText(bare, 4), CString());
}

TEST(MachineSelectionFilter, APickerDateBefore1970FiltersAs1970)
{
  SYSTEMTIME early{};
  early.wYear = 1950;
  early.wMonth = 6;
  early.wDay = 1;
  EXPECT_EQ(PickerTimeMs(early), 0);
  SYSTEMTIME zero{};
  EXPECT_EQ(PickerTimeMs(zero), 0);
  SYSTEMTIME later{};
  later.wYear = 2021;
  later.wMonth = 3;
  later.wDay = 1;
  EXPECT_GT(PickerTimeMs(later), 1614000000000);
  EXPECT_LT(PickerTimeMs(later), 1615000000000);
}

TEST(MachineSelectionSort, LastOnSortsAsTimeAndTextWithoutCase)
{
  MachineRow a, b;
  a.lastOn = 999999999999;   // September 2001
  b.lastOn = 1000000000000;  // a month later, one digit more
  a.name = L"alpha";
  b.name = L"Beta";
  const CString ta = SortValue(a, 3), tb = SortValue(b, 3);
  EXPECT_LT(CompareSortValues(3, &ta, &tb), 0);
  EXPECT_GT(CompareSortValues(3, &tb, &ta), 0);
  const CString na = SortValue(a, 1), nb = SortValue(b, 1);
  EXPECT_LT(CompareSortValues(1, &na, &nb), 0) << "without regard to case";
  const CString upper = L"BETA";
  EXPECT_EQ(CompareSortValues(1, &nb, &upper), 0);
  // The cell: abbreviated weekday and month, day, 24-hour time.
  const std::wstring cell = CellText(b, 2).GetString();
  EXPECT_TRUE(std::regex_match(cell, std::wregex(L"[A-Z][a-z]{2}, [A-Z][a-z]{2} [0-3][0-9], [0-2][0-9]:[0-5][0-9]")))
      << std::string(cell.begin(), cell.end());
}

qelv_vesk::VeskMachinePosition PositionOf(std::uint32_t id, std::uint64_t time)
{
  qelv_vesk::VeskMachinePosition p{};
  p.clientId = id;
  p.timeStamp = time;
  p.operatorId = 3;
  p.activityId = 5;
  p.easting = 100;
  p.northing = 200;
  return p;
}

// The office and two machines on the scripted server: one seen an hour ago, one a month ago.
class SelectionOnSite : public ::testing::Test {
protected:
  vesk_test::SiteServer server;
  testsupport::TempFolder data{"velmora-selection"};
  CSiteMachineClient* site = nullptr;
  std::unique_ptr<qelv_vesk::CVesk> recent, old;

  void SetUp() override
  {
    platform::gui::UseHeadlessDisplay(1024, 768);
    server.SetGenericEntry(4, 3, "Ann");
    server.SetGenericEntry(2, 5, "Dozing");
    ASSERT_EQ(CSiteMachineClient::Instance(), nullptr);
    CSiteMachineClient::CreateInstance(vesk_test::FastClientSettings(), nullptr, L"unit-office-select");
    site = CSiteMachineClient::Instance();
    site->SetOrvanPath(data.Path().wstring());
    site->ConnectToServer(L"Office", L"Velmora", L"127.0.0.1", server.Port());
    ASSERT_TRUE(velmora::test::ServeUntil([&] { return site->IsConnectedToServer(); }));
    const std::uint64_t now = _currentjavatime();
    recent = Join(L"Dozer 4", now - 3600000);
    old = Join(L"Grader 2", now - 30ull * 86400000);
  }
  void TearDown() override
  {
    for (auto* m : {recent.get(), old.get()})
      if (m)
        m->DisconnectFromServer();
    CSiteMachineClient::DestroyInstance();
    CMachineFactory::DestroyInstance();
  }
  // A machine with a host object, seen by the office with its position of `time`.
  std::unique_ptr<qelv_vesk::CVesk> Join(const wchar_t* name, std::uint64_t time)
  {
    auto machine = std::make_unique<qelv_vesk::CVesk>(vesk_test::FastClientSettings(), name);
    machine->ConnectToServer(name, L"Bulldozer", L"", L"127.0.0.1", server.Port());
    EXPECT_TRUE(velmora::test::ServeUntil([&] { return machine->IsConnectedToServer() && machine->ClientId() != 0; }));
    const std::vector<std::uint8_t> bytes = velmora::test::MachineFileBytes(name);
    machine->SetHostObject(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    const std::uint32_t id = machine->ClientId();
    EXPECT_TRUE(velmora::test::ServeUntil([&] { return velmora::test::SiteVirtualMachineOf(site, id) != nullptr; }))
        << "virtual machine";
    EXPECT_TRUE(velmora::test::ServeUntil([&] {
      qelv_vesk::CVeskListsLock lock(site);
      qelv_vesk::CVeskClient* client = site->GetVeskMachineFromClientId(id);
      qelv_vesk::VeskMachinePosition seen{};
      if (client && client->GetPosition(&seen) == 0 && seen.timeStamp == time)
        return true;
      machine->SetPosition(PositionOf(id, time));
      return false;
    }));
    return machine;
  }
};

TEST_F(SelectionOnSite, FiltersSortsAndHandsTheChosenMachinesToTheTransferPage)
{
  std::vector<std::uint32_t> recipients{999};
  CTarvelloClientSelectionDlg selection(&recipients);
  CTarvelloFileTransferDlg transfer(&recipients);
  CPropertySheet sheet;
  sheet.SetWizardMode();
  sheet.AddPage(&selection);
  sheet.AddPage(&transfer);
  ASSERT_TRUE(sheet.Create());
  velmora::test::PumpPages();

  // A week back by default: only the machine seen an hour ago.
  ASSERT_EQ(Ids(selection.Rows()), std::vector<std::uint32_t>{recent->ClientId()});
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(sheet.m_hWnd, ID_WIZNEXT))) << "nothing selected";

  auto choose = [&](int radio) {
    for (int id : {IDC_SELECT_ACTIVE_SINCE, IDC_SELECT_CONNECTED, IDC_SELECT_ALL})
      ::SendDlgItemMessageW(selection.m_hWnd, id, BM_SETCHECK, id == radio ? BST_CHECKED : BST_UNCHECKED, 0);
    selection.SendMessage(WM_COMMAND, MAKEWPARAM(radio, BN_CLICKED), 0);
  };
  choose(IDC_SELECT_ALL);
  ASSERT_EQ(selection.Rows().size(), 2u);
  VU21ListCtrl& list = selection.List();
  // Newest first: row 0 shows the recent machine whatever the rows' own order.
  auto shown = [&](int row) { return selection.Rows()[static_cast<size_t>(list.GetItemIndex(row))]; };
  EXPECT_EQ(shown(0).clientId, recent->ClientId());
  EXPECT_EQ(shown(1).clientId, old->ClientId());
  EXPECT_EQ(shown(1).name, CString(L"Grader 2"));
  EXPECT_EQ(shown(1).activity, CString(L"Dozing"));
  EXPECT_EQ(shown(1).operatorName, CString(L"Ann"));
  EXPECT_EQ(list.GetItemText(0, 0), CString(L"Dozer 4"));
  EXPECT_EQ(list.GetItemText(1, 4), CString(L"Ann"));
  EXPECT_EQ(selection.SortColumn(), -3);
  choose(IDC_SELECT_CONNECTED);
  EXPECT_EQ(selection.Rows().size(), 2u) << "both are connected";

  // Both rows chosen, the second first: Next hands them over in display order.
  list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
  list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  NMHDR click{list.m_hWnd, IDC_SELECT_LIST, static_cast<UINT>(NM_CLICK)};
  selection.SendMessage(WM_NOTIFY, IDC_SELECT_LIST, reinterpret_cast<LPARAM>(&click));
  velmora::test::PumpPages();
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(sheet.m_hWnd, ID_WIZNEXT)));
  sheet.PressButton(PSBTN_NEXT);
  EXPECT_EQ(recipients, (std::vector<std::uint32_t>{shown(0).clientId, shown(1).clientId}));
  EXPECT_EQ(sheet.GetActivePage(), &transfer);
  sheet.DestroyWindow();
}

// Header clicks sort by a column, a second click reverses it; a refill (a filter click) keeps the
// stored sort as it is rather than turning it round; rows chosen with the keyboard alone leave
// Next as it was until the list is clicked; without a recipient list Next stays on the page.
TEST_F(SelectionOnSite, HeaderClicksToggleTheSortAndARefillKeepsIt)
{
  CTarvelloClientSelectionDlg selection(nullptr);
  CPropertySheet sheet;
  sheet.SetWizardMode();
  sheet.AddPage(&selection);
  std::vector<std::uint32_t> unused;
  CTarvelloFileTransferDlg after(&unused);
  sheet.AddPage(&after);
  ASSERT_TRUE(sheet.Create());
  velmora::test::PumpPages();
  for (int id : {IDC_SELECT_ACTIVE_SINCE, IDC_SELECT_CONNECTED, IDC_SELECT_ALL})
    ::SendDlgItemMessageW(selection.m_hWnd, id, BM_SETCHECK, id == IDC_SELECT_ALL ? BST_CHECKED : BST_UNCHECKED, 0);
  auto refill = [&] { selection.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SELECT_ALL, BN_CLICKED), 0); };
  refill();
  VU21ListCtrl& list = selection.List();
  ASSERT_EQ(selection.Rows().size(), 2u);
  auto names = [&] {
    std::vector<std::wstring> shown;
    for (int row = 0; row < list.GetItemCount(); ++row)
      shown.push_back(list.GetItemText(row, 0).GetString());
    return shown;
  };
  using Names = std::vector<std::wstring>;
  EXPECT_EQ(names(), (Names{L"Dozer 4", L"Grader 2"})) << "newest first";
  refill();
  EXPECT_EQ(names(), (Names{L"Dozer 4", L"Grader 2"})) << "a refill keeps the order";

  auto clickHeader = [&](int column) {
    NMLISTVIEW click{};
    click.hdr = NMHDR{list.m_hWnd, static_cast<UINT_PTR>(IDC_SELECT_LIST), static_cast<UINT>(LVN_COLUMNCLICK)};
    click.iItem = -1;
    click.iSubItem = column;
    selection.SendMessage(WM_NOTIFY, IDC_SELECT_LIST, reinterpret_cast<LPARAM>(&click));
  };
  const struct {
    int column;
    Names shown;
    int stored;
  } clicks[] = {
      {2, {L"Grader 2", L"Dozer 4"}, 3},  // Last on, oldest first
      {2, {L"Dozer 4", L"Grader 2"}, 3},  // reversed
      {0, {L"Dozer 4", L"Grader 2"}, 1},  // Name ascending
      {0, {L"Grader 2", L"Dozer 4"}, 1},  // Name descending
  };
  for (const auto& c : clicks) {
    clickHeader(c.column);
    EXPECT_EQ(names(), c.shown) << c.column;
    EXPECT_EQ(selection.SortColumn(), c.stored) << c.column;
  }

  // Chosen with the keyboard: no click, no Next.
  list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  velmora::test::PumpPages();
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(sheet.m_hWnd, ID_WIZNEXT)));
  NMHDR click{list.m_hWnd, IDC_SELECT_LIST, static_cast<UINT>(NM_CLICK)};
  selection.SendMessage(WM_NOTIFY, IDC_SELECT_LIST, reinterpret_cast<LPARAM>(&click));
  velmora::test::PumpPages();
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(sheet.m_hWnd, ID_WIZNEXT)));
  sheet.PressButton(PSBTN_NEXT);
  velmora::test::PumpPages();
  EXPECT_EQ(sheet.GetActivePage(), &selection) << "no recipient list to fill";
  sheet.DestroyWindow();
}

// The machines chosen are the machines sent to: a header click that turns the rows round, and a
// filter that takes a machine listed above them away, leave the same machines chosen, and Next
// hands those over.
TEST_F(SelectionOnSite, TheChosenMachinesStayChosenWhenTheRowsMove)
{
  std::vector<std::uint32_t> recipients;
  CTarvelloClientSelectionDlg selection(&recipients);
  CTarvelloFileTransferDlg transfer(&recipients);
  CPropertySheet sheet;
  sheet.SetWizardMode();
  sheet.AddPage(&selection);
  sheet.AddPage(&transfer);
  ASSERT_TRUE(sheet.Create());
  velmora::test::PumpPages();
  auto choose = [&](int radio) {
    for (int id : {IDC_SELECT_ACTIVE_SINCE, IDC_SELECT_CONNECTED, IDC_SELECT_ALL})
      ::SendDlgItemMessageW(selection.m_hWnd, id, BM_SETCHECK, id == radio ? BST_CHECKED : BST_UNCHECKED, 0);
    selection.SendMessage(WM_COMMAND, MAKEWPARAM(radio, BN_CLICKED), 0);
  };
  VU21ListCtrl& list = selection.List();
  auto clickHeader = [&](int column) {
    NMLISTVIEW click{};
    click.hdr =
        NMHDR{list.m_hWnd, static_cast<UINT_PTR>(IDC_SELECT_LIST), static_cast<UINT>(LVN_COLUMNCLICK)};
    click.iItem = -1;
    click.iSubItem = column;
    selection.SendMessage(WM_NOTIFY, IDC_SELECT_LIST, reinterpret_cast<LPARAM>(&click));
  };
  auto chosen = [&] {
    std::vector<std::uint32_t> ids;
    POSITION pos = list.GetFirstSelectedItemPosition();
    while (pos) {
      const int index = list.GetItemIndex(list.GetNextSelectedItem(pos));
      if (index >= 0 && index < static_cast<int>(selection.Rows().size()))
        ids.push_back(selection.Rows()[static_cast<size_t>(index)].clientId);
    }
    return ids;
  };
  const std::uint32_t dozer = recent->ClientId(), grader = old->ClientId();
  choose(IDC_SELECT_ALL);
  ASSERT_EQ(list.GetItemText(1, 0), CString(L"Grader 2")); // newest first
  list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
  ASSERT_EQ(chosen(), std::vector<std::uint32_t>{grader});

  clickHeader(2); // oldest first: the grader on top
  ASSERT_EQ(list.GetItemText(0, 0), CString(L"Grader 2"));
  EXPECT_EQ(chosen(), std::vector<std::uint32_t>{grader}) << "a header click";

  list.SetItemState(-1, 0, LVIS_SELECTED);
  list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED); // the dozer, under the grader
  ASSERT_EQ(chosen(), std::vector<std::uint32_t>{dozer});
  choose(IDC_SELECT_ACTIVE_SINCE); // a week back: the grader is no longer listed
  ASSERT_EQ(selection.Rows().size(), 1u);
  EXPECT_EQ(chosen(), std::vector<std::uint32_t>{dozer}) << "a filter without the machine above";
  choose(IDC_SELECT_ALL); // the grader back above it
  EXPECT_EQ(chosen(), std::vector<std::uint32_t>{dozer}) << "a filter with a machine above";

  NMHDR click{list.m_hWnd, IDC_SELECT_LIST, static_cast<UINT>(NM_CLICK)};
  selection.SendMessage(WM_NOTIFY, IDC_SELECT_LIST, reinterpret_cast<LPARAM>(&click));
  velmora::test::PumpPages();
  sheet.PressButton(PSBTN_NEXT);
  EXPECT_EQ(recipients, std::vector<std::uint32_t>{dozer});
  sheet.DestroyWindow();
}

} // namespace

// The site connections list over a site client whose lists the test fills: cell texts (position
// quality, coordinate captions, transfer progress), the three client switches, sorting by header
// clicks and after a restart, the selection kept across refreshes, the disconnected state, the
// fields that need an open project, the cell colours, and the layout tracking.
#include "velmora/tests/site/SiteListFixture.h"

#include "velmora/resources/SiteConnectionsResource.h"
#include "vesk/data/SiteLists.h"
#include "vesk/data/Tasks.h"
#include "tessam/GeoLine.h"
#include "tessam/road/GeoRoad.h"

#include <algorithm>
#include <cmath>

namespace {

using connections::ColumnCaption;
using connections::PositionQualityText;
using connections::TransferProgressText;
using sitetest::ClientSpec;
using sitetest::Pump;

TEST(ConnectionCells, PositionQualityFollowsTheFlagsInOrder)
{
  const struct {
    uint32_t flags;
    const wchar_t* text;
  } cases[] = {
      {0x1 | 0x80000 | 0x100000, L"RTK Initialized + PZGPS"},
      {0x1 | 0x80000 | 0x40000, L"RTK Initialized!"},
      {0x1 | 0x40000 | 0x20000, L"RTK initializing..."},
      {0x1 | 0x20000 | 0x10000, L"DGPS"},
      {0x1 | 0x10000, L"Autonomous"},
      {0x1, L"No position"},
      {0x2 | 0x80000, L"Tracking"},
      {0x1 | 0x2, L"No position"}, // the receiver wins over the total station
      {0x80000, L""},
      {0, L""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(std::wstring(PositionQualityText(c.flags).GetString()), c.text) << std::hex << c.flags;
}

TEST(ConnectionCells, TransferProgressAndCoordinateCaptions)
{
  const struct {
    int32_t progress;
    const wchar_t* text;
  } progress[] = {{0, L""}, {1, L"1%"}, {99, L"99%"}, {100, L"Transfer Completed"}, {101, L"Transfer Cancelled"}};
  for (const auto& c : progress)
    EXPECT_EQ(std::wstring(TransferProgressText(c.progress).GetString()), c.text) << c.progress;

  const struct {
    int mode;
    const wchar_t* north;
    const wchar_t* east;
    const wchar_t* elevation;
  } modes[] = {{0, L"North", L"East", L"Elevation"}, {1, L"East", L"North", L"Elevation"},
               {2, L"X", L"Y", L"Z"},                 {3, L"X", L"Y", L"Z"},
               {7, L"North", L"East", L"Elevation"}};
  for (const auto& m : modes) {
    EXPECT_EQ(ColumnCaption(15, m.mode), CString(m.north)) << m.mode;
    EXPECT_EQ(ColumnCaption(16, m.mode), CString(m.east)) << m.mode;
    EXPECT_EQ(ColumnCaption(17, m.mode), CString(m.elevation)) << m.mode;
  }
  EXPECT_EQ(ColumnCaption(0, 0), CString());
  EXPECT_EQ(ColumnCaption(21, 2), CString(L"Transfer Progress"));
  EXPECT_EQ(ColumnCaption(23, 0), CString());
}

class ConnectionsList : public sitetest::SiteListFixture {
protected:
  // A machine, an office program, a phone, a gateway, a client of unknown type, one without an
  // address, and this program itself (id 0 in a site client that is not connected).
  void AddTheSite()
  {
    AddClient({7, L"Dozer 7", 1, L"Bulldozer", "10.0.0.7:5000"});
    AddClient({8, L"Office", 1, L"Velmora", "10.0.0.8:5000"});
    AddClient({9, L"Phone", 1, L"iPhone", "10.0.0.9:5000"});
    AddClient({10, L"Gateway", 2, L"Repeater", "10.0.0.10:80"});
    AddClient({11, L"Mystery", 5, L"", "10.0.0.11:1"});
    AddClient({12, L"Silent", 1, L"Grader", ""});
    AddClient({0, L"Self", 1, L"Velmora", "10.0.0.1:1"});
  }
  void ConnectProject()
  {
    chatProject = Lorvik::CChatProject::CreateInstance(L"ChatProject");
    ASSERT_TRUE(chatProject->InitProject(L"list.qj3", L"/site/list.qj3"));
    ASSERT_TRUE(chatProject->AddClient(ClientDetails{L"self", 0, L""}));
    ASSERT_TRUE(chatProject->AddClient(ClientDetails{L"Dozer 7", 7, L"10.0.0.7"}));
    project = &projectFile;
    chat = chatProject.get();
  }
  const VeskConfigData& Row(uint32_t id)
  {
    for (const VeskConfigData& row : list->Rows())
      if (row.clientId == id)
        return row;
    static const VeskConfigData none;
    ADD_FAILURE() << "no row for client " << id;
    return none;
  }

  CQJ3File projectFile;
  Lorvik::CSmartPtr<Lorvik::CChatProject> chatProject;
};

TEST_F(ConnectionsList, TheThreeSwitchesFilterClientsByKind)
{
  AddTheSite();
  const struct {
    bool software, machines, hardware;
    std::vector<std::wstring> shown; // in the site's order (no sort)
  } cases[] = {
      {true, true, true, {L"Dozer 7", L"Office", L"Phone", L"Gateway", L"Mystery"}},
      {false, true, true, {L"Dozer 7", L"Phone", L"Gateway", L"Mystery"}},
      {true, false, true, {L"Office", L"Gateway", L"Mystery"}}, // a phone counts as a machine here
      {true, true, false, {L"Dozer 7", L"Office", L"Phone", L"Mystery"}},
      {false, false, false, {L"Mystery"}},
  };
  for (const auto& c : cases) {
    layout.showSoftwareClients = c.software;
    layout.showMachineClients = c.machines;
    layout.showHardwareClients = c.hardware;
    if (!list)
      Open();
    list->Refresh();
    EXPECT_EQ(Names(), c.shown) << c.software << c.machines << c.hardware;
    EXPECT_EQ(list->GetItemCount(), static_cast<int>(c.shown.size()));
  }
  EXPECT_EQ(Row(11).typeText, CString()); // a type of no name
  EXPECT_EQ(Row(11).ipText, CString(L"10.0.0.11"));
}

TEST_F(ConnectionsList, WithNoClientsShownTheListIsEmptyAndUnmarked)
{
  AddClient({12, L"Silent", 1, L"Grader", ""});
  Open();
  EXPECT_TRUE(list->Rows().empty());
  EXPECT_EQ(list->GetSelectionMark(), -1);
}

TEST_F(ConnectionsList, HeaderClicksSortAscendingDescendingAndAStoredSortIsReappliedOnRestart)
{
  AddClient({1, L"bravo", 1, L"Dozer", "10.0.0.3:1"});
  AddClient({2, L"Alpha", 1, L"Dozer", "10.0.0.1:1"});
  AddClient({3, L"charlie", 1, L"Dozer", "10.0.0.2:1"});
  AddClient({4, L"alpha", 1, L"Dozer", "10.0.0.4:1"}); // equal to "Alpha" when lower-cased
  Open();
  using Names_ = std::vector<std::wstring>;
  list->OnColumnClick(1);
  EXPECT_EQ(Names(), (Names_{L"Alpha", L"alpha", L"bravo", L"charlie"}));
  list->OnColumnClick(1);
  EXPECT_EQ(Names(), (Names_{L"charlie", L"bravo", L"alpha", L"Alpha"}));
  list->OnColumnClick(1); // equal texts in their positions again: "alpha" now comes first
  EXPECT_EQ(Names(), (Names_{L"alpha", L"Alpha", L"bravo", L"charlie"}));
  list->OnColumnClick(2); // another column starts ascending
  EXPECT_EQ(Names(), (Names_{L"Alpha", L"charlie", L"bravo", L"alpha"}));
  list->OnColumnClick(2);
  EXPECT_EQ(Names(), (Names_{L"alpha", L"bravo", L"charlie", L"Alpha"}));
  EXPECT_EQ(layout.GetColumn(2).sortMark, 0);
  EXPECT_EQ(layout.GetColumn(1).sortMark, -1);

  // The stored sort (column 2, next ascending) is applied again, and the sort then inverts.
  list->DestroyWindow();
  list.reset();
  Open();
  EXPECT_EQ(Names(), (Names_{L"Alpha", L"charlie", L"bravo", L"alpha"}));
  EXPECT_EQ(list->Sorter().sortColumn, 2);
  list->OnColumnClick(2);
  EXPECT_EQ(Names(), (Names_{L"alpha", L"bravo", L"charlie", L"Alpha"}));
}

TEST_F(ConnectionsList, TheMarkedClientStaysMarkedWhenItsRowMovesAndGoesWithIt)
{
  AddClient({1, L"b", 1, L"Dozer", "10.0.0.1:1"});
  AddClient({2, L"c", 1, L"Dozer", "10.0.0.2:1"});
  Open();
  list->OnColumnClick(1);
  list->SetSelectionMark(1); // "c"
  AddClient({3, L"a", 1, L"Dozer", "10.0.0.3:1"});
  list->Refresh();
  ASSERT_EQ(Names(), (std::vector<std::wstring>{L"a", L"b", L"c"}));
  EXPECT_EQ(list->GetSelectionMark(), 2);
  {
    qelv_vesk::CVeskListsLock lock(&site);
    sitetest::ListWriter::Remove(*site.Clients(), 2);
  }
  list->Refresh();
  EXPECT_EQ(list->GetSelectionMark(), -1);
}

// The selected rows are clients, not places in the list: a refresh that brings a client in above
// them or takes one away, and a header click, leave the same clients selected, so what is sent to
// the selection or cancelled there goes to the clients the user picked.
TEST_F(ConnectionsList, TheSelectedClientsStaySelectedWhenTheirRowsMove)
{
  AddClient({1, L"b", 1, L"Dozer", "10.0.0.1:1"});
  AddClient({2, L"d", 1, L"Dozer", "10.0.0.2:1"});
  AddClient({4, L"f", 1, L"Dozer", "10.0.0.4:1"});
  Open();
  list->OnColumnClick(1); // b, d, f
  auto selectedIds = [&] {
    std::vector<uint32_t> ids;
    for (const VeskConfigData& row : list->GetSelectedRows())
      ids.push_back(row.clientId);
    std::sort(ids.begin(), ids.end());
    return ids;
  };
  list->SetItemState(-1, 0, LVIS_SELECTED);
  list->SetItemState(1, LVIS_SELECTED, LVIS_SELECTED); // d
  list->SetItemState(2, LVIS_SELECTED, LVIS_SELECTED); // f
  ASSERT_EQ(selectedIds(), (std::vector<uint32_t>{2, 4}));

  AddClient({3, L"a", 1, L"Dozer", "10.0.0.3:1"});
  list->Refresh(); // a, b, d, f
  EXPECT_EQ(selectedIds(), (std::vector<uint32_t>{2, 4})) << "a client listed above them";
  EXPECT_EQ(list->GetSelectedCount(), 2u);

  {
    qelv_vesk::CVeskListsLock lock(&site);
    sitetest::ListWriter::Remove(*site.Clients(), 3);
    sitetest::ListWriter::Remove(*site.Clients(), 1);
  }
  list->Refresh(); // d, f
  EXPECT_EQ(selectedIds(), (std::vector<uint32_t>{2, 4})) << "clients above them gone";

  {
    qelv_vesk::CVeskListsLock lock(&site);
    sitetest::ListWriter::Remove(*site.Clients(), 2);
  }
  list->Refresh(); // f
  EXPECT_EQ(selectedIds(), (std::vector<uint32_t>{4})) << "a selected client gone";
  EXPECT_EQ(list->GetSelectedCount(), 1u);

  AddClient({5, L"g", 1, L"Dozer", "10.0.0.5:1"});
  AddClient({6, L"e", 1, L"Dozer", "10.0.0.6:1"});
  list->Refresh(); // e, f, g
  EXPECT_EQ(selectedIds(), (std::vector<uint32_t>{4}));
  list->OnColumnClick(1); // g, f, e
  EXPECT_EQ(selectedIds(), (std::vector<uint32_t>{4})) << "a header click";
  list->OnColumnClick(1); // e, f, g
  list->SetItemState(-1, 0, LVIS_SELECTED);
  list->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED); // e
  list->SetSelectionMark(0);
  list->OnColumnClick(1); // g, f, e
  EXPECT_EQ(selectedIds(), (std::vector<uint32_t>{6})) << "a header click";
  EXPECT_EQ(list->GetSelectionMark(), 2) << "the clicked row goes with its client";
}

TEST_F(ConnectionsList, DisconnectionEmptiesTheListUntilTheNextConnection)
{
  AddTheSite();
  Open();
  ASSERT_FALSE(list->Rows().empty());
  frame->NotifyCallbacks(WM_VESK_SERVER_DISCONNECTED, 0);
  EXPECT_TRUE(list->IsDisconnected());
  EXPECT_TRUE(list->Rows().empty());
  EXPECT_EQ(list->GetItemCount(), 0);
  EXPECT_EQ(list->caption, CString(L"Tarvello3D clients (no connection)"));
  list->caption = L"unchanged";
  frame->NotifyCallbacks(WM_VESK_SERVER_DISCONNECTED, 0);
  frame->NotifyCallbacks(::RegisterWindowMessageW(L"RasDialDisconnected"), 0);
  frame->NotifyCallbacks(WM_VESK_MACHINE_POSITION_UPDATED, 7);
  frame->NotifyCallbacks(WM_VESK_CLIENT_LIST_UPDATED, 0);
  EXPECT_EQ(list->caption, CString(L"unchanged"));
  EXPECT_TRUE(list->Rows().empty());

  frame->NotifyCallbacks(WM_VESK_SERVER_CONNECTED, 0);
  EXPECT_FALSE(list->IsDisconnected());
  EXPECT_EQ(list->caption, CString(L"Tarvello3D clients ()")); // the server's name: none here
  EXPECT_EQ(list->Rows().size(), 5u);
}

TEST_F(ConnectionsList, NamesPositionChatAndOffersNeedAnOpenProject)
{
  AddTheSite();
  {
    qelv_vesk::CVeskListsLock lock(&site);
    sitetest::ListWriter::Add(*site.Operators(), 3, L"Ann");
    sitetest::ListWriter::Add(*site.Tasks(), 4, L"Strip topsoil");
    sitetest::ListWriter::Add(*site.Delays(), 5, L"Rain");
    sitetest::ListWriter::Add(*site.Activities(), 6, L"Push");
    sitetest::ListWriter::Add(*site.Materials(), 2, L"Clay");
  }
  qelv_vesk::VeskMachinePosition p{};
  p.operatorId = 3;
  p.assignedTaskId = 4;
  p.delayId = 5;
  p.activityId = 6;
  p.materialId = 2;
  p.timeStamp = 1700000000000;
  p.northing = 1000.0;
  p.easting = 2000.0;
  p.elevation = 30.0;
  p.logFlags = 0x1 | 0x20000;
  p.statusFlags = 0x2000;
  SetPosition(7, p);

  Open(); // no project: identity and the position's flags only
  const VeskConfigData& bare = Row(7);
  EXPECT_EQ(bare.name, CString(L"Dozer 7"));
  EXPECT_EQ(bare.qualityFlags, 0x20001u);
  EXPECT_EQ(bare.statusFlags, 0x2000u);
  EXPECT_FALSE(bare.HasPosition());
  EXPECT_EQ(bare.operatorName, CString());
  EXPECT_FALSE(bare.canMessage || bare.canRemote || bare.canMonitor3D);
  for (int column : {15, 16, 17, 18, 19})
    EXPECT_EQ(list->ColumnText(bare, column), CString()) << column;
  EXPECT_EQ(list->ColumnText(bare, 14), CString(L"DGPS"));

  ConnectProject();
  list->project = project;
  list->chat = chat;
  list->Refresh();
  const VeskConfigData& row = Row(7);
  EXPECT_EQ(row.operatorName, CString(L"Ann"));
  EXPECT_EQ(row.taskName, CString(L"Strip topsoil"));
  EXPECT_EQ(row.activityText, CString(L"Rain")); // the delay wins over the activity
  EXPECT_EQ(row.materialName, CString(L"Clay"));
  EXPECT_EQ(row.lastChat, CString()); // nothing said yet
  EXPECT_TRUE(row.HasPosition());
  EXPECT_NE(list->ColumnText(row, 15), CString());
  EXPECT_EQ(list->ColumnText(row, 18), CString()); // no alignment in the project
  EXPECT_EQ(list->ColumnText(row, 19), CString());

  const struct {
    uint32_t id;
    bool message, remote, monitor;
  } offers[] = {{7, true, true, true}, {8, true, false, false}, {9, true, true, true}, {10, false, true, false},
                {11, false, false, false}};
  for (const auto& o : offers) {
    const VeskConfigData& r = Row(o.id);
    EXPECT_EQ(r.canMessage, o.message) << o.id;
    EXPECT_EQ(r.canRemote, o.remote) << o.id;
    EXPECT_EQ(r.canMonitor3D, o.monitor) << o.id;
  }
}

TEST_F(ConnectionsList, AvoidanceRowsAreRedAndUnreadChatMarksTheProgressCellGreen)
{
  AddClient({7, L"Dozer 7", 1, L"Bulldozer", "10.0.0.7:5000"});
  AddClient({8, L"Grader", 1, L"Grader", "10.0.0.8:5000"});
  qelv_vesk::VeskMachinePosition p{};
  p.statusFlags = 0x2000;
  SetPosition(7, p);
  Open();
  frame->MarkUnread(7);
  frame->MarkUnread(8);
  const int dozer = Row(7).clientId == list->Rows()[0].clientId ? 0 : 1;
  auto colour = [&](int item, int sub, bool& changed) {
    NMLVCUSTOMDRAW cd{};
    cd.nmcd.dwItemSpec = static_cast<DWORD_PTR>(item);
    cd.iSubItem = sub;
    cd.clrTextBk = CLR_DEFAULT;
    changed = list->SubItemHookB(&cd);
    return cd.clrTextBk;
  };
  bool changed = false;
  EXPECT_EQ(colour(dozer, 1, changed), RGB(255, 0, 0));
  EXPECT_TRUE(changed);
  EXPECT_EQ(colour(dozer, 21, changed), RGB(255, 0, 0)); // red wins over the unread mark
  EXPECT_EQ(colour(1 - dozer, 21, changed), RGB(63, 255, 63));
  colour(1 - dozer, 20, changed);
  EXPECT_FALSE(changed);
}

TEST_F(ConnectionsList, ColumnWidthsAndMovesAreKeptInTheLayout)
{
  Open();
  list->OnColumnWidthChanged(5, 140);
  EXPECT_EQ(layout.GetColumn(5).width, 140);
  // Column 2 dragged to position 5: positions 3-5 shift left; then back to 1: 1 shifts right.
  list->OnColumnMoved(2, 5);
  std::vector<int> positions;
  for (int c = 0; c < 7; ++c)
    positions.push_back(layout.GetColumn(c).order);
  EXPECT_EQ(positions, (std::vector<int>{0, 1, 5, 2, 3, 4, 6}));
  list->OnColumnMoved(2, 1);
  positions.clear();
  for (int c = 0; c < 7; ++c)
    positions.push_back(layout.GetColumn(c).order);
  EXPECT_EQ(positions, (std::vector<int>{0, 2, 1, 3, 4, 5, 6}));
}

TEST_F(ConnectionsList, TheListIsAReportWithGridLinesDragAndFullRowSelection)
{
  Open();
  EXPECT_TRUE(list->GetStyle() & LVS_OWNERDATA);
  EXPECT_EQ(list->GetStyle() & LVS_TYPEMASK, static_cast<DWORD>(LVS_REPORT));
  const DWORD ex = list->GetExtendedStyle();
  EXPECT_TRUE((ex & LVS_EX_GRIDLINES) && (ex & LVS_EX_HEADERDRAGDROP) && (ex & LVS_EX_FULLROWSELECT));
  // The window's own extended style keeps none of them (0x20 there is transparency to the mouse).
  EXPECT_EQ(list->GetExStyle() & 0x31u, 0u);
  EXPECT_EQ(list->GetHeaderCtrl()->GetItemCount(), 23);
  EXPECT_EQ(list->GetColumnWidth(0), 0);
  EXPECT_EQ(list->GetColumnWidth(1), 100);
}

// A machine on the project's current alignment shows its station and its offset from the centre
// line: a straight road of 200 m running north from N 10000 E 20000 at station 1000.
TEST_F(ConnectionsList, AMachineOnTheCurrentAlignmentShowsItsStationAndOffset)
{
  ConnectProject();
  auto* road = new CGeoRoad;
  road->SetPOBInfo(1000.0, 10000.0, 20000.0, 20.0, false);
  CGeoLine line(CGeoPoint(10000.0, 20000.0, 0.0), CGeoPoint(10200.0, 20000.0, 0.0));
  road->AddHorizontal(georoad_HorzLine, &line);
  road->AddVertical(georoad_VertPoint, 1000.0, 100.0, 0.0, nullptr);
  road->AddVertical(georoad_VertPoint, road->EndStationHorizontal(), 100.0, 0.0, nullptr);
  projectFile.AddAlignment(road, 0xFFFF, 0x100, 0, 0);
  projectFile.SetCurrentAlignmentIndex(0);

  const struct {
    uint32_t id;
    double north, east;
    double station, offset; // |offset|: the side's sign is the road's convention
  } machines[] = {{7, 10050.0, 20005.0, 1050.0, 5.0}, {13, 10150.0, 19997.0, 1150.0, 3.0}};
  for (const auto& m : machines) {
    AddClient({m.id, m.id == 7 ? L"Dozer 7" : L"Dozer 13", 1, L"Bulldozer", "10.0.0.7:5000"});
    qelv_vesk::VeskMachinePosition p{};
    p.timeStamp = 1700000000000;
    p.northing = m.north;
    p.easting = m.east;
    p.elevation = 100.0;
    SetPosition(m.id, p);
  }
  Open();
  for (const auto& m : machines) {
    const VeskConfigData& row = Row(m.id);
    EXPECT_NEAR(row.station, m.station, 1e-6) << m.id;
    EXPECT_NEAR(std::fabs(row.offset), m.offset, 1e-6) << m.id;
    EXPECT_NE(list->ColumnText(row, 18), CString()) << m.id;
    EXPECT_NE(list->ColumnText(row, 19), CString()) << m.id;
  }
  EXPECT_LT(Row(7).offset * Row(13).offset, 0.0) << "the two lie on either side";
}

// The "Transfer Progress" cell of a running transfer is drawn by the list: the per-cent text and
// a bar filled to the per cent; finished, cancelled or without a file, the control draws it.
TEST_F(ConnectionsList, ARunningTransferDrawsItsProgressBarInTheCell)
{
  AddClient({7, L"Dozer 7", 1, L"Bulldozer", "10.0.0.7:5000"});
  Open();
  ASSERT_EQ(list->Rows().size(), 1u);
  auto& row = const_cast<VeskConfigData&>(list->Rows()[0]);
  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 300, 20);
  HGDIOBJ old = ::SelectObject(dc, bitmap);
  auto paint = [&](const wchar_t* file, int32_t progress) {
    row.transferFile = file;
    row.transferProgress = progress;
    RECT all{0, 0, 300, 20};
    HBRUSH grey = ::CreateSolidBrush(RGB(128, 128, 128));
    ::FillRect(dc, &all, grey);
    ::DeleteObject(grey);
    NMLVCUSTOMDRAW cd{};
    cd.nmcd.hdc = dc;
    cd.nmcd.rc = RECT{0, 0, 300, 20};
    cd.nmcd.dwItemSpec = 0;
    cd.iSubItem = 21;
    return list->OnSubItemPrePaint(&cd);
  };
  const struct {
    const wchar_t* file;
    int32_t progress;
    bool drawn;
  } cases[] = {{L"road.QJ3", 50, true}, {L"road.QJ3", 100, false}, {L"road.QJ3", 101, false},
               {L"road.QJ3", 0, false},  {L"", 50, false}};
  for (const auto& c : cases)
    EXPECT_EQ(paint(c.file, c.progress) == CDRF_SKIPDEFAULT, c.drawn) << c.progress << " " << std::wstring(c.file);

  // Half full: the bar's left part in the text colour, its right part in the window colour.
  ASSERT_EQ(paint(L"road.QJ3", 50), CDRF_SKIPDEFAULT);
  const COLORREF text = ::GetSysColor(COLOR_WINDOWTEXT), window = ::GetSysColor(COLOR_WINDOW);
  ASSERT_NE(text, window);
  // From inside the frame's right edge leftwards: the empty part, then the filled part up to the
  // frame's left edge.
  EXPECT_EQ(::GetPixel(dc, 297, 10), text) << "the frame's right edge";
  int x = 296, empty = 0, filled = 0;
  for (; x > 0 && ::GetPixel(dc, x, 10) == window; --x)
    ++empty;
  for (; x > 0 && ::GetPixel(dc, x, 10) == text; --x)
    ++filled;
  EXPECT_GT(x, 20) << "the per-cent text lies left of the bar";
  EXPECT_NEAR(static_cast<double>(filled) / (filled + empty), 0.5, 0.05);
  ::SelectObject(dc, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
  ::ReleaseDC(nullptr, screen);
}

} // namespace

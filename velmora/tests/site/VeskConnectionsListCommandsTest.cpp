// The connections list's commands: the context menu for one and for several rows, the
// double-click targets, a hardware client's web page, the property-sheet bookkeeping, sending
// a chosen file to the selected clients, and the remote connection, which opens the manager's
// remote view of each selected client that allows one (against the scripted site server and a
// frame buffer peer behind its proxy answer).
#include "velmora/tests/site/SiteListFixture.h"

#include "platform/gui/Input.h"

#include "testsupport/VncPeer.h"
#include "velmora/StringManager.h"
#include "velmora/resources/SiteConnectionsResource.h"
#include "velmora/site/TarvelloClientPropertySheet.h"
#include "velmora/tests/PlanViewFixture.h"
#include "velmora/tests/site/SiteFrameFixture.h"

#include <cmath>

namespace {

using sitetest::Pump;
using testsupport::ServeUntil;

class ConnectionsListCommands : public sitetest::SiteListFixture {
protected:
  void SetUp() override
  {
    SiteListFixture::SetUp();
    chatProject = Lorvik::CChatProject::CreateInstance(L"ChatProject");
    ASSERT_TRUE(chatProject->InitProject(L"list.qj3", L"/site/list.qj3"));
    project = &projectFile;
    chat = chatProject.get();
    AddClient({7, L"Dozer 7", 1, L"Bulldozer", "10.0.0.7:5000"});
    AddClient({8, L"Office", 1, L"Velmora", "10.0.0.8:5000"});
    AddClient({10, L"Gateway", 2, L"Repeater", "10.0.0.10:80"});
    qelv_vesk::VeskMachinePosition p{};
    p.timeStamp = 1700000000000;
    p.northing = 100.0;
    p.easting = 200.0;
    p.elevation = 10.0;
    SetPosition(7, p);
    Open();
    list->OnColumnClick(1); // by name: Dozer 7, Gateway, Office
  }
  std::vector<UINT> MenuFor(const std::vector<int>& selected, int mark)
  {
    list->SetItemState(-1, 0, LVIS_SELECTED);
    for (int row : selected)
      list->SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    list->SetSelectionMark(mark);
    CMenu menu;
    std::vector<UINT> items;
    if (CMenu* popup = list->MakeContextMenu(menu))
      for (int i = 0; i < static_cast<int>(popup->GetMenuItemCount()); ++i)
        items.push_back(popup->GetMenuItemID(i));
    return items;
  }
  void SetTransfer(uint32_t id, const wchar_t* file, int32_t progress)
  {
    for (const VeskConfigData& row : list->Rows())
      if (row.clientId == id) {
        auto& r = const_cast<VeskConfigData&>(row);
        r.transferFile = file;
        r.transferProgress = progress;
      }
  }

  CQJ3File projectFile;
  Lorvik::CSmartPtr<Lorvik::CChatProject> chatProject;
};

TEST_F(ConnectionsListCommands, TheMenuOffersWhatTheClickedRowAndTheSelectionAllow)
{
  const UINT remote = ID_CONNECTION_REMOTE, centre = ID_CONNECTION_CENTER_PLAN, sheet = ID_CONNECTION_MESSAGING,
             cancel = ID_CONNECTION_CANCEL_TRANSFER, monitor = ID_CONNECTION_MONITOR_3D;
  SetTransfer(7, L"road.qj3", 40);
  SetTransfer(8, L"road.qj3", 100);
  const struct {
    const char* what;
    std::vector<int> selected;
    int mark;
    std::vector<UINT> items;
  } cases[] = {
      {"a machine with a position and a running transfer", {0}, 0, {remote, centre, sheet, cancel, monitor}},
      {"a gateway: remote only", {1}, 1, {remote}},
      {"an office program whose transfer has ended", {2}, 2, {sheet}},
      {"several rows: no cancel, no 3D", {0, 2}, 0, {remote, centre, sheet}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MenuFor(c.selected, c.mark), c.items) << c.what;
  list->SetSelectionMark(-1);
  CMenu menu;
  EXPECT_EQ(list->MakeContextMenu(menu), nullptr);

  // A right click on a row tracks the menu of that row.
  MenuFor({1}, 1);
  CRect cell;
  list->GetSubItemRect(1, 1, LVIR_BOUNDS, cell);
  CPoint screen = cell.CenterPoint();
  list->ClientToScreen(&screen);
  platform::gui::InjectClick(screen.x, screen.y, platform::gui::MouseEvent::RightDown);
  sitetest::Pump();
  EXPECT_EQ(list->tracked, std::vector<UINT>{remote});
}

// The menu of a right click is the menu of the highlighted row clicked: a Ctrl click that took
// the highlight away from the row clicked before leaves that row the selection mark, but neither
// its items (Cancel, Monitor 3D) nor its client go with the menu of another row, nor with a Ctrl
// right click below the rows, which leaves the highlight as it was.
TEST_F(ConnectionsListCommands, ARightClickTracksTheMenuOfTheHighlightedRowClicked)
{
  const auto click = [this](int row, platform::gui::MouseEvent button, bool control) {
    CRect cell;
    if (row >= 0) {
      list->GetSubItemRect(row, 1, LVIR_BOUNDS, cell);
    } else {
      list->GetClientRect(&cell);
      cell.top = cell.bottom - 16;
    }
    CPoint screen = cell.CenterPoint();
    list->ClientToScreen(&screen);
    if (control)
      platform::gui::InjectKey(VK_CONTROL, true);
    platform::gui::InjectClick(screen.x, screen.y, button);
    if (control)
      platform::gui::InjectKey(VK_CONTROL, false);
    sitetest::Pump();
  };
  const struct {
    const char* what;
    int row; // -1: below the rows
    bool control;
    std::vector<UINT> tracked;
    int clicked;
  } cases[] = {
      {"on the highlighted Gateway", 1, false, {ID_CONNECTION_REMOTE}, 1},
      {"with Ctrl below the rows", -1, true, {}, -1},
  };
  SetTransfer(7, L"road.qj3", 40);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    click(0, platform::gui::MouseEvent::LeftDown, false); // Dozer 7
    click(1, platform::gui::MouseEvent::LeftDown, true);  // and Gateway
    click(0, platform::gui::MouseEvent::LeftDown, true);  // Gateway alone
    ASSERT_EQ(list->GetSelectedCount(), 1u);
    ASSERT_TRUE(list->GetItemState(1, LVIS_SELECTED));
    list->tracked.clear();
    click(c.row, platform::gui::MouseEvent::RightDown, c.control);
    EXPECT_EQ(list->tracked, c.tracked);
    if (!c.tracked.empty()) {
      EXPECT_EQ(list->ClickedRow(), c.clicked);
    }
  }
}

TEST_F(ConnectionsListCommands, DoubleClicksChooseTheSheetPageOrTheWebPage)
{
  list->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  const struct {
    int column;
    int page;
  } cases[] = {{19, 0}, {20, 0}, {21, 1}};
  const VeskConfigData row = list->GetSelectedRows().front();
  for (const auto& c : cases) {
    list->DoubleClick(0, c.column);
    EXPECT_EQ(list->ClickedRow(), 0);
    // The client's sheet opens on the page the cell chose and the page is consumed; a second
    // double click while it is open opens nothing and keeps its page for the next opening.
    ASSERT_EQ(list->OpenSheets(), std::vector<uint32_t>{row.clientId}) << c.column;
    EXPECT_EQ(list->SheetPage(), -1) << c.column;
    HWND window = ::FindWindowW(nullptr, row.name.GetString());
    auto* sheet = dynamic_cast<CTarvelloClientPropertySheet*>(CWnd::FromHandlePermanent(window));
    ASSERT_NE(sheet, nullptr) << c.column;
    EXPECT_EQ(sheet->GetActiveIndex(), c.page) << c.column;
    list->DoubleClick(0, c.column);
    EXPECT_EQ(list->OpenSheets().size(), 1u);
    EXPECT_EQ(list->SheetPage(), c.page) << c.column;
    // Closed, it frees the client (the sheet deletes itself).
    sheet->DestroyWindow();
    EXPECT_TRUE(list->OpenSheets().empty()) << c.column;
  }

  // Ctrl + double click on "IP": a gateway's page through its address; nothing for a machine.
  frame->AddRecord(10, 2, 0x0A00000A);
  frame->AddRecord(7, 1, 0x0A000007);
  NMLVKEYDOWN key{};
  key.wVKey = VK_CONTROL;
  sitetest::Notify(frame->m_hWnd, list->m_hWnd, 578, LVN_KEYDOWN, key);
  list->DoubleClick(0, 2);
  EXPECT_TRUE(list->opened.empty());
  list->DoubleClick(1, 2);
  EXPECT_EQ(list->opened, std::vector<std::wstring>{L"http://10.0.0.10/"});
}

// With Dozer 7 and Office both highlighted, the menu of a right click on Office is Office's: its
// "Messaging and file transfer..." opens Office's sheet, as a double click on Office's transfer
// cell does, never Dozer 7's, whose messages and files would go to the other machine.
TEST_F(ConnectionsListCommands, TheSheetOfTheMenuIsTheClickedRowsAmongSeveral)
{
  const std::vector<UINT> items = MenuFor({0, 2}, 2);
  ASSERT_NE(std::find(items.begin(), items.end(), static_cast<UINT>(ID_CONNECTION_MESSAGING)), items.end());
  list->SendMessage(WM_COMMAND, ID_CONNECTION_MESSAGING, 0);
  sitetest::Pump();
  EXPECT_EQ(list->OpenSheets(), std::vector<uint32_t>{8});
  for (const wchar_t* name : {L"Office", L"Dozer 7"})
    if (HWND window = ::FindWindowW(nullptr, name))
      if (CWnd* sheet = CWnd::FromHandlePermanent(window); dynamic_cast<CTarvelloClientPropertySheet*>(sheet))
        sheet->DestroyWindow();
  EXPECT_TRUE(list->OpenSheets().empty());
}

// The connections list beside the program's main frame, whose active child is a project's plan
// view: "Centre Plan View" from the list's menu centres that view.
class CentreFromTheList : public velmora::test::PlanViewFixture {
protected:
  void SetUp() override
  {
    PlanViewFixture::SetUp();
    view = Open(WriteTinProject("centre.qj3"));
    ASSERT_NE(view, nullptr);
    listFrame = new sitetest::ListFrame;
    ASSERT_TRUE(listFrame->Create(nullptr, L"connections"));
    const struct {
      uint32_t id;
      const wchar_t* name;
      const wchar_t* address;
      double north, east; // NaN: no position
    } clients[] = {{7, L"Dozer 7", L"10.0.0.7:5000", 10, 20},
                   {9, L"Grader 9", L"10.0.0.9:5000", 70, 80},
                   {5, L"Crane 5", L"10.0.0.5:5000", NAN, NAN}};
    for (const auto& c : clients) {
      qelv_vesk::CVeskClient client(c.id, c.name);
      client.SetClientType(static_cast<qelv_vesk::VeskClientType>(1));
      client.addressText = c.address;
      qelv_vesk::CVeskListsLock lock(&site);
      sitetest::ListWriter::Add(*site.Clients(), client);
      if (!std::isnan(c.north)) {
        qelv_vesk::VeskMachinePosition p{};
        p.timeStamp = 1700000000000;
        p.northing = c.north;
        p.easting = c.east;
        p.elevation = 10.0;
        static_cast<qelv_vesk::CVeskClient*>(site.GetVeskMachineFromClientId(c.id))->SetPosition(p);
      }
    }
    chatProject = Lorvik::CChatProject::CreateInstance(L"ChatProject");
    ASSERT_TRUE(chatProject->InitProject(L"list.qj3", L"/site/list.qj3"));
    list = std::make_unique<sitetest::TestList>(&layout);
    list->SetSite(&site);
    list->project = view->GetDocument()->Project();
    list->chat = chatProject.get();
    ASSERT_TRUE(list->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS,
                             CRect(0, 0, 1100, 600), listFrame, 578));
    list->Initialise(listFrame);
    list->OnColumnClick(1); // by name: Crane 5, Dozer 7, Grader 9
  }
  void TearDown() override
  {
    if (list && list->m_hWnd)
      list->DestroyWindow();
    list.reset();
    if (listFrame)
      listFrame->DestroyWindow();
    velmora::test::PumpMessages();
    PlanViewFixture::TearDown();
  }

  qelv_vesk::CVesk site;
  VeskConnectionsLayout layout;
  sitetest::ListFrame* listFrame = nullptr;
  Lorvik::CSmartPtr<Lorvik::CChatProject> chatProject;
  std::unique_ptr<sitetest::TestList> list;
  CQJ3PlanView* view = nullptr;
};

// Among several highlighted machines, "Centre Plan View" from the menu of one of them centres the
// plan view on that machine, the one whose menu offered the command, never on the first highlighted
// one, nor does it give up when the first has no position.
TEST_F(CentreFromTheList, CentrePlanViewCentresOnTheClickedMachineAmongSeveral)
{
  const struct {
    const char* what;
    std::vector<int> selected;
    int clicked;
    double north, east;
  } cases[] = {
      {"Grader 9 clicked with Dozer 7 highlighted before it", {1, 2}, 2, 70, 80},
      {"Dozer 7 clicked with Grader 9 highlighted after it", {1, 2}, 1, 10, 20},
      {"Grader 9 clicked with Crane 5, which has no position, highlighted before it", {0, 2}, 2, 70, 80},
  };
  ASSERT_EQ(list->Rows().size(), 3u);
  ASSERT_STREQ(list->Rows()[0].name.GetString(), L"Crane 5");
  ASSERT_FALSE(list->Rows()[0].HasPosition());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    view->SetView(geo_nee{50, 50, 0}, view->Scale(), view->Rotation());
    list->SetItemState(-1, 0, LVIS_SELECTED);
    for (int row : c.selected)
      list->SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    list->SetSelectionMark(c.clicked);
    CMenu menu;
    CMenu* popup = list->MakeContextMenu(menu);
    ASSERT_NE(popup, nullptr);
    ASSERT_NE(popup->GetMenuState(ID_CONNECTION_CENTER_PLAN, MF_BYCOMMAND), static_cast<UINT>(-1));
    list->SendMessage(WM_COMMAND, ID_CONNECTION_CENTER_PLAN, 0);
    velmora::test::PumpMessages();
    EXPECT_NEAR(view->Centre().north, c.north, 1e-9);
    EXPECT_NEAR(view->Centre().east, c.east, 1e-9);
  }
}

TEST_F(ConnectionsListCommands, AClosedSheetFreesItsClient)
{
  list->OnPropertySheetClosed(7);
  EXPECT_TRUE(list->OpenSheets().empty());
}

TEST_F(ConnectionsListCommands, SendingAFileAsksWithTheAddressesAndLogsEachTransfer)
{
  list->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  list->SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
  list->attachmentPath = L"/data/road.qj3";
  list->answer = IDCANCEL;
  EXPECT_FALSE(list->AttachmentChosen());
  ASSERT_EQ(list->asked.size(), 1u);
  EXPECT_EQ(list->asked[0], L"Send file: /data/road.qj3\nTo the following clients:\n\t10.0.0.7\n\t10.0.0.8");

  list->SetItemState(-1, 0, LVIS_SELECTED);
  list->asked.clear();
  EXPECT_FALSE(list->AttachmentChosen()); // nothing selected: not even asked
  EXPECT_TRUE(list->asked.empty());
}

// A gateway's page behind the site's proxy: the proxy's port prints as the unsigned number it
// is, also above 32767 (a signed short made it "-25536").
TEST(GatewayWebPage, TheProxyPortPrintsUnsigned)
{
  CString address;
  address.Format(velmora::ResourceString(IDS_CLIENT_WEB_PAGE), L"127.0.0.1", static_cast<unsigned short>(40000));
  EXPECT_EQ(std::wstring(address.GetString()), L"http://127.0.0.1:40000/");
}

// The remote connection goes to the manager, which opens a view only for a client it has a
// record of (with an address): the list's rows here have none, then one without an address.
TEST_F(ConnectionsListCommands, RemoteConnectionOpensNoViewForAClientWithoutARecord)
{
  sitetest::MessageBoxes boxes;
  list->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED); // Dozer 7
  list->SetItemState(1, LVIS_SELECTED, LVIS_SELECTED); // Gateway
  ASSERT_TRUE(list->GetSelectedRows()[0].canRemote && list->GetSelectedRows()[1].canRemote);
  list->SendMessage(WM_COMMAND, ID_CONNECTION_REMOTE);
  frame->AddRecord(10, 2, 0);
  list->SendMessage(WM_COMMAND, ID_CONNECTION_REMOTE);
  Pump();
  EXPECT_FALSE(frame->HasVncViewer(7));
  EXPECT_FALSE(frame->HasVncViewer(10));
  EXPECT_TRUE(boxes.shown.empty());
}

// The program's list in the site-client manager's frame, over the program's site client: a
// machine (remote view allowed) and an office program (none) of the scripted server, whose proxy
// answer for the machine's VNC port is a 320 x 200 frame buffer on loopback.
class RemoteFromTheList : public velmora::test::OfficeSite {
protected:
  void SetUp() override
  {
    OfficeSite::SetUp();
    if (HasFatalFailure())
      return;
    ASSERT_TRUE(vnc.Started());
    frame->VncSettings().connectTimeoutSeconds = 5;
    frame->VncSettings().readTimeoutSeconds = 5;
    frame->VncSettings().pollMicroseconds = 2000;
    boxes = std::make_unique<sitetest::MessageBoxes>();
    // Every client of the scripted server has the address 127.0.0.1.
    server.SetIpProxy(0, 0x7F000001, 5900, 0x7F000001, vnc.Port());
    machine = vesk_test::ConnectedClient(server.Port(), L"Dozer 4", L"Bulldozer", machineLog);
    office = vesk_test::ConnectedClient(server.Port(), L"Office 2", L"Velmora", officeLog);
    ASSERT_TRUE(machine && office);
    chatProject = Lorvik::CChatProject::CreateInstance(L"ChatProject");
    ASSERT_TRUE(chatProject->InitProject(L"office.qj3", velmora::test::kProject.GetString()));
    list = std::make_unique<sitetest::TestList>(&layout);
    list->project = &projectFile;
    list->chat = chatProject.get();
    ASSERT_TRUE(list->Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, CRect(0, 0, 600, 300), frame, 578));
    list->Initialise(frame);
    ASSERT_TRUE(ServeUntil([&] {
      return RowOf(machine->ClientId()) >= 0 && RowOf(office->ClientId()) >= 0 &&
             frame->FindClient(machine->ClientId()) != nullptr;
    }));
  }
  void TearDown() override
  {
    if (frame && machine)
      if (CVeskVncViewerDlg* view = frame->View(machine->ClientId()))
        view->DestroyWindow();
    boxes.reset();
    if (list && list->m_hWnd)
      list->DestroyWindow();
    list.reset();
    machine.reset();
    office.reset();
    OfficeSite::TearDown();
  }
  int RowOf(uint32_t id)
  {
    const std::vector<VeskConfigData>& rows = list->Rows();
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i].clientId == id)
        return static_cast<int>(i);
    return -1;
  }
  void SelectRows(const std::vector<uint32_t>& ids)
  {
    list->SetItemState(-1, 0, LVIS_SELECTED);
    for (uint32_t id : ids)
      list->SetItemState(RowOf(id), LVIS_SELECTED, LVIS_SELECTED);
  }
  CString Title(CWnd* window)
  {
    CString text;
    window->GetWindowText(text);
    return text;
  }

  testsupport::VncPeer vnc{320, 200, "zqv"};
  vesk_test::NotificationLog machineLog, officeLog;
  std::unique_ptr<qelv_vesk::CVesk> machine, office;
  CQJ3File projectFile;
  Lorvik::CSmartPtr<Lorvik::CChatProject> chatProject;
  VeskConnectionsLayout layout;
  std::unique_ptr<sitetest::TestList> list;
  std::unique_ptr<sitetest::MessageBoxes> boxes;
};

// Both rows selected: the machine gets its view through the proxy, the office program none; the
// command again focuses the open view instead of connecting a second time.
TEST_F(RemoteFromTheList, RemoteConnectionOpensTheViewOfEachSelectedClientThatAllowsOne)
{
  const uint32_t dozer = machine->ClientId(), desk = office->ClientId();
  ASSERT_TRUE(list->Rows()[RowOf(dozer)].canRemote);
  ASSERT_FALSE(list->Rows()[RowOf(desk)].canRemote);
  ASSERT_TRUE(ServeUntil([&] {
    uint32_t proxy = 0;
    uint16_t port = 0;
    return site->GetIpProxy(0, 0x7F000001, 5900, proxy, port) == 0;
  })) << "the list asks for the machine's VNC proxy";
  SelectRows({dozer, desk});
  list->SendMessage(WM_COMMAND, ID_CONNECTION_REMOTE);
  CVeskVncViewerDlg* view = frame->View(dozer);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(Title(view), CString(L"Remote connection - Dozer 4"));
  EXPECT_FALSE(frame->HasVncViewer(desk));
  ASSERT_TRUE(ServeUntil([&] {
    CRect client;
    view->GetClientRect(&client);
    return vnc.Accepted() == 1 && client.Width() == 320 && client.Height() == 200;
  }));

  list->SendMessage(WM_COMMAND, ID_CONNECTION_REMOTE);
  Pump();
  EXPECT_EQ(frame->View(dozer), view);
  EXPECT_EQ(vnc.Accepted(), 1);
  EXPECT_TRUE(boxes->shown.empty());
}

} // namespace

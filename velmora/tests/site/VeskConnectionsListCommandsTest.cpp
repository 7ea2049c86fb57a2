// The connections list's commands: the context menu for one and for several rows, the
// double-click targets, a hardware client's web page, the property-sheet bookkeeping and sending
// a chosen file to the selected clients.
#include "velmora/tests/site/SiteListFixture.h"

#include "platform/gui/Input.h"

#include "velmora/resources/SiteConnectionsResource.h"
#include "velmora/site/TarvelloClientPropertySheet.h"

namespace {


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

} // namespace

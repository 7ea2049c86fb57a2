// A site-client manager frame on a headless screen with a connections list in it, over a site
// client whose lists the test fills directly (no server), with the list's program seams given
// by the test: the open project, the chat project, the message boxes and the tracked menu.
#pragma once

#include "lorvik/ChatProject.h"
#include "pemrin/QuantityUnits.h"
#include "platform/gui/Input.h"
#include "project/QJ3File.h"
#include "velmora/VeskClientManager.h"
#include "velmora/site/VeskConnectionsListCtrl.h"
#include "velmora/tests/site/SiteListTestSupport.h"
#include "velmora/tests/site/SiteListWriter.h"
#include "vesk/client/Vesk.h"
#include "vesk/data/SiteClients.h"
#include "vesk/data/SiteLists.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace sitetest {

class ListFrame : public VeskClientManager<CFrameWnd> {
public:
  ListFrame() : VeskClientManager<CFrameWnd>(5) {}
  void MarkUnread(uint32_t id) { m_unread[id] = true; }
  // A record of the manager's own, as the client-list refresh makes it.
  void AddRecord(uint32_t id, uint32_t type, uint32_t address)
  {
    VeskClientRecord& r = m_clients[id];
    r.ClientId = id;
    r.Type = type;
    r.Address = address;
  }

protected:
  CString ActiveProjectKey() override { return L"/site/list.qj3"; }
  void SetConnectionStatusText(const CString&, const CString&) override {}
};

class TestList : public VeskConnectionsListCtrl {
public:
  using VeskConnectionsListCtrl::VeskConnectionsListCtrl;
  CQJ3File* project = nullptr;
  Lorvik::CChatProject* chat = nullptr;
  CString caption;
  std::vector<std::wstring> asked;
  int answer = IDOK;
  std::vector<std::wstring> opened;
  std::vector<UINT> tracked; // the items of the last tracked menu

  using VeskConnectionsListCtrl::OnColumnClick;
  using VeskConnectionsListCtrl::OnColumnMoved;
  using VeskConnectionsListCtrl::OnColumnWidthChanged;
  using VeskConnectionsListCtrl::SubItemHookB;
  using VeskConnectionsListCtrl::OnSubItemPrePaint;

protected:
  CQJ3File* ActiveProject() override { return project; }
  Lorvik::CChatProject* ChatProject() override { return chat; }
  void SetPaneCaption(const CString& text) override { caption = text; }
  int AskUser(const CString& text, UINT) override
  {
    asked.push_back(text.GetString());
    return answer;
  }
  void TrackMenu(CMenu& popup, CPoint) override
  {
    tracked.clear();
    for (int i = 0; i < static_cast<int>(popup.GetMenuItemCount()); ++i)
      tracked.push_back(popup.GetMenuItemID(i));
  }
  void OpenAddress(const CString& address) override { opened.push_back(address.GetString()); }
};

struct ClientSpec {
  uint32_t id;
  const wchar_t* name;
  uint32_t type;
  const wchar_t* subType;
  const char* address; // "" for none
};

class SiteListFixture : public ::testing::Test {
protected:
  void SetUp() override
  {
    platform::gui::UseHeadlessDisplay(1200, 800);
    platform::gui::ResetInputState();
    frame = new ListFrame;
    ASSERT_TRUE(frame->Create(nullptr, L"connections"));
    frame->MoveWindow(0, 0, 1200, 800);
    frame->ShowWindow(SW_SHOW);
    CQuantityUnits::Instance()->SetCoords(coords_NEE);
  }
  void TearDown() override
  {
    if (list) {
      if (list->m_hWnd)
        list->DestroyWindow();
      list.reset();
    }
    frame->DestroyWindow();
    Pump();
  }
  // Makes the list window and initialises it with the frame as manager.
  void Open()
  {
    list = std::make_unique<TestList>(&layout);
    list->SetSite(&site);
    list->project = project;
    list->chat = chat;
    ASSERT_TRUE(list->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS, CRect(0, 0, 1100, 600),
                             frame, 578));
    list->Initialise(frame);
  }
  qelv_vesk::CVeskClient& AddClient(const ClientSpec& spec)
  {
    qelv_vesk::CVeskClient client(spec.id, spec.name);
    client.SetClientType(static_cast<qelv_vesk::VeskClientType>(spec.type));
    client.SetClientSubType(spec.subType);
    client.addressText = std::wstring(spec.address, spec.address + strlen(spec.address));
    {
      qelv_vesk::CVeskListsLock lock(&site);
      ListWriter::Add(*site.Clients(), client);
    }
    return *Client(spec.id);
  }
  qelv_vesk::CVeskClient* Client(uint32_t id)
  {
    return static_cast<qelv_vesk::CVeskClient*>(site.GetVeskMachineFromClientId(id));
  }
  void SetPosition(uint32_t id, const qelv_vesk::VeskMachinePosition& p)
  {
    qelv_vesk::CVeskListsLock lock(&site);
    Client(id)->SetPosition(p);
  }
  std::vector<std::wstring> Names()
  {
    std::vector<std::wstring> names;
    for (const VeskConfigData& row : list->Rows())
      names.push_back(row.name.GetString());
    return names;
  }
  void Select(int row)
  {
    list->SetItemState(-1, 0, LVIS_SELECTED);
    list->SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    list->SetSelectionMark(row);
  }

  qelv_vesk::CVesk site;
  VeskConnectionsLayout layout;
  ListFrame* frame = nullptr;
  std::unique_ptr<TestList> list;
  CQJ3File* project = nullptr;
  Lorvik::CChatProject* chat = nullptr;
};

} // namespace sitetest

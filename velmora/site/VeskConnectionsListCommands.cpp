// The connections list's commands: the context menu, the double-click shortcuts, the property
// sheet of a client, cancelling transfers, centring the plan views, a hardware client's web page
// and sending a chosen file to the selected clients.
#include "velmora/site/VeskConnectionsListCtrl.h"

#include "lorvik/ChatProject.h"
#include "velmora/MainFrame.h"
#include "velmora/QJ3Doc.h"
#include "velmora/SiteReport.h"
#include "velmora/StringManager.h"
#include "velmora/VeskClientManager.h"
#include "velmora/simulation/SimulationOpen.h"
#include "velmora/site/TarvelloClientPropertySheet.h"
#include "velmora/views/QJ3PlanFrame.h"
#include "velmora/views/QJ3PlanView.h"
#include "vesk/client/Vesk.h"
#include "vesk/data/SiteClients.h"

#include <algorithm>

namespace {

CMDIChildWnd* ActiveChild()
{
  CMainFrame* frame = GetMainFrame();
  return frame ? frame->MDIGetActive() : nullptr;
}

} // namespace

CMenu* VeskConnectionsListCtrl::MakeContextMenu(CMenu& menu)
{
  // The mark stays on the row clicked last, also once a Ctrl click has taken its highlight away:
  // such a row is not the one chosen, and its items and client must not go with the menu.
  const int mark = GetSelectionMark();
  const bool highlighted = mark >= 0 && (GetItemState(mark, LVIS_SELECTED) & LVIS_SELECTED);
  const VeskConfigData* clicked = highlighted ? RowAt(mark) : nullptr;
  if (GetItemCount() == 0 || !clicked || !menu.LoadMenu(IDR_CONNECTION_DETAILS_MENU))
    return nullptr;
  clickedRow = mark;
  CMenu* popup = menu.GetSubMenu(0);
  if (!popup)
    return nullptr;
  if (!clicked->canRemote)
    popup->RemoveMenu(ID_CONNECTION_REMOTE, MF_BYCOMMAND);
  if (!clicked->canMessage)
    popup->RemoveMenu(ID_CONNECTION_MESSAGING, MF_BYCOMMAND);
  if (!clicked->HasPosition())
    popup->RemoveMenu(ID_CONNECTION_CENTER_PLAN, MF_BYCOMMAND);
  const bool one = GetSelectedCount() == 1;
  if (!one || !clicked->TransferRunning())
    popup->RemoveMenu(ID_CONNECTION_CANCEL_TRANSFER, MF_BYCOMMAND);
  if (one && clicked->canMonitor3D)
    popup->AppendMenu(MF_STRING, ID_CONNECTION_MONITOR_3D, velmora::ResourceString(IDS_CONNECTION_MONITOR_3D));
  return popup;
}

bool VeskConnectionsListCtrl::OnListRightClick(CPoint point)
{
  // A right click on a highlighted row leaves the highlight, and the mark, as they were: the
  // menu is that row's.
  const int hit = HitTest(point);
  if (hit >= 0 && (GetItemState(hit, LVIS_SELECTED) & LVIS_SELECTED))
    SetSelectionMark(hit);
  CMenu menu;
  CMenu* popup = MakeContextMenu(menu);
  if (!popup)
    return false;
  ClientToScreen(&point);
  TrackMenu(*popup, point);
  menu.DestroyMenu();
  return true;
}

void VeskConnectionsListCtrl::TrackMenu(CMenu& popup, CPoint screen)
{
  popup.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, this);
}

void VeskConnectionsListCtrl::OnDoubleClick(NMHDR* nm, LRESULT* result)
{
  const auto* activate = reinterpret_cast<NMITEMACTIVATE*>(nm);
  DoubleClick(activate->iItem, activate->iSubItem);
  *result = 0;
}

void VeskConnectionsListCtrl::DoubleClick(int row, int column)
{
  clickedRow = row;
  if (column == connections::colIp && (HeldKey() == VK_CONTROL || (::GetKeyState(VK_CONTROL) & 0x8000))) {
    const CString address = WebPageAddress();
    if (!address.IsEmpty())
      OpenAddress(address);
    return;
  }
  if (column == connections::colOffset || column == connections::colTransferFile) {
    sheetPage = 0;
    OpenPropertySheet();
    return;
  }
  if (column == connections::colTransferProgress) {
    sheetPage = 1;
    OpenPropertySheet();
    return;
  }
  CMDIChildWnd* child = ActiveChild();
  if (child && child->IsKindOf(RUNTIME_CLASS(CQJ3PlanFrame)))
    CentrePlanView();
  // Monitoring in the 3D view (the simulation frame) is not part of the program yet.
}

void VeskConnectionsListCtrl::OpenPropertySheet()
{
  // The sheet is the client's of the row the menu or the double click was for (the first selected
  // row without one): among several highlighted rows the first may be another machine's.
  const std::vector<VeskConfigData> selected = GetSelectedRows();
  const VeskConfigData* chosen = RowAt(clickedRow);
  if (!chosen && !selected.empty())
    chosen = &selected.front();
  if (!chosen || !chosen->canMessage)
    return;
  const uint32_t id = chosen->clientId;
  if (std::find(openSheets.begin(), openSheets.end(), id) != openSheets.end()) {
    site_report::Sheet(chosen->name, false);
    return;
  }
  qelv_vesk::CVesk* site = Site();
  if (!site)
    return;
  CString name;
  {
    qelv_vesk::CVeskListsLock lock(site);
    qelv_vesk::CVeskClient* client = site->GetVeskMachineFromClientId(id);
    if (!client)
      return;
    name = client->GetName().c_str();
  }
  // Modeless, owned by the main window; it deletes itself when its window is gone and then
  // frees the client through the callback.
  auto* sheet = new CTarvelloClientPropertySheet(id, name, sheetPage);
  sheet->SetCallback(&sheetClosed);
  if (!sheet->Create(AfxGetMainWnd())) {
    delete sheet;
    return;
  }
  openSheets.push_back(id);
  sheetPage = -1;
  site_report::Sheet(name, true);
}

void VeskConnectionsListCtrl::OnPropertySheetClosed(unsigned int clientId)
{
  openSheets.erase(std::remove(openSheets.begin(), openSheets.end(), clientId), openSheets.end());
}

void VeskConnectionsListCtrl::CancelTransfers()
{
  qelv_vesk::CVesk* site = Site();
  if (!site)
    return;
  for (const VeskConfigData& row : GetSelectedRows())
    if (row.transferProgress >= 1 && row.transferProgress <= 99)
      site->CancelFileTransfer(row.transferId, row.clientId);
}

void VeskConnectionsListCtrl::CentrePlanView()
{
  // The machine of the row the menu or the double click was for (the first selected row without
  // one): among several highlighted rows the first may be another machine, or one with no position.
  const std::vector<VeskConfigData> selected = GetSelectedRows();
  const VeskConfigData* chosen = RowAt(clickedRow);
  if (!chosen && !selected.empty())
    chosen = &selected.front();
  CMDIChildWnd* child = ActiveChild();
  CDocument* doc = child ? child->GetActiveDocument() : nullptr;
  if (!chosen || !chosen->HasPosition() || !dynamic_cast<CQJ3Doc*>(doc))
    return;
  const geo_nee centre = chosen->gridPosition;
  POSITION pos = doc->GetFirstViewPosition();
  while (pos)
    if (auto* view = dynamic_cast<CQJ3PlanView*>(doc->GetNextView(pos)))
      view->SetView(centre, view->Scale(), view->Rotation());
}

void VeskConnectionsListCtrl::OnRemoteConnection()
{
  // One remote view per selected row that allows one: the manager (the main frame in the
  // program) focuses the client's open view or opens one; a client it has no record of gets none.
  if (!m_manager)
    return;
  for (const VeskConfigData& row : GetSelectedRows())
    if (row.canRemote)
      m_manager->ShowClientVncViewer(row.clientId);
}

void VeskConnectionsListCtrl::OnMonitor3D()
{
  // The clicked client's machine in the active project's 3D view, on the project surface named
  // like the client's design surface (else the current TIN).
  const VeskConfigData* row = RowAt(clickedRow);
  const VeskClientRecord* record = row && m_manager ? m_manager->FindClient(row->clientId) : nullptr;
  CMainFrame* main = GetMainFrame();
  auto* document = main ? dynamic_cast<CQJ3Doc*>(main->ActiveChildDocument()) : nullptr;
  CQJ3File* project = document ? document->Project() : nullptr;
  if (!record || !project)
    return;
  ViewTarget target;
  target.clientId = static_cast<int>(record->ClientId);
  target.surfaceIndex = static_cast<std::int16_t>(simulation::SurfaceIndexForClient(*project, record->DesignSurface));
  simulation::OpenSimulationView(target);
}

void VeskConnectionsListCtrl::OnShowDetails()
{
  AskUser(velmora::ResourceString(IDS_CONNECTION_SHOW_DETAILS), MB_OK);
}

CString VeskConnectionsListCtrl::WebPageAddress() const
{
  const VeskConfigData* row = RowAt(clickedRow);
  const VeskClientRecord* record = row && m_manager ? m_manager->FindClient(row->clientId) : nullptr;
  if (!record || record->Type != 2 || record->Address == 0)
    return CString();
  CString address;
  uint32_t proxyAddress = 0;
  uint16_t proxyPort = 0;
  qelv_vesk::CVesk* site = Site();
  // Only the numeric address and port go into the address.
  if (site && site->GetIpProxy(qelv_vesk::CVesk::VESK_PROTOCOL_TCP, record->Address, 80, proxyAddress, proxyPort) == 0)
    address.Format(velmora::ResourceString(IDS_CLIENT_WEB_PAGE), static_cast<LPCWSTR>(IpToText(proxyAddress)),
                   static_cast<unsigned short>(proxyPort));
  else
    address = L"http://" + IpToText(record->Address) + L"/";
  return address;
}

void VeskConnectionsListCtrl::OpenAddress(const CString& address)
{
  ::ShellExecuteW(nullptr, L"open", address, nullptr, nullptr, SW_SHOWNORMAL);
}

int VeskConnectionsListCtrl::AskUser(const CString& text, UINT type)
{
  return AfxMessageBox(text, type);
}

bool VeskConnectionsListCtrl::AttachmentChosen()
{
  const std::vector<VeskConfigData> selected = GetSelectedRows();
  if (selected.empty())
    return false;
  CString question;
  question.Format(velmora::ResourceString(IDS_SEND_FILE_QUESTION), static_cast<LPCWSTR>(attachmentPath));
  for (const VeskConfigData& row : selected)
    question += L"\n\t" + row.ipText;
  if (AskUser(question, MB_OKCANCEL) == IDCANCEL)
    return false;
  const CString description = velmora::ResourceString(IDS_SEND_FILE_DESCRIPTION);
  qelv_vesk::CVesk* site = Site();
  const int own = site ? static_cast<int>(site->ClientId()) : 0;
  if (Lorvik::CChatProject* chat = ChatProject())
    for (const VeskConfigData& row : selected)
      chat->LogFileTransfer(own, static_cast<int>(row.clientId), attachmentPath.GetString(), description.GetString());
  if (!site)
    return false;
  std::vector<uint32_t> ids;
  for (const VeskConfigData& row : selected)
    ids.push_back(row.clientId);
  site->SendFile(attachmentPath.GetString(), ids, description.GetString(), 0);
  return true;
}

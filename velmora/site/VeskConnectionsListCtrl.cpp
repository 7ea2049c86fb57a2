#include "velmora/site/VeskConnectionsListCtrl.h"

#include "lorvik/ChatLog.h"
#include "lorvik/ChatProject.h"
#include "pemrin/QuantityUnits.h"
#include "project/QJ3File.h"
#include "rigvane/site/SiteMachineClient.h"
#include "tessam/GeoPoint.h"
#include "velmora/AppSettings.h"
#include "velmora/MainFrame.h"
#include "velmora/QJ3Doc.h"
#include "velmora/SiteReport.h"
#include "velmora/StringManager.h"
#include "velmora/VelmoraApp.h"
#include "velmora/VeskClientManager.h"
#include "vesk/client/Vesk.h"
#include "vesk/data/SiteClients.h"
#include "vesk/data/FileTransfers.h"
#include "vesk/data/SiteLists.h"

#include <algorithm>
#include <map>
#include <numeric>

using connections::kColumns;

IMPLEMENT_DYNAMIC(VeskConnectionsListCtrl, CListCtrl)

BEGIN_MESSAGE_MAP(VeskConnectionsListCtrl, VeskSelectFileAttachment<CustomDrawListCtrlBase>)
ON_WM_DESTROY()
ON_NOTIFY_REFLECT(NM_DBLCLK, &VeskConnectionsListCtrl::OnDoubleClick)
ON_REGISTERED_MESSAGE(WM_VESK_SEND_FILE_PROGRESS, &VeskConnectionsListCtrl::OnSendFileProgress)
ON_COMMAND(ID_CONNECTION_REMOTE, &VeskConnectionsListCtrl::OnRemoteConnection)
ON_COMMAND(ID_CONNECTION_CENTER_PLAN, &VeskConnectionsListCtrl::OnCentrePlanView)
ON_COMMAND(ID_CONNECTION_MESSAGING, &VeskConnectionsListCtrl::OnOpenPropertySheet)
ON_COMMAND(ID_CONNECTION_CANCEL_TRANSFER, &VeskConnectionsListCtrl::OnCancelTransfers)
ON_COMMAND(ID_CONNECTION_MONITOR_3D, &VeskConnectionsListCtrl::OnMonitor3D)
ON_COMMAND(ID_CONNECTION_SHOW_DETAILS, &VeskConnectionsListCtrl::OnShowDetails)
END_MESSAGE_MAP()

namespace {

VeskConnectionsLayout* SettingsLayout()
{
  CMyVelmoraApp* app = GetTheApp();
  return app && app->Settings() ? &app->Settings()->connectionsLayout : nullptr;
}

bool IsOfficeSubType(const std::wstring& subType)
{
  return subType == L"Velmora" || subType == L"Plenvar";
}

// The name of the list element `id`; empty when none matches.
CString NameOf(qelv_vesk::CVeskCollection* list, uint32_t id)
{
  if (!list)
    return CString();
  for (const auto& [key, element] : *list)
    if (element && element->GetID() == id)
      return element->GetName().c_str();
  return CString();
}

} // namespace

VeskConnectionsListCtrl::VeskConnectionsListCtrl(VeskConnectionsLayout* layoutRecord)
    : layout(layoutRecord ? layoutRecord : SettingsLayout())
{
  if (!layout) {
    // No application settings: the list keeps a layout of its own.
    m_ownLayout = std::make_unique<VeskConnectionsLayout>();
    layout = m_ownLayout.get();
  }
  sheetClosed.Bind(this, &VeskConnectionsListCtrl::OnPropertySheetClosed);
}

VeskConnectionsListCtrl::~VeskConnectionsListCtrl()
{
  Shutdown();
}

qelv_vesk::CVesk* VeskConnectionsListCtrl::Site() const
{
  return m_site ? m_site : CSiteMachineClient::Instance();
}

void VeskConnectionsListCtrl::Initialise(VeskClientManagerBase* manager)
{
  m_manager = manager ? manager : GetMainFrame();
  if (qelv_vesk::CVesk* site = Site()) {
    site->RegisterInterest(this);
    m_registeredInterest = true;
  }
  const int mode = static_cast<int>(Units().Coords());
  ModifyStyle(GetStyle() & ~FilterStyle(GetStyle()), FilterStyle(GetStyle()));
  SetExtendedStyle(FilterExStyle(GetExtendedStyle()));
  for (int c = 0; c < kColumns; ++c) {
    const VeskConnectionsLayout::Column& entry = layout->GetColumn(c);
    InsertColumn(c, connections::ColumnCaption(c, mode), LVCFMT_CENTER, entry.shown ? entry.width : 0);
  }
  std::vector<VeskConnectionsLayout::Column> byPosition(layout->columns.begin(), layout->columns.end());
  std::stable_sort(byPosition.begin(), byPosition.end(),
                   [](const auto& a, const auto& b) { return a.order < b.order; });
  std::vector<int> order;
  for (const auto& entry : byPosition)
    order.push_back(entry.columnIndex);
  SendMessage(LVM_SETCOLUMNORDERARRAY, order.size(), reinterpret_cast<LPARAM>(order.data()));
  SetSortColumn(-1);
  Refresh();
  if (!m_manager)
    return;
  using Action = void (VeskConnectionsListCtrl::*)(unsigned int);
  const std::pair<UINT, Action> actions[] = {
      {WM_VESK_CLIENT_LIST_UPDATED, &VeskConnectionsListCtrl::OnRefreshNotification},
      {WM_VESK_MACHINE_POSITION_UPDATED, &VeskConnectionsListCtrl::OnRefreshNotification},
      {WM_VESK_CHAT_LOG_UPDATED, &VeskConnectionsListCtrl::OnRefreshNotification},
      {WM_VESK_SEND_FILE_PROGRESS, &VeskConnectionsListCtrl::OnIgnored},
      {WM_VESK_RECEIVE_FILE_PROGRESS, &VeskConnectionsListCtrl::OnReceiveProgress},
      {WM_VESK_MACHINE_PROJECT_SETTINGS_UPDATED, &VeskConnectionsListCtrl::OnRefreshNotification},
      {WM_VESK_SERVER_CONNECTED, &VeskConnectionsListCtrl::OnConnected},
      {WM_VESK_SERVER_DISCONNECTED, &VeskConnectionsListCtrl::OnDisconnected},
      {::RegisterWindowMessageW(L"RasDialDisconnected"), &VeskConnectionsListCtrl::OnDisconnected},
      {::RegisterWindowMessageW(L"RasDialConnected"), &VeskConnectionsListCtrl::OnIgnored},
  };
  for (const auto& [message, action] : actions) {
    m_registrations.push_back({message, std::make_unique<Target>(this, action)});
    m_manager->RegisterCallback(message, m_registrations.back().target.get());
  }
}

void VeskConnectionsListCtrl::Shutdown()
{
  if (m_manager)
    for (const Registration& r : m_registrations)
      m_manager->UnregisterCallback(r.message, r.target.get());
  m_registrations.clear();
  m_manager = nullptr;
  if (m_registeredInterest) {
    if (qelv_vesk::CVesk* site = Site())
      site->LoseInterest(this);
    m_registeredInterest = false;
  }
}

void VeskConnectionsListCtrl::OnDestroy()
{
  Shutdown();
  VeskSelectFileAttachment<CustomDrawListCtrlBase>::OnDestroy();
}

DWORD VeskConnectionsListCtrl::FilterStyle(DWORD style)
{
  return (style & ~static_cast<DWORD>(LVS_SMALLICON)) | LVS_REPORT;
}

DWORD VeskConnectionsListCtrl::FilterExStyle(DWORD exStyle)
{
  return exStyle | LVS_EX_GRIDLINES | LVS_EX_HEADERDRAGDROP | LVS_EX_FULLROWSELECT;
}

const CQuantityUnits& VeskConnectionsListCtrl::Units() const
{
  CMyVelmoraApp* app = GetTheApp();
  if (app && app->Units())
    return *app->Units();
  return *CQuantityUnits::Instance();
}

CQJ3File* VeskConnectionsListCtrl::ActiveProject()
{
  CMainFrame* frame = GetMainFrame();
  auto* doc = frame ? dynamic_cast<CQJ3Doc*>(frame->ActiveChildDocument()) : nullptr;
  return doc ? doc->Project() : nullptr;
}

Lorvik::CChatProject* VeskConnectionsListCtrl::ChatProject()
{
  Lorvik::CChatLog* log = TheChatLog();
  return log ? log->GetCurrentProject().get() : nullptr;
}

void VeskConnectionsListCtrl::SetPaneCaption(const CString& caption)
{
  CWnd* parent = GetParent();
  if (!parent)
    return;
  parent->SetWindowText(caption);
  parent->Invalidate();
  if (auto* pane = dynamic_cast<CDockablePane*>(parent); pane && pane->GetParentMiniFrame())
    pane->GetParentMiniFrame()->SetWindowText(caption);
}

// ----- Notifications ------------------------------------------------------------------------------

void VeskConnectionsListCtrl::OnReceiveProgress(unsigned int)
{
  UpdateTransfers();
  Invalidate();
}

void VeskConnectionsListCtrl::OnConnected(unsigned int)
{
  disconnected = false;
  CString caption;
  qelv_vesk::CVesk* site = Site();
  caption.Format(velmora::ResourceString(IDS_CONNECTIONS_PANE_SERVER),
                 static_cast<LPCWSTR>(velmora::ResourceString(IDS_CONNECTIONS_PANE_CAPTION)),
                 site ? site->GetConnectedServerName().c_str() : L"");
  SetPaneCaption(caption);
  Refresh();
}

void VeskConnectionsListCtrl::OnDisconnected(unsigned int)
{
  if (disconnected)
    return;
  SetPaneCaption(velmora::ResourceString(IDS_CONNECTIONS_PANE_NO_CONNECTION));
  DeleteAllItems();
  SetItemCountEx(0, LVSICF_NOSCROLL);
  rows.clear();
  Invalidate();
  disconnected = true;
}

// ----- Rows -------------------------------------------------------------------------------------

void VeskConnectionsListCtrl::Refresh()
{
  if (disconnected)
    return;
  const VeskConfigData* marked = RowAt(GetSelectionMark());
  const bool hadMark = marked != nullptr;
  const uint32_t markedId = hadMark ? marked->clientId : 0;
  const std::vector<uint32_t> selected = SelectedClients();
  // Each client's road evaluator is carried over, so a refresh keeps its place on the road.
  std::map<uint32_t, CGeoRoadIterator> iterators;
  for (VeskConfigData& row : rows)
    iterators.emplace(row.clientId, std::move(row.roadIterator));
  rows.clear();
  if (qelv_vesk::CVesk* site = Site()) {
    qelv_vesk::CVeskListsLock lock(site);
    const uint32_t ownId = site->ClientId();
    for (const auto& [key, element] : *site->Clients()) {
      auto* client = static_cast<qelv_vesk::CVeskClient*>(element.get());
      if (!client || client->GetClientId() == ownId || client->GetClientAddress() == 0)
        continue;
      const uint32_t type = client->GetClientType();
      const bool shown = type == 1 ? (IsOfficeSubType(client->GetClientSubType()) ? layout->showSoftwareClients
                                                                                  : layout->showMachineClients)
                         : type == 2 ? layout->showHardwareClients != 0
                                     : true;
      if (!shown)
        continue;
      rows.emplace_back(client->GetClientId());
      const auto carried = iterators.find(client->GetClientId());
      if (carried != iterators.end())
        rows.back().roadIterator = carried->second;
      BuildRowInto(rows.back(), *client);
    }
  }
  UpdateTransfers();
  SetItemCountEx(static_cast<int>(rows.size()), LVSICF_NOSCROLL);
  SortRows();
  SelectClients(selected);
  SetSelectionMark(hadMark ? RowOfClient(markedId) : -1);
  Invalidate();
  std::vector<site_report::ListedClient> listed;
  for (const VeskConfigData& row : rows)
    listed.push_back({row.name, row.gridPosition.east, row.gridPosition.north});
  site_report::Listed(listed);
}

VeskConfigData VeskConnectionsListCtrl::BuildRow(qelv_vesk::CVeskClient& client)
{
  VeskConfigData row(client.GetClientId());
  BuildRowInto(row, client);
  return row;
}

void VeskConnectionsListCtrl::BuildRowInto(VeskConfigData& row, qelv_vesk::CVeskClient& client)
{
  CGeoRoadIterator iterator = row.roadIterator;
  row = VeskConfigData(client.GetClientId());
  row.roadIterator = iterator;
  const uint32_t address = static_cast<uint32_t>(client.GetClientAddress());
  const uint32_t type = client.GetClientType();
  row.name = client.GetName().c_str();
  row.ipText = IpToText(address);
  row.typeText = ClientTypeText(type);
  row.subType = client.GetClientSubType().c_str();
  row.activeProject = client.GetProjectName().c_str();
  row.designSurface = client.GetDesignSurface().c_str();
  row.alignment = client.GetAlignment().c_str();
  row.asBuiltSurface = client.GetAsBuiltSurface().c_str();
  row.designOffset = client.GetDesignSurfaceOffset();
  qelv_vesk::VeskMachinePosition position{};
  client.GetPosition(&position);
  row.statusFlags = position.statusFlags;
  row.qualityFlags = position.logFlags;
  CQJ3File* project = ActiveProject();
  Lorvik::CChatProject* chat = project ? ChatProject() : nullptr;
  if (!project || !chat)
    return;
  FillProjectFields(row, client, *project, *chat);
  const bool office = IsOfficeSubType(client.GetClientSubType());
  qelv_vesk::CVesk* site = Site();
  const bool reachable = site && site->IsConnectedToServer() && address != 0;
  if (type == 1) {
    row.canMessage = true;
    row.canRemote = row.canMonitor3D = !office;
  } else if (type == 2) {
    row.canRemote = true;
    if (reachable)
      EnsureProxy(address, 80);
  }
  if (row.canRemote && reachable)
    EnsureProxy(address, 5900);
  PlaceOnAlignment(row, project->CurrentAlignment());
}

void VeskConnectionsListCtrl::FillProjectFields(VeskConfigData& row, qelv_vesk::CVeskClient& client,
                                                CQJ3File&, Lorvik::CChatProject& chat)
{
  qelv_vesk::VeskMachinePosition position{};
  client.GetPosition(&position);
  // A client that has reported no position yet (time 0) keeps the unset position.
  if (position.timeStamp != 0)
    row.gridPosition = CGeoPoint(position.northing, position.easting, position.elevation).Grid();
  if (qelv_vesk::CVesk* site = Site()) {
    // The lists lock is re-entrant: Refresh holds it already.
    qelv_vesk::CVeskListsLock lock(site);
    row.operatorName = NameOf(site->Operators(), position.operatorId);
    if (position.assignedTaskId != 0)
      row.taskName = NameOf(site->Tasks(), position.assignedTaskId);
    row.activityText = position.delayId != 0 ? NameOf(site->Delays(), position.delayId)
                                             : NameOf(site->Activities(), position.activityId);
    if (position.materialId != 0)
      row.materialName = NameOf(site->Materials(), position.materialId);
  }
  const int own = Site() ? static_cast<int>(Site()->ClientId()) : 0;
  if (auto entry = chat.FindMostRecentChatBetween(own, static_cast<int>(row.clientId)))
    row.lastChat = entry->GetMessageW().c_str();
  if (auto entry = chat.FindMostRecentFileTransferBetween(own, static_cast<int>(row.clientId))) {
    if (auto attachment = entry->GetAttachment())
      row.transferFile = attachment->GetAttachment().c_str();
    if (!entry->IsOpenFileTransfer())
      row.transferProgress = 100;
  }
}

void VeskConnectionsListCtrl::EnsureProxy(uint32_t address, uint16_t port)
{
  qelv_vesk::CVesk* site = Site();
  uint32_t proxyAddress = 0;
  uint16_t proxyPort = 0;
  if (site->GetIpProxy(qelv_vesk::CVesk::VESK_PROTOCOL_TCP, address, port, proxyAddress, proxyPort) != 0)
    site->RequestIpProxy(qelv_vesk::CVesk::VESK_PROTOCOL_TCP, address, port);
}

void VeskConnectionsListCtrl::PlaceOnAlignment(VeskConfigData& row, CGeoRoad* alignment)
{
  if (!alignment || !row.HasPosition())
    return;
  if (row.roadIterator.Surface() != alignment) {
    row.roadIterator.Set(alignment);
    row.roadIterator.EnableExtrapolationBeyondRoadExtents(false);
    row.roadIterator.SetCalculationTolerance(0.1);
    row.roadIterator.ForceStationReassessment(5000);
  }
  CGeoPoint point(row.gridPosition);
  double deltaZ = GEO_UNSET, azimuth = GEO_UNSET, grade = GEO_UNSET;
  row.roadIterator.CenterlineDeltas(point, row.station, row.offset, deltaZ, azimuth, grade, nullptr);
}

void VeskConnectionsListCtrl::UpdateTransfers()
{
  qelv_vesk::CVesk* site = Site();
  if (!site)
    return;
  // The transfers in progress, by the key the site client gives them (the client id).
  for (const auto& [key, transfer] : site->GetCurrentFileTransfers())
    for (VeskConfigData& row : rows)
      if (row.clientId == key) {
        row.transferId = transfer.transferId;
        row.transferFile = transfer.fileName.c_str();
        row.transferProgress = transfer.percentComplete;
      }
}

const VeskConfigData* VeskConnectionsListCtrl::RowAt(int index) const
{
  return index >= 0 && index < static_cast<int>(rows.size()) ? &rows[static_cast<size_t>(index)] : nullptr;
}

int VeskConnectionsListCtrl::RowOfClient(uint32_t clientId) const
{
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].clientId == clientId)
      return static_cast<int>(i);
  return -1;
}

std::vector<uint32_t> VeskConnectionsListCtrl::SelectedClients() const
{
  std::vector<uint32_t> ids;
  if (!m_hWnd)
    return ids;
  for (const VeskConfigData& row : GetSelectedRows())
    ids.push_back(row.clientId);
  return ids;
}

void VeskConnectionsListCtrl::SelectClients(const std::vector<uint32_t>& clientIds)
{
  if (!m_hWnd)
    return;
  SetItemState(-1, 0, LVIS_SELECTED);
  for (size_t i = 0; i < rows.size(); ++i)
    if (std::find(clientIds.begin(), clientIds.end(), rows[i].clientId) != clientIds.end())
      SetItemState(static_cast<int>(i), LVIS_SELECTED, LVIS_SELECTED);
}

std::vector<VeskConfigData> VeskConnectionsListCtrl::GetSelectedRows() const
{
  std::vector<VeskConfigData> selected;
  POSITION pos = GetFirstSelectedItemPosition();
  while (pos) {
    if (const VeskConfigData* row = RowAt(GetNextSelectedItem(pos)))
      selected.push_back(*row);
  }
  return selected;
}

CString VeskConnectionsListCtrl::ColumnText(const VeskConfigData& row, int column) const
{
  return connections::ColumnText(row, column, Units());
}

CString VeskConnectionsListCtrl::GetCellText(int item, int subItem)
{
  const VeskConfigData* row = RowAt(item);
  return row ? ColumnText(*row, subItem) : CString();
}

// ----- Sorting and the layout ---------------------------------------------------------------------

void VeskConnectionsListCtrl::SortRows()
{
  if (!sorter.compare)
    return;
  std::vector<VeskConfigDataSortKey> keys(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    keys[i].text = ColumnText(rows[i], sorter.sortColumn);
    keys[i].text.MakeLower();
    keys[i].position = i;
  }
  std::sort(keys.begin(), keys.end(), [this](const auto& a, const auto& b) { return sorter(a, b); });
  std::vector<VeskConfigData> sorted;
  sorted.reserve(rows.size());
  for (const VeskConfigDataSortKey& key : keys)
    sorted.push_back(std::move(rows[key.position]));
  rows = std::move(sorted);
  if (m_hWnd)
    Invalidate();
}

void VeskConnectionsListCtrl::SetSortColumn(int column)
{
  if (column < 0) {
    for (int c = 0; c < kColumns; ++c) {
      VeskConnectionsLayout::Column& entry = layout->GetColumn(c);
      if (entry.sortMark == 0) {
        ShowSortMark(c, entry.direction != 0);
        SetSortColumn(c);
        return;
      }
    }
    return;
  }
  if (column >= kColumns)
    return;
  for (VeskConnectionsLayout::Column& entry : layout->columns)
    entry.sortMark = -1;
  VeskConnectionsLayout::Column& entry = layout->GetColumn(column);
  sorter.sortColumn = column;
  sorter.compare = entry.direction ? &VeskConfigDataSortBase::Ascending : &VeskConfigDataSortBase::Descending;
  entry.sortMark = 0;
  entry.direction = entry.direction ? 0 : 1;
}

LRESULT VeskConnectionsListCtrl::OnColumnClick(int column)
{
  if (column < 0 || column >= kColumns)
    return 0;
  VeskConnectionsLayout::Column& entry = layout->GetColumn(column);
  if (entry.sortMark == -1)
    entry.direction = 1;
  ShowSortMark(column, entry.direction != 0);
  SetSortColumn(column);
  const VeskConfigData* marked = RowAt(GetSelectionMark());
  const bool hadMark = marked != nullptr;
  const uint32_t markedId = hadMark ? marked->clientId : 0;
  const std::vector<uint32_t> selected = SelectedClients();
  SortRows();
  SelectClients(selected);
  SetSelectionMark(hadMark ? RowOfClient(markedId) : -1);
  return 0;
}

void VeskConnectionsListCtrl::ClearSortMarks()
{
  CHeaderCtrl* header = GetHeaderCtrl();
  if (!header)
    return;
  for (int c = 0; c < header->GetItemCount(); ++c) {
    HDITEMW item{};
    item.mask = HDI_FORMAT;
    header->GetItem(c, &item);
    item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
    header->SetItem(c, &item);
  }
}

void VeskConnectionsListCtrl::ShowSortMark(int column, bool ascending)
{
  ClearSortMarks();
  CHeaderCtrl* header = GetHeaderCtrl();
  if (!header || column >= header->GetItemCount())
    return;
  HDITEMW item{};
  item.mask = HDI_FORMAT;
  header->GetItem(column, &item);
  item.fmt |= ascending ? HDF_SORTDOWN : HDF_SORTUP;
  header->SetItem(column, &item);
}

void VeskConnectionsListCtrl::OnColumnWidthChanged(int column, int width)
{
  if (column >= 0 && column < kColumns)
    layout->GetColumn(column).width = width;
}

void VeskConnectionsListCtrl::OnColumnMoved(int column, int order)
{
  if (column < 0 || column >= kColumns || order < 0 || order >= kColumns)
    return;
  VeskConnectionsLayout::Column& moved = layout->GetColumn(column);
  const int from = moved.order;
  for (VeskConnectionsLayout::Column& entry : layout->columns) {
    if (order > from && entry.order > from && entry.order <= order)
      --entry.order;
    else if (order < from && entry.order >= order && entry.order < from)
      ++entry.order;
  }
  moved.order = order;
}

// ----- Drawing ------------------------------------------------------------------------------------

bool VeskConnectionsListCtrl::SubItemHookB(NMLVCUSTOMDRAW* cd)
{
  const VeskConfigData* row = RowAt(static_cast<int>(cd->nmcd.dwItemSpec));
  if (!row)
    return false;
  if (row->statusFlags & connections::kAvoidanceFlag) {
    cd->clrTextBk = connections::kAvoidanceColour;
    return true;
  }
  if (cd->iSubItem == connections::colTransferProgress && m_manager &&
      m_manager->HasUnreadMessages(row->clientId)) {
    cd->clrTextBk = connections::kUnreadColour;
    return true;
  }
  return false;
}

LRESULT VeskConnectionsListCtrl::OnSubItemPrePaint(NMLVCUSTOMDRAW* cd)
{
  const VeskConfigData* row = RowAt(static_cast<int>(cd->nmcd.dwItemSpec));
  if (row && cd->iSubItem == connections::colTransferProgress && !row->transferFile.IsEmpty() &&
      ColumnText(*row, cd->iSubItem).Find(L'%') >= 0) {
    DrawProgressCell(cd, *row);
    return CDRF_SKIPDEFAULT;
  }
  return VeskSelectFileAttachment<CustomDrawListCtrlBase>::OnSubItemPrePaint(cd);
}

void VeskConnectionsListCtrl::DrawProgressCell(NMLVCUSTOMDRAW* cd, const VeskConfigData& row)
{
  HDC dc = cd->nmcd.hdc;
  const RECT cell = cd->nmcd.rc;
  const COLORREF text = ::GetSysColor(COLOR_WINDOWTEXT);
  ::FillRect(dc, &cell, ::GetSysColorBrush(COLOR_WINDOW));
  // The widest per-cent text, measured once per process.
  static const int textWidth = [dc] {
    SIZE size{};
    CString widest = connections::TransferProgressText(99);
    widest.Format(velmora::ResourceString(IDS_TRANSFER_PERCENT), 100);
    ::GetTextExtentPoint32W(dc, widest, widest.GetLength(), &size);
    return static_cast<int>(size.cx) + 1;
  }();
  const CString percent = ColumnText(row, connections::colTransferProgress);
  RECT box{cell.left, cell.top, std::min<LONG>(cell.right, cell.left + textWidth), cell.bottom};
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, text);
  ::DrawTextW(dc, percent, percent.GetLength(), &box, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  RECT frame{box.right + 2, cell.top + 2, cell.right - 2, cell.bottom - 2};
  if (frame.right <= frame.left || frame.bottom <= frame.top)
    return;
  HBRUSH brush = ::CreateSolidBrush(text);
  ::FrameRect(dc, &frame, brush);
  RECT filled = frame;
  filled.right = frame.left + (frame.right - frame.left) * std::clamp(row.transferProgress, 0, 100) / 100;
  ::FillRect(dc, &filled, brush);
  ::DeleteObject(brush);
}

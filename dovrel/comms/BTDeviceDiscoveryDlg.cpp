/*
 * Shows known Bluetooth devices, searches for others and resolves the chosen one to its
 * serial-port channels. OnInitDialog loads the remembered devices into m_devices and starts a
 * one-shot timer whose tick calls FillList. OnRefresh replaces m_devices with the search result
 * and hands that result to the site parameters. The list asks for its texts through OnGetDispInfo,
 * so m_devices and the item count must change together. OnOK closes the dialog only when the
 * service search yields a channel; otherwise the user can choose again.
 */
#include "dovrel/comms/BTDeviceDiscoveryDlg.h"

#include "pemrin/ProgressCtrl.h"
#include "pemrin/V21MessageBox.h"
#include "platform/mfc/WinApp.h"
#include "project/SiteParameters.h"
#include "sabrel/LogFile.h"

#include <cstdio>
#include <cwchar>

namespace {

CString Text(UINT id)
{
  CString text;
  text.LoadString(id);
  return text;
}

} // namespace

// The buttons have ids of their own rather than IDOK and IDCANCEL, so these entries lead their
// clicks to OnOK and OnCancel.
BEGIN_MESSAGE_MAP(CBTDeviceDiscoveryDlg, VU21GenericDlg)
ON_WM_TIMER()
ON_WM_DESTROY()
ON_BN_CLICKED(CBTDeviceDiscoveryDlg::kCancel, &CBTDeviceDiscoveryDlg::OnCancel)
ON_BN_CLICKED(CBTDeviceDiscoveryDlg::kOk, &CBTDeviceDiscoveryDlg::OnOK)
ON_BN_CLICKED(CBTDeviceDiscoveryDlg::kRefresh, &CBTDeviceDiscoveryDlg::OnRefresh)
ON_NOTIFY(NM_CUSTOMDRAW, CBTDeviceDiscoveryDlg::kList, &CBTDeviceDiscoveryDlg::OnCustomDraw)
ON_NOTIFY(LVN_GETDISPINFO, CBTDeviceDiscoveryDlg::kList, &CBTDeviceDiscoveryDlg::OnGetDispInfo)
ON_NOTIFY(LVN_COLUMNCLICK, CBTDeviceDiscoveryDlg::kList, &CBTDeviceDiscoveryDlg::OnColumnClick)
ON_NOTIFY(NM_DBLCLK, CBTDeviceDiscoveryDlg::kList, &CBTDeviceDiscoveryDlg::OnDoubleClick)
END_MESSAGE_MAP()

CBTDeviceDiscoveryDlg::CBTDeviceDiscoveryDlg(CWnd* parent, CBluetoothSearch& search)
    : VU21GenericDlg(IDD, parent), m_search(search)
{
}

CBTDeviceDiscoveryDlg::~CBTDeviceDiscoveryDlg() = default;

CString CBTDeviceDiscoveryDlg::AddressText(std::uint64_t a)
{
  CString text;
  // Each shift brings one byte down to the low eight bits: 0x001122334455 gives
  // "00:11:22:33:44:55". Bits above the lower 48 are dropped.
  text.Format(L"%02X:%02X:%02X:%02X:%02X:%02X", static_cast<unsigned>((a >> 40) & 0xFF),
              static_cast<unsigned>((a >> 32) & 0xFF), static_cast<unsigned>((a >> 24) & 0xFF),
              static_cast<unsigned>((a >> 16) & 0xFF), static_cast<unsigned>((a >> 8) & 0xFF),
              static_cast<unsigned>(a & 0xFF));
  return text;
}

CString CBTDeviceDiscoveryDlg::RememberedText(std::uint64_t address)
{
  CString text;
  // The same address, 0x001122334455, is remembered as "73588229205". OnInitDialog parses this
  // form back in base 10, so both places must change together.
  text.Format(L"%lld", static_cast<long long>(address));
  return text;
}

BOOL CBTDeviceDiscoveryDlg::OnInitDialog()
{
  VU21GenericDlg::OnInitDialog();
  SetDlgItemText(kHeading, Text(IDS_HEADING));
  SetStatus(IDS_CHOOSE);
  m_refreshButton = std::make_unique<VU21BitmapButton>(this, kRefresh, Text(IDS_REFRESH).GetString(), -1, -1,
                                                       -1, nullptr, -1, 0, false);
  SetOKCancelButtons(kOk, kCancel);

  m_list.SubclassDlgItem(kList, this);
  CRect client;
  m_list.GetClientRect(&client);
  m_list.InsertColumn(0, Text(IDS_NAME), LVCFMT_LEFT, client.Width() * 2 / 3, 1);
  m_list.InsertColumn(1, Text(IDS_ID), LVCFMT_LEFT, client.Width() / 3, 2);
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);

  // The tick arrives through the message loop, so the devices loaded below are in place before
  // FillList runs.
  SetTimer(kTimer, kTimerPeriodMs, nullptr);
  m_timerRunning = true;

  m_devices.clear();
  m_preselectedRow = kNone;
  std::vector<BTDeviceInfo> remembered;
  CSiteParameters::Instance()->GetBTDeviceInfo(remembered, CString());
  for (const BTDeviceInfo& info : remembered) {
    gps_BTDevice device;
    // Text that does not start with a number gives address 0.
    device.address = std::wcstoull(info.address.GetString(), nullptr, 10);
    device.name = info.name;
    // Only a successful OnOK sets m_chosenAddressText; until then it is empty. The size taken
    // before push_back is the index this device is about to get.
    if (info.address == m_chosenAddressText)
      m_preselectedRow = static_cast<int>(m_devices.size());
    m_devices.push_back(device);
  }
  return TRUE;
}

void CBTDeviceDiscoveryDlg::OnDestroy()
{
  if (m_timerRunning)
    KillTimer(kTimer);
  m_timerRunning = false;
  // Child windows still exist while WM_DESTROY is handled, so the widths can be read here; the
  // check covers a list that was never attached.
  if (m_list.GetSafeHwnd()) {
    m_columnWidths.clear();
    for (int column = 0; column < 2; ++column)
      m_columnWidths.push_back(m_list.GetColumnWidth(column));
  }
  VU21GenericDlg::OnDestroy();
}

void CBTDeviceDiscoveryDlg::SetStatus(UINT textId)
{
  SetDlgItemText(kStatus, Text(textId));
  // Repaints at once, because OnRefresh goes straight into a search and the message loop could not
  // paint the text before it ends.
  if (CWnd* status = GetDlgItem(kStatus))
    status->UpdateWindow();
}

void CBTDeviceDiscoveryDlg::FillList()
{
  m_list.SetItemCountEx(static_cast<int>(m_devices.size()));
  m_list.InitialiseItemListEx(&CBTDeviceDiscoveryDlg::CellText, &CBTDeviceDiscoveryDlg::CompareCells,
                              nullptr);
  m_list.Invalidate();
  // kNone is INT_MAX, and the bound also rejects an index left from an earlier, longer list.
  if (m_preselectedRow != kNone && m_preselectedRow < static_cast<int>(m_devices.size())) {
    m_list.SetSelectionMark(m_preselectedRow);
    m_list.EnsureVisible(m_preselectedRow, FALSE);
  }
  if (m_devices.size() == 1)
    m_list.SetSelectionMark(0);
}

// The first tick fills the list, once the dialog is on the screen.
void CBTDeviceDiscoveryDlg::OnTimer(UINT_PTR id)
{
  // KillTimer does not remove a WM_TIMER already queued, so the flag keeps a late tick from
  // filling the list again.
  if (id != kTimer || !m_timerRunning)
    return;
  KillTimer(kTimer);
  m_timerRunning = false;
  FillList();
  SetForegroundWindow();
}

CString CBTDeviceDiscoveryDlg::CellText(const void* dialog, int item, int column)
{
  const auto* self = static_cast<const CBTDeviceDiscoveryDlg*>(dialog);
  // A null dialog or an index outside m_devices yields an empty text instead of an access out of
  // range.
  if (!self || item < 0 || item >= static_cast<int>(self->m_devices.size()))
    return CString();
  const gps_BTDevice& device = self->m_devices[item];
  // Columns are numbered from 1 as their sub-items are.
  return column <= 1 ? device.name : AddressText(device.address);
}

int CBTDeviceDiscoveryDlg::CompareCells(int, const CString* a, const CString* b)
{
  // Addresses are compared as text too; their fixed width makes that order the numeric one.
  return a->CompareNoCase(*b);
}

void CBTDeviceDiscoveryDlg::OnGetDispInfo(NMHDR* header, LRESULT* result)
{
  auto* info = reinterpret_cast<NMLVDISPINFO*>(header);
  // After a sort the row on screen need not equal the index in m_devices, so it is translated
  // first.
  const int record = m_list.GetItemIndex(info->item.iItem);
  if ((info->item.mask & LVIF_TEXT) && info->item.pszText && info->item.cchTextMax > 0) {
    const CString text = CellText(this, record, info->item.iSubItem + 1);
    std::wcsncpy(info->item.pszText, text.GetString(), static_cast<size_t>(info->item.cchTextMax - 1));
    // wcsncpy writes no terminator when the text fills the count. With cchTextMax 10 it copies at
    // most 9 characters, and index 9 gets the NUL.
    info->item.pszText[info->item.cchTextMax - 1] = L'\0';
  }
  *result = 0;
}

void CBTDeviceDiscoveryDlg::OnColumnClick(NMHDR* header, LRESULT* result)
{
  // iSubItem counts from 0 and CellText's columns from 1: a click on the second header sorts by
  // column 2.
  m_list.SortItemList(this, reinterpret_cast<NMLISTVIEW*>(header)->iSubItem + 1, INT_MAX);
  m_list.Invalidate();
  *result = 0;
}

void CBTDeviceDiscoveryDlg::OnDoubleClick(NMHDR*, LRESULT* result)
{
  OnOK();
  *result = 0;
}

// Rows are drawn in black on white.
void CBTDeviceDiscoveryDlg::OnCustomDraw(NMHDR* header, LRESULT* result)
{
  auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(header);
  // The item stage arrives only if the prepaint stage asks for it with CDRF_NOTIFYITEMDRAW;
  // without that answer the colours below would never be set.
  switch (draw->nmcd.dwDrawStage) {
  case CDDS_PREPAINT:
    *result = CDRF_NOTIFYITEMDRAW;
    return;
  case CDDS_ITEMPREPAINT:
    draw->clrText = RGB(0, 0, 0);
    draw->clrTextBk = RGB(255, 255, 255);
    *result = CDRF_DODEFAULT;
    return;
  default:
    *result = CDRF_DODEFAULT;
  }
}

void CBTDeviceDiscoveryDlg::OnRefresh()
{
  SetStatus(IDS_SEARCHING);
  // The old rows go before the search starts, so a failed search leaves the list empty. The
  // remembered devices are then left as they were, since SetBTDeviceInfo is called only after a
  // success.
  m_devices.clear();
  m_list.SetItemCountEx(0);
  m_list.InitialiseItemListEx(&CBTDeviceDiscoveryDlg::CellText, &CBTDeviceDiscoveryDlg::CompareCells,
                              nullptr);
  VU21WaitCursor wait(this, kWaitCursorMessage);
  std::vector<gps_BTDevice> found;
  if (!m_search.DiscoverDevices(found)) {
    // The failure goes to the program's log (a line of its own), where a search that went
    // wrong can be looked up later; nothing is written while no log file is open.
    char line[96];
    std::snprintf(line, sizeof line, "Bluetooth devices discovering procedure failed. Error: %u\r\n",
                  static_cast<unsigned>(m_search.LastError()));
    CLogFile::Instance()->SBText(line, 0);
    SetStatus(IDS_SEARCH_FAILED);
    return;
  }
  std::vector<BTDeviceInfo> remembered;
  m_preselectedRow = kNone;
  for (const gps_BTDevice& device : found) {
    BTDeviceInfo info;
    info.address = RememberedText(device.address);
    info.name = device.name;
    // `remembered` and `found` grow in the same order, so this size is also the device's index in
    // m_devices below.
    if (info.address == m_chosenAddressText)
      m_preselectedRow = static_cast<int>(remembered.size());
    remembered.push_back(info);
  }
  CSiteParameters::Instance()->SetBTDeviceInfo(remembered);
  m_devices = found;
  FillList();
  SetStatus(IDS_CHOOSE);
}

void CBTDeviceDiscoveryDlg::OnOK()
{
  POSITION position = m_list.GetFirstSelectedItemPosition();
  // With no row selected the dialog simply stays open.
  if (!position)
    return;
  const int row = m_list.GetNextSelectedItem(position);
  const int record = row < 0 ? kNone : m_list.GetItemIndex(row);
  if (row == kNone || record < 0 || record >= static_cast<int>(m_devices.size())) {
    V21MessageBox(AfxGetAppName(), Text(IDS_NO_SELECTION), MB_OK | MB_ICONEXCLAMATION, this);
    return;
  }
  // This is the row on screen, while the address comes from the record: if row 0 shows
  // m_devices[2], SelectedIndex() is 0 and the address is that of m_devices[2].
  m_selectedIndex = row;
  m_chosenAddress = m_devices[record].address;
  m_channels.clear();
  bool found = false;
  {
    // The inner block ends the wait cursor object before a message box can open.
    VU21WaitCursor wait(this, kWaitCursorMessage);
    found = m_search.FindServiceChannels(m_chosenAddress, kSerialPortServiceClass, m_channels);
  }
  // A search that succeeds without channels counts as a failure, because the transport needs one
  // to connect to. m_chosenAddress is already set by then, so it is meaningful to a caller only
  // after IDOK.
  if (found && !m_channels.empty()) {
    m_chosenAddressText = RememberedText(m_chosenAddress);
    EndDialog(IDOK);
    return;
  }
  V21MessageBox(AfxGetAppName(), Text(IDS_CANNOT_CONNECT), MB_OK | MB_ICONERROR, this);
}

void CBTDeviceDiscoveryDlg::OnCancel()
{
  EndDialog(IDCANCEL);
}

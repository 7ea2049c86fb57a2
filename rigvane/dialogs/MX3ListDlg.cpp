#include "rigvane/dialogs/MX3ListDlg.h"

#include "dovrel/totalstation/TotalStation.h"
#include "pemrin/XMLMachineFile.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"
#include "rigvane/dialogs/FileHelpers.h"
#include "zentha/Paths.h"

#include <algorithm>
#include <climits>
#include <cwchar>

namespace {

constexpr int kIconWidth = 48;
constexpr int kNameWidth = 382;
// The icon and name columns' widths less the room the list keeps for itself.
constexpr int kFixedWidths = 430;
constexpr int kInitialIcons = 22;
// A command notification code from the list that acts as OK.
constexpr UINT kListActivate = 2;
// The newest file first.
constexpr int kNewestFirst = -3;

struct TypeIcon {
  const wchar_t* type;
  int icon;
};
constexpr TypeIcon kTypeIcons[] = {
    {L"Asphalt Paver", 5},    {L"Concrete Paver", 7}, {L"BridgeDeck", 7},     {L"Curber", 19},
    {L"Concrete Screed", 20}, {L"Trencher", 9},       {L"MillingMachine", 10}, {L"Trimmer", 10},
    {L"SkidSteer", 0},
};

int Sign(int v)
{
  return v > 0 ? 1 : v < 0 ? -1 : 0;
}

// UTF-16 code units compared in turn, the shorter text first when one starts the other.
int CompareUnits(const CString& a, const CString& b)
{
  const int n = std::min(a.GetLength(), b.GetLength());
  for (int i = 0; i < n; ++i) {
    const auto x = static_cast<std::uint16_t>(a[i]);
    const auto y = static_cast<std::uint16_t>(b[i]);
    if (x != y)
      return x < y ? -1 : 1;
  }
  return Sign(a.GetLength() - b.GetLength());
}

bool OnSerialLink(const XMLTotalStation& record)
{
  return record.Comms.ConnectionType.Left(6) == L"Serial";
}

} // namespace

BEGIN_MESSAGE_MAP(CMX3ListDlg, VU21GenericDlg)
ON_BN_CLICKED(CMX3ListDlg::kOk, &CMX3ListDlg::OnOK)
ON_BN_CLICKED(CMX3ListDlg::kCancel, &CMX3ListDlg::OnCancel)
ON_CONTROL(kListActivate, CMX3ListDlg::kList, &CMX3ListDlg::OnListCommand)
ON_NOTIFY(LVN_GETDISPINFOW, CMX3ListDlg::kList, &CMX3ListDlg::OnGetDispInfo)
ON_NOTIFY(LVN_COLUMNCLICK, CMX3ListDlg::kList, &CMX3ListDlg::OnColumnClick)
ON_NOTIFY(LVN_ITEMCHANGED, CMX3ListDlg::kList, &CMX3ListDlg::OnItemChanged)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CMX3ListDlg::CMX3ListDlg(const CString& excludedMachine, CWnd* parent, UINT centreControlId)
    : VU21GenericDlg(IDD, parent, centreControlId), m_excludedMachine(excludedMachine)
{
}

CMX3ListDlg::~CMX3ListDlg()
{
  // A window still up goes while this object can still free what it holds.
  if (GetSafeHwnd())
    DestroyWindow();
}

void CMX3ListDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21GenericDlg::DoDataExchange(pDX);
  DDX_Control(pDX, kList, m_list);
}

BOOL CMX3ListDlg::OnInitDialog()
{
  VU21GenericDlg::OnInitDialog();
  SetOKCancelButtons(kOk, kCancel);
  CString title;
  title.LoadString(kWindowTitle);
  SetTitle(kTitle, title);
  m_sortColumn = kNewestFirst;
  SetupColumns();
  LoadIcons();
  FillList();
  return TRUE;
}

void CMX3ListDlg::SetupColumns()
{
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  CRect client;
  m_list.GetClientRect(&client);
  CString name, modified;
  name.LoadString(kNameHeader);
  modified.LoadString(kModifiedHeader);
  m_list.InsertColumn(0, L"", LVCFMT_LEFT, kIconWidth);
  m_list.InsertColumn(1, name, LVCFMT_LEFT, kNameWidth);
  m_list.InsertColumn(2, modified, LVCFMT_LEFT,
                      client.Width() - GetSystemMetrics(SM_CXVSCROLL) - kFixedWidths);
}

void CMX3ListDlg::LoadIcons()
{
  CBitmap strip;
  const bool loaded = strip.LoadBitmap(L"MACHINEICONS") != FALSE;
  BITMAP info{};
  int side = kIconWidth;
  if (loaded && strip.GetBitmap(&info) && info.bmHeight > 0)
    side = info.bmHeight;
  if (!m_icons.Create(side, side, ILC_COLOR32, kInitialIcons, 1))
    return;
  if (loaded)
    m_icons.Add(&strip, static_cast<CBitmap*>(nullptr));
  m_list.SetImageList(&m_icons, LVSIL_SMALL);
  strip.DeleteObject();
}

void CMX3ListDlg::FillList()
{
  m_items.clear();
  m_selectedItem = 0;
  const CString folder = _halvexOrvanPath();
  WIN32_FIND_DATAW found{};
  HANDLE find = FindFirstFileW((folder + L"\\*.mx3").GetString(), &found);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      std::uint64_t size = 0, modified = 0;
      const CString path = folder + L"\\" + found.cFileName;
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && dlgfile_SizeAndTime(path, size, modified))
        AddFile(path, modified);
    } while (FindNextFileW(find, &found));
    FindClose(find);
  }
  m_list.SetItemCountEx(static_cast<int>(m_items.size()), LVSICF_NOINVALIDATEALL);
  m_list.InitialiseItemListEx(&CMX3ListDlg::GetItemSortText, &CMX3ListDlg::CompareItemText, nullptr);
  m_list.SortItemList(this, m_sortColumn, INT_MAX);
  ShowSelected();
  m_list.SetFocus();
}

bool CMX3ListDlg::AddFile(const CString& path, std::uint64_t modified)
{
  CXMLMachineFile file;
  XMLMachine header;
  if (!file.ReadFromFile(path) || !file.ExtractHeader(header, 0) || header.Name == m_excludedMachine)
    return false;
  XMLTotalStation first;
  first.Type = CTotalStation::StaticIdentifier();
  if (!file.ExtractRecord(first, 0) || OnSerialLink(first))
    return false;
  if (path.CompareNoCase(m_selectedFile) == 0)
    m_selectedItem = static_cast<int>(m_items.size());
  m_items.push_back(MX3ListItem{header.Name, path, header.Type, modified});
  return true;
}

// The selected item's row scrolled into view and the list drawn again.
void CMX3ListDlg::ShowSelected()
{
  const int row = m_selectedItem >= 0 ? m_list.GetListIndex(m_selectedItem) : -1;
  if (row >= 0)
    m_list.EnsureVisible(row, FALSE);
  m_list.Invalidate();
}

int CMX3ListDlg::MachineTypeIcon(const CString& type)
{
  for (const TypeIcon& entry : kTypeIcons)
    if (type == entry.type)
      return entry.icon;
  return -1;
}

CString CMX3ListDlg::GetItemSortText(const void* dialog, int item, int column)
{
  const auto* self = static_cast<const CMX3ListDlg*>(dialog);
  if (!self || item < 0 || item >= static_cast<int>(self->m_items.size()))
    return CString();
  const MX3ListItem& entry = self->m_items[static_cast<size_t>(item)];
  CString text;
  if (column == 1)
    text = entry.machineType;
  else if (column == 2)
    text = entry.machineName;
  else if (column == 3)
    text.Format(L"%llu", static_cast<unsigned long long>(entry.modified));
  return text;
}

int CMX3ListDlg::CompareItemText(int column, const CString* first, const CString* second)
{
  if (!first || !second)
    return 0;
  if (column == 2)
    return Sign(first->CompareNoCase(*second));
  return CompareUnits(*first, *second);
}

void CMX3ListDlg::OnGetDispInfo(NMHDR* pNMHDR, LRESULT* pResult)
{
  *pResult = 0;
  LVITEMW& cell = reinterpret_cast<NMLVDISPINFOW*>(pNMHDR)->item;
  const int index = m_list.GetItemIndex(cell.iItem);
  if (index < 0 || index >= static_cast<int>(m_items.size()))
    return;
  const MX3ListItem& item = m_items[static_cast<size_t>(index)];
  if (cell.iSubItem == 0 && (cell.mask & LVIF_IMAGE))
    cell.iImage = MachineTypeIcon(item.machineType);
  else if (cell.iSubItem == 1)
    dlgfile_SetDispInfoText(item.machineName, cell);
  else if (cell.iSubItem == 2)
    dlgfile_SetDispInfoText(dlgfile_LocalTimeText(item.modified, L"%x"), cell);
  const bool selected = !m_selectedFile.IsEmpty() && item.path.CompareNoCase(m_selectedFile) == 0;
  cell.mask |= LVIF_STATE;
  cell.stateMask |= LVIS_SELECTED;
  cell.state = selected ? (cell.state | LVIS_SELECTED) : (cell.state & ~LVIS_SELECTED);
}

void CMX3ListDlg::OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult)
{
  *pResult = 0;
  if (m_list.GetItemCount() == 0)
    return;
  const auto* info = reinterpret_cast<NMLISTVIEW*>(pNMHDR);
  m_list.SortItemList(this, info->iSubItem + 1, INT_MAX);
  int key = 0;
  m_list.GetSortParameters(m_sortColumn, key);
  ShowSelected();
}

void CMX3ListDlg::OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult)
{
  *pResult = 0;
  const auto* info = reinterpret_cast<NMLISTVIEW*>(pNMHDR);
  if (info->iItem < 0) {
    m_selectedItem = -1;
    m_selectedFile.Empty();
  } else if ((info->uChanged & LVIF_STATE) && (info->uNewState & LVIS_SELECTED) &&
             !(info->uOldState & LVIS_SELECTED)) {
    const int index = m_list.GetItemIndex(info->iItem);
    if (index >= 0 && index < static_cast<int>(m_items.size())) {
      m_selectedItem = index;
      m_selectedFile = m_items[static_cast<size_t>(index)].path;
    }
  }
  m_list.Invalidate();
}

void CMX3ListDlg::OnListCommand()
{
  OnOK();
}

void CMX3ListDlg::OnOK()
{
  EndDialog(IDOK);
}

void CMX3ListDlg::OnDestroy()
{
  VU21GenericDlg::OnDestroy();
}

#include "rigvane/dialogs/CSVListDlg.h"

#include "pemrin/V21MessageBox.h"
#include "platform/base/File.h"
#include "platform/base/Path.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"
#include "rigvane/dialogs/FileHelpers.h"

#include <climits>
#include <cwchar>

namespace {

// The list's command notification that acts as OK (a double-click on a row).
constexpr UINT kListActivate = 2;

} // namespace

BEGIN_MESSAGE_MAP(CCSVListDlg, VU21GenericDlg)
ON_BN_CLICKED(CCSVListDlg::kOk, &CCSVListDlg::OnOK)
ON_BN_CLICKED(CCSVListDlg::kCancel, &CCSVListDlg::OnCancel)
ON_CONTROL(kListActivate, CCSVListDlg::kList, &CCSVListDlg::OnListActivate)
ON_NOTIFY(LVN_GETDISPINFOW, CCSVListDlg::kList, &CCSVListDlg::OnGetDispInfo)
ON_NOTIFY(LVN_COLUMNCLICK, CCSVListDlg::kList, &CCSVListDlg::OnColumnClick)
ON_NOTIFY(LVN_ITEMCHANGED, CCSVListDlg::kList, &CCSVListDlg::OnItemChanged)
END_MESSAGE_MAP()

CCSVListDlg::CCSVListDlg(const CString& text, CWnd* parent, int) : VU21GenericDlg(IDD, parent), m_text(text) {}

CCSVListDlg::~CCSVListDlg()
{
  if (GetSafeHwnd())
    DestroyWindow();
}

void CCSVListDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21GenericDlg::DoDataExchange(pDX);
  DDX_Control(pDX, kList, m_list);
}

bool CCSVListDlg::Listed(const CString& name)
{
  if (name.GetLength() < 3)
    return false;
  const CString end = name.Right(3);
  return end.CompareNoCase(L"csv") == 0 || end.CompareNoCase(L"txt") == 0;
}

CString CCSVListDlg::FirstRemovableDrive()
{
  wchar_t drives[259] = {};
  const DWORD length = GetLogicalDriveStringsW(259, drives);
  if (length == 0 || length >= 259)
    return CString();
  for (const wchar_t* root = drives; *root; root += std::wcslen(root) + 1) {
    const CString drive = CString(root).Left(2);
    if (GetDriveTypeW(drive.GetString()) == DRIVE_REMOVABLE)
      return drive;
  }
  return CString();
}

BOOL CCSVListDlg::OnInitDialog()
{
  VU21GenericDlg::OnInitDialog();
  SetOKCancelButtons(kOk, kCancel);
  CString title;
  title.LoadString(IDS_TITLE);
  SetTitle(kTitle, title);
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  CRect client;
  m_list.GetClientRect(&client);
  CString name;
  name.LoadString(IDS_NAME);
  m_list.InsertColumn(0, name, LVCFMT_LEFT, client.Width() - 20);
  if (!Scan())
    EndDialog(IDCANCEL);
  return TRUE;
}

bool CCSVListDlg::Scan()
{
  m_names.clear();
  m_root = FirstRemovableDrive();
  if (m_root.IsEmpty()) {
    V21MessageBoxB(0, IDS_NO_FLASH_DRIVE, MB_OK | MB_ICONSTOP, this);
    return false;
  }
  WIN32_FIND_DATAW found{};
  HANDLE find = FindFirstFileW((m_root + L"\\*").GetString(), &found);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const CString fileName = found.cFileName;
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && dlgfile_IsPlainName(fileName) && Listed(fileName))
        m_names.push_back(fileName);
    } while (m_names.size() < kMaxFiles && FindNextFileW(find, &found));
    FindClose(find);
  }
  m_list.SetItemCountEx(static_cast<int>(m_names.size()), LVSICF_NOINVALIDATEALL);
  m_list.InitialiseItemListEx(&CCSVListDlg::SortText, &CCSVListDlg::CompareNames, nullptr);
  m_list.SortItemList(this, m_sortColumn, INT_MAX);
  m_list.Invalidate();
  m_list.SetFocus();
  return true;
}

CString CCSVListDlg::SortText(const void* dialog, int item, int column)
{
  const auto* self = static_cast<const CCSVListDlg*>(dialog);
  if (!self || column != 1 || item < 0 || item >= static_cast<int>(self->m_names.size()))
    return CString();
  return self->m_names[static_cast<std::size_t>(item)];
}

int CCSVListDlg::CompareNames(int, const CString* first, const CString* second)
{
  if (!first || !second)
    return 0;
  int order = first->CompareNoCase(*second);
  if (order == 0)
    order = first->Compare(*second);
  return order < 0 ? -1 : order > 0 ? 1 : 0;
}

void CCSVListDlg::OnGetDispInfo(NMHDR* pNMHDR, LRESULT* pResult)
{
  *pResult = 0;
  LVITEMW& cell = reinterpret_cast<NMLVDISPINFOW*>(pNMHDR)->item;
  const int index = m_list.GetItemIndex(cell.iItem);
  if (index < 0 || index >= static_cast<int>(m_names.size()))
    return;
  if (cell.iSubItem == 0)
    dlgfile_SetDispInfoText(m_names[static_cast<std::size_t>(index)], cell);
}

void CCSVListDlg::OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult)
{
  *pResult = 0;
  if (m_names.empty())
    return;
  const auto* info = reinterpret_cast<NMLISTVIEW*>(pNMHDR);
  m_sortColumn = info->iSubItem + 1;
  m_list.SortItemList(this, m_sortColumn, INT_MAX);
  const int row = m_selection >= 0 ? m_list.GetListIndex(m_selection) : -1;
  if (row >= 0)
    m_list.EnsureVisible(row, FALSE);
  m_list.Invalidate();
}

void CCSVListDlg::OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult)
{
  *pResult = 0;
  const auto* info = reinterpret_cast<NMLISTVIEW*>(pNMHDR);
  if (info->iItem < 0) {
    m_selection = -1;
    m_path.Empty();
  } else if ((info->uChanged & LVIF_STATE) && (info->uNewState & LVIS_SELECTED) && !(info->uOldState & LVIS_SELECTED)) {
    const int index = m_list.GetItemIndex(info->iItem);
    if (index >= 0 && index < static_cast<int>(m_names.size())) {
      m_selection = index;
      m_path = m_root + L"\\" + m_names[static_cast<std::size_t>(index)];
    }
  }
  m_list.Invalidate();
}

void CCSVListDlg::OnListActivate()
{
  OnOK();
}

void CCSVListDlg::OnOK()
{
  EndDialog(IDOK);
}

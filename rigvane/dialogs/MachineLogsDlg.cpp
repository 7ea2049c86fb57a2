#include "rigvane/dialogs/MachineLogsDlg.h"

#include "pemrin/V21MessageBox.h"
#include "platform/base/CodePage.h"
#include "platform/base/File.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"
#include "rigvane/dialogs/CopyFilesDlg.h"
#include "rigvane/dialogs/FileHelpers.h"
#include "rigvane/dialogs/MachineLogFiles.h"
#include "zentha/Paths.h"

#include <algorithm>
#include <climits>
#include <cwchar>

namespace {

// More logs than a logs folder holds in real use; the rest are not listed.
constexpr size_t kMaxLogs = 20000;

int Sign(long long v)
{
  return v > 0 ? 1 : v < 0 ? -1 : 0;
}

} // namespace

std::vector<CMachineLogsDlg::Entry> CMachineLogsDlg::s_entries;

BEGIN_MESSAGE_MAP(CMachineLogsDlg, VU21GenericDlg)
ON_BN_CLICKED(CMachineLogsDlg::kOk, &CMachineLogsDlg::OnOK)
ON_BN_CLICKED(CMachineLogsDlg::kCancel, &CMachineLogsDlg::OnCancel)
ON_BN_CLICKED(CMachineLogsDlg::kDelete, &CMachineLogsDlg::OnDelete)
ON_BN_CLICKED(CMachineLogsDlg::kCopy, &CMachineLogsDlg::OnCopy)
ON_BN_CLICKED(CMachineLogsDlg::kPlayback, &CMachineLogsDlg::OnPlayback)
ON_NOTIFY(LVN_GETDISPINFOW, CMachineLogsDlg::kList, &CMachineLogsDlg::OnGetDispInfo)
ON_NOTIFY(LVN_COLUMNCLICK, CMachineLogsDlg::kList, &CMachineLogsDlg::OnColumnClick)
ON_NOTIFY(CMachineLogsDlg::kMarqueeBegin, CMachineLogsDlg::kList, &CMachineLogsDlg::OnMarqueeBegin)
ON_NOTIFY(NM_CLICK, CMachineLogsDlg::kList, &CMachineLogsDlg::OnClickList)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CMachineLogsDlg::CMachineLogsDlg(CWnd* parent, UINT centreControlId)
    : VU21GenericDlg(IDD, parent, centreControlId)
{
}

CMachineLogsDlg::CMachineLogsDlg() : VU21GenericDlg(IDD, nullptr) {}

CMachineLogsDlg::~CMachineLogsDlg()
{
  // A window still up goes while this object can still free what it holds (its OnDestroy).
  if (GetSafeHwnd())
    DestroyWindow();
  DeleteButtons();
}

void CMachineLogsDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21GenericDlg::DoDataExchange(pDX);
  DDX_Control(pDX, kList, m_list);
}

BOOL CMachineLogsDlg::OnInitDialog()
{
  VU21GenericDlg::OnInitDialog();
  SetOKCancelButtons(kOk, kCancel);
  CString title = L"Log files";
  SetTitle(kTitle, title);
  m_deleteButton = dlgfile_TextButton(this, kDelete, L"Delete");
  m_copyButton = dlgfile_TextButton(this, kCopy, L"Copy");
  m_playbackButton = dlgfile_TextButton(this, kPlayback, L"Playback");
  m_listFont.CreatePointFont(180, L"Arial Bold");
  m_list.SetFont(&m_listFont);
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  CRect client;
  m_list.GetClientRect(&client);
  const wchar_t* titles[] = {L"Machine", L"Start time", L"Duration (mins:secs)"};
  for (int c = 0; c < 3; ++c)
    m_list.InsertColumn(c, titles[c], LVCFMT_LEFT, client.Width() / 2);
  m_sortKey = -2;
  RefreshList();
  UpdateData(FALSE);
  return TRUE;
}

void CMachineLogsDlg::RefreshList()
{
  s_entries.clear();
  const CString folder = CString(_halvexOrvanPath()) + L"\\Logs";
  WIN32_FIND_DATAW found{};
  HANDLE find = FindFirstFileW((folder + L"\\*." + L"ml3").GetString(), &found);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const CString name = found.cFileName;
      mlogfile_Listing listing;
      Entry entry;
      entry.path = folder + L"\\" + name;
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !dlgfile_IsPlainName(name) ||
          !mlogfile_ReadListing(entry.path, listing))
        continue;
      entry.machineName = listing.machineName;
      entry.start = listing.start;
      entry.duration = listing.duration;
      s_entries.push_back(std::move(entry));
    } while (s_entries.size() < kMaxLogs && FindNextFileW(find, &found));
    FindClose(find);
  }
  if (!m_list.GetSafeHwnd())
    return;
  m_list.SetItemCountEx(static_cast<int>(s_entries.size()));
  m_list.InitialiseItemList(&CMachineLogsDlg::GenerateSortValues, &CMachineLogsDlg::CompareFiles);
  m_list.SortItemList(m_sortKey, INT_MAX, 1);
  m_list.Invalidate();
}

int CMachineLogsDlg::CompareFiles(int column, const CString* a, const CString* b)
{
  if (!a || !b)
    return 0;
  if (column == 1)
    return Sign(a->CompareNoCase(*b));
  const long long x = _wtoi64(a->GetString());
  const long long y = _wtoi64(b->GetString());
  return x > y ? 1 : x == y ? 0 : -1;
}

CString CMachineLogsDlg::GenerateSortValues(int index, int column)
{
  if (index < 0 || index >= static_cast<int>(s_entries.size()))
    return CString();
  const Entry& e = s_entries[static_cast<size_t>(index)];
  CString value;
  if (column == 1)
    value = e.machineName;
  else if (column == 2)
    value.Format(L"%lld", static_cast<long long>(e.start));
  else if (column == 3)
    value.Format(L"%lld", static_cast<long long>(e.duration));
  return value;
}

void CMachineLogsDlg::OnGetDispInfo(NMHDR* pNMHDR, LRESULT* pResult)
{
  auto* info = reinterpret_cast<NMLVDISPINFO*>(pNMHDR);
  *pResult = 0;
  const int entry = m_list.GetItemIndex(info->item.iItem);
  LVITEMW& item = info->item;
  if (entry < 0 || entry >= static_cast<int>(s_entries.size()))
    return;
  const Entry& e = s_entries[static_cast<size_t>(entry)];
  CString text;
  if (item.iSubItem == 0) {
    text = e.machineName;
  } else if (item.iSubItem == 1) {
    text = dlgfile_LocalTimeText(e.start);
  } else if (item.iSubItem == 2) {
    const auto minutes = static_cast<int>(std::min<std::uint64_t>(e.duration / 60, INT_MAX));
    text.Format(L"%0i:%02i", minutes, static_cast<int>(e.duration % 60));
  }
  dlgfile_SetDispInfoText(text, item);
}

void CMachineLogsDlg::OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult)
{
  *pResult = 0;
  const auto* info = reinterpret_cast<NMLISTVIEW*>(pNMHDR);
  m_list.SortItemList(info->iSubItem + 1, INT_MAX, 1);
  int key = 0;
  m_list.GetSortParameters(m_sortKey, key);
  m_list.Invalidate();
}

void CMachineLogsDlg::OnMarqueeBegin(NMHDR*, LRESULT* pResult)
{
  *pResult = 0;
  m_list.SetItemState(-1, 0, LVIS_SELECTED);
  m_marquee = true;
}

void CMachineLogsDlg::OnClickList(NMHDR*, LRESULT* pResult)
{
  *pResult = 0;
  if (m_marquee)
    m_marquee = false;
  else
    m_list.Invalidate();
}

int CMachineLogsDlg::SelectedEntry() const
{
  const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
  const int entry = row >= 0 ? m_list.GetItemIndex(row) : -1;
  return entry >= 0 && entry < static_cast<int>(s_entries.size()) ? entry : -1;
}

void CMachineLogsDlg::OnOK()
{
  UpdateData(TRUE);
  const int entry = SelectedEntry();
  if (entry < 0)
    return;
  m_chosenPath = s_entries[static_cast<size_t>(entry)].path;
  EndDialog(IDOK);
}

void CMachineLogsDlg::OnPlayback()
{
  if (SelectedEntry() < 0)
    return;
  m_playback = true;
  OnOK();
}

void CMachineLogsDlg::OnDelete()
{
  const int entry = SelectedEntry();
  if (entry < 0)
    return;
  if (V21MessageBoxB(0, IDS_CONFIRM_DELETE, MB_OKCANCEL | MB_ICONQUESTION, this) != IDOK)
    return;
  // A deletion that fails leaves the file, and so its row after the refresh.
  DeleteFileW(s_entries[static_cast<size_t>(entry)].path.GetString());
  RefreshList();
}

void CMachineLogsDlg::OnCopy()
{
  CCopyFilesDlg copy(copyfile_MachineLogFiles, this);
  if (copy.DoModal() == IDOK)
    RefreshList();
  m_list.SetFocus();
}

void CMachineLogsDlg::OnCancel()
{
  VU21GenericDlg::OnCancel();
}

void CMachineLogsDlg::DeleteButtons()
{
  delete m_deleteButton;
  delete m_copyButton;
  delete m_playbackButton;
  m_deleteButton = m_copyButton = m_playbackButton = nullptr;
}

void CMachineLogsDlg::OnDestroy()
{
  DeleteButtons();
  VU21GenericDlg::OnDestroy();
}

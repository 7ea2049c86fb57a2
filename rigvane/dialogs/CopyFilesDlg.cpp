/*
 * Lists the files of one kind in a source folder and copies the highlighted one to a destination
 * folder, or deletes it if the source is the inbox. EnumerateCopyOperations fills the combo box
 * with folder pairs, and RefreshList reads the source of the chosen pair into m_entries and sorts
 * it. The list holds no text of its own: it asks OnGetdispinfoListFiles for each cell, and
 * EntryOfRow turns a sorted row into an index into m_entries. The selection is remembered as a
 * path in m_selectedPath, since row numbers change with every sort and refresh. The copyfile
 * functions decide which files belong to a kind and which name is shown for them.
 */
#include "rigvane/dialogs/CopyFilesDlg.h"

#include "pemrin/FeedbackSounds.h"
#include "pemrin/ProgressCtrl.h"
#include "pemrin/V21MessageBox.h"
#include "platform/base/CodePage.h"
#include "platform/base/File.h"
#include "platform/base/Path.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"
#include "project/DrillPattern.h"
#include "project/LN3File.h"
#include "project/PointFile.h"
#include "project/QJ3File.h"
#include "project/QJ3FileFormat.h"
#include "project/SiteParameters.h"
#include "rigvane/dialogs/FileHelpers.h"
#include "rigvane/dialogs/MachineLogFiles.h"
#include "rigvane/machine/Machine.h"
#include "tessam/GeoSurface.h"
#include "tessam/GeoSurfaceImpl.h"
#include "tessam/GeoZGrid.h"
#include "tessam/road/GeoRoad.h"
#include "zentha/Paths.h"

#include <climits>
#include <cwchar>

namespace {

// More files than a folder of data files holds in real use; the rest are not listed.
constexpr size_t kMaxEntries = 20000;

struct KindInfo {
  const wchar_t* title;
  const wchar_t* extension;
};

// Indexed directly by copyfile_Type, so the rows must stay in the order of its values and a new
// kind needs its row at the same place.
constexpr KindInfo kKinds[] = {
    {L"Machine configuration files", L".mx3"},
    {L"Project files", L"QJ3"},
    {L"Surface files", L"*3"},
    {L"Point files", L"PT3"},
    {L"Linework files", L"LN3"},
    {L"Alignment files", L"RD3"},
    {L"Cut/fill plots", L"CF3"},
    {L"As-built Surface Files", L"GD3"},
    {L"Avoidance Files", L"QJ3"},
    {L"Machine log files", L"ml3"},
    {L"Hole patterns", L"DP3"},
    {L"All Files", L"*"},
};

bool ValidKind(copyfile_Type kind)
{
  return kind >= copyfile_MachineFiles && kind <= copyfile_AllFiles;
}

// A reader that fills a buffer of 33 characters (name) and optionally 65 (description).
template <class Reader> bool ReadIntoBuffer(Reader read, CString& name)
{
  wchar_t text[33] = {};
  if (!read(text))
    return false;
  // A reader may fill all 33 characters; cutting the text at 32 guarantees an end for the
  // assignment below. On failure name keeps its old value.
  text[32] = L'\0';
  name = text;
  return true;
}

// Surfaces and cut/fill plots share one reader and are told apart by the type stored in the file,
// not by its extension.
bool ReadSurfaceName(const CString& path, bool cutFill, CString& name)
{
  geosurf_SurfaceType type = geosurf_None;
  CString found;
  if (!geosurf_GetNameAndType(path.GetString(), &found, nullptr, type))
    return false;
  // The surface pattern also finds cut/fill files, as it takes any extension ending in 3. For
  // those the type matches while cutFill is false, so they are left out of the surface list.
  if ((type == geosurf_CutFillTIN) != cutFill)
    return false;
  name = found;
  return true;
}

} // namespace

CString copyfile_Title(copyfile_Type kind)
{
  return ValidKind(kind) ? CString(kKinds[kind].title) : CString();
}

// For a folder D:\Data, linework gives D:\Data\*.LN3 and surfaces give D:\Data\*.*3. An invalid
// kind gives an empty pattern.
CString copyfile_Pattern(copyfile_Type kind, const CString& folder)
{
  if (!ValidKind(kind))
    return CString();
  // This extension already begins with its dot.
  if (kind == copyfile_MachineFiles)
    return folder + L"\\*" + kKinds[kind].extension;
  return folder + L"\\*." + kKinds[kind].extension;
}

// The result also acts as a filter: ReadEntries leaves out a file whose name cannot be read, so a
// file with a matching extension but unreadable contents does not appear.
bool copyfile_ReadName(copyfile_Type kind, const CString& path, const CString& fileName, CString& name)
{
  const wchar_t* p = path.GetString();
  switch (kind) {
  case copyfile_MachineFiles:
    return CMachine::GetNameFromFile(path, name);
  case copyfile_ProjectFiles:
    return ReadIntoBuffer([&](wchar_t* t) { return qjfile_GetInternalName(p, t) != 0; }, name);
  case copyfile_SurfaceFiles:
    return ReadSurfaceName(path, false, name);
  case copyfile_PointFiles:
    return ReadIntoBuffer([&](wchar_t* t) { return ptfile_GetInternalName(p, t) != 0; }, name);
  case copyfile_LineworkFiles:
    return ReadIntoBuffer([&](wchar_t* t) { return lnfile_GetInternalName(p, t) != 0; }, name);
  case copyfile_AlignmentFiles:
    return ReadIntoBuffer(
        [&](wchar_t* t) {
          // The reader asks for a description buffer as well; its text is not used.
          wchar_t description[65] = {};
          return georoad_GetInternalName(p, t, description) != 0;
        },
        name);
  case copyfile_CutFillPlots:
    return ReadSurfaceName(path, true, name);
  case copyfile_AsBuiltSurfaceFiles: {
    CString description;
    return geozgrid_GetInternalName(p, name, description);
  }
  case copyfile_AvoidanceFiles:
    return false; // no reader: an avoidance file is never listed
  case copyfile_MachineLogFiles:
    return mlogfile_ReadInfoName(path, name);
  case copyfile_HolePatterns:
    return ReadIntoBuffer(
        [&](wchar_t* t) {
          wchar_t description[65] = {};
          return dpattern_GetInternalName(p, t, description);
        },
        name);
  case copyfile_AllFiles:
    name = fileName;
    return true;
  }
  return false;
}

BEGIN_MESSAGE_MAP(CCopyFilesDlg, VU21GenericDlg)
ON_NOTIFY(LVN_GETDISPINFOW, CCopyFilesDlg::kList, &CCopyFilesDlg::OnGetdispinfoListFiles)
ON_NOTIFY(LVN_COLUMNCLICK, CCopyFilesDlg::kList, &CCopyFilesDlg::OnColumnClickListFiles)
ON_NOTIFY(NM_CLICK, CCopyFilesDlg::kList, &CCopyFilesDlg::OnClickListFiles)
ON_NOTIFY(NM_DBLCLK, CCopyFilesDlg::kList, &CCopyFilesDlg::OnDblclkListFiles)
ON_CBN_SELENDOK(CCopyFilesDlg::kDirection, &CCopyFilesDlg::OnSelendokComboDirection)
ON_BN_CLICKED(CCopyFilesDlg::kOk, &CCopyFilesDlg::OnButtonOk)
ON_BN_CLICKED(CCopyFilesDlg::kCancel, &CCopyFilesDlg::OnButtonCancel)
ON_BN_CLICKED(CCopyFilesDlg::kDelete, &CCopyFilesDlg::OnButtonDelete)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CCopyFilesDlg::CCopyFilesDlg(copyfile_Type type, CWnd* parent, UINT flags)
    : VU21GenericDlg(IDD, parent, flags), m_type(type)
{
}

CCopyFilesDlg::~CCopyFilesDlg()
{
  // A window still up goes while this object can still free what it holds (its OnDestroy).
  if (GetSafeHwnd())
    DestroyWindow();
  // OnDestroy has already set this to null if the window was destroyed, and then nothing is
  // deleted twice.
  delete m_deleteButton;
}

void CCopyFilesDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21GenericDlg::DoDataExchange(pDX);
  DDX_Control(pDX, kDirection, m_direction);
  DDX_Control(pDX, kList, m_list);
  DDX_Control(pDX, kListTitle, m_listTitle);
}

BOOL CCopyFilesDlg::OnInitDialog()
{
  VU21GenericDlg::OnInitDialog();
  SetDlgItemText(kListTitle, L"Files");
  SetDlgItemText(kFromLabel, L"From :");
  SetOKCancelButtons(kOk, kCancel);
  CString title = L"Copy files";
  SetTitle(kTitle, title);
  // Needs the combo box attached by the base class call, and must run before RefreshList, which
  // reads the selected direction.
  EnumerateCopyOperations();
  m_deleteButton = dlgfile_TextButton(this, kDelete, L"Delete");
  // Starts hidden; UpdateDeleteButton, called through RefreshList, shows it when deleting is
  // allowed.
  if (m_deleteButton->GetSafeHwnd())
    m_deleteButton->ShowWindow(SW_HIDE);
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  // The column order is tied to the sub-item numbers in OnGetdispinfoListFiles and, counted from
  // 1, to those in the sort functions.
  m_list.InsertColumn(0, L"Name", LVCFMT_LEFT, 400);
  m_list.InsertColumn(1, L"Modified", LVCFMT_LEFT, 260);
  m_list.InsertColumn(2, L"Size(KB)", LVCFMT_LEFT, 160);
  RefreshList();
  UpdateData(FALSE);
  return TRUE;
}

void CCopyFilesDlg::AddDirection(const CString& from, const CString& to, const CString& source,
                                 const CString& destination)
{
  CString text;
  text.Format(L"%s to %s", from.GetString(), to.GetString());
  const int at = static_cast<CComboBox&>(m_direction).AddString(text);
  // The combo box item owns the folder pair through its item data until FreeDirections deletes it.
  // If the text could not be added, no pair is allocated, so none is lost.
  if (at >= 0)
    m_direction.SetItemData(at, reinterpret_cast<DWORD_PTR>(new Folders(source, destination)));
}

// The pairs can be reached only through the combo box, so this must run while its window still
// exists. Emptying the box afterwards leaves no item with a freed pointer, and a second call finds
// nothing to delete.
void CCopyFilesDlg::FreeDirections()
{
  if (!m_direction.GetSafeHwnd())
    return;
  for (int i = 0; i < m_direction.GetCount(); ++i)
    delete reinterpret_cast<Folders*>(m_direction.GetItemData(i));
  m_direction.ResetContent();
}

// With one removable drive E: the box offers both ways between the data folder and E:, followed by
// the inbox. Machine logs use the Logs subfolder and have no inbox entry.
void CCopyFilesDlg::EnumerateCopyOperations()
{
  FreeDirections();
  CString data = _halvexOrvanPath();
  if (m_type == copyfile_MachineLogFiles)
    data += L"\\Logs";
  wchar_t drives[259] = {};
  const DWORD length = GetLogicalDriveStringsW(259, drives);
  // The buffer holds one string after another, ended by an empty one. A result of 259 or more
  // means that it was too small and its contents cannot be used; on failure the zeroed buffer ends
  // the loop at once.
  for (const wchar_t* root = drives; length < 259 && *root; root += std::wcslen(root) + 1) {
    // Shortens "E:\" to "E:", because a backslash is put in wherever a file name or pattern is
    // joined to the folder.
    const CString drive = CString(root).Left(2);
    if (GetDriveTypeW(drive.GetString()) != DRIVE_REMOVABLE)
      continue;
    AddDirection(L"Orvan folder", drive, data, drive);
    AddDirection(drive, L"Orvan folder", drive, data);
  }
  if (m_type != copyfile_MachineLogFiles)
    AddDirection(L"Tarvello3D inbox", L"Orvan folder", _halvexTarvelloInboxPath(), _halvexOrvanPath());
  if (m_direction.GetCount() > 0)
    m_direction.SetCurSel(0);
}

// On false both strings are left as they were, so callers must test the result before using them.
bool CCopyFilesDlg::SelectedDirection(CString& source, CString& destination) const
{
  if (!m_direction.GetSafeHwnd())
    return false;
  const int at = m_direction.GetCurSel();
  if (at == CB_ERR)
    return false;
  const auto* folders = reinterpret_cast<const Folders*>(m_direction.GetItemData(at));
  if (!folders)
    return false;
  source = folders->first;
  destination = folders->second;
  return true;
}

void CCopyFilesDlg::ReadEntries(const CString& folder)
{
  WIN32_FIND_DATAW found{};
  HANDLE find = FindFirstFileW(copyfile_Pattern(m_type, folder).GetString(), &found);
  // Also the outcome when no file matches, so the list just stays empty. This handle must not
  // reach FindClose.
  if (find == INVALID_HANDLE_VALUE)
    return;
  do {
    const CString fileName = found.cFileName;
    // In a do-while loop, continue jumps to the condition, so the search still moves on to the
    // next file. The same holds for the skip below.
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !dlgfile_IsPlainName(fileName))
      continue;
    copyfile_Entry entry;
    entry.path = folder + L"\\" + fileName;
    if (!copyfile_ReadName(m_type, entry.path, fileName, entry.name) ||
        !dlgfile_SizeAndTime(entry.path, entry.size, entry.modified))
      continue;
    m_entries.push_back(std::move(entry));
  } while (m_entries.size() < kMaxEntries && FindNextFileW(find, &found));
  FindClose(find);
}

// The steps depend on their order: the entries must be complete before the row count is set and
// sorted, and the selected path can be looked up only in the sorted rows. Without a direction the
// list becomes empty.
void CCopyFilesDlg::RefreshList()
{
  m_entries.clear();
  CString source, destination;
  if (SelectedDirection(source, destination)) {
    m_listTitle.SetWindowText(copyfile_Title(m_type));
    ReadEntries(source);
  }
  m_list.SetItemCountEx(static_cast<int>(m_entries.size()));
  m_list.InitialiseItemListEx(&CCopyFilesDlg::GenerateSortValues, &CCopyFilesDlg::CompareValues, nullptr);
  // Sorts by the column used last, so changing the direction or deleting a file keeps the user's
  // order.
  m_list.SortItemList(&m_entries, m_sortColumn, INT_MAX);
  ShowSelectedPath();
  m_list.SetFocus();
  UpdateDeleteButton();
  m_list.Invalidate();
}

// The list maps a sorted row to an entry index. The range check turns an index that does not fit
// m_entries into -1, which callers treat as no file.
int CCopyFilesDlg::EntryOfRow(int row) const
{
  const int entry = m_list.GetItemIndex(row);
  return entry >= 0 && entry < static_cast<int>(m_entries.size()) ? entry : -1;
}

void CCopyFilesDlg::ShowSelectedPath()
{
  constexpr UINT kShown = LVIS_SELECTED | LVIS_FOCUSED;
  // Index -1 addresses all rows, so the old highlight goes even if the path is no longer listed.
  m_list.SetItemState(-1, 0, kShown);
  int shown = -1;
  for (int row = 0; row < m_list.GetItemCount() && shown < 0 && !m_selectedPath.IsEmpty(); ++row) {
    const int entry = EntryOfRow(row);
    // Windows file names ignore case, so the comparison does too.
    if (entry >= 0 && m_entries[static_cast<size_t>(entry)].path.CompareNoCase(m_selectedPath) == 0)
      shown = row;
  }
  m_list.SetSelectionMark(shown);
  if (shown >= 0) {
    m_list.SetItemState(shown, kShown, kShown);
    m_list.EnsureVisible(shown, FALSE);
  }
}

void CCopyFilesDlg::UpdateDeleteButton()
{
  if (!m_deleteButton || !m_deleteButton->GetSafeHwnd())
    return;
  m_deleteButton->ShowWindow(DeleteAllowed() ? SW_SHOW : SW_HIDE);
}

// Also tested when the button is pressed, so deleting does not depend on the button's visibility
// alone.
bool CCopyFilesDlg::DeleteAllowed() const
{
  CString source, destination;
  return SelectedDirection(source, destination) && !m_selectedPath.IsEmpty() &&
         source == CString(_halvexTarvelloInboxPath());
}

// Called back by the list's sort with the entry vector passed to SortItemList. Columns count from
// 1 here, and times and sizes become decimal text that CompareValues turns back into numbers. Size
// is in bytes: files of 600 and 1000 bytes both show 1 KB but still sort by their real size.
CString CCopyFilesDlg::GenerateSortValues(const void* entries, int index, int column)
{
  const auto* list = static_cast<const std::vector<copyfile_Entry>*>(entries);
  if (!list || index < 0 || index >= static_cast<int>(list->size()))
    return CString();
  const copyfile_Entry& e = (*list)[static_cast<size_t>(index)];
  CString value;
  if (column == 1)
    value = e.name;
  else if (column == 2)
    value.Format(L"%llu", static_cast<unsigned long long>(e.modified));
  else if (column == 3)
    value.Format(L"%llu", static_cast<unsigned long long>(e.size));
  return value;
}

int CCopyFilesDlg::CompareValues(int column, const CString* a, const CString* b)
{
  if (!a || !b)
    return 0;
  if (column == 1)
    return a->CompareNoCase(*b);
  if (column == 2 || column == 3) {
    // Compared as text, "1000" would come before "999".
    const unsigned long long x = std::wcstoull(a->GetString(), nullptr, 10);
    const unsigned long long y = std::wcstoull(b->GetString(), nullptr, 10);
    // Equal values compare as equal: an order in which two values are each less than the other
    // is no order, and the sort may run past the rows under it.
    return x < y ? -1 : x > y ? 1 : 0;
  }
  return a->Compare(*b);
}

void CCopyFilesDlg::OnGetdispinfoListFiles(NMHDR* pNMHDR, LRESULT* pResult)
{
  auto* info = reinterpret_cast<NMLVDISPINFO*>(pNMHDR);
  *pResult = 0;
  const int entry = EntryOfRow(info->item.iItem);
  if (entry < 0)
    return;
  const copyfile_Entry& e = m_entries[static_cast<size_t>(entry)];
  CString text;
  // Sizes are rounded to the nearest KB by adding half of one: 1535 bytes give 1 and 1536 give 2,
  // while anything below 512 shows as 0.
  if (info->item.iSubItem == 0)
    text = e.name;
  else if (info->item.iSubItem == 1)
    text = dlgfile_LocalTimeText(e.modified);
  else if (info->item.iSubItem == 2)
    text.Format(L"%llu", static_cast<unsigned long long>((e.size + 512) / 1024));
  dlgfile_SetDispInfoText(text, info->item);
}

void CCopyFilesDlg::OnColumnClickListFiles(NMHDR* pNMHDR, LRESULT* pResult)
{
  *pResult = 0;
  if (m_entries.empty())
    return;
  const auto* info = reinterpret_cast<NMLISTVIEW*>(pNMHDR);
  // The notification counts columns from 0, the sort from 1.
  m_list.SortItemList(&m_entries, info->iSubItem + 1, INT_MAX);
  int key = 0;
  // Reads back the column the list now sorts by, so that the next RefreshList uses it as well.
  m_list.GetSortParameters(m_sortColumn, key);
  // The file has probably moved to another row, so the highlight is placed again by path.
  ShowSelectedPath();
  m_list.Invalidate();
}

void CCopyFilesDlg::OnClickListFiles(NMHDR* pNMHDR, LRESULT* pResult)
{
  *pResult = 0;
  const auto* info = reinterpret_cast<NMITEMACTIVATE*>(pNMHDR);
  const int entry = EntryOfRow(info->iItem);
  if (entry < 0)
    return;
  m_selectedPath = m_entries[static_cast<size_t>(entry)].path;
  UpdateDeleteButton();
  ShowSelectedPath();
  m_list.Invalidate();
}

void CCopyFilesDlg::OnDblclkListFiles(NMHDR*, LRESULT* pResult)
{
  *pResult = 0;
  OnButtonOk();
}

void CCopyFilesDlg::OnSelendokComboDirection()
{
  // The old path belongs to the previous source folder. Clearing it first makes the refresh
  // highlight nothing and hide the delete button.
  m_selectedPath.Empty();
  RefreshList();
}

// True also when there is nothing to save: no open project, a different file, or no changes. False
// means only that writing failed, and the caller then does not copy.
bool CCopyFilesDlg::SaveOpenProject(const CString& path) const
{
  CSiteParameters* site = CSiteParameters::Instance();
  CQJ3File* project = site ? site->m_pProject : nullptr;
  if (!project || project->FilePath() != path || !project->IsModified())
    return true;
  return project->Write(project->FilePath().GetString(), nullptr) != 0;
}

void CCopyFilesDlg::OnButtonOk()
{
  UpdateData(TRUE);
  // The highlighted file: the selection mark stays on the row clicked last even when a right
  // click below the rows has left none highlighted.
  const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
  const int entry = EntryOfRow(row);
  // With no file highlighted, OK just closes the dialog and copies nothing.
  if (row < 0 || entry < 0) {
    EndDialog(IDOK);
    return;
  }
  bool copied = false;
  {
    // The block ends the wait cursor before a message box can appear.
    VU21WaitCursor wait;
    m_selectedPath = m_entries[static_cast<size_t>(entry)].path;
    CString source, destination;
    const CString fileName = PathFindFileNameW(m_selectedPath.GetString());
    // The name joins the destination folder: it must name a file inside it. An open project that
    // could not be saved is not copied as the file still holds it without its changes.
    copied = SaveOpenProject(m_selectedPath) && SelectedDirection(source, destination) &&
             dlgfile_IsPlainName(fileName) &&
             dlgfile_CopyReplacing(m_selectedPath, destination + L"\\" + fileName);
  }
  // The dialog stays open after a failed copy, so another file or direction can be chosen.
  if (!copied) {
    V21MessageBoxB(0, IDS_COPY_FAILED, MB_ICONEXCLAMATION, this);
    return;
  }
  _successbeep();
  EndDialog(IDOK);
}

void CCopyFilesDlg::OnButtonDelete()
{
  const int mark = m_list.GetNextItem(-1, LVNI_SELECTED); // the highlighted file, as for OK
  const int entry = EntryOfRow(mark);
  // Only files of the inbox are deleted, as only there the button shows.
  if (mark < 0 || entry < 0 || !DeleteAllowed())
    return;
  if (V21MessageBoxB(0, IDS_CONFIRM_DELETE, MB_YESNO | MB_ICONQUESTION, this) == IDNO)
    return;
  BOOL deleted = FALSE;
  {
    VU21WaitCursor wait;
    // DeleteFileW bypasses the recycle bin, hence the question beforehand.
    deleted = DeleteFileW(m_entries[static_cast<size_t>(entry)].path.GetString());
  }
  if (!deleted) {
    V21MessageBoxB(0, IDS_DELETE_FAILED, MB_ICONEXCLAMATION, this);
    return;
  }
  const int rows = m_list.GetItemCount();
  // Picks the row after the deleted one, or the one before it at the end: of five rows, row 1
  // leads to 2 and row 4 to 3. A single row leads to -1 and an empty path. The neighbour's path
  // has to be fetched now, because RefreshList rebuilds the entries.
  const int next = mark + 1 < rows ? mark + 1 : mark - 1;
  const int nextEntry = next >= 0 ? EntryOfRow(next) : -1;
  m_selectedPath = nextEntry >= 0 ? m_entries[static_cast<size_t>(nextEntry)].path : CString();
  RefreshList();
}

void CCopyFilesDlg::OnButtonCancel()
{
  EndDialog(IDCANCEL);
}

void CCopyFilesDlg::OnDestroy()
{
  // Comes first because the folder pairs are read from the combo box, which is still alive at this
  // point.
  FreeDirections();
  delete m_deleteButton;
  // Keeps the destructor from deleting the button again.
  m_deleteButton = nullptr;
  VU21GenericDlg::OnDestroy();
}

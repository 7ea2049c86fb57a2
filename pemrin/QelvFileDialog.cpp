#include "pemrin/QelvFileDialog.h"

#include "pemrin/FileDialogIds.h"
#include "pemrin/PemrinStrings.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/V21MessageBox.h"
#include "platform/base/File.h"
#include "platform/mfc/WaitCursor.h"
#include "zentha/PlatformInfo.h"

#include <algorithm>

namespace {

const wchar_t* const kDefaultFolder = L"C:\\";
// The name edit keeps names below 32 characters.
constexpr int kMaxNameLength = 31;

// A folder path may end in "\" (a find on it would look for an entry without a name).
bool FolderExists(const CString& folder)
{
  const DWORD attributes = ::GetFileAttributesW(folder);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The last path component of a folder ending in "\": the text between its last two backslashes.
CString LastFolderName(const CString& folder)
{
  const int last = folder.ReverseFind(L'\\');
  if (last < 0)
    return folder;
  const CString head = folder.Left(last);
  const int previous = head.ReverseFind(L'\\');
  return head.Mid(previous + 1);
}

// Whether the text has a dot four characters from its end (a three-letter extension).
bool HasThreeLetterExtension(const CString& text)
{
  const int n = text.GetLength();
  return n >= 4 && text[n - 4] == L'.';
}

} // namespace

BEGIN_MESSAGE_MAP(CQelvFileDialog, VU21GenericDlg)
ON_BN_CLICKED(IDC_FILEDLG_OK, &CQelvFileDialog::OnOK)
ON_BN_CLICKED(IDC_FILEDLG_CANCEL, &CQelvFileDialog::OnBnClickedCancel)
ON_BN_CLICKED(IDC_FILEDLG_UP, &CQelvFileDialog::OnBnClickedBtnUp)
ON_CBN_SELENDOK(IDC_FILEDLG_FILTER, &CQelvFileDialog::OnCbnSelendokComboFilter)
ON_EN_CHANGE(IDC_FILEDLG_NAME, &CQelvFileDialog::OnEnChangeEditName)
ON_NOTIFY(NM_CLICK, IDC_FILEDLG_LIST, &CQelvFileDialog::OnNMClickList)
ON_NOTIFY(NM_DBLCLK, IDC_FILEDLG_LIST, &CQelvFileDialog::OnNMDblclkList)
ON_NOTIFY(LVN_GETDISPINFO, IDC_FILEDLG_LIST, &CQelvFileDialog::OnGetDisplayInfoList)
ON_MESSAGE(V21LM_SELECTRANGE, &CQelvFileDialog::OnSelectAll)
ON_MESSAGE(V21LM_SHIFTSELECT, &CQelvFileDialog::OnShftSelect)
ON_MESSAGE(V21LM_CELLCLICKED, &CQelvFileDialog::OnitemClicked)
END_MESSAGE_MAP()

CQelvFileDialog::CQelvFileDialog(DWORD params, CString folder, CString fileName, CString defaultExt,
                                 CString filter, CWnd* parent)
    : VU21GenericDlg(IDD_QELV_FILE_DIALOG, parent, 0), m_params(params), m_currentFolder(folder),
      m_fileName(fileName), m_ext(defaultExt), m_filter(filter), m_folderPath(folder)
{
  m_currentFolder += L"\\";
  if (!FolderExists(m_currentFolder))
    m_currentFolder = kDefaultFolder;
  if (!FolderExists(m_folderPath))
    m_folderPath = kDefaultFolder;
  CQuantityUnits* units = CQuantityUnits::Instance();
  m_savedPopUps = units->PopUpsEnabled();
  units->EnablePopUps(1);
}

CQelvFileDialog::~CQelvFileDialog()
{
  CQuantityUnits::Instance()->EnablePopUps(m_savedPopUps);
  delete m_upButton;
}

void CQelvFileDialog::DoDataExchange(CDataExchange* pDX)
{
  VU21GenericDlg::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_FILEDLG_FILTER, m_filterCombo);
  DDX_Control(pDX, IDC_FILEDLG_PATH, m_pathEdit);
  DDX_Control(pDX, IDC_FILEDLG_LIST, m_list);
}

CString CQelvFileDialog::GetFileName() const
{
  if (m_title.IsEmpty())
    return CString();
  if (m_ext.IsEmpty())
    return m_title;
  return m_title + L"." + m_ext;
}

BOOL CQelvFileDialog::OnInitDialog()
{
  VU21GenericDlg::OnInitDialog();
  SetOKCancelButtons(IDC_FILEDLG_OK, IDC_FILEDLG_CANCEL);
  CleanupInitialPath();
  SetupBitmapButtons();
  if (IsFolderMode())
    UpdateName();
  // The name edit takes its text from the keypad and refuses the wildcard and dot keys.
  CDataExchange bind(this, FALSE);
  DDX_NameControl(&bind, IDC_FILEDLG_NAME, m_nameEdit);
  m_nameEdit.AddDisabledKeys(false, L"*", L'*');
  m_nameEdit.AddDisabledKeys(false, L"?", L'?');
  m_nameEdit.AddDisabledKeys(false, L".", L'.');

  CWnd* filterLabel = GetDlgItem(IDC_FILEDLG_FILTER_LABEL);
  const bool hasFilter = !m_filter.IsEmpty();
  if (IsFolderMode()) {
    m_filterCombo.EnableWindow(FALSE);
    filterLabel->EnableWindow(FALSE);
    m_nameEdit.EnableWindow(FALSE);
  } else if (IsOpenMode()) {
    m_filterCombo.EnableWindow(hasFilter);
    filterLabel->EnableWindow(hasFilter);
    m_nameEdit.EnableWindow(FALSE);
  } else if (IsSaveMode()) {
    m_filterCombo.EnableWindow(hasFilter);
    filterLabel->EnableWindow(hasFilter);
    m_nameEdit.EnableWindow(TRUE);
    if (!m_fileName.IsEmpty()) {
      SetName(m_fileName.Mid(m_fileName.ReverseFind(L'\\') + 1));
      m_nameValid = true;
    }
  } else {
    EndDialog(IDCANCEL);
    return TRUE;
  }
  SetDlgItemText(IDC_FILEDLG_NAME_LABEL, PemrinString(10018));
  SetDlgItemText(IDC_FILEDLG_FILTER_LABEL, PemrinString(10019));
  CleanupPath(false);
  if ((m_params & filepath_MultiSelect) && IsOpenMode()) {
    m_list.InitialiseContextMenu(0xFFFFFFFF, nullptr);
    m_list.ModifyStyle(LVS_SINGLESEL, 0);
  }
  PrepareFilters();
  SetupList();
  RefreshList();
  return TRUE;
}

void CQelvFileDialog::CleanupInitialPath()
{
  if (m_currentFolder.IsEmpty())
    m_currentFolder = kDefaultFolder;
  else if (m_folderPath.IsEmpty())
    m_folderPath = kDefaultFolder;
}

void CQelvFileDialog::SetupBitmapButtons()
{
  m_upButton = new VU21BitmapButton(this, IDC_FILEDLG_UP, nullptr, static_cast<COLORREF>(-1),
                                    static_cast<COLORREF>(-1), static_cast<COLORREF>(-1), nullptr,
                                    static_cast<COLORREF>(-1), 0, false);
  if (m_params & filepath_NoUpButton) {
    m_upButton->ShowWindow(SW_HIDE);
    return;
  }
  m_upButton->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  if (m_upButton->LoadBitmaps(IDB_FILEDLG_UP, IDB_FILEDLG_UP_PRESSED) && _handheldVersion() != 16)
    m_upButton->ModifyStyle(0, BS_OWNERDRAW);
}

void CQelvFileDialog::UpdateName()
{
  if (IsFolderMode())
    SetName(LastFolderName(m_currentFolder));
}

void CQelvFileDialog::SetName(const CString& name)
{
  m_nameEdit.SetValue(name);
  if (m_nameEdit.m_hWnd)
    m_nameEdit.Refresh();
}

CString CQelvFileDialog::NameText() const
{
  return CString(m_nameEdit.Value() ? m_nameEdit.Value() : L"");
}

void CQelvFileDialog::PrepareFilters()
{
  m_filterCombo.ResetContent();
  m_filterExt.RemoveAll();
  if (m_filter.IsEmpty()) {
    HideFilterAndReposCtrls();
    return;
  }
  if (m_filter.GetLength() < 2 || m_filter.Right(1) != L"|")
    return;
  CString rest = m_filter;
  bool failed = false;
  int bar = rest.Find(L'|');
  while (bar > 0) {
    m_filterCombo.AddString(rest.Left(bar));
    rest = rest.Mid(bar + 1);
    rest.TrimLeft();
    if (rest.GetLength() < 5 || rest.Left(2) != L"*.") {
      failed = true;
      break;
    }
    rest = rest.Mid(2);
    const int next = rest.Find(L'|');
    if (next != 3 && !(next == 1 && rest[0] == L'*')) {
      failed = true;
      break;
    }
    m_filterExt.Add(rest.Left(next));
    rest = rest.Mid(next + 1);
    bar = rest.Find(L'|');
  }
  if (failed) {
    m_filterCombo.ResetContent();
    m_filterExt.RemoveAll();
    return;
  }
  if (m_filterIndex < 0 || m_filterIndex >= m_filterCombo.GetCount())
    m_filterIndex = 0;
  m_filterCombo.SetCurSel(m_filterIndex);
}

void CQelvFileDialog::HideFilterAndReposCtrls()
{
  CWnd* label = GetDlgItem(IDC_FILEDLG_FILTER_LABEL);
  m_filterCombo.ShowWindow(SW_HIDE);
  label->ShowWindow(SW_HIDE);
  auto rectOf = [this](CWnd* w) {
    CRect r;
    w->GetWindowRect(&r);
    ScreenToClient(&r);
    return r;
  };
  const CRect labelRect = rectOf(label);
  const CRect pathRect = rectOf(&m_pathEdit);
  m_pathEdit.MoveWindow(labelRect.left, labelRect.top, pathRect.Width(), pathRect.Height());
  const double scale = _checkForHighResolution();
  if (m_upButton && m_upButton->m_hWnd) {
    const CRect up = rectOf(m_upButton);
    m_upButton->MoveWindow(up.left, labelRect.top, static_cast<int>(up.Width() * scale),
                           static_cast<int>(up.Height() * scale));
  }
  const int nameTop = labelRect.top + pathRect.Height() + 10;
  CWnd* nameLabel = GetDlgItem(IDC_FILEDLG_NAME_LABEL);
  const CRect nameLabelRect = rectOf(nameLabel);
  nameLabel->MoveWindow(labelRect.left, nameTop, nameLabelRect.Width(), nameLabelRect.Height());
  const CRect nameRect = rectOf(&m_nameEdit);
  m_nameEdit.MoveWindow(nameRect.left, nameTop, nameRect.Width(), nameRect.Height());
  const CRect listRect = rectOf(&m_list);
  const int listTop = nameTop + nameRect.Height() + 10;
  m_list.MoveWindow(labelRect.left, listTop, listRect.Width(), listRect.bottom - listTop);
}

void CQelvFileDialog::SetupList()
{
  const bool plain = _checkForHighResolution() == 1.0;
  const int width = plain ? (_handheldVersion() == 16 ? 30 : 24) : 48;
  CBitmap icons;
  if (icons.LoadBitmap(plain ? IDB_FILEDLG_ICONS : IDB_FILEDLG_ICONS_LARGE) &&
      m_images.Create(width, width, ILC_COLOR24 | ILC_MASK, 2, 1)) {
    m_images.Add(&icons, RGB(255, 255, 255));
    m_list.SetImageList(&m_images, LVSIL_SMALL);
  }
  CRect client;
  m_list.GetClientRect(&client);
  m_list.InsertColumn(0, L"", LVCFMT_LEFT, client.Width());
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
}

CString CQelvFileDialog::CurrentFilterExtension() const
{
  const int sel = m_filterCombo.m_hWnd ? m_filterCombo.GetCurSel() : -1;
  if (sel < 0 || sel >= m_filterExt.GetSize())
    return CString();
  return m_filterExt[sel];
}

void CQelvFileDialog::RefreshList()
{
  CWaitCursor wait;
  m_folders.RemoveAll();
  m_files.RemoveAll();
  m_rows.clear();
  UpdateName();
  CString pattern = m_currentFolder;
  pattern += (pattern.IsEmpty() || pattern.Right(1) == L"\\") ? L"*.*" : L"\\*.*";
  WIN32_FIND_DATAW found{};
  HANDLE find = ::FindFirstFileW(pattern, &found);
  if (find != INVALID_HANDLE_VALUE) {
    do
      ProcessFile(found);
    while (::FindNextFileW(find, &found));
    ::FindClose(find);
  }
  Sort(Folder);
  if (!IsFolderMode())
    Sort(File);
  int row = 0;
  for (int i = 0; i < m_folders.GetSize(); ++i)
    m_rows[row++] = Entry{m_folders[i], Folder};
  for (int i = 0; i < m_files.GetSize(); ++i)
    m_rows[row++] = Entry{m_files[i], File};

  auto longest = [](const CStringArray& names) {
    CString best;
    for (int i = 0; i < names.GetSize(); ++i)
      if (names[i].GetLength() > best.GetLength())
        best = names[i];
    return best;
  };
  if (!m_rows.empty()) {
    int widest = 0;
    for (const CStringArray* names : {&m_folders, &m_files}) {
      if (names->IsEmpty())
        continue;
      CString text = longest(*names) + L"WWW";
      text.MakeUpper();
      widest = std::max(widest, static_cast<int>(GetTextSize(text).cx));
    }
    m_list.SetColumnWidth(0, widest + 30);
  }
  m_list.SetItemCountEx(static_cast<int>(m_rows.size()), LVSICF_NOINVALIDATEALL);
  m_list.Invalidate();
}

void CQelvFileDialog::ProcessFile(const WIN32_FIND_DATAW& found)
{
  const CString name = found.cFileName;
  if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    m_folders.Add(name);
    return;
  }
  const CString filterExt = CurrentFilterExtension();
  if (!filterExt.IsEmpty() && filterExt != L"*") {
    const int dot = name.ReverseFind(L'.');
    const CString ext = dot < 0 ? name : name.Mid(dot + 1);
    if (ext.CompareNoCase(filterExt) != 0)
      return;
  }
  m_files.Add(name);
}

bool CQelvFileDialog::CompareAndSwap(CStringArray& names, int i)
{
  if (names[i].CompareNoCase(names[i + 1]) <= 0)
    return false;
  const CString left = names[i];
  names[i] = names[i + 1];
  names[i + 1] = left;
  return true;
}

void CQelvFileDialog::Sort(FileType type)
{
  CStringArray& names = type == Folder ? m_folders : m_files;
  bool swapped = true;
  while (swapped) {
    swapped = false;
    for (int i = 0; i + 1 < names.GetSize(); ++i)
      swapped = CompareAndSwap(names, i) || swapped;
  }
}

void CQelvFileDialog::OnGetDisplayInfoList(NMHDR* pNMHDR, LRESULT* pResult)
{
  auto* info = reinterpret_cast<NMLVDISPINFOW*>(pNMHDR);
  LVITEMW& item = info->item;
  const auto row = m_rows.find(item.iItem);
  if (row != m_rows.end()) {
    if ((item.mask & LVIF_TEXT) && item.iSubItem == 0 && item.pszText && item.cchTextMax > 0) {
      wcsncpy(item.pszText, row->second.name.GetString(), static_cast<size_t>(item.cchTextMax - 1));
      item.pszText[item.cchTextMax - 1] = L'\0';
    }
    if (item.mask & LVIF_IMAGE)
      item.iImage = row->second.type;
  }
  item.mask |= LVIF_STATE;
  item.stateMask |= LVIS_SELECTED;
  item.state = IsSelected(item.iItem) ? (item.state | LVIS_SELECTED) : (item.state & ~LVIS_SELECTED);
  *pResult = 0;
}

void CQelvFileDialog::OnNMClickList(NMHDR* pNMHDR, LRESULT* pResult)
{
  *pResult = 0;
  if (m_list.IsContextMenuActive())
    return;
  const auto* activate = reinterpret_cast<NMITEMACTIVATE*>(pNMHDR);
  VU21ListCtrl::CLICK_RECORD click;
  click.row = activate->iItem;
  OnitemClicked(0, reinterpret_cast<LPARAM>(&click));
}

void CQelvFileDialog::OnNMDblclkList(NMHDR*, LRESULT* pResult)
{
  *pResult = 0;
}

LRESULT CQelvFileDialog::OnitemClicked(WPARAM, LPARAM lParam)
{
  const auto* click = reinterpret_cast<const VU21ListCtrl::CLICK_RECORD*>(lParam);
  const int row = click ? click->row : -1;
  const auto entry = m_rows.find(row);
  if (row < 0 || entry == m_rows.end())
    return 0;
  if (entry->second.type == File) {
    if (!m_list.IsCtrlSelectActive())
      Clearselection();
    Select(row, !IsSelected(row));
    SetName(m_selection.size() == 1 ? entry->second.name : CString());
  } else {
    const CString name = entry->second.name;
    Clearselection();
    m_nameValid = true;
    if (m_currentFolder.Right(1) == L"\\")
      m_currentFolder.Truncate(m_currentFolder.GetLength() - 1);
    if (IsFolderMode())
      SetName(name);
    else if (IsOpenMode())
      SetName(CString());
    m_currentFolder.Format(L"%s\\%s\\", m_currentFolder.GetString(), name.GetString());
    CleanupPath(false);
    RefreshList();
  }
  m_list.Invalidate();
  return 0;
}

bool CQelvFileDialog::IsSelected(int row) const
{
  return std::find(m_selection.begin(), m_selection.end(), row) != m_selection.end();
}

void CQelvFileDialog::Select(int row, bool select)
{
  const auto entry = m_rows.find(row);
  const bool fileRow = entry != m_rows.end() && entry->second.type == File;
  const auto at = std::find(m_selection.begin(), m_selection.end(), row);
  if (select && fileRow && at == m_selection.end())
    m_selection.push_back(row);
  else if (!select && fileRow && at != m_selection.end())
    m_selection.erase(at);
  if (IsFolderMode())
    m_nameValid = entry != m_rows.end() && entry->second.type == Folder;
  else
    m_nameValid = (fileRow || IsSaveMode()) && !m_selection.empty();
  m_list.Invalidate();
}

void CQelvFileDialog::Clearselection()
{
  if (m_list.m_hWnd)
    m_list.SetItemState(-1, 0, LVIS_SELECTED);
  m_selection.clear();
  m_nameValid = false;
}

LRESULT CQelvFileDialog::OnShftSelect(WPARAM, LPARAM lParam)
{
  const auto* range = reinterpret_cast<const VU21ListCtrl::SELECTION_RANGE*>(lParam);
  Clearselection();
  if (range)
    for (int row = range->first; row <= range->last; ++row)
      Select(row, true);
  return 0;
}

LRESULT CQelvFileDialog::OnSelectAll(WPARAM wParam, LPARAM lParam)
{
  const auto* range = reinterpret_cast<const VU21ListCtrl::SELECTION_RANGE*>(lParam);
  if (range && range->select)
    return OnShftSelect(wParam, lParam);
  Clearselection();
  return 0;
}

void CQelvFileDialog::OnBnClickedBtnUp()
{
  if (m_currentFolder == L"\\")
    return;
  if (IsOpenMode())
    SetName(CString());
  m_currentFolder.Truncate(std::max(0, m_currentFolder.GetLength() - 1));
  m_currentFolder = m_currentFolder.Left(m_currentFolder.ReverseFind(L'\\') + 1);
  if (m_currentFolder.IsEmpty())
    CleanupInitialPath();
  RefreshList();
  CleanupPath(false);
}

void CQelvFileDialog::OnCbnSelendokComboFilter()
{
  if (!IsFolderMode())
    SetName(CString());
  RefreshList();
}

void CQelvFileDialog::OnEnChangeEditName()
{
  if (!IsSaveMode() || !m_nameEdit.m_hWnd)
    return;
  CString name;
  m_nameEdit.GetWindowText(name);
  if (name.GetLength() >= 32) {
    name = name.Left(kMaxNameLength);
    m_nameEdit.SetValue(name);
    m_nameEdit.SetWindowText(name);
  }
  m_nameValid = !name.IsEmpty();
}

void CQelvFileDialog::CleanupPath(bool final)
{
  if (final) {
    while (m_path.Replace(L"\\\\", L"\\") > 0) {
    }
    return;
  }
  m_currentFolder.Replace(L"\\.\\", L"\\");
  std::vector<CString> pieces;
  const int n = SplitString(m_currentFolder, L"\\..\\", pieces, true);
  if (m_currentFolder.Find(L"\\..\\") >= 0 && n >= 2) {
    std::vector<CString> components;
    SplitString(pieces[0], L"\\", components, true);
    const int keep = std::max(0, static_cast<int>(components.size()) - n + 1);
    CString rebuilt;
    for (int i = 0; i < keep; ++i)
      rebuilt += components[static_cast<size_t>(i)] + L"\\";
    m_currentFolder = rebuilt;
    // Above the drive's root there is nothing: the root stays.
    if (m_currentFolder.IsEmpty())
      CleanupInitialPath();
  }
  if (m_pathEdit.m_hWnd) {
    m_pathEdit.SetWindowText(m_currentFolder);
    m_pathEdit.SetSel(0, std::max(0, m_currentFolder.GetLength() - 1));
  }
}

int CQelvFileDialog::SplitString(const CString& input, const CString& delimiter, std::vector<CString>& pieces,
                                 bool skipEmpty)
{
  if (input.IsEmpty() || delimiter.IsEmpty())
    return 0;
  int at = input.Find(delimiter);
  if (at < 0) {
    pieces.push_back(input);
    return 0;
  }
  int count = 0;
  int start = 0;
  while (at >= 0) {
    const CString piece = input.Mid(start, at - start);
    if (!(skipEmpty && piece.IsEmpty())) {
      pieces.push_back(piece);
      ++count;
    }
    start = at + delimiter.GetLength();
    at = input.Find(delimiter, start);
  }
  pieces.push_back(input.Mid(start));
  return count + 1;
}

int CQelvFileDialog::CountChars(const CString& text, wchar_t ch)
{
  int count = 0;
  for (int i = 0; i < text.GetLength(); ++i)
    count += text[i] == ch;
  return count;
}

bool CQelvFileDialog::IsFileNameValid(const wchar_t* name, CString& invalid)
{
  if (!name || !*name || name[0] == L'.')
    return false;
  for (const wchar_t* c = name; *c; ++c)
    if (wcschr(L"\\/:*?\"<>|", *c)) {
      invalid += *c;
      invalid += L' ';
    }
  return invalid.IsEmpty();
}

int CQelvFileDialog::ShowMessage(const CString& text, UINT type)
{
  return V21MessageBox(nullptr, text, type, this);
}

void CQelvFileDialog::OnOK()
{
  CString name = NameText();
  if (IsOpenMode()) {
    if (!m_selection.empty())
      name = m_rows[m_selection.front()].name;
    else
      m_nameValid = false;
  }
  if (!m_nameValid) {
    ShowMessage(PemrinString(10211), MB_OK | MB_ICONSTOP);
    return;
  }
  CString invalid;
  if (!IsFileNameValid(name, invalid)) {
    CString text;
    text.Format(PemrinString(10204), invalid.GetString());
    ShowMessage(text, MB_OK | MB_ICONSTOP);
    return;
  }
  m_folderPath = m_currentFolder;
  if (IsOpenMode()) {
    m_path.Format(L"%s\\%s", m_currentFolder.GetString(), name.GetString());
  } else if (IsSaveMode()) {
    CString candidate;
    candidate.Format(L"%s\\%s", m_currentFolder.GetString(), name.GetString());
    const CString filterExt = CurrentFilterExtension();
    CString add;
    if (filterExt.IsEmpty() || filterExt == L"*") {
      if (!HasThreeLetterExtension(candidate) && !m_ext.IsEmpty())
        add = m_ext;
    } else if (name.GetLength() <= 4 || !HasThreeLetterExtension(name) ||
               name.Right(3).CompareNoCase(filterExt) != 0) {
      add = filterExt;
    }
    if (!add.IsEmpty()) {
      CString withExt;
      withExt.Format(L"%s.%s", candidate.GetString(), add.GetString());
      candidate = withExt;
    }
    if (FolderExists(candidate)) {
      ShowMessage(PemrinString(10037), MB_OK | MB_ICONSTOP);
      return;
    }
    const DWORD attributes = ::GetFileAttributesW(candidate);
    if (attributes != INVALID_FILE_ATTRIBUTES) {
      if (m_params & filepath_OverwritePrompt) {
        if (ShowMessage(PemrinString(10020), MB_YESNO | MB_ICONQUESTION) != IDYES)
          return;
        m_writeOption = filepath_WriteOverwrite;
      } else if (m_params & filepath_AppendPrompt) {
        if (ShowMessage(PemrinString(10039), MB_YESNO | MB_ICONQUESTION) == IDYES)
          m_writeOption = filepath_WriteAppend;
      }
    }
    m_path = candidate;
  }
  if (IsFolderMode()) {
    m_path = m_currentFolder;
    m_ext.Empty();
    m_title.Empty();
  } else {
    if (HasThreeLetterExtension(m_path))
      m_ext = m_path.Right(3);
    const int dot = name.ReverseFind(L'.');
    m_title = (dot >= 0 && dot == name.GetLength() - 4) ? name.Left(name.GetLength() - 4) : name;
  }
  // The path stays as listed and typed: on a case-sensitive file system another case names
  // another file than the one checked above.
  CleanupPath(true);
  EndDialog(IDOK);
}

void CQelvFileDialog::OnBnClickedCancel()
{
  m_currentFolder.Empty();
  m_folderPath.Empty();
  Clearselection();
  EndDialog(IDCANCEL);
}

POSITION CQelvFileDialog::GetStartPosition() const
{
  if (m_selection.empty())
    return nullptr;
  return reinterpret_cast<POSITION>(static_cast<uintptr_t>(1));
}

CString CQelvFileDialog::GetNextPathName(POSITION& pos) const
{
  // A position is the selection's index + 1, so that null ends the walk.
  const auto index = static_cast<size_t>(reinterpret_cast<uintptr_t>(pos)) - 1;
  if (!pos || index >= m_selection.size()) {
    pos = nullptr;
    return CString();
  }
  const int row = m_selection[index];
  pos = index + 1 < m_selection.size() ? reinterpret_cast<POSITION>(static_cast<uintptr_t>(index + 2))
                                       : nullptr;
  if (row < 0)
    return CString();
  const auto entry = m_rows.find(row);
  CString path;
  path.Format(L"%s%s", m_folderPath.GetString(),
              entry == m_rows.end() ? L"" : entry->second.name.GetString());
  return path;
}

/*
 * Runs the wizard page on which a text format is chosen. FillList scans the folder and adds each
 * accepted file to the list box and to m_paths together, and the handlers use the selected list
 * index as an index into m_paths. New and Edit work on a scratch format that WriteFormat puts on
 * disk only after the editor was confirmed; New, Edit and Delete rebuild the list once they have
 * gone through. Next reads the selected file into m_current, which the page borrows and which may
 * be null.
 */
#include "velmora/dialogs/CustomTextFormatDlg.h"

#include "platform/base/FileFind.h"
#include "velmora/dialogs/EditCustomTextFormatDlg.h"
#include "velmora/StringManager.h"
#include "velmora/resources/TextTransfersResource.h"
#include "wendlo/3rdPartyFormat.h"
#include "zentha/Paths.h"

#include <cwchar>
#include <memory>

BEGIN_MESSAGE_MAP(CCustomTextFormatDlg, CPropertyPage)
ON_BN_CLICKED(IDC_TT_NEW_FORMAT, &CCustomTextFormatDlg::OnNewFormat)
ON_BN_CLICKED(IDC_TT_EDIT_FORMAT, &CCustomTextFormatDlg::OnEditFormat)
ON_BN_CLICKED(IDC_TT_DELETE_FORMAT, &CCustomTextFormatDlg::OnDeleteFormat)
ON_LBN_DBLCLK(IDC_TT_FORMATS, &CCustomTextFormatDlg::OnListDoubleClick)
ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {

// A scratch format reads the file: whether it is a format this page can offer.
bool IsListable(const CString& path, CString& name)
{
  wchar_t internal[64] = {};
  if (!party3_GetInternalName(path.GetString(), internal))
    return false;
  // A readable internal name is not enough: the file must also load in full and be exportable. The
  // output name is set only after both hold, so a rejected file leaves the caller's string
  // untouched.
  C3rdPartyFormat scratch;
  party3_Error error = party3_NoError;
  if (!scratch.Read(path.GetString(), &error) || !scratch.IsExportable())
    return false;
  name = internal;
  return true;
}

// A format's name becomes its file's name in the data folder: only a single plain file-name
// component may, so that no name writes elsewhere or names no file.
bool IsSafeFileName(const CString& name)
{
  if (name.IsEmpty() || name == L"." || name == L"..")
    return false;
  for (int i = 0; i < name.GetLength(); ++i) {
    const wchar_t c = name[i];
    // Control characters are tested first, which also catches a null character before wcschr could
    // match it against the terminator of the set. "Site 1.2" passes, "a/b" does not.
    if (c < 0x20 || std::wcschr(L"\\/:*?\"<>|", c))
      return false;
  }
  return true;
}

} // namespace

CCustomTextFormatDlg::CCustomTextFormatDlg(C3rdPartyFormat* current, CPropertySheet* sheet)
    : CPropertyPage(IDD_CUSTOM_TEXT_FORMAT), m_current(current), m_sheet(sheet)
{
}

CCustomTextFormatDlg::~CCustomTextFormatDlg() = default;

CString CCustomTextFormatDlg::Folder() const
{
  return m_folder.IsEmpty() ? CString(_halvexOrvanPath()) : m_folder;
}

CString CCustomTextFormatDlg::FormatPath(const CString& name) const
{
  // With folder "C:\Data" and name "Site" this gives "C:\Data\Site.FD3". The name is not checked
  // here, so OnNewFormat checks it before calling.
  return Folder() + L"\\" + name + L"." + L"FD3";
}

int CCustomTextFormatDlg::SelectedEntry() const
{
  // The list has no window until DoDataExchange attaches it, and an earlier call gets -1, the same
  // answer as for no selection.
  if (!m_list.m_hWnd)
    return -1;
  const int at = m_list.GetCurSel();
  return at >= 0 && at < static_cast<int>(m_paths.size()) ? at : -1;
}

void CCustomTextFormatDlg::DoDataExchange(CDataExchange* pDX)
{
  CPropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_TT_FORMATS, m_list);
}

BOOL CCustomTextFormatDlg::OnInitDialog()
{
  CPropertyPage::OnInitDialog();
  FillList();
  return TRUE;
}

BOOL CCustomTextFormatDlg::OnSetActive()
{
  if (m_sheet) {
    // The wizard's title is the page's caption.
    CString caption;
    GetWindowText(caption);
    m_sheet->SetTitle(caption);
    m_sheet->SetWizardButtons(PSWIZB_NEXT);
  }
  return CPropertyPage::OnSetActive();
}

void CCustomTextFormatDlg::FillList()
{
  m_paths.clear();
  m_list.ResetContent();
  const CString folder = Folder();
  CFileFind finder;
  BOOL more = finder.FindFile(folder + velmora::ResourceString(IDS_TT_FORMAT_FILES) + L"FD3");
  while (more) {
    // FindNextFile has to run before the first file name can be read, and it returns FALSE while
    // delivering the last match, so the body still handles that file before the loop ends.
    more = finder.FindNextFile();
    if (finder.IsDirectory())
      continue;
    const CString path = folder + L"\\" + finder.GetFileName();
    CString name;
    if (!IsListable(path, name))
      continue;
    m_list.AddString(name);
    m_paths.push_back(path);
  }
  finder.Close();
  // The selection falls on the file of the current format if it is listed, otherwise on the first
  // entry; -1 leaves an empty list without a selection.
  int select = m_paths.empty() ? -1 : 0;
  if (m_current)
    for (std::size_t i = 0; i < m_paths.size(); ++i)
      if (m_paths[i].CompareNoCase(m_current->FilePath()) == 0) {
        select = static_cast<int>(i);
        break;
      }
  m_list.SetCurSel(select);
}

LRESULT CCustomTextFormatDlg::OnWizardNext()
{
  if (m_paths.empty()) {
    AfxMessageBox(velmora::ResourceString(IDS_TT_NO_FORMATS), MB_OK | MB_ICONERROR);
    return -1;
  }
  const int at = SelectedEntry();
  party3_Error error = party3_NoError;
  // The order of the tests matters: a negative index or a null m_current ends the condition before
  // m_paths is indexed or the format read. Returning -1 keeps the wizard on this page.
  if (at < 0 || !m_current || !m_current->Read(m_paths[static_cast<std::size_t>(at)].GetString(), &error)) {
    AfxMessageBox(velmora::ResourceString(IDS_TT_FORMAT_NOT_LOADED), MB_OK | MB_ICONERROR);
    return -1;
  }
  return CPropertyPage::OnWizardNext();
}

void CCustomTextFormatDlg::OnListDoubleClick()
{
  // Pressing the button instead of changing the page directly sends a double click through
  // OnWizardNext and its checks.
  if (m_sheet)
    m_sheet->PressButton(PSBTN_NEXT);
}

INT_PTR CCustomTextFormatDlg::EditFormat(C3rdPartyFormat& format)
{
  CEditCustomTextFormatDlg editor(&format, this);
  return editor.DoModal();
}

bool CCustomTextFormatDlg::WriteFormat(C3rdPartyFormat& format, const CString& path)
{
  party3_Error error = party3_NoError;
  if (!path.IsEmpty() && format.Write(path.GetString(), &error))
    return true;
  AfxMessageBox(velmora::ResourceString(IDS_TT_FORMAT_NOT_WRITTEN), MB_OK | MB_ICONEXCLAMATION);
  return false;
}

void CCustomTextFormatDlg::OnNewFormat()
{
  auto scratch = std::make_unique<C3rdPartyFormat>(CString());
  if (EditFormat(*scratch) != IDOK)
    return;
  // A name that cannot be a file name turns into an empty path, which WriteFormat reports as a
  // failed write without trying the disk.
  const CString path = IsSafeFileName(scratch->Name()) ? FormatPath(scratch->Name()) : CString();
  if (WriteFormat(*scratch, path) && m_current) {
    // The new format is loaded before FillList runs, because the list takes its selection from
    // m_current's file path.
    party3_Error error = party3_NoError;
    m_current->Read(path.GetString(), &error);
  }
  FillList();
}

void CCustomTextFormatDlg::OnEditFormat()
{
  const int at = SelectedEntry();
  if (at < 0)
    return;
  const CString path = m_paths[static_cast<std::size_t>(at)];
  auto scratch = std::make_unique<C3rdPartyFormat>();
  party3_Error error = party3_NoError;
  scratch->Read(path.GetString(), &error);
  if (EditFormat(*scratch) != IDOK)
    return;
  // A changed name keeps the file where it is.
  WriteFormat(*scratch, path);
  FillList();
}

void CCustomTextFormatDlg::OnDeleteFormat()
{
  const int at = SelectedEntry();
  if (at < 0)
    return;
  if (AfxMessageBox(velmora::ResourceString(IDS_TT_CONFIRM_DELETE), MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  const CString path = m_paths[static_cast<std::size_t>(at)];
  if (!::DeleteFileW(path.GetString())) {
    AfxMessageBox(velmora::ResourceString(IDS_TT_DELETE_FAILED), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // The current format is emptied, name and file path included, when its own file was the one
  // deleted, so it no longer refers to a file that is gone.
  if (m_current && path == m_current->FilePath()) {
    m_current->Reset();
    m_current->SetName(CString());
    m_current->ResetFilePath();
  }
  FillList();
}

void CCustomTextFormatDlg::OnDestroy()
{
  m_paths.clear();
  CPropertyPage::OnDestroy();
}

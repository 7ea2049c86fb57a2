#include "rigvane/dialogs/FileSaveDlg.h"

#include "pemrin/V21MessageBox.h"
#include "platform/base/File.h"
#include "platform/base/Path.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"
#include "rigvane/dialogs/FileHelpers.h"

#include <cwchar>

namespace {

CString StringOf(UINT id)
{
  CString text;
  text.LoadString(id);
  return text;
}

} // namespace

BEGIN_MESSAGE_MAP(CFileSaveDlg, VU21GenericDlg)
ON_BN_CLICKED(CFileSaveDlg::kOk, &CFileSaveDlg::OnOK)
ON_BN_CLICKED(CFileSaveDlg::kCancel, &CFileSaveDlg::OnCancel)
END_MESSAGE_MAP()

CFileSaveDlg::CFileSaveDlg(const CString& title, const CString& extension, CWnd* parent, UINT centreControlId)
    : VU21GenericDlg(IDD, parent, centreControlId), m_title(title), m_extension(extension)
{
}

void CFileSaveDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21GenericDlg::DoDataExchange(pDX);
  DDX_V21ComboControl(pDX, kDrive, m_drive);
  DDX_NameControl(pDX, kName, m_name);
  DDX_Control(pDX, kFiles, m_files);
}

BOOL CFileSaveDlg::OnInitDialog()
{
  VU21GenericDlg::OnInitDialog();
  SetDlgItemText(kNameLabel, StringOf(IDS_NAME));
  SetDlgItemText(kSaveToLabel, StringOf(IDS_SAVE_TO));
  SetDlgItemText(kOk, StringOf(IDS_SAVE));
  SetTitle(kTitle, m_title);
  SetOKCancelButtons(kOk, kCancel);
  if (m_okButton)
    m_okButton->Update(StringOf(IDS_SAVE).GetString(), static_cast<COLORREF>(-1), static_cast<COLORREF>(-1),
                       static_cast<COLORREF>(-1), nullptr, static_cast<COLORREF>(-1), TRUE);
  FillDrives();
  CRect client;
  m_files.GetClientRect(&client);
  m_files.InsertColumn(0, StringOf(IDS_FILES), LVCFMT_LEFT, client.Width());
  FillFiles();
  UpdateData(FALSE);
  return TRUE;
}

namespace {
// A drive holding more files of the kind lists the first ones: the list stays a list.
constexpr int kMaxListedFiles = 20000;
} // namespace

void CFileSaveDlg::FillDrives()
{
  wchar_t drives[MAX_PATH] = {};
  const DWORD length = GetLogicalDriveStringsW(MAX_PATH, drives);
  for (const wchar_t* root = drives; length < MAX_PATH && *root; root += std::wcslen(root) + 1) {
    if (GetDriveTypeW(root) == DRIVE_REMOVABLE)
      static_cast<CComboBox&>(m_drive).AddString(root);
  }
  if (m_drive.GetCount() > 0)
    m_drive.SetCurSel(0);
}

void CFileSaveDlg::FillFiles()
{
  // Without a drive the pattern would name the system's own root folder: nothing is listed.
  const int drive = m_drive.GetCurSel();
  if (drive == CB_ERR || m_extension.IsEmpty())
    return;
  CString root;
  m_drive.GetLBText(drive, root);
  WIN32_FIND_DATAW found{};
  HANDLE find = FindFirstFileW((root + L"\\*" + m_extension).GetString(), &found);
  if (find == INVALID_HANDLE_VALUE)
    return;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      continue;
    m_files.InsertItem(m_files.GetItemCount(), CString(found.cFileName).Left(kMaxListedName));
  } while (m_files.GetItemCount() < kMaxListedFiles && FindNextFileW(find, &found));
  FindClose(find);
  if (m_files.GetItemCount() == 0)
    return;
  m_files.EnsureVisible(0, FALSE);
  m_files.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  m_files.SetSelectionMark(0);
  m_files.SetFocus();
}

void CFileSaveDlg::OnOK()
{
  UpdateData(TRUE);
  CString root;
  if (m_drive.GetCurSel() != CB_ERR)
    m_drive.GetLBText(m_drive.GetCurSel(), root);
  const CString name = m_name.Value() ? CString(m_name.Value()) : CString();
  m_path = root + L"\\" + name + m_extension;
  if (name.IsEmpty()) {
    V21MessageBoxB(0, IDS_NULL_VALUE, MB_ICONSTOP, this);
    return;
  }
  // The name joins the drive's root: a separator or ".." would leave it.
  if (!dlgfile_IsPlainName(name)) {
    m_path.Empty();
    V21MessageBoxB(0, IDS_NOT_A_FILE_NAME, MB_ICONSTOP, this);
    return;
  }
  EndDialog(IDOK);
}

void CFileSaveDlg::OnCancel()
{
  EndDialog(IDCANCEL);
}

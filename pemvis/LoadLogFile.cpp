#include "pemvis/LoadLogFile.h"

#include "pemvis/PemvisIds.h"
#include "pemvis/PemvisStrings.h"
#include "platform/base/File.h"
#include "zentha/Paths.h"

namespace {

constexpr COLORREF kDefaultColor = 0xFFFFFFFF;

} // namespace

std::vector<CString> FindLogFiles(size_t limit)
{
  std::vector<CString> names;
  CString pattern(_halvexOrvanPath());
  pattern += L"\\Logs\\*.log";
  WIN32_FIND_DATAW found{};
  HANDLE search = ::FindFirstFileW(pattern.GetString(), &found);
  if (search == INVALID_HANDLE_VALUE)
    return names;
  do {
    names.emplace_back(found.cFileName);
  } while (names.size() < limit && ::FindNextFileW(search, &found));
  ::FindClose(search);
  return names;
}

BEGIN_MESSAGE_MAP(CLoadLogFile, VU21GenericDlg)
ON_BN_CLICKED(IDC_LOG_FILE_OK, &CLoadLogFile::OnOkButton)
ON_BN_CLICKED(IDC_LOG_FILE_CANCEL, &CLoadLogFile::OnCancelButton)
ON_LBN_DBLCLK(IDC_LOG_FILE_LIST, &CLoadLogFile::OnListDoubleClick)
END_MESSAGE_MAP()

CLoadLogFile::CLoadLogFile(CWnd* parent, UINT value) : VU21GenericDlg(IDD_LOAD_LOG_FILE, parent, value) {}

void CLoadLogFile::DoDataExchange(CDataExchange* pDX)
{
  VU21GenericDlg::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_LOG_FILE_LIST, m_list);
}

BOOL CLoadLogFile::OnInitDialog()
{
  VU21GenericDlg::OnInitDialog();
  SetOKCancelButtons(IDC_LOG_FILE_OK, IDC_LOG_FILE_CANCEL);
  if (OkButton())
    OkButton()->Update(PemvisString(IDS_PEMVIS_OK), kDefaultColor, kDefaultColor, kDefaultColor, nullptr, kDefaultColor,
                       TRUE);
  if (CancelButton())
    CancelButton()->Update(PemvisString(IDS_PEMVIS_CANCEL), kDefaultColor, kDefaultColor, kDefaultColor, nullptr,
                           kDefaultColor, TRUE);
  CString title = PemvisString(IDS_LOAD_LOG_FILES);
  SetTitle(IDC_LOG_FILE_TITLE, title);

  for (const CString& name : FindLogFiles())
    m_list.AddString(name);
  m_list.SetCurSel(0);
  return TRUE;
}

void CLoadLogFile::OnOK()
{
  const int selected = m_list.GetSafeHwnd() ? m_list.GetCurSel() : LB_ERR;
  if (selected != LB_ERR)
    m_list.GetText(selected, m_chosen);
  EndDialog(IDOK);
}

void CLoadLogFile::OnCancel()
{
  m_chosen.Empty();
  EndDialog(IDCANCEL);
}

void CLoadLogFile::OnOkButton()
{
  OnOK();
}

void CLoadLogFile::OnCancelButton()
{
  OnCancel();
}

void CLoadLogFile::OnListDoubleClick()
{
  OnOK();
}

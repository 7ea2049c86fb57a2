#include "wendlo/ImportDialogs.h"

#include "pemrin/BitmapButton.h"
#include "pemrin/QuantityUnits.h"
#include "platform/base/Module.h"
#include "wendlo/resources/WendloResource.h"

#include <cwchar>

namespace {

constexpr COLORREF kDefault = static_cast<COLORREF>(-1);

// A text of the library's string table (the library's own module first).
CString WendloString(UINT id)
{
  CString text;
  text.LoadString(id);
  return text;
}

} // namespace

CImportXSectionLayerChoiceDlg::CImportXSectionLayerChoiceDlg(CWnd* parent)
    : CDialog(IDD_IMPORT_XSECT_LAYER_CHOICE, parent)
{
}

void CImportXSectionLayerChoiceDlg::SetResultText(const wchar_t* text)
{
  std::wcsncpy(m_szResult, text ? text : L"", 255);
  m_szResult[255] = L'\0';
}

void CImportXSectionLayerChoiceDlg::DoDataExchange(CDataExchange* pDX)
{
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_XSECT_LAYER_COMBO, m_combo);
}

BOOL CImportXSectionLayerChoiceDlg::OnInitDialog()
{
  CDialog::OnInitDialog();
  SetDlgItemText(IDC_XSECT_LAYER_TEXT, WendloString(IDS_MULTIPLE_XSECT_LAYERS));
  SetDlgItemText(IDOK, WendloString(IDS_LAYER_CHOICE_OK));
  m_combo.AddString(WendloString(IDS_ALL_LAYERS));
  for (const auto& name : m_layerNames)
    m_combo.AddString(name);
  m_combo.SetCurSel(0);
  return TRUE;
}

void CImportXSectionLayerChoiceDlg::OnOK()
{
  const int selected = m_combo.GetCurSel();
  if (selected <= 0)
    SetResultText(L"");
  else if (static_cast<std::size_t>(selected - 1) < m_layerNames.size())
    SetResultText(m_layerNames[selected - 1]);
  CDialog::OnOK();
}

BEGIN_MESSAGE_MAP(CPointFileImportNewNameDlg, VU21GenericDlg)
ON_WM_DESTROY()
ON_BN_CLICKED(IDC_NEW_NAME_OK, &CPointFileImportNewNameDlg::OnOK)
ON_BN_CLICKED(IDC_NEW_NAME_CANCEL, &CPointFileImportNewNameDlg::OnCancel)
ON_BN_CLICKED(IDC_NEW_NAME_OK_ALL, &CPointFileImportNewNameDlg::OnOkAll)
ON_BN_CLICKED(IDC_NEW_NAME_SKIP, &CPointFileImportNewNameDlg::OnSkip)
END_MESSAGE_MAP()

CPointFileImportNewNameDlg::CPointFileImportNewNameDlg(const CString& caption, CWnd* parent)
    : VU21GenericDlg(IDD_POINT_FILE_IMPORT_NEW_NAME, parent), m_strCaption(caption)
{
}

CPointFileImportNewNameDlg::~CPointFileImportNewNameDlg()
{
  delete m_pOkAllButton;
  delete m_pSkipButton;
}

void CPointFileImportNewNameDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21GenericDlg::DoDataExchange(pDX);
  DDX_DescriptionControl(pDX, IDC_NEW_NAME_OLD, m_oldNameEdit);
  DDX_IntegerControl(pDX, IDC_NEW_NAME_NUMBER, m_numberEdit);
  DDX_DescriptionControl(pDX, IDC_NEW_NAME_TEXT, m_nameEdit);
}

BOOL CPointFileImportNewNameDlg::OnInitDialog()
{
  CQuantityUnits* units = CQuantityUnits::Instance();
  m_oldNameEdit.SetUnits(units);
  m_numberEdit.SetUnits(units);
  VU21GenericDlg::OnInitDialog();
  SetWindowText(m_strCaption);
  SetDlgItemText(IDC_NEW_NAME_MESSAGE, WendloString(m_bNameMode ? IDS_CTLPT_EXISTS : IDS_INVALID_PT_NAME));
  SetDlgItemText(IDC_NEW_NAME_LABEL, WendloString(m_bNameMode ? IDS_NEW_CTLPT_NAME_LABEL : IDS_NEW_PT_NUMBER_LABEL));
  SetDlgItemText(IDC_NEW_NAME_OLD_LABEL, WendloString(IDS_OLD_PT_NAME_LABEL));
  m_oldNameEdit.SetValue(m_pOldPointName ? m_pOldPointName : L"");
  m_oldNameEdit.Refresh();
  if (m_bNameMode) {
    m_nameEdit.SetValue(m_strNewPointName);
    m_nameEdit.Refresh();
    m_nameEdit.ShowWindow(SW_SHOW);
    m_numberEdit.ShowWindow(SW_HIDE);
  } else {
    m_numberEdit.SetValue(m_nNewPointNumber);
    m_numberEdit.Refresh();
    m_numberEdit.ShowWindow(SW_SHOW);
    m_nameEdit.ShowWindow(SW_HIDE);
  }
  SetOKCancelButtons(IDC_NEW_NAME_OK, IDC_NEW_NAME_CANCEL);
  m_pOkAllButton = new VU21BitmapButton(this, IDC_NEW_NAME_OK_ALL, WendloString(IDS_OK_ALL), kDefault, kDefault,
                                        kDefault, nullptr, kDefault, 0, false);
  m_pSkipButton = new VU21BitmapButton(this, IDC_NEW_NAME_SKIP, WendloString(IDS_SKIP), kDefault, kDefault, kDefault,
                                       nullptr, kDefault, 0, false);
  return TRUE;
}

void CPointFileImportNewNameDlg::OnDestroy()
{
  delete m_pOkAllButton;
  m_pOkAllButton = nullptr;
  delete m_pSkipButton;
  m_pSkipButton = nullptr;
  VU21GenericDlg::OnDestroy();
}

int CPointFileImportNewNameDlg::NewPointNumberOK()
{
  if (m_nNewPointNumber == INT_MAX || m_nNewPointNumber < 0) {
    MessageBox(WendloString(IDS_NULL_VALUE_NOT_ALLOWED), m_strCaption, MB_ICONERROR);
    return 0;
  }
  return 1;
}

bool CPointFileImportNewNameDlg::TakeControls()
{
  if (!UpdateData(TRUE))
    return false;
  if (m_bNameMode) {
    m_nameEdit.GetWindowText(m_strNewPointName);
    return true;
  }
  m_nNewPointNumber = m_numberEdit.Value();
  return NewPointNumberOK() != 0;
}

void CPointFileImportNewNameDlg::OnOK()
{
  if (TakeControls())
    EndDialog(IDOK);
}

void CPointFileImportNewNameDlg::OnOkAll()
{
  if (TakeControls())
    EndDialog(kNewNameOkAll);
}

void CPointFileImportNewNameDlg::OnSkip()
{
  if (MessageBox(WendloString(IDS_SKIP_POINT), m_strCaption, MB_YESNO | MB_ICONQUESTION) == IDYES)
    EndDialog(kNewNameSkip);
}

void CPointFileImportNewNameDlg::OnCancel()
{
  if (MessageBox(WendloString(IDS_CANCEL_IMPORT), m_strCaption, MB_YESNO | MB_ICONQUESTION) == IDYES)
    EndDialog(IDCANCEL);
}

#include "wendlo/ImportDialogs.h"

#include "platform/base/Module.h"
#include "wendlo/resources/WendloResource.h"

#include <cwchar>

namespace {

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

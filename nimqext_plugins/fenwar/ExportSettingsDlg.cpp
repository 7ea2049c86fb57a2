#include "nimqext_plugins/fenwar/ExportSettingsDlg.h"

#include "nimqext_plugins/common/ExportFormat.h"
#include "nimqext_plugins/common/FormatChoice.h"
#include "nimqext_plugins/fenwar/FenwarQueryObject.h"
#include "nimqext_plugins/fenwar/resources/FenwarResources.h"

namespace act_rpt {

BEGIN_MESSAGE_MAP(CWPExportSettingsDlg, nimq_ext::CWizardPage)
ON_BN_CLICKED(IDC_BROWSE, &CWPExportSettingsDlg::OnBrowse)
END_MESSAGE_MAP()

CWPExportSettingsDlg::CWPExportSettingsDlg()
    : CPluginSettingsPage(IDD_EXPORT_SETTINGS, IDS_EXPORT_SETTINGS_TITLE)
{
}

CWPExportSettingsDlg::~CWPExportSettingsDlg() = default;

void CWPExportSettingsDlg::ShowFile()
{
  SetDlgItemText(IDC_TARGET_FILE, m_fileName.GetString());
}

void CWPExportSettingsDlg::ResetControls()
{
  UpdateData(TRUE);
  m_formatIndex = -1;
  m_fileName.Empty();
  ShowFile();
  CheckDlgButton(IDC_EXPORT_HEADINGS, BST_UNCHECKED);
  CheckDlgButton(IDC_EXPORT_UTC, BST_UNCHECKED);
}

void CWPExportSettingsDlg::LoadControls(FenwarQueryObject& object)
{
  ResetState();
  if (object.m_formatIndex != -1) {
    m_formatIndex = object.m_formatIndex;
    m_fileName = object.m_fileName;
    ShowFile();
  }
  CheckDlgButton(IDC_EXPORT_HEADINGS, object.m_exportHeadings ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_EXPORT_UTC, object.m_exportUtc ? BST_CHECKED : BST_UNCHECKED);
  EnableHeadingsBox();
}

void CWPExportSettingsDlg::SaveControls(FenwarQueryObject& object)
{
  UpdateData(TRUE);
  object.m_fileName = m_fileName;
  object.m_formatIndex = m_formatIndex;
  object.m_exportHeadings = IsDlgButtonChecked(IDC_EXPORT_HEADINGS) == BST_CHECKED;
  object.m_exportUtc = IsDlgButtonChecked(IDC_EXPORT_UTC) == BST_CHECKED;
}

void CWPExportSettingsDlg::UpdateExecuteButtons()
{
  if (!m_hWnd)
    return;
  OfferExecute(GetWizardDialog(), !m_fileName.IsEmpty());
}

void CWPExportSettingsDlg::EnableHeadingsBox()
{
  bool lineFormat = true;
  const FenwarQueryObject* object = PageObject();
  if (object && m_formatIndex >= 0 && static_cast<std::size_t>(m_formatIndex) < object->m_formats.size())
    for (const CString& extension :
         ExtensionEntries(object->m_formats[static_cast<std::size_t>(m_formatIndex)]->Extensions()))
      if (extension.CompareNoCase(L"xml") == 0)
        lineFormat = false;
  if (CWnd* box = GetDlgItem(IDC_EXPORT_HEADINGS))
    box->EnableWindow(lineFormat);
}

void CWPExportSettingsDlg::OnBrowse()
{
  if (!PageObject())
    return;
  // The keyboard focus goes before the dialog shows (the page has no edits whose values it takes).
  ::SetFocus(nullptr);
  if (BrowseTargetFile(m_formatIndex, m_fileName, IDS_UNSUPPORTED_EXTENSION)) {
    ShowFile();
    UpdateExecuteButtons();
    EnableHeadingsBox();
  }
}

} // namespace act_rpt

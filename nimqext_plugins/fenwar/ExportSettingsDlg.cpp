/*
 * Lets the user pick the target file, its format and two options, and carries them between the
 * controls and the active FenwarQueryObject. Browsing sets the page's file name and format index;
 * Next and Back write them and the check boxes into the object through Serialise(false).
 * Serialise(true) goes the other way. A load or reset asked for before the window exists is
 * remembered in m_flags and carried out by OnInitDialog.
 */
#include "nimqext_plugins/fenwar/ExportSettingsDlg.h"

#include "nimqext_plugins/common/ExportFormat.h"
#include "nimqext_plugins/common/FormatChoice.h"
#include "nimqext_plugins/common/PageFrame.h"
#include "nimqext_plugins/common/PluginLibrary.h"
#include "nimqext_plugins/fenwar/FenwarQueryObject.h"
#include "nimqext_plugins/fenwar/resources/FenwarResources.h"

namespace act_rpt {

BEGIN_MESSAGE_MAP(CWPExportSettingsDlg, nimq_ext::CWizardPage)
ON_BN_CLICKED(IDC_BROWSE, &CWPExportSettingsDlg::OnBrowse)
END_MESSAGE_MAP()

CWPExportSettingsDlg::CWPExportSettingsDlg() : nimq_ext::CWizardPage(IDD_EXPORT_SETTINGS, PluginResources())
{
  m_flags |= kPluginPageBit;
}

CWPExportSettingsDlg::~CWPExportSettingsDlg() = default;

CString CWPExportSettingsDlg::GetTitle()
{
  return LoadPluginString(IDS_EXPORT_SETTINGS_TITLE);
}

// Null when the active query object is absent or of another type; the callers check for it.
FenwarQueryObject* CWPExportSettingsDlg::Object() const
{
  return dynamic_cast<FenwarQueryObject*>(ActiveQueryObject());
}

BOOL CWPExportSettingsDlg::OnInitDialog()
{
  nimq_ext::CWizardPage::OnInitDialog();
  // A pending load goes first because Serialise(true) itself starts with a reset, which makes a
  // separate one needless.
  if (TakePendingLoad(m_flags))
    Serialise(true);
  else if (m_flags & kResetPendingBit)
    ResetState();
  return TRUE;
}

void CWPExportSettingsDlg::ShowFile()
{
  SetDlgItemText(IDC_TARGET_FILE, m_fileName.GetString());
}

void CWPExportSettingsDlg::ResetState()
{
  if (DeferResetWithoutWindow(m_flags, m_hWnd != nullptr))
    return;
  UpdateData(TRUE);
  // -1 stands for no format chosen; Serialise and EnableHeadingsBox both test for it.
  m_formatIndex = -1;
  m_fileName.Empty();
  ShowFile();
  CheckDlgButton(IDC_EXPORT_HEADINGS, BST_UNCHECKED);
  CheckDlgButton(IDC_EXPORT_UTC, BST_UNCHECKED);
  ResetDone(m_flags);
}

// False only when there is no query object. Without a window, a load is put off until OnInitDialog
// and a save leaves the object as it is; both return true.
bool CWPExportSettingsDlg::Serialise(bool load)
{
  FenwarQueryObject* object = Object();
  if (!object)
    return false;
  if (!m_hWnd) {
    if (load)
      m_flags |= kLoadPendingBit;
    return true;
  }
  if (load) {
    ResetState();
    // The file name is taken over only together with a format. With index -1 the page keeps the
    // empty name that the reset left.
    if (object->m_formatIndex != -1) {
      m_formatIndex = object->m_formatIndex;
      m_fileName = object->m_fileName;
      ShowFile();
    }
    CheckDlgButton(IDC_EXPORT_HEADINGS, object->m_exportHeadings ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_EXPORT_UTC, object->m_exportUtc ? BST_CHECKED : BST_UNCHECKED);
    // Has to follow the assignment of m_formatIndex, which decides whether the box is enabled.
    EnableHeadingsBox();
  } else {
    UpdateData(TRUE);
    object->m_fileName = m_fileName;
    object->m_formatIndex = m_formatIndex;
    object->m_exportHeadings = IsDlgButtonChecked(IDC_EXPORT_HEADINGS) == BST_CHECKED;
    object->m_exportUtc = IsDlgButtonChecked(IDC_EXPORT_UTC) == BST_CHECKED;
  }
  return true;
}

BOOL CWPExportSettingsDlg::OnSetActive()
{
  const BOOL shown = nimq_ext::CWizardPage::OnSetActive();
  // Loading does not touch the wizard's buttons, so they are brought in line with the file name
  // each time the page is shown.
  UpdateExecuteButtons();
  return shown;
}

LRESULT CWPExportSettingsDlg::OnWizardNext()
{
  // Saved before the base class handles the move, so the object already holds this page's choices
  // by then.
  Serialise(false);
  return nimq_ext::CWizardPage::OnWizardNext();
}

LRESULT CWPExportSettingsDlg::OnWizardBack()
{
  Serialise(false);
  return nimq_ext::CWizardPage::OnWizardBack();
}

void CWPExportSettingsDlg::UpdateExecuteButtons()
{
  nimq_ext::CWizardDialog* wizard = GetWizardDialog();
  if (!wizard || !m_hWnd)
    return;
  // A file name is the only condition; the format index is not looked at here.
  const bool enabled = !m_fileName.IsEmpty();
  wizard->SetExecuteButtons(enabled);
  wizard->EnableSaveQuery(enabled);
}

// Headings are offered unless one of the chosen format's extensions is xml, in any letter case.
// With no object or no valid index the box stays enabled. Disabling it does not clear its check
// mark, which Serialise still saves.
void CWPExportSettingsDlg::EnableHeadingsBox()
{
  bool lineFormat = true;
  const FenwarQueryObject* object = Object();
  // The test for a negative index has to come before the cast, which would turn -1 into a huge
  // value.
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
  FenwarQueryObject* object = Object();
  if (!object)
    return;
  UpdateData(TRUE);
  ::SetFocus(nullptr);
  // The refresh runs only when a file was chosen. It needs the new name for the buttons and the
  // new index for the headings box.
  if (BrowseForTargetFile(GetWizardDialog(), object->m_formats, m_formatIndex, m_fileName,
                          IDS_UNSUPPORTED_EXTENSION, m_choose)) {
    ShowFile();
    UpdateExecuteButtons();
    EnableHeadingsBox();
  }
}

} // namespace act_rpt

#include "velmora/dialogs/ExportPT3PointsDlg.h"

#include "morvath/RedUruvoformation.h"
#include "platform/base/Process.h"
#include "project/Project.h"
#include "project/QJ3File.h"
#include "velmora/AppSettings.h"
#include "velmora/ExportFailure.h"
#include "velmora/StringManager.h"
#include "velmora/VelmoraApp.h"
#include "velmora/resources/TextTransfersResource.h"
#include "velmora/resources/VelmoraResource.h"

namespace {

constexpr DWORD kFileDialogFlags = 0x800006;

// A path as it stands between the quotes of the viewer's command line: a quote in it (a name read
// from a project file may hold one) and the backslashes before a quote or before the closing quote
// are escaped, so that the viewer gets the path as one argument; any other path stays as it is.
CString QuotedArgumentBody(const CString& path)
{
  const std::wstring quoted = platform::QuoteArgumentAlways(path.GetString());
  return CString(quoted.substr(1, quoted.size() - 2).c_str());
}

} // namespace

BEGIN_MESSAGE_MAP(CExportTextPointsPage, CTextFileTransferPage)
ON_BN_CLICKED(IDC_TT_BROWSE, &CExportTextPointsPage::OnBrowse)
ON_BN_CLICKED(IDC_TT_VIEW_RESULTS, &CExportTextPointsPage::OnViewResults)
ON_BN_CLICKED(IDC_TT_VIEWER, &CExportTextPointsPage::OnViewer)
ON_MESSAGE(party3_MsgFinished, &CExportTextPointsPage::OnFinished)
ON_MESSAGE(party3_MsgError, &CExportTextPointsPage::OnStopped)
END_MESSAGE_MAP()

BOOL CExportTextPointsPage::OnInitDialog()
{
  CTextFileTransferPage::OnInitDialog();
  if (m_settings) {
    m_openingViewer = m_settings->textFileEditor;
    m_openingViewerActive = m_settings->textFileEditorActive;
  }
  const CString folder = TextFolder();
  m_path.Format(velmora::ResourceString(IDS_TT_TARGET_PATH), folder.GetString(), DataName().GetString(),
                DefaultExtension().GetString());
  SetDlgItemText(IDC_TT_FILE, m_path);
  EnableAppend();
  ShowViewer();
  CheckDlgButton(IDC_TT_VIEW_RESULTS, m_settings && m_settings->textFileEditorActive ? BST_CHECKED : BST_UNCHECKED);
  OnViewResults();
  return TRUE;
}

void CExportTextPointsPage::OnReset()
{
  // The check box and the viewer program change the settings as they are chosen, so that the
  // page shows and runs them; a cancelled wizard keeps neither.
  if (m_settings) {
    m_settings->textFileEditor = m_openingViewer;
    m_settings->textFileEditorActive = m_openingViewerActive;
  }
  CTextFileTransferPage::OnReset();
}

bool CExportTextPointsPage::AppendEnabled() const
{
  const HWND check = ::GetDlgItem(m_hWnd, IDC_TT_APPEND);
  return check && ::IsWindowEnabled(check);
}

void CExportTextPointsPage::EnableAppend()
{
  const bool exists = FileExists(m_path);
  if (CWnd* check = GetDlgItem(IDC_TT_APPEND)) {
    check->EnableWindow(exists);
    if (!exists)
      CheckDlgButton(IDC_TT_APPEND, BST_UNCHECKED);
  }
}

void CExportTextPointsPage::ShowViewer()
{
  const CString viewer = m_settings ? m_settings->textFileEditor : CString();
  SetDlgItemText(IDC_TT_VIEWER_LABEL, viewer.IsEmpty() ? velmora::ResourceString(IDS_TT_NO_VIEWER) : viewer);
}

void CExportTextPointsPage::OnViewResults()
{
  const bool view = IsDlgButtonChecked(IDC_TT_VIEW_RESULTS) == BST_CHECKED;
  if (CWnd* button = GetDlgItem(IDC_TT_VIEWER))
    button->EnableWindow(view);
  if (CWnd* label = GetDlgItem(IDC_TT_VIEWER_LABEL))
    label->EnableWindow(view);
  if (m_settings)
    m_settings->textFileEditorActive = view;
}

CString CExportTextPointsPage::BrowseViewer()
{
  const CString viewer = m_settings ? m_settings->textFileEditor : CString();
  CFileDialog dialog(TRUE, velmora::ResourceString(IDS_TT_VIEWER_EXTENSION), viewer, kFileDialogFlags,
                     velmora::ResourceString(IDS_TT_VIEWER_FILTER), this);
  return dialog.DoModal() == IDOK ? dialog.GetPathName() : CString();
}

void CExportTextPointsPage::OnViewer()
{
  const CString viewer = BrowseViewer();
  if (viewer.IsEmpty())
    return;
  if (m_settings)
    m_settings->textFileEditor = viewer;
  ShowViewer();
}

CString CExportTextPointsPage::BrowseTarget()
{
  const CString folder = TextFolder();
  CFileDialog dialog(FALSE, DefaultExtension(), DataName(), kFileDialogFlags, Filter(), this);
  dialog.m_ofn.lpstrInitialDir = folder.GetString();
  return dialog.DoModal() == IDOK ? dialog.GetPathName() : CString();
}

void CExportTextPointsPage::OnBrowse()
{
  const CString path = BrowseTarget();
  if (path.IsEmpty())
    return;
  m_path = path;
  SetDlgItemText(IDC_TT_FILE, m_path);
  RememberFolder(m_path);
  EnableAppend();
}

bool CExportTextPointsPage::StartTransfer()
{
  if (TakesTypedPath())
    GetDlgItemText(IDC_TT_FILE, m_path);
  if (m_path.IsEmpty()) {
    AfxMessageBox(velmora::ResourceString(IDS_TT_NO_TARGET), MB_OK | MB_ICONSTOP);
    return false;
  }
  // Appending needs a file to append to: a path typed after opening may name none.
  const int append = IsDlgButtonChecked(IDC_TT_APPEND) == BST_CHECKED && FileExists(m_path) ? 1 : 0;
  SetTotal(NumberOfPoints());
  party3_Error failure = party3_NoError;
  if (Start(Conversion(), DataPath(), m_path, append, Data(), 1, &failure))
    return true;
  velmora::SayExportFailed(m_path, DefaultExtension(), failure);
  return false;
}

bool CExportTextPointsPage::RunViewer(const CString& commandLine)
{
  return RunProgram(commandLine);
}

LRESULT CExportTextPointsPage::OnStopped(WPARAM, LPARAM reason)
{
  // A cancel ends the wizard by itself; a file the writer could not write is said, and the page
  // stays for another target.
  if (m_cancelled || reason == party3_Cancelled)
    return 0;
  SetProgress(0);
  velmora::SayExportFailed(m_path, DefaultExtension(), static_cast<int>(reason));
  return 0;
}

LRESULT CExportTextPointsPage::OnFinished(WPARAM, LPARAM)
{
  if (m_cancelled)
    return 0;
  const CString viewer = m_settings ? m_settings->textFileEditor : CString();
  // Without a viewer program nothing is started (the command line would be the file alone).
  if (IsDlgButtonChecked(IDC_TT_VIEW_RESULTS) == BST_CHECKED && !viewer.IsEmpty()) {
    CString line;
    line.Format(velmora::ResourceString(IDS_RUN_EDITOR_FORMAT), viewer.GetString(),
                QuotedArgumentBody(m_path).GetString());
    RunViewer(line);
  }
  EndWizard(0);
  return 0;
}

// ----- The selected points ---------------------------------------------------------------------------

CExportPT3PointsDlg::CExportPT3PointsDlg(C3rdPartyFormat* format, CPropertySheet* sheet, CQJ3File* points,
                                         CAppSettings* settings, CQuantityUnits* units)
    : CExportTextPointsPage(IDD_EXPORT_PT3_POINTS, format, sheet, settings, units), m_points(points)
{
}

CString CExportPT3PointsDlg::DataName() const
{
  return m_points ? m_points->Name() : CString();
}

std::uint64_t CExportPT3PointsDlg::NumberOfPoints() const
{
  return m_points ? m_points->NumberOfPoints(qjfile_AllLayers, 0) : 0;
}

CString CExportPT3PointsDlg::DataPath() const
{
  return m_points ? m_points->FilePath() : CString();
}

// ----- The control points -----------------------------------------------------------------------------

CExportGC3PointsDlg::CExportGC3PointsDlg(C3rdPartyFormat* format, CPropertySheet* sheet, CProject* controls,
                                         CAppSettings* settings, CQuantityUnits* units)
    : CExportTextPointsPage(IDD_EXPORT_GC3_POINTS, format, sheet, settings, units), m_controls(controls)
{
}

CString CExportGC3PointsDlg::DataName() const
{
  return m_controls ? m_controls->Name() : CString();
}

std::uint64_t CExportGC3PointsDlg::NumberOfPoints() const
{
  return m_controls && m_controls->Transformation() ? m_controls->Transformation()->NumberOfPoints() : 0;
}

CString CExportGC3PointsDlg::DataPath() const
{
  return m_controls ? m_controls->FilePath() : CString();
}

#include "velmora/dialogs/ImportPT3PointsDlg.h"

#include "pemrin/QuantityUnits.h"
#include "platform/base/Path.h"
#include "project/Project.h"
#include "project/QJ3File.h"
#include "velmora/AppSettings.h"
#include "velmora/StringManager.h"
#include "velmora/resources/TextTransfersResource.h"

#include <filesystem>
#include <system_error>

namespace {

constexpr DWORD kFileDialogFlags = 0x800006;
// The colour index of a layer the import makes.
constexpr std::uint8_t kNewLayerColour = 6;

} // namespace

// ----- What both import pages share -------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CImportTextPointsPage, CTextFileTransferPage)
ON_BN_CLICKED(IDC_TT_BROWSE, &CImportTextPointsPage::OnBrowse)
END_MESSAGE_MAP()

BOOL CImportTextPointsPage::OnInitDialog()
{
  CTextFileTransferPage::OnInitDialog();
  // The pattern names no file: a file is chosen with "Browse..."; the edit stays empty.
  const CString folder = TextFolder();
  m_path.Format(velmora::ResourceString(IDS_TT_SOURCE_PATTERN), folder.GetString(), DefaultExtension().GetString());
  return TRUE;
}

CString CImportTextPointsPage::BrowseSource()
{
  const CString folder = TextFolder();
  CFileDialog dialog(TRUE, DefaultExtension(), nullptr, kFileDialogFlags, Filter(), this);
  dialog.m_ofn.lpstrInitialDir = folder.GetString();
  return dialog.DoModal() == IDOK ? dialog.GetPathName() : CString();
}

void CImportTextPointsPage::OnBrowse()
{
  const CString path = BrowseSource();
  if (path.IsEmpty())
    return;
  m_path = path;
  SetDlgItemText(IDC_TT_FILE, m_path);
  RememberFolder(m_path);
}

// ----- Points -------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CImportPT3PointsDlg, CImportTextPointsPage)
ON_BN_CLICKED(IDC_TT_NEW_LAYER, &CImportPT3PointsDlg::OnLayerMode)
ON_BN_CLICKED(IDC_TT_EXISTING_LAYER, &CImportPT3PointsDlg::OnLayerMode)
ON_BN_CLICKED(IDC_TT_LAYER_FROM_LINE, &CImportPT3PointsDlg::OnLayerMode)
ON_MESSAGE(party3_MsgError, &CImportPT3PointsDlg::OnStopped)
ON_MESSAGE(party3_MsgFinished, &CImportPT3PointsDlg::OnFinished)
END_MESSAGE_MAP()

CImportPT3PointsDlg::CImportPT3PointsDlg(C3rdPartyFormat* format, CPropertySheet* sheet, CQJ3File* project,
                                         CAppSettings* settings, CQuantityUnits* units)
    : CImportTextPointsPage(IDD_IMPORT_PT3_POINTS, format, sheet, settings, units), m_project(project)
{
}

void CImportPT3PointsDlg::DoDataExchange(CDataExchange* pDX)
{
  CImportTextPointsPage::DoDataExchange(pDX);
  DDX_DescriptionControl(pDX, IDC_TT_LAYER_NAME, m_layerName);
}

BOOL CImportPT3PointsDlg::OnInitDialog()
{
  m_layerName.SetUnits(m_units ? m_units : CQuantityUnits::Instance());
  CImportTextPointsPage::OnInitDialog();
  // The layer list is a plain child of the template (no combo-box object stands for it): filled
  // through its messages.
  if (HWND layers = ::GetDlgItem(m_hWnd, IDC_TT_LAYERS); layers && m_project) {
    for (std::uint16_t i = 0; i < m_project->NumberOfLayers(); ++i)
      ::SendMessageW(layers, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(m_project->LayerName(i)));
    const int current = m_project->DefaultLayer() < m_project->NumberOfLayers() ? m_project->DefaultLayer() : -1;
    ::SendMessageW(layers, CB_SETCURSEL, static_cast<WPARAM>(current), 0);
  }
  bool layerItem = false;
  if (m_format)
    for (int i = 0; i < m_format->NumberOfNEZLineItems(); ++i)
      layerItem = layerItem || m_format->NthNEZLineItemType(i) == party3_ItemLayer;
  if (CWnd* fromLine = GetDlgItem(IDC_TT_LAYER_FROM_LINE))
    fromLine->EnableWindow(layerItem);
  CheckRadioButton(IDC_TT_NEW_LAYER, IDC_TT_LAYER_FROM_LINE, IDC_TT_NEW_LAYER);
  m_mode = kNewLayer;
  EnableLayerControls();
  return TRUE;
}

int CImportPT3PointsDlg::ChosenMode() const
{
  if (IsDlgButtonChecked(IDC_TT_EXISTING_LAYER) == BST_CHECKED)
    return kExistingLayer;
  if (IsDlgButtonChecked(IDC_TT_LAYER_FROM_LINE) == BST_CHECKED)
    return kLayerFromLine;
  return kNewLayer;
}

void CImportPT3PointsDlg::EnableLayerControls()
{
  if (CWnd* name = GetDlgItem(IDC_TT_LAYER_NAME))
    name->EnableWindow(m_mode == kNewLayer);
  if (CWnd* layers = GetDlgItem(IDC_TT_LAYERS))
    layers->EnableWindow(m_mode == kExistingLayer);
}

void CImportPT3PointsDlg::OnLayerMode()
{
  m_mode = ChosenMode();
  EnableLayerControls();
}

bool CImportPT3PointsDlg::StartTransfer()
{
  if (!m_project)
    return false;
  m_mode = ChosenMode();
  m_madeLayer = false;
  UpdateData(TRUE);
  // A text file with a layer column gives a layer's name back without the blanks at its ends:
  // the name is taken without them, so that it is checked, and kept, as it will read back.
  CString name = m_layerName.Value();
  name.Trim();
  if (m_mode == kNewLayer) {
    if (name.IsEmpty()) {
      AfxMessageBox(velmora::ResourceString(IDS_TT_LAYER_NAME_INVALID), MB_OK | MB_ICONSTOP);
      return false;
    }
    for (std::uint16_t i = 0; i < m_project->NumberOfLayers(); ++i)
      if (name.CompareNoCase(m_project->LayerName(i)) == 0) {
        AfxMessageBox(velmora::ResourceString(IDS_TT_NAME_EXISTS), MB_OK | MB_ICONSTOP);
        return false;
      }
  }
  // An empty path is refused before a layer is made, so that a refusal leaves the project as it
  // was.
  if (m_path.IsEmpty()) {
    AfxMessageBox(velmora::ResourceString(IDS_TT_NO_TARGET), MB_OK | MB_ICONSTOP);
    return false;
  }
  m_previousDefault = m_project->DefaultLayer();
  if (m_mode == kNewLayer) {
    m_newLayer = m_project->CreateNewLayer(name, kNewLayerColour, nullptr, nullptr);
    m_project->SetDefaultLayer(m_newLayer);
    m_madeLayer = true;
  } else if (m_mode == kExistingLayer) {
    const HWND layers = ::GetDlgItem(m_hWnd, IDC_TT_LAYERS);
    const int at = layers ? static_cast<int>(::SendMessageW(layers, CB_GETCURSEL, 0, 0)) : -1;
    m_project->SetDefaultLayer(static_cast<std::uint16_t>(at >= 0 ? at : 0));
  }
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(platform::MapPath(m_path.GetString()), error);
  SetTotal(error ? 1 : size / 50);
  if (Start(party3_TextToOtherPointFile, m_path, m_project->FilePath(), 1, m_project,
            m_mode == kLayerFromLine ? 1 : 0))
    return true;
  // Nothing runs (the file cannot be opened): no message comes, and the wizard stays; a layer
  // made for it would stay empty, and a layer chosen for it would stay the default.
  DropEmptyNewLayer();
  if (m_mode == kExistingLayer)
    m_project->SetDefaultLayer(m_previousDefault);
  return false;
}

void CImportPT3PointsDlg::DropEmptyNewLayer()
{
  if (!m_madeLayer || !m_project)
    return;
  m_madeLayer = false;
  if (m_newLayer >= m_project->NumberOfLayers() || m_project->NumberOfPoints(m_newLayer, 1) != 0)
    return;
  m_project->DeleteLayer(m_newLayer);
  m_project->SetDefaultLayer(m_previousDefault < m_project->NumberOfLayers() ? m_previousDefault : 0);
}

void CImportPT3PointsDlg::UndoCancelled()
{
  DropEmptyNewLayer();
}

bool CImportPT3PointsDlg::AskElevationZero()
{
  return AfxMessageBox(velmora::ResourceString(IDS_TT_ELEVATION_ZERO), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

LRESULT CImportPT3PointsDlg::OnStopped(WPARAM count, LPARAM reason)
{
  // The loader's question, sent while it waits: answered, and the import goes on.
  if (reason == party3_LinesSkipped)
    return !m_cancelled && AskElevationZero() ? 1 : 0;
  if (m_cancelled)
    return 0;
  SetProgress(0);
  DropEmptyNewLayer();
  if (reason == party3_LineMismatch) {
    CString text;
    text.Format(velmora::ResourceString(IDS_TT_INVALID_FORMAT), static_cast<int>(count));
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
  } else if (count == 0) {
    AfxMessageBox(velmora::ResourceString(IDS_TT_NO_POINTS_IMPORTED), MB_OK | MB_ICONEXCLAMATION);
  }
  EndWizard(m_endDelay);
  return 0;
}

LRESULT CImportPT3PointsDlg::OnFinished(WPARAM count, LPARAM)
{
  if (m_cancelled)
    return 0;
  // A new layer that stayed empty is kept here: the file matched the format.
  m_madeLayer = false;
  if (count == 0)
    AfxMessageBox(velmora::ResourceString(IDS_TT_NO_POINTS_IMPORTED), MB_OK | MB_ICONEXCLAMATION);
  EndWizard(m_endDelay);
  return 0;
}

// ----- Control points -------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CImportGC3PointsDlg, CImportTextPointsPage)
ON_MESSAGE(party3_MsgError, &CImportGC3PointsDlg::OnStopped)
ON_MESSAGE(party3_MsgFinished, &CImportGC3PointsDlg::OnFinished)
END_MESSAGE_MAP()

CImportGC3PointsDlg::CImportGC3PointsDlg(C3rdPartyFormat* format, CPropertySheet* sheet, CProject* controls,
                                         CAppSettings* settings, CQuantityUnits* units)
    : CImportTextPointsPage(IDD_IMPORT_GC3_POINTS, format, sheet, settings, units), m_controls(controls)
{
}

BOOL CImportGC3PointsDlg::OnSetActive()
{
  return CImportTextPointsPage::OnSetActive();
}

BOOL CImportGC3PointsDlg::OnKillActive()
{
  if (m_sheet)
    m_sheet->SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
  return CImportTextPointsPage::OnKillActive();
}

bool CImportGC3PointsDlg::StartTransfer()
{
  if (m_path.IsEmpty()) {
    AfxMessageBox(velmora::ResourceString(IDS_TT_NO_TARGET), MB_OK | MB_ICONSTOP);
    return false;
  }
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(platform::MapPath(m_path.GetString()), error);
  SetTotal(error ? 1 : size / 50);
  return Start(party3_TextToControlPoints, m_path, m_controls ? m_controls->FilePath() : CString(), 1, m_controls,
               1);
}

LRESULT CImportGC3PointsDlg::OnStopped(WPARAM count, LPARAM reason)
{
  // The loader stopped before the file's end: as for points, the user is told how many control
  // points were read, and the wizard ends with them.
  if (m_cancelled)
    return 0;
  SetProgress(0);
  if (reason == party3_LineMismatch) {
    CString text;
    text.Format(velmora::ResourceString(IDS_TT_INVALID_FORMAT), static_cast<int>(count));
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
  } else if (count == 0) {
    AfxMessageBox(velmora::ResourceString(IDS_TT_NO_POINTS_IMPORTED), MB_OK | MB_ICONEXCLAMATION);
  }
  EndWizard(m_endDelay);
  return 0;
}

LRESULT CImportGC3PointsDlg::OnFinished(WPARAM, LPARAM)
{
  if (m_cancelled)
    return 0;
  SetProgress(100);
  EndWizard(m_endDelay);
  return 0;
}

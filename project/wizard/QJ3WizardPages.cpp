#include "project/wizard/QJ3WizardPages.h"

#include "project/LayerCombo.h"
#include "project/QJ3File.h"
#include "project/wizard/QJ3Wizard.h"
#include "project/wizard/QJ3WizardIds.h"
#include "project/wizard/QJ3WizardRoute.h"
#include "platform/mfc/WaitCursor.h"
#include "zentha/Paths.h"

// --- Common navigation ---

BOOL CQJ3WizardPage::OnSetActive()
{
  m_wizard->SetButtonsFor(m_page);
  return CWizardPage::OnSetActive();
}

LRESULT CQJ3WizardPage::OnWizardNext()
{
  if (Apply())
    m_wizard->MoveNext(m_page);
  return -1; // the page moved the sheet itself (or stays)
}

LRESULT CQJ3WizardPage::OnWizardBack()
{
  m_wizard->MoveBack(m_page);
  return -1;
}

// --- Surface and Patterns ---

CQJ3WizardSurfaceDlg::CQJ3WizardSurfaceDlg() : CQJ3WizardPage(IDD_QJ3WIZ_SURFACE, qj3wiz_Surface) {}

CQJ3WizardPatternsDlg::CQJ3WizardPatternsDlg() : CQJ3WizardPage(IDD_QJ3WIZ_PATTERNS, qj3wiz_Patterns) {}

// --- Lines and Points ---

namespace {

enum Choice { choice_None = 0, choice_All, choice_Selected, choice_ByLayer };

} // namespace

BEGIN_MESSAGE_MAP(CQJ3WizardChoiceDlg, CQJ3WizardPage)
ON_CONTROL_RANGE(BN_CLICKED, IDC_QJ3WIZ_POINTS_NONE, IDC_QJ3WIZ_POINTS_NONE + 3, &CQJ3WizardChoiceDlg::OnChoice)
ON_CONTROL_RANGE(BN_CLICKED, IDC_QJ3WIZ_LINES_NONE, IDC_QJ3WIZ_LINES_NONE + 3, &CQJ3WizardChoiceDlg::OnChoice)
END_MESSAGE_MAP()

CQJ3WizardChoiceDlg::CQJ3WizardChoiceDlg(UINT templateId, int page, int firstRadio)
    : CQJ3WizardPage(templateId, page), m_firstRadio(firstRadio)
{
}

BOOL CQJ3WizardChoiceDlg::OnInitDialog()
{
  const std::uint32_t flags = static_cast<std::uint32_t>(m_wizard->m_flags);
  m_choice = (flags & qj3wiz_SelectAll) ? choice_All : (flags & qj3wiz_SelectSelected) ? choice_Selected : choice_None;
  CQJ3WizardPage::OnInitDialog();
  SetDlgItemText(IDC_QJ3WIZ_CAPTION, Text(0));
  for (int i = 0; i < 4; ++i)
    SetDlgItemText(m_firstRadio + i, Text(i + 1));
  CQJ3File& source = *m_wizard->m_source;
  m_layers.SubclassDlgItem(IDC_QJ3WIZ_LAYER, this);
  m_layers.Initialise(&source, source.DefaultLayer(), layercombo_VisibleOnly);
  if (SelectedInSource() == 0)
    GetDlgItem(m_firstRadio + choice_Selected)->EnableWindow(FALSE);
  if (m_layers.GetCount() == 0)
    GetDlgItem(m_firstRadio + choice_ByLayer)->EnableWindow(FALSE);
  EnableLayers();
  return TRUE;
}

void CQJ3WizardChoiceDlg::DoDataExchange(CDataExchange* pDX)
{
  CQJ3WizardPage::DoDataExchange(pDX);
  DDX_Radio(pDX, m_firstRadio, m_choice);
}

void CQJ3WizardChoiceDlg::OnChoice(UINT id)
{
  m_choice = static_cast<int>(id) - m_firstRadio;
  EnableLayers();
}

void CQJ3WizardChoiceDlg::EnableLayers()
{
  if (CWnd* layers = GetDlgItem(IDC_QJ3WIZ_LAYER))
    layers->EnableWindow(m_choice == choice_ByLayer && ::IsWindowEnabled(GetDlgItem(m_firstRadio + choice_ByLayer)->m_hWnd));
}

CQJ3WizardLinesDlg::CQJ3WizardLinesDlg() : CQJ3WizardChoiceDlg(IDD_QJ3WIZ_LINES, qj3wiz_Lines, IDC_QJ3WIZ_LINES_NONE) {}

const wchar_t* CQJ3WizardLinesDlg::Text(int i) const
{
  static const wchar_t* const texts[] = {L"Linework(s)", L"None", L"All polylines", L"Selected polylines only",
                                         L"Polylines by layer"};
  return texts[i];
}

std::uint32_t CQJ3WizardLinesDlg::SelectedInSource() const
{
  return m_wizard->m_source->TotalNumberSelectedPLines();
}

bool CQJ3WizardLinesDlg::Apply()
{
  CQJ3File& source = *m_wizard->m_source;
  CQJ3File& target = *m_wizard->m_target;
  target.DeletePLines(qjfile_AllLayers, true);
  switch (m_choice) {
  case choice_All:
    target.CopyPolylines(source, nullptr, qjfile_AllLayers, qjfile_AllLayers);
    break;
  case choice_Selected:
    target.CopySelectedPLines(source, nullptr);
    break;
  case choice_ByLayer:
    target.CopyPolylinesByLayer(source, m_layers.GetCurLayer(), nullptr, 0xFFFF);
    break;
  default:
    break;
  }
  return true;
}

CQJ3WizardPointsDlg::CQJ3WizardPointsDlg()
    : CQJ3WizardChoiceDlg(IDD_QJ3WIZ_POINTS, qj3wiz_Points, IDC_QJ3WIZ_POINTS_NONE)
{
}

const wchar_t* CQJ3WizardPointsDlg::Text(int i) const
{
  static const wchar_t* const texts[] = {L"Point(s)", L"None", L"All points", L"Selected points only",
                                         L"Points by layer"};
  return texts[i];
}

std::uint32_t CQJ3WizardPointsDlg::SelectedInSource() const
{
  return m_wizard->m_source->TotalNumberSelectedPoints();
}

bool CQJ3WizardPointsDlg::Apply()
{
  CQJ3File& source = *m_wizard->m_source;
  CQJ3File& target = *m_wizard->m_target;
  target.DeletePoints(qjfile_AllLayers, true);
  switch (m_choice) {
  case choice_All:
    target.CopyPoints(source, nullptr, qjfile_AllLayers, 0, qjfile_AllLayers);
    break;
  case choice_Selected:
    target.CopySelectedPoints(source, nullptr);
    break;
  case choice_ByLayer:
    target.CopyPoints(source, nullptr, qjfile_AllLayers, 0, m_layers.GetCurLayer());
    break;
  default:
    break;
  }
  return true;
}

// --- Control, recipients and flags ---

CQJ3WizardControlDlg::CQJ3WizardControlDlg() : CQJ3WizardPage(IDD_QJ3WIZ_CONTROL, qj3wiz_Control) {}

CQJ3WizardTarvelloDlg::CQJ3WizardTarvelloDlg() : CQJ3WizardPage(IDD_QJ3WIZ_TARVELLO, qj3wiz_Tarvello) {}

CQJ3WizardFlagsDlg::CQJ3WizardFlagsDlg() : CQJ3WizardPage(IDD_QJ3WIZ_FLAGS, qj3wiz_Flags) {}

// --- Summary ---

CQJ3WizardSummaryDlg::CQJ3WizardSummaryDlg() : CQJ3WizardPage(IDD_QJ3WIZ_SUMMARY, qj3wiz_Summary) {}

BOOL CQJ3WizardSummaryDlg::OnInitDialog()
{
  CQJ3WizardPage::OnInitDialog();
  const std::uint32_t flags = static_cast<std::uint32_t>(m_wizard->m_flags);
  SetDlgItemText(IDC_QJ3WIZ_SUMMARY_CAPTION, (flags & qj3wiz_AddTarvello) ? L"Send:"
                                             : (flags & qj3wiz_Export)    ? L"Export:"
                                                                          : L"Import:");
  for (int id : {IDC_QJ3WIZ_SUMMARY_TO, IDC_QJ3WIZ_SUMMARY_NAME_LABEL, IDC_QJ3WIZ_NAME, IDC_QJ3WIZ_FOLDER,
                 IDC_QJ3WIZ_SUMMARY_COMBO, IDC_QJ3WIZ_SUMMARY_BUTTON})
    if (CWnd* control = GetDlgItem(id))
      control->ShowWindow(SW_HIDE);
  SetDlgItemText(IDC_QJ3WIZ_NAME, m_wizard->m_source->Name());
  SetDlgItemText(IDC_QJ3WIZ_FOLDER, _halvexOrvanPath());
  return TRUE;
}

BOOL CQJ3WizardSummaryDlg::OnSetActive()
{
  {
    CWaitCursor wait;
    m_summary = QJ3WizardSummary(*m_wizard->m_target);
  }
  SetDlgItemText(IDC_QJ3WIZ_SUMMARY_TEXT, m_summary);
  return CQJ3WizardPage::OnSetActive();
}

BOOL CQJ3WizardSummaryDlg::OnWizardFinish()
{
  CString text;
  GetDlgItemText(IDC_QJ3WIZ_NAME, text);
  const CString name = QJ3WizardProjectName(text);
  m_wizard->m_target->SetName(name);
  m_wizard->m_target->SetModifiedFlag(1);
  CString folder;
  GetDlgItemText(IDC_QJ3WIZ_FOLDER, folder);
  m_wizard->m_outputPath = QJ3WizardOutputPath(folder, name);
  return CQJ3WizardPage::OnWizardFinish();
}

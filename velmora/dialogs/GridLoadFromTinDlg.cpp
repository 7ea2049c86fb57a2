/*
 * Lets the user pick a TIN and proposes a colour origin and interval for it, which can be edited
 * while the matching box is checked. Opening the dialog and choosing a TIN both go through
 * ShowTin, which replaces the two edit values with the proposal. The result members are written
 * only by OnOK, once both values have been accepted.
 */
#include "velmora/dialogs/GridLoadFromTinDlg.h"

#include "pemrin/QuantityUnits.h"
#include "project/QJ3File.h"
#include "tessam/GeoTIN.h"
#include "velmora/dialogs/NullValueRefusal.h"
#include "velmora/resources/GridTinDialogsResource.h"
#include "zentha/GeoTypes.h"

#include <cfloat>

BEGIN_MESSAGE_MAP(CGridLoadFromTinDlg, CDialog)
ON_CBN_SELENDOK(IDC_GT_TIN, &CGridLoadFromTinDlg::OnTinChosen)
ON_BN_CLICKED(IDC_GT_MATCH_ORIGIN, &CGridLoadFromTinDlg::OnMatchClicked)
ON_BN_CLICKED(IDC_GT_MATCH_INTERVAL, &CGridLoadFromTinDlg::OnMatchClicked)
END_MESSAGE_MAP()

CGridLoadFromTinDlg::CGridLoadFromTinDlg(CQJ3File* project, CWnd* parent)
    : CDialog(IDD_GRID_LOAD_FROM_TIN, parent), m_pUnits(CQuantityUnits::Instance()), m_project(project)
{
}

// The origin is midway between the lowest and highest elevation: 100 and 140 give 120. Without a
// project or with an index out of range, such as the -1 of an empty selection, the result is
// origin 0 and interval 1.
void CGridLoadFromTinDlg::ProposedColoring(const CQJ3File* project, int tinIndex, double& origin, double& interval)
{
  CGeoTIN* tin = project && tinIndex >= 0 && tinIndex < project->NumberOfTins()
                     ? project->Tin(static_cast<std::uint16_t>(tinIndex))
                     : nullptr;
  if (!tin) {
    origin = 0.0;
    interval = 1.0;
    return;
  }
  origin = (tin->MaxElevation() + tin->MinElevation()) / 2.0;
  // A TIN whose contours were never drawn has no interval yet: the grid then takes the default.
  const double contours = tin->ContourInterval();
  interval = contours > 0.0 && contours < DBL_MAX ? contours : 1.0;
}

void CGridLoadFromTinDlg::DoDataExchange(CDataExchange* pDX)
{
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_GT_TIN, m_tins);
  DDX_Check(pDX, IDC_GT_MATCH_ORIGIN, m_matchOrigin);
  DDX_Check(pDX, IDC_GT_MATCH_INTERVAL, m_matchInterval);
  DDX_VerticalDistanceControl(pDX, IDC_GT_ORIGIN, m_originEdit);
  DDX_VerticalDistanceControl(pDX, IDC_GT_INTERVAL, m_intervalEdit);
}

BOOL CGridLoadFromTinDlg::OnInitDialog()
{
  // Units and values are set before the base call, because that call runs DoDataExchange, which
  // attaches and fills the edits.
  m_originEdit.SetUnits(m_pUnits);
  m_intervalEdit.SetUnits(m_pUnits);
  m_originEdit.m_value = m_colorOrigin;
  m_intervalEdit.m_value = m_colorInterval;
  CDialog::OnInitDialog();
  if (m_project) {
    // ShowTin and OnOK use the list position as the TIN index, so the names must stand in project
    // order.
    for (std::uint16_t i = 0; i < m_project->NumberOfTins(); ++i)
      m_tins.AddString(m_project->Tin(i)->Name());
    const std::uint16_t current = m_project->CurrentTinIndex();
    if (current < m_project->NumberOfTins())
      m_tins.SetCurSel(current);
  }
  ShowTin();
  EnableEdits();
  return TRUE;
}

void CGridLoadFromTinDlg::OnTinChosen()
{
  ShowTin();
}

void CGridLoadFromTinDlg::ShowTin()
{
  ProposedColoring(m_project, m_tins.GetCurSel(), m_originEdit.m_value, m_intervalEdit.m_value);
  // This also writes the box members back to the check boxes, so OnMatchClicked has to keep them
  // current.
  UpdateData(FALSE);
}

// The boxes only decide whether their edit takes input: checked, it does (as at opening).
void CGridLoadFromTinDlg::OnMatchClicked()
{
  // Reads just the two boxes; a full UpdateData would also take in edits that may be half typed.
  m_matchOrigin = IsDlgButtonChecked(IDC_GT_MATCH_ORIGIN) == BST_CHECKED ? 1 : 0;
  m_matchInterval = IsDlgButtonChecked(IDC_GT_MATCH_INTERVAL) == BST_CHECKED ? 1 : 0;
  EnableEdits();
}

void CGridLoadFromTinDlg::EnableEdits()
{
  m_originEdit.EnableWindow(m_matchOrigin != 0);
  m_intervalEdit.EnableWindow(m_matchInterval != 0);
}

// The exchange has to come first, as it brings the typed text into the edit values tested below. A
// refusal leaves the dialog open and the result members unchanged.
void CGridLoadFromTinDlg::OnOK()
{
  if (!UpdateData(TRUE))
    return;
  if (m_originEdit.m_value == GEO_UNSET || m_intervalEdit.m_value == GEO_UNSET) {
    velmora::dialogs::RefuseNullValue();
    return;
  }
  m_colorOrigin = m_originEdit.m_value;
  m_colorInterval = m_intervalEdit.m_value;
  m_tinIndex = m_tins.GetCurSel();
  if (m_tinIndex < 0)
    m_tinIndex = -1;
  EndDialog(IDOK);
}

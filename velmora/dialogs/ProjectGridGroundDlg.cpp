#include "velmora/dialogs/ProjectGridGroundDlg.h"

#include "morvath/StdTransform.h"
#include "velmora/StringManager.h"
#include "velmora/resources/ControlPointsResource.h"

BEGIN_MESSAGE_MAP(CProjectGridGroundDlg, CPropertyPage)
END_MESSAGE_MAP()

namespace {

// The scales a known factor may take, both included (the message names 1.0, the rule is 1.1).
constexpr double kLowestScale = 0.9;
constexpr double kHighestScale = 1.1;

} // namespace

CProjectGridGroundDlg::CProjectGridGroundDlg() : CPropertyPage(IDD_CP_GRID_GROUND) {}

CProjectGridGroundDlg::~CProjectGridGroundDlg() = default;

void CProjectGridGroundDlg::DoDataExchange(CDataExchange* pDX)
{
  CPropertyPage::DoDataExchange(pDX);
  DDX_V21ComboControl(pDX, IDC_CP_CONVERSION_LIST, m_conversion);
  DDX_RealControl(pDX, IDC_CP_SCALE, m_scale);
}

BOOL CProjectGridGroundDlg::OnInitDialog()
{
  CPropertyPage::OnInitDialog();
  m_conversion.AddString(velmora::ResourceString(IDS_CP_KNOWN_SCALE_FACTOR), 0, 0);
  m_conversion.SetCurSel(0);
  m_scale.SetPrecision(12);
  m_scale.SetValue(1.0 / m_pTransform->DefaultGridGroundScaleFactor());
  UpdateData(FALSE);
  return TRUE;
}

BOOL CProjectGridGroundDlg::OnKillActive()
{
  UpdateData(TRUE);
  const double value = m_scale.Value();
  // A value that is no number at all fails both comparisons: refused as well.
  if (m_conversion.GetCurSel() == 0 && !(value >= kLowestScale && value <= kHighestScale)) {
    AfxMessageBox(velmora::ResourceString(IDS_CP_SCALE_RANGE), MB_OK | MB_ICONERROR);
    return FALSE;
  }
  if (m_conversion.GetCurSel() == 0)
    m_pTransform->SetDefaultGridGroundValues(1.0 / value, 0.0);
  return TRUE;
}

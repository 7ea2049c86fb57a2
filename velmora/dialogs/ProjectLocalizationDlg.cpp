#include "velmora/dialogs/ProjectLocalizationDlg.h"

#include "morvath/StdTransform.h"
#include "pemrin/QuantityUnits.h"
#include "velmora/StringManager.h"
#include "velmora/resources/ControlPointsResource.h"

BEGIN_MESSAGE_MAP(CProjectLocalizationDlg, CPropertyPage)
END_MESSAGE_MAP()

CProjectLocalizationDlg::CProjectLocalizationDlg() : CPropertyPage(IDD_CP_LOCALIZATION)
{
  m_origin.SetGrid(GEO_UNSET, GEO_UNSET, GEO_UNSET);
  m_shift.SetGrid(GEO_UNSET, GEO_UNSET, GEO_UNSET);
}

CProjectLocalizationDlg::~CProjectLocalizationDlg() = default;

void CProjectLocalizationDlg::DoDataExchange(CDataExchange* pDX)
{
  CPropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_CP_ORIGIN_FIRST_LABEL, m_originFirstLabel);
  DDX_Control(pDX, IDC_CP_ORIGIN_SECOND_LABEL, m_originSecondLabel);
  DDX_Control(pDX, IDC_CP_SHIFT_FIRST_LABEL, m_shiftFirstLabel);
  DDX_Control(pDX, IDC_CP_SHIFT_SECOND_LABEL, m_shiftSecondLabel);
  DDX_HorizontalDistanceControl(pDX, IDC_CP_ORIGIN_FIRST, m_originFirst);
  DDX_HorizontalDistanceControl(pDX, IDC_CP_ORIGIN_SECOND, m_originSecond);
  DDX_HorizontalDistanceControl(pDX, IDC_CP_SHIFT_FIRST, m_shiftFirst);
  DDX_HorizontalDistanceControl(pDX, IDC_CP_SHIFT_SECOND, m_shiftSecond);
  DDX_CoordinateControl(pDX, IDC_CP_ORIGIN_ENTRY, m_originEntry);
  DDX_CoordinateControl(pDX, IDC_CP_SHIFT_ENTRY, m_shiftEntry);
  DDX_VerticalDistanceControl(pDX, IDC_CP_VERTICAL_OFFSET, m_verticalOffset);
  DDX_HorizontalAngleControl(pDX, IDC_CP_ROTATION, m_rotation);
  DDX_Text(pDX, IDC_CP_SCALE, m_scaleText);
  DDX_Text(pDX, IDC_CP_INCLINE_EAST, m_inclineEast);
  DDX_Text(pDX, IDC_CP_INCLINE_NORTH, m_inclineNorth);
}

BOOL CProjectLocalizationDlg::OnSetActive()
{
  const BOOL result = CPropertyPage::OnSetActive();
  for (VU21Edit* edit : std::initializer_list<VU21Edit*>{&m_originFirst, &m_originSecond, &m_shiftFirst, &m_shiftSecond,
                                                         &m_rotation, &m_verticalOffset})
    edit->SetUnits(m_pUnits);
  m_originEntry.Initialise(&m_origin, &m_originFirst, &m_originSecond, nullptr, &m_originFirstLabel,
                           &m_originSecondLabel, nullptr, m_pUnits, false, 0, coordedit_Words);
  m_shiftEntry.Initialise(&m_shift, &m_shiftFirst, &m_shiftSecond, nullptr, &m_shiftFirstLabel, &m_shiftSecondLabel,
                          nullptr, m_pUnits, false, 0, coordedit_Words);
  jp_Calvoro::CStdTransform& t = *m_pTransform;
  if (const CGeoHorizontalAdjustment* h = t.GetGeoHorizontalAdjustment()) {
    m_origin.SetGrid(h->Origin());
    m_shift.SetGrid(h->ShiftNorth(), h->ShiftEast(), 0.0);
    m_scaleText.Format(velmora::ResourceString(IDS_CP_SCALE_FORMAT), h->Scale());
    m_rotation.m_value = h->Rotation();
  }
  if (const CGeoVerticalAdjustment* v = t.GetGeoVerticalAdjustment()) {
    m_verticalOffset.m_value = v->VerticalShift();
    wchar_t text[64] = {};
    if (m_pUnits) {
      m_inclineEast = m_pUnits->FormatPercentGrade(v->SlopeEast(), 5, text, 64);
      m_inclineNorth = m_pUnits->FormatPercentGrade(v->SlopeNorth(), 5, text, 64);
    }
  }
  UpdateData(FALSE);
  return result;
}

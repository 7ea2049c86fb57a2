/*
 * Moves four wand distances between public doubles and four distance edits. Construction stores
 * the doubles, OnInitDialog loads them into the edits and OnOK copies the edits back; the rear
 * pair changes sign through Flip on each way.
 */
#include "rigvane/dialogs/SoftWandDlg.h"

#include "pemrin/QuantityUnits.h"
#include "platform/mfc/MessageMap.h"

namespace {

// Marks an empty distance. Flip tests it with ==, so it has to travel unaltered; negated, it would
// pass for a tiny real distance.
constexpr double kUnset = 2e-308;

// A rear distance is held negative and shown positive; the empty value stays empty.
double Flip(double value)
{
  // Flipping twice gives back the start, so one function serves both loading and saving: -3.5
  // shows as 3.5, and 3.5 is stored as -3.5.
  return value == kUnset ? kUnset : -value;
}

} // namespace

BEGIN_MESSAGE_MAP(CSoftWandDlg, VU21GenericDlg)
ON_BN_CLICKED(CSoftWandDlg::kOk, &CSoftWandDlg::OnOK)
ON_BN_CLICKED(CSoftWandDlg::kCancel, &CSoftWandDlg::OnCancel)
END_MESSAGE_MAP()

CSoftWandDlg::CSoftWandDlg(CString pointOfInterest, double straight, double radius, double rearStraight,
                           double rearRadius, bool noRear, CWnd* parent, UINT centreControlId)
    : VU21GenericDlg(IDD, parent, centreControlId), m_pointOfInterest(std::move(pointOfInterest)),
      m_dStraight(straight), m_dRadius(radius), m_dRearStraight(rearStraight), m_dRearRadius(rearRadius),
      m_bNoRear(noRear)
{
}

void CSoftWandDlg::DoDataExchange(CDataExchange* dx)
{
  VU21GenericDlg::DoDataExchange(dx);
  DDX_HorizontalDistanceControl(dx, kStraight, m_straight);
  DDX_HorizontalDistanceControl(dx, kRadius, m_radius);
  DDX_HorizontalDistanceControl(dx, kRearStraight, m_rearStraight);
  DDX_HorizontalDistanceControl(dx, kRearRadius, m_rearRadius);
}

BOOL CSoftWandDlg::OnInitDialog()
{
  for (CHorizontalDistanceEdit* edit : {&m_straight, &m_radius, &m_rearStraight, &m_rearRadius})
    edit->SetUnits(CQuantityUnits::Instance());
  // The values go in ahead of UpdateData(FALSE) below, which carries them to the controls.
  m_straight.m_value = m_dStraight;
  m_radius.m_value = m_dRadius;
  m_rearStraight.m_value = Flip(m_dRearStraight);
  m_rearRadius.m_value = Flip(m_dRearRadius);
  VU21GenericDlg::OnInitDialog();
  SetOKCancelButtons(kOk, kCancel);
  CString title = L"Steer Indication";
  SetTitle(kTitle, title);
  SetDlgItemText(kPoiLabel, L"Point of interest :");
  SetDlgItemText(kPoi, m_pointOfInterest);
  SetDlgItemText(kStraightLabel, L"Soft Wand: Straight");
  SetDlgItemText(kRadiusLabel, L"Soft Wand: Radius");
  SetDlgItemText(kRearStraightLabel, L"Rear Soft Wand: Straight");
  SetDlgItemText(kRearRadiusLabel, L"Rear Soft Wand: Radius");
  UpdateData(FALSE);
  if (m_bNoRear)
    for (UINT id : {kRearStraight, kRearRadius, kRearStraightLabel, kRearRadiusLabel})
      if (CWnd* item = GetDlgItem(id))
        item->ShowWindow(SW_HIDE);
  return TRUE;
}

void CSoftWandDlg::OnOK()
{
  // Without this the edits would still hold the values loaded at the opening.
  UpdateData(TRUE);
  m_dStraight = m_straight.m_value;
  m_dRadius = m_radius.m_value;
  if (!m_bNoRear) {
    m_dRearStraight = Flip(m_rearStraight.m_value);
    m_dRearRadius = Flip(m_rearRadius.m_value);
  }
  EndDialog(IDOK);
}

void CSoftWandDlg::OnCancel()
{
  // The public doubles keep what the constructor was given, since within this class only OnOK
  // writes them back.
  EndDialog(IDCANCEL);
}

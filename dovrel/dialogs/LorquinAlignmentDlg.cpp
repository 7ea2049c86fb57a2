#include "dovrel/dialogs/LorquinAlignmentDlg.h"

#include "dovrel/dialogs/DialogParts.h"
#include "dovrel/gnss/GPS.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/V21MessageBox.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"
#include "zentha/Geodesy.h"

#include <numbers>

using Dlg = CLorquinAlignmentDlg;

BEGIN_MESSAGE_MAP(CLorquinAlignmentDlg, VU21GenericDlg)
ON_WM_DESTROY()
ON_BN_CLICKED(Dlg::kOk, &Dlg::OnOK)
ON_BN_CLICKED(Dlg::kCancel, &Dlg::OnCancel)
ON_BN_CLICKED(Dlg::kZero, &Dlg::OnZero)
ON_BN_CLICKED(Dlg::kMatch, &Dlg::OnMatch)
ON_MESSAGE(Dlg::kPositionMessage, &Dlg::OnPosition)
END_MESSAGE_MAP()

CLorquinAlignmentDlg::CLorquinAlignmentDlg(CGPS* receiver, CWnd* parent, UINT centreControlId)
    : VU21GenericDlg(IDD, parent, centreControlId), m_receiver(receiver), m_units(CQuantityUnits::LocalInstance())
{
  for (CSignedAngleDegreesEdit* edit : {&m_pitch, &m_estimated, &m_antennaHeading}) {
    edit->SetUnits(m_units);
    edit->m_value = 0.0;
  }
}

CLorquinAlignmentDlg::~CLorquinAlignmentDlg()
{
  CQuantityUnits::DestroyLocalInstance(m_units);
  sensordlg::DeleteButtons(m_buttons);
}

void CLorquinAlignmentDlg::DoDataExchange(CDataExchange* pDX)
{
  const bool was = m_writing;
  m_writing = true;
  VU21GenericDlg::DoDataExchange(pDX);
  DDX_SignedDegreesControl(pDX, kPitch, m_pitch);
  DDX_SignedDegreesControl(pDX, kEstimated, m_estimated);
  DDX_SignedDegreesControl(pDX, kAntennaHeading, m_antennaHeading);
  m_writing = was;
}

BOOL CLorquinAlignmentDlg::OnInitDialog()
{
  VU21GenericDlg::OnInitDialog();
  SetOKCancelButtons(kOk, kCancel);
  CString title = L"Antenna Alignment";
  SetTitle(kTitle, title);
  m_buttons[0] = sensordlg::MakeTextButton(this, kZero, L"Zero");
  m_buttons[1] = sensordlg::MakeTextButton(this, kMatch, L"Match");
  if (m_receiver) {
    m_receiver->Attach(this);
    m_openingPitchOffset = m_receiver->EbriskPitchOffset();
    m_openingOrientationOffset = m_receiver->EbriskOrientationOffset();
  }
  ShowValues();
  return TRUE;
}

void CLorquinAlignmentDlg::ShowValues()
{
  for (CSignedAngleDegreesEdit* edit : {&m_pitch, &m_estimated, &m_antennaHeading})
    sensordlg::Redisplay(*edit, m_writing);
}

LRESULT CLorquinAlignmentDlg::OnPosition(WPARAM, LPARAM)
{
  if (!m_receiver)
    return 0;
  m_pitch.m_value = m_receiver->AntennaPitch() + m_receiver->EbriskPitchOffset();
  double heading = 0.0;
  m_antennaHeading.m_value = m_receiver->GetHeading(heading) ? heading : 0.0;
  m_estimated.m_value = m_receiver->EstimatedHeading();
  ShowValues();
  return 0;
}

void CLorquinAlignmentDlg::OnZero()
{
  if (m_receiver)
    m_receiver->SetEbriskOffsets(m_receiver->EbriskOrientationOffset(), -m_receiver->AntennaPitch());
}

void CLorquinAlignmentDlg::OnMatch()
{
  if (!m_receiver)
    return;
  double o = geo_normalised_bearing(m_receiver->EstimatedHeading() - m_receiver->AntennaOrientation());
  if (o > std::numbers::pi)
    o -= 2 * std::numbers::pi;
  m_receiver->SetEbriskOffsets(o, m_receiver->EbriskPitchOffset());
}

void CLorquinAlignmentDlg::OnCancel()
{
  if (m_receiver && (m_receiver->EbriskOrientationOffset() != m_openingOrientationOffset ||
                     m_receiver->EbriskPitchOffset() != m_openingPitchOffset)) {
    if (V21MessageBox(L"", L"Save changes ?", MB_YESNO | MB_ICONQUESTION, this) != IDYES)
      m_receiver->SetEbriskOffsets(m_openingOrientationOffset, m_openingPitchOffset);
  }
  VU21GenericDlg::OnCancel();
}

void CLorquinAlignmentDlg::OnDestroy()
{
  if (m_receiver)
    m_receiver->Detach(this);
  sensordlg::DeleteButtons(m_buttons);
  VU21GenericDlg::OnDestroy();
}

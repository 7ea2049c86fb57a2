/*
 * Takes a calibration point from a receiver that may or may not be connected when the dialog
 * opens. OnInitDialog notes the connection state, OnButtonMeasure connects if needed and stores
 * the observed point, and both closing buttons call ReleaseReceiver. The caller reads the result
 * from m_measuredPoint after the dialog has closed.
 */
#include "dovrel/dialogs/CalibratePositionSensorDlg.h"

#include "dovrel/dialogs/DialogParts.h"
#include "dovrel/gnss/GPS.h"
#include "dovrel/totalstation/SensorObservation.h"
#include "pemrin/BitmapButton.h"
#include "pemvis/ConnectingToSensorDlg.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"

#include <array>

using sensordlg::MakeTextButton;
using sensordlg::Text;

namespace {
constexpr double kUndefined = 2e-308;
} // namespace

CCalibratePositionSensorDlg::CCalibratePositionSensorDlg(UINT templateId, CWnd* parent, UINT centreControlId)
    : VU21GenericDlg(templateId, parent, centreControlId)
{
}

CCalibratePositionSensorDlg::~CCalibratePositionSensorDlg() = default;

BEGIN_MESSAGE_MAP(CCalibrateGPSDlg, CCalibratePositionSensorDlg)
ON_WM_DESTROY()
ON_BN_CLICKED(CCalibrateGPSDlg::kMeasure, &CCalibrateGPSDlg::OnButtonMeasure)
ON_BN_CLICKED(CCalibrateGPSDlg::kOk, &CCalibrateGPSDlg::OnButtonOk)
ON_BN_CLICKED(CCalibrateGPSDlg::kCancel, &CCalibrateGPSDlg::OnButtonCancel)
END_MESSAGE_MAP()

CCalibrateGPSDlg::CCalibrateGPSDlg(CGPS* gps, CWnd* parent, UINT centreControlId)
    : CCalibratePositionSensorDlg(IDD, parent, centreControlId), m_pGPS(gps)
{
}

CCalibrateGPSDlg::~CCalibrateGPSDlg()
{
  delete m_pMeasureButton;
}

void CCalibrateGPSDlg::DoDataExchange(CDataExchange* pDX)
{
  CCalibratePositionSensorDlg::DoDataExchange(pDX);
  DDX_LengthControl(pDX, 15546, m_edit1);
  DDX_LengthControl(pDX, 15560, m_edit2);
  DDX_LengthControl(pDX, 15547, m_edit3);
  DDX_LengthControl(pDX, 15433, m_edit4);
  DDX_LengthControl(pDX, 15422, m_edit5);
  DDX_LengthControl(pDX, 15423, m_edit6);
}

// The connection state is taken once, at opening, because ReleaseReceiver later decides by it
// whether the receiver is to be closed.
BOOL CCalibrateGPSDlg::OnInitDialog()
{
  // The length edits read the unit system whenever they draw: nothing to hand them here.
  m_bConnectedAtStart = m_pGPS && m_pGPS->CommsConnected();
  CCalibratePositionSensorDlg::OnInitDialog();
  SetOKCancelButtons(kOk, kCancel);
  CString title = Text(IDS_TITLE);
  SetTitle(kTitle, title);
  m_pMeasureButton = MakeTextButton(this, kMeasure, L"Measure");
  UpdateData(FALSE);
  return TRUE;
}

void CCalibrateGPSDlg::OnDestroy()
{
  delete m_pMeasureButton;
  // Cleared so that the destructor does not delete the button a second time.
  m_pMeasureButton = nullptr;
  CCalibratePositionSensorDlg::OnDestroy();
}

void CCalibrateGPSDlg::OnButtonMeasure()
{
  if (!m_pGPS)
    return;
  if (!m_pGPS->CommsConnected()) {
    // Set before the port opens, so that the first positions already arrive quietly.
    m_pGPS->SetNoChangeEvent(true);
    // The qualified name calls the base class version directly, bypassing any override in the
    // receiver's class.
    m_pGPS->CPositionSensor::OpenComms(true);
    CConnectingToSensorDlg* connecting = m_pGPS->ConnectionDialog(Text(IDS_CONNECT_CAPTION), this);
    const INT_PTR result = connecting ? connecting->DoModal() : IDCANCEL;
    // A missing connecting dialog counts as cancelled. The receiver is closed on any result but
    // IDOK, and measuring goes on only if simulation was chosen.
    if (result != IDOK) {
      m_pGPS->CloseComms();
      // The connecting dialog's icon button goes on without a connection.
      if (!connecting || !connecting->SimulationChosen())
        return;
    }
  }
  m_pGPS->StartFastPositioning();
  SensorObservation observation;
  observation.requiredCount = kRequiredMeasurements;
  observation.maxHorizontalPrecision = m_pGPS->MaxAllowableStaticHorzPrecisions();
  observation.maxVerticalPrecision = m_pGPS->MaxAllowableStaticVertPrecisions();
  // A failed observation leaves the point of an earlier measurement in place.
  if (m_pGPS->MakeObservation(observation))
    m_measuredPoint = observation.point;
}

void CCalibrateGPSDlg::ReleaseReceiver()
{
  // The test is the state at opening, not whether Measure was pressed; a receiver the caller had
  // connected stays open.
  if (!m_pGPS || m_bConnectedAtStart)
    return;
  m_pGPS->CloseComms();
  m_pGPS->SetNoChangeEvent(false);
}

void CCalibrateGPSDlg::OnButtonOk()
{
  UpdateData(TRUE);
  ReleaseReceiver();
  OnOK();
}

void CCalibrateGPSDlg::OnButtonCancel()
{
  // Overwrites a point already measured, so a cancelled dialog cannot hand on a usable position.
  m_measuredPoint.SetGrid(kUndefined, kUndefined, kUndefined);
  // A receiver this dialog connected is not left open and quiet behind a cancelled calibration.
  ReleaseReceiver();
  OnCancel();
}

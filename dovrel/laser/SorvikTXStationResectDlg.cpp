/*
 * Gathers static observations on one channel until the receiver can work out where the transmitter
 * stands, and passes the result to the caller's calibration point. The number of kept measurements
 * drives the dialog: it is the index of the next measurement, it decides when a position is asked
 * for, and it ends up in the point's flags. Position and errors go straight into the caller's
 * point while measuring, the name and flags on OK. The limits shown come from the receiver at
 * opening and go back to it on OK.
 */
#include "dovrel/laser/SorvikTXStationResectDlg.h"

#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/laser/SorvikTxShared.h"
#include "dovrel/totalstation/SensorObservation.h"
#include "morvath/StdTransform.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/QuantityUnits.h"
#include "pemvis/ConnectingToSensorDlg.h"
#include "project/SiteParameters.h"

#include <climits>
#include <cwchar>

namespace {

constexpr double kUnset = GEO_UNSET;
constexpr std::size_t kNameLength = 32;
// The first count at which a position is asked for. OK applies the same threshold before it marks
// the point as resected, and Reset before it asks for confirmation.
constexpr unsigned kPositionFromMeasurement = 3;

bool Set(double value)
{
  return value != kUnset;
}

} // namespace

BEGIN_MESSAGE_MAP(CSorvikTXStationResectDlg, VU21GenericDlg)
ON_BN_CLICKED(CSorvikTXStationResectDlg::kOk, &CSorvikTXStationResectDlg::OnOK)
ON_BN_CLICKED(CSorvikTXStationResectDlg::kCancel, &CSorvikTXStationResectDlg::OnCancel)
ON_BN_CLICKED(CSorvikTXStationResectDlg::kMeasure, &CSorvikTXStationResectDlg::OnMeasure)
ON_BN_CLICKED(CSorvikTXStationResectDlg::kReset, &CSorvikTXStationResectDlg::OnReset)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CSorvikTXStationResectDlg::CSorvikTXStationResectDlg(morvath_CalibrationPoint* point, int channel, CpzGPS* receiver,
                                                     CWnd* parent, UINT)
    : VU21GenericDlg(IDD, parent), m_pPoint(point), m_nChannel(channel), m_pReceiver(receiver)
{
  // INT_MAX is the integer field's counterpart of kUnset: OnMeasure refuses it and OnOK does not
  // pass it to the receiver.
  m_duration.m_value = INT_MAX;
  m_hPrecision.m_value = kUnset;
  m_vPrecision.m_value = kUnset;
  // Matches the copy in OnOK, which takes at most this many characters and puts the terminator at
  // index 32.
  m_name.SetMaxLen(static_cast<int>(kNameLength));
}

CSorvikTXStationResectDlg::~CSorvikTXStationResectDlg()
{
  // OnDestroy normally has deleted the buttons and nulled the pointers, which makes these deletes
  // do nothing.
  delete m_pMeasure;
  delete m_pReset;
}

void CSorvikTXStationResectDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21GenericDlg::DoDataExchange(pDX);
  DDX_IntegerControl(pDX, kDuration, m_duration);
  DDX_HorizontalDistanceControl(pDX, kHPrecision, m_hPrecision);
  DDX_VerticalDistanceControl(pDX, kVPrecision, m_vPrecision);
  DDX_NameControl(pDX, kName, m_name);
}

BOOL CSorvikTXStationResectDlg::OnInitDialog()
{
  VU21GenericDlg::OnInitDialog();
  m_hPrecision.SetUnits(CQuantityUnits::Instance());
  m_vPrecision.SetUnits(CQuantityUnits::Instance());
  SetDlgItemText(16084, L"Duration (secs)");
  SetDlgItemText(16117, L"H. Precision");
  SetDlgItemText(16313, L"V. Precision");
  SetDlgItemText(16292, L"Status");
  SetDlgItemText(16096, L"Pt :");
  SetDlgItemText(16093, L"Measured pts :");
  SetOKCancelButtons(kOk, kCancel);
  m_pMeasure = sorvik_ui::TextButton(this, kMeasure, L"Measure");
  m_pReset = sorvik_ui::TextButton(this, kReset, L"Reset");
  // Without a receiver the three fields stay unset, so Measure stops at its null-value message.
  if (m_pReceiver) {
    m_duration.m_value = m_pReceiver->RequiredControlMeasurementCount();
    m_hPrecision.m_value = m_pReceiver->MaxAllowableControlHorzPrecisions();
    m_vPrecision.m_value = m_pReceiver->MaxAllowableControlVertPrecisions();
  }
  if (m_pPoint) {
    m_name.SetValue(m_pPoint->name);
    // Errors of an earlier resection are dropped, while the position the point came with stays.
    m_pPoint->hResidual = m_pPoint->vResidual = kUnset;
  }
  m_nCount = 0;
  ShowStatus();
  UpdateData(FALSE);
  return TRUE;
}

void CSorvikTXStationResectDlg::ShowStatus()
{
  CString text;
  text.Format(L"Pts. in calculation : %i", static_cast<int>(m_nCount));
  SetDlgItemText(kCountText, text);
  wchar_t value[64] = {};
  CQuantityUnits* units = CQuantityUnits::Instance();
  units->FormatHDistance(m_pPoint ? m_pPoint->hResidual : kUnset, 3, value, 64);
  text.Format(L"H.Error : %s", value);
  SetDlgItemText(kHErrorText, text);
  units->FormatVDistance(m_pPoint ? m_pPoint->vResidual : kUnset, 3, value, 64);
  text.Format(L"V.Error : %s", value);
  SetDlgItemText(kVErrorText, text);
}

// Needs a receiver; both callers test for one first. The link is started before the connection
// dialog waits on it, and an outcome other than OK, or no dialog at all, closes it again.
bool CSorvikTXStationResectDlg::EnsureConnected()
{
  if (m_pReceiver->CommsConnected() || m_pReceiver->Simulator())
    return true;
  m_pReceiver->OpenComms(true);
  CString caption;
  caption.LoadString(CSiteParameters::Instance()->m_nCaptionString);
  CConnectingToSensorDlg* connecting = m_pReceiver->ConnectionDialog(caption, this);
  if (connecting && connecting->DoModal() == IDOK)
    return true;
  m_pReceiver->CloseComms();
  return false;
}

void CSorvikTXStationResectDlg::OnMeasure()
{
  UpdateData(TRUE);
  if (m_duration.m_value == INT_MAX || !Set(m_hPrecision.m_value) || !Set(m_vPrecision.m_value)) {
    sorvik_ui::Message(this, L"Null value not allowed", MB_ICONSTOP);
    return;
  }
  if (!m_pReceiver || !m_pPoint || !EnsureConnected())
    return;
  const unsigned channel = static_cast<unsigned>(m_nChannel);
  // Fast positioning is suspended during the measurement. The flag makes the later return paths
  // restart it when it was running and leave it off when it was not.
  const bool fast = m_pReceiver->FastPositioningActive();
  if (fast)
    m_pReceiver->StopFastPositioning();
  const bool simulator = m_pReceiver->Simulator();
  // The count before this measurement, so the first three use 0, 1 and 2. After a failed
  // observation the count has not moved and the next attempt uses the same index.
  const int index = static_cast<int>(m_nCount);
  // A simulator skips this call and the position request below, but still goes through the
  // observation and the stop call.
  if (!simulator && !m_pReceiver->StartSorvikTransmitterResection(nullptr, channel, index)) {
    sorvik_ui::Message(this, L"Failed to measure resection point !", MB_ICONWARNING);
    if (fast)
      m_pReceiver->StartFastPositioning();
    return;
  }
  SensorObservation observation;
  observation.requiredCount = m_duration.m_value;
  observation.maxHorizontalPrecision = m_hPrecision.m_value;
  observation.maxVerticalPrecision = m_vPrecision.m_value;
  const bool observed = m_pReceiver->MakeObservation(observation);
  if (observed) {
    // The last argument tells the outcomes apart: false after a completed observation, true after
    // a failed one. The measurement counts once this call succeeds.
    if (m_pReceiver->StopSorvikTransmitterResection(nullptr, channel, index, false)) {
      ++m_nCount;
      // Tested after the increment, so the measurement with index 2 is the first to ask for a
      // position. If the calculation fails, the measurement still counts and the next one asks
      // again.
      if (m_nCount >= kPositionFromMeasurement && !simulator &&
          !m_pReceiver->GetSorvikTransmitterLocation(nullptr, channel, true, &m_pPoint->wgs84, &m_pPoint->hResidual,
                                                     &m_pPoint->vResidual))
        sorvik_ui::Message(this, L"Failed to calculate transmitter position !", MB_ICONWARNING);
    } else {
      sorvik_ui::Message(this, L"Failed to measure resection point !", MB_ICONWARNING);
    }
  } else {
    m_pReceiver->StopSorvikTransmitterResection(nullptr, channel, index, true);
  }
  // The receiver keeps the transmitter at the position it last worked out (unset before the
  // third measurement).
  m_pReceiver->SetSorvikTransmitterPositionFixed(nullptr, channel, m_pPoint->wgs84);
  if (fast)
    m_pReceiver->StartFastPositioning();
  ShowStatus();
  UpdateData(FALSE);
}

void CSorvikTXStationResectDlg::OnReset()
{
  // Below three measurements there is no calculated position to lose, so no question is asked.
  if (m_nCount >= kPositionFromMeasurement &&
      sorvik_ui::Message(this, L"This will reset all measurements and calculations. Continue ?",
                         MB_OKCANCEL | MB_ICONWARNING) != IDOK)
    return;
  if (!m_pReceiver || !EnsureConnected())
    return;
  m_pReceiver->ResetSorvikTransmitterResection(nullptr, static_cast<unsigned>(m_nChannel));
  // Reached after the receiver's reset call, so the local count restarts together with the
  // receiver's list and the next measurement has index 0 again.
  m_nCount = 0;
  if (m_pPoint) {
    m_pPoint->wgs84 = {kUnset, kUnset, kUnset};
    m_pPoint->hResidual = m_pPoint->vResidual = kUnset;
  }
  ShowStatus();
  UpdateData(FALSE);
}

void CSorvikTXStationResectDlg::OnOK()
{
  UpdateData(TRUE);
  if (!m_pPoint) {
    EndDialog(IDOK);
    return;
  }
  const wchar_t* name = m_name.Value() ? m_name.Value() : L"";
  // wcsncpy adds no terminator when the name fills all 32 characters, hence the explicit one
  // below.
  std::wcsncpy(m_pPoint->name, name, kNameLength);
  m_pPoint->name[kNameLength] = L'\0';
  // Drops the old measurement count in the upper half and keeps the lower sixteen bits.
  m_pPoint->flags &= 0xFFFFu;
  const geo_llh& position = m_pPoint->wgs84;
  if (m_nCount >= kPositionFromMeasurement && (Set(position.lat) || Set(position.lon) || Set(position.height))) {
    // Four measurements give 0x40000, with the resected bit 0x40020, from which CountInFlags
    // returns 4.
    m_pPoint->flags |= (static_cast<std::uint32_t>(m_nCount) << kCountShift) | kResectedFlag;
    if (m_pReceiver && m_pReceiver->CommsConnected())
      m_pReceiver->SetSorvikTransmitterPositionFixed(nullptr, static_cast<unsigned>(m_nChannel), position);
  }
  // The upper half was cleared above, so this holds just when the resection was stored in this
  // call. Declining to overwrite returns with the dialog still open, so that another name can be
  // entered.
  if (CountInFlags(m_pPoint->flags) >= kPositionFromMeasurement) {
    if (const jp_Calvoro::CStdTransform* calibration = CSiteParameters::Instance()->Localization()) {
      for (int i = 0; i < calibration->NumberOfPoints(); ++i) {
        const morvath_CalibrationPoint* other = calibration->NthPoint(i);
        if (other && std::wcscmp(other->name, m_pPoint->name) == 0 &&
            sorvik_ui::Message(this, L"Name exists already !\nDo you want to overwrite it?",
                               MB_OKCANCEL | MB_ICONWARNING) != IDOK)
          return;
      }
    }
  }
  // A field left empty is skipped, and the receiver keeps its previous limit.
  if (m_pReceiver) {
    if (m_duration.m_value != INT_MAX)
      m_pReceiver->SetRequiredControlMeasurementCount(m_duration.m_value);
    if (Set(m_hPrecision.m_value))
      m_pReceiver->SetMaxAllowableControlHorzPrecisions(m_hPrecision.m_value);
    if (Set(m_vPrecision.m_value))
      m_pReceiver->SetMaxAllowableControlVertPrecisions(m_vPrecision.m_value);
  }
  EndDialog(IDOK);
}

void CSorvikTXStationResectDlg::OnCancel()
{
  EndDialog(IDCANCEL);
}

void CSorvikTXStationResectDlg::OnDestroy()
{
  // Nulling the pointers keeps the destructor from deleting the buttons a second time.
  delete m_pMeasure;
  m_pMeasure = nullptr;
  delete m_pReset;
  m_pReset = nullptr;
  VU21GenericDlg::OnDestroy();
}

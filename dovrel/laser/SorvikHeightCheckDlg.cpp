/*
 * Measures a point of known elevation with the receiver and turns the elevation error into a
 * corrected height for the transmitter on one channel. The OK button drives two phases through the
 * measured flag: the first press runs Measure, and once that has succeeded each later press runs
 * Commit. Edits go to a private copy of the station, which Commit writes back into the caller's
 * list by a fresh channel lookup. A snapshot of the whole list, taken when the dialog opens, lets
 * Cancel restore it. A no-value marker runs through all the height arithmetic and has to be tested
 * before any sum.
 */
#include "dovrel/laser/SorvikHeightCheckDlg.h"

#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/laser/SorvikTxShared.h"
#include "dovrel/sensor/PositionSensor.h"
#include "dovrel/totalstation/SensorObservation.h"
#include "morvath/StdTransform.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/QuantityUnits.h"
#include "pemvis/ConnectingToSensorDlg.h"
#include "project/QJ3File.h"
#include "project/SiteParameters.h"

#include <cmath>

namespace {

// The marker is recognised by exact equality, so whatever means "no value" has to store this very
// literal. It must be tested before arithmetic, because a sum hides it: 5.0 + 2e-308 is simply
// 5.0.
constexpr double kUnset = 2e-308;
// The fix status bits an observation must show to count as a check measurement.
constexpr DWORD kRequiredFixBits = 0x08 | 0x10 | 0x20;

// May be null, so callers test the result before they ask for points.
jp_Calvoro::CStdTransform* Calibration()
{
  return CSiteParameters::Instance()->Localization();
}

CString SiteCaption()
{
  CString caption;
  caption.LoadString(CSiteParameters::Instance()->m_nCaptionString);
  return caption;
}

} // namespace

// MFC by itself routes only IDOK and IDCANCEL to OnOK and OnCancel. These buttons have other ids
// and need their own entries. Both radio buttons share one handler, which reads the choice back
// from the controls.
BEGIN_MESSAGE_MAP(CSorvikHeightCheckDlg, VU21GenericDlg)
ON_BN_CLICKED(CSorvikHeightCheckDlg::kOk, &CSorvikHeightCheckDlg::OnOK)
ON_BN_CLICKED(CSorvikHeightCheckDlg::kCancel, &CSorvikHeightCheckDlg::OnCancel)
ON_BN_CLICKED(CSorvikHeightCheckDlg::kKnownPoint, &CSorvikHeightCheckDlg::OnChoice)
ON_BN_CLICKED(CSorvikHeightCheckDlg::kKnownElevation, &CSorvikHeightCheckDlg::OnChoice)
END_MESSAGE_MAP()

CSorvikHeightCheckDlg::CSorvikHeightCheckDlg(std::vector<CSorvikTransmitterParams>* stations, int channel,
                                             CPositionSensor* receiver, CWnd* owner)
    : VU21GenericDlg(IDD, owner), m_pStations(stations), m_nChannel(channel), m_pReceiver(receiver)
{
  // The edits must hold the marker before the first UpdateData(FALSE), otherwise that call would
  // present some number as a real height.
  for (CVerticalDistanceEdit* edit : {&m_known, &m_difference, &m_newHeight, &m_previous})
    edit->m_value = kUnset;
}

// Either input being the marker makes the result the marker, so Measure can pass a missing
// difference straight through and Commit sees it.
double CSorvikHeightCheckDlg::ProposedHeight(double height, bool slant, double markOffset, double difference)
{
  if (height == kUnset || difference == kUnset)
    return kUnset;
  // A vertical height simply takes the difference: 1.80 with a difference of 0.03 gives 1.83.
  if (!slant)
    return height + difference;
  // The vertical leg of the right triangle whose long side is the slant: height 5 and offset 3
  // give 4. Testing the offset first keeps the root's argument positive, and the zero result is
  // turned away below before it could become a divisor.
  const double vertical = markOffset < height ? std::sqrt(height * height - markOffset * markOffset) : 0.0;
  if (vertical <= 0.0)
    return kUnset;
  // The slant is scaled by new vertical over old vertical: with height 5, vertical 4 and
  // difference 0.4 this is 4.4 / 4 * 5 = 5.5.
  return (difference + vertical) / vertical * height;
}

// Static, so that Measure can hand it to the observation as a plain function pointer.
bool CSorvikHeightCheckDlg::AcceptableObservation(SensorObservation& observation)
{
  CPositionSensor* sensor = observation.sensor;
  // All three bits have to be set together, hence the comparison with the mask rather than with
  // zero: flags 0x18 fail, 0x38 and 0x78 pass.
  return sensor && sensor->Identifier() == CpzGPS::StaticIdentifier() && sensor->CheckAcceptablePositionQuality() &&
         (observation.fixFlags & kRequiredFixBits) == kRequiredFixBits;
}

void CSorvikHeightCheckDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21GenericDlg::DoDataExchange(pDX);
  DDX_Control(pDX, kControlPoint, m_controlPoint);
  // The radio value is the position in the button group: 0 for the control point, 1 for the typed
  // elevation. ApplyChoice and Measure rely on these numbers.
  DDX_Radio(pDX, kKnownPoint, m_nChoice);
  DDX_VerticalDistanceControl(pDX, kElevation, m_known);
  DDX_VerticalDistanceControl(pDX, kDifference, m_difference);
  DDX_VerticalDistanceControl(pDX, kNewHeight, m_newHeight);
  DDX_VerticalDistanceControl(pDX, kPreviousHeight, m_previous);
}

BOOL CSorvikHeightCheckDlg::OnInitDialog()
{
  VU21GenericDlg::OnInitDialog();
  for (CVerticalDistanceEdit* edit : {&m_known, &m_difference, &m_newHeight, &m_previous})
    edit->SetUnits(CQuantityUnits::Instance());
  // The snapshot has to be taken before anything can change the list, because OnCancel puts it
  // back whole.
  if (m_pStations)
    m_savedStations = *m_pStations;
  SetDlgItemText(kKnownPoint, L"Known Rover control point");
  SetDlgItemText(kKnownElevation, L"Known elev. of Rover");
  SetDlgItemText(kPreviousLabel, L"Previous:");
  SetDlgItemText(kNewLabel, L"New height:");
  SetDlgItemText(kDifferenceLabel, L"Vert.Difference:");
  SetDlgItemText(kHeightGroup, L"Transmitter height");

  m_controlPoint.ResetContent();
  if (const jp_Calvoro::CStdTransform* calibration = Calibration()) {
    for (int i = 0; i < calibration->NumberOfPoints(); ++i) {
      const morvath_CalibrationPoint* point = calibration->NthPoint(i);
      // Points without a local elevation cannot serve as a reference and are left out of the
      // combo.
      if (!point || point->local.elev == kUnset)
        continue;
      const int item = static_cast<CComboBox&>(m_controlPoint).AddString(point->name);
      // Skipped points make combo positions and calibration indexes differ, so the index travels
      // as item data. With points 0, 1 and 2 and no elevation on 1, point 2 is added second but
      // carries data 2.
      m_controlPoint.SetItemData(item, static_cast<DWORD_PTR>(i));
    }
  }
  SetOKCancelButtons(kOk, kCancel);
  // The first OK measures, so the button says Start until Measure relabels it.
  if (VU21BitmapButton* ok = OkButton())
    ok->SetWindowText(L"Start");

  // A channel below 1 is looked up as 0, since a negative one would become a huge unsigned number.
  // Without a match m_station keeps its default contents.
  const int index = m_pStations ? CSorvikTransmitterParams::TransmitterOnChannel(
                                      *m_pStations, static_cast<unsigned>(m_nChannel < 1 ? 0 : m_nChannel))
                                : -1;
  if (index >= 0 && static_cast<std::size_t>(index) < m_pStations->size())
    m_station = (*m_pStations)[static_cast<std::size_t>(index)];
  m_dPrevious = m_station.m_measuredHeight;
  m_previous.m_value = m_dPrevious;
  // The members go to the controls first. ApplyChoice starts by reading the controls back and
  // would otherwise overwrite the values just set.
  UpdateData(FALSE);
  ApplyChoice();
  return TRUE;
}

void CSorvikHeightCheckDlg::OnChoice()
{
  ApplyChoice();
}

void CSorvikHeightCheckDlg::ApplyChoice()
{
  // The clicked radio button reaches m_nChoice only through this exchange, so it has to precede
  // the enabling below.
  UpdateData(TRUE);
  m_controlPoint.EnableWindow(m_nChoice == 0);
  if (CWnd* edit = GetDlgItem(kElevation))
    edit->EnableWindow(m_nChoice == 1);
}

void CSorvikHeightCheckDlg::OnOK()
{
  if (m_bMeasured)
    Commit();
  else
    Measure();
}

// Every early return leaves m_bMeasured false, so the next OK measures again.
bool CSorvikHeightCheckDlg::Measure()
{
  UpdateData(TRUE);
  double known = kUnset;
  if (m_nChoice == 0) {
    const int item = m_controlPoint.GetCurSel();
    const jp_Calvoro::CStdTransform* calibration = Calibration();
    // No selection, no calibration and no such point all end in a null point, which leaves `known`
    // at the marker for the common test below.
    const morvath_CalibrationPoint* point =
        item == CB_ERR || !calibration ? nullptr
                                       : calibration->NthPoint(static_cast<int>(m_controlPoint.GetItemData(item)));
    if (point)
      known = point->local.elev;
  } else {
    known = m_known.m_value;
  }
  if (known == kUnset) {
    sorvik_ui::Message(this, L"Null value not allowed", MB_ICONSTOP);
    return false;
  }
  if (!m_pReceiver)
    return false;
  if (!m_pReceiver->CommsConnected()) {
    // The link is opened before the dialog that waits for it, and closed again here when there is
    // no dialog or it does not end with IDOK.
    m_pReceiver->OpenComms(true);
    CConnectingToSensorDlg* connecting = m_pReceiver->ConnectionDialog(SiteCaption(), this);
    if (!connecting || connecting->DoModal() != IDOK) {
      m_pReceiver->CloseComms();
      return false;
    }
  }
  SensorObservation observation;
  // The receiver supplies its own count and precision limits. AcceptableObservation adds the test
  // of receiver type and fix.
  observation.requiredCount = m_pReceiver->RequiredControlMeasurementCount();
  observation.maxHorizontalPrecision = m_pReceiver->MaxAllowableControlHorzPrecisions();
  observation.maxVerticalPrecision = m_pReceiver->MaxAllowableControlVertPrecisions();
  observation.qualityTest = &CSorvikHeightCheckDlg::AcceptableObservation;
  if (!m_pReceiver->MakeObservation(observation))
    return false;

  m_bMeasured = true;
  if (VU21BitmapButton* ok = OkButton()) {
    ok->SetWindowText(L"Ok");
    ok->Invalidate();
  }
  const double measured = observation.point.Elevation();
  const double height = m_station.m_measuredHeight;
  // The sign matters: a known 102.50 against a measured 102.47 gives +0.03 and raises the
  // transmitter. A measurement without elevation keeps the marker instead of being subtracted.
  const double difference = measured == kUnset ? kUnset : known - measured;
  m_difference.m_value = difference;
  m_newHeight.m_value =
      ProposedHeight(height, m_station.m_slantHeight != 0, m_station.MarkOffsetfromCenter(), difference);
  UpdateData(FALSE);
  return true;
}

void CSorvikHeightCheckDlg::Commit()
{
  // The member is used as it stands, without reading the control first.
  const double proposed = m_newHeight.m_value;
  // Without a proposed height there is nothing to write (a slant no longer than the mark
  // offset, or a measurement without an elevation).
  if (proposed == m_station.m_measuredHeight || proposed == kUnset)
    return;
  // Declining leaves the dialog open and the station list unchanged.
  if (sorvik_ui::Message(this, L"Confirm adjustment of transmitter height ?", MB_OKCANCEL | MB_ICONEXCLAMATION) !=
      IDOK)
    return;
  m_station.m_measuredHeight = proposed;
  if (m_pStations) {
    // The position is looked up anew and range-checked instead of being remembered from the start.
    // The whole record is then replaced by the copy made at opening, with only the height changed.
    const int index = CSorvikTransmitterParams::TransmitterOnChannel(*m_pStations, static_cast<unsigned>(m_nChannel));
    if (index >= 0 && static_cast<std::size_t>(index) < m_pStations->size())
      (*m_pStations)[static_cast<std::size_t>(index)] = m_station;
  }
  EndDialog(IDOK);
}

void CSorvikHeightCheckDlg::OnCancel()
{
  // A list that is the project's own goes back through the project's setter, any other is assigned
  // directly. The complete snapshot returns, so changes made to other stations while the dialog
  // was open are undone too.
  CQJ3File* project = sorvik_ui::Project();
  if (project && m_pStations == sorvik_ui::Stations())
    project->SetSorvikStationData(m_savedStations);
  else if (m_pStations)
    *m_pStations = m_savedStations;
  EndDialog(IDCANCEL);
}

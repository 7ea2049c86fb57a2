/*
 * Gives a measuring page its link to the total station: a timer-driven live position, a one-off
 * static observation and the tracking switch. Attach has to come first, since the other methods
 * work through the page and point it stores; the station itself is passed in on each call. Live
 * display and measurement write the same point, so a measurement ends the live display before it
 * stores its result. Only the two buttons are owned here.
 */
#include "rigvane/calibration/ImplementCalibrateStationTools.h"

#include "dovrel/totalstation/SensorObservation.h"
#include "dovrel/totalstation/TotalStation.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/DistanceEdit.h"
#include "pemrin/ProgressCtrl.h"
#include "pemvis/ConnectingToSensorDlg.h"
#include "rigvane/calibration/ImplementCalibrateIds.h"
#include "rigvane/calibration/ImplementCalibratePageSupport.h"
#include "tessam/GeoPoint.h"

namespace {

constexpr COLORREF kDefault = static_cast<COLORREF>(-1);
constexpr COLORREF kInactive = 255; // red
constexpr COLORREF kActive = 65280; // green

// Gives null when the page has no such control, so a page may leave out either button; users of
// the pointers must expect that.
VU21BitmapButton* MakeButton(CWnd* page, UINT id, const wchar_t* text, COLORREF textColour)
{
  if (!page->GetDlgItem(static_cast<int>(id)))
    return nullptr;
  return new VU21BitmapButton(page, id, text, kDefault, kDefault, kDefault, nullptr, textColour, 0, false);
}

} // namespace

CCalibrationStationTools::~CCalibrationStationTools()
{
  DeleteButtons();
}

// The pointers are borrowed and must stay valid while the tools are in use. Tick accepts null
// edits, but page and point are used there unchecked.
void CCalibrationStationTools::Attach(CWnd* page, CGeoPoint* point, CHorizontalDistanceEdit* first,
                                      CHorizontalDistanceEdit* second, CVerticalDistanceEdit* elevation)
{
  m_page = page;
  m_point = point;
  m_first = first;
  m_second = second;
  m_elevation = elevation;
}

void CCalibrationStationTools::CreateButtons()
{
  // Makes a repeated call replace the buttons instead of leaking the first pair.
  DeleteButtons();
  m_measure = MakeButton(m_page, implcal_ids::kMeasure, L"Measure...", kDefault);
  m_tracking = MakeButton(m_page, implcal_ids::kTracking, L"Start Tracking", kInactive);
}

void CCalibrationStationTools::DeleteButtons()
{
  delete m_measure;
  m_measure = nullptr;
  delete m_tracking;
  m_tracking = nullptr;
}

void CCalibrationStationTools::StartLive()
{
  // Without a window there is no timer, and m_live stays as it was.
  if (m_page && m_page->GetSafeHwnd()) {
    m_page->SetTimer(implcal_ids::kLiveTimer, implcal::CalibrationTiming::LivePeriod());
    m_live = true;
  }
}

void CCalibrationStationTools::StopLive()
{
  if (m_page && m_page->GetSafeHwnd())
    m_page->KillTimer(implcal_ids::kLiveTimer);
  m_live = false;
}

void CCalibrationStationTools::Tick(CTotalStation* station, bool& positionValid)
{
  if (!station)
    return;
  // While the station is disconnected positionValid keeps the caller's value, so a position that
  // was valid stays on display.
  if (station->CommsConnected())
    positionValid = station->GetPosition(*m_point);
  if (!positionValid) {
    *m_point = CGeoPoint();
    // The casts give the list one element type, as the third edit is of another class than the
    // first two.
    for (CDistanceEdit* edit : {static_cast<CDistanceEdit*>(m_first), static_cast<CDistanceEdit*>(m_second),
                                static_cast<CDistanceEdit*>(m_elevation)})
      if (edit)
        edit->m_value = GEO_UNSET;
  }
  m_page->UpdateData(FALSE);
}

bool CCalibrationStationTools::Measure(CTotalStation* station, bool reflectorless)
{
  m_page->UpdateData(TRUE);
  if (!station)
    return false;
  if (!station->CommsConnected()) {
    station->OpenComms(true);
    CString caption;
    caption.LoadString(implcal_ids::kConnectionCaption);
    CConnectingToSensorDlg* connecting = station->ConnectionDialog(caption, m_page);
    if (!connecting || connecting->DoModal() != IDOK) {
      // OpenComms has already been called, so a cancelled or failed dialog must close the
      // connection again.
      station->CloseComms();
      return false;
    }
  }
  if (reflectorless) {
    // From here the live display stays off even if the observation below fails; without
    // reflectorless a failure leaves it running.
    StopLive();
    station->TakeReflectorlessMeasurement();
    implcal::CalibrationTiming::Pause(500);
  }
  SensorObservation observation;
  observation.requiredCount = station->RequiredStaticMeasurementCount();
  observation.maxHorizontalPrecision = station->MaxAllowableStaticHorzPrecisions();
  observation.maxVerticalPrecision = station->MaxAllowableStaticVertPrecisions();
  if (!station->MakeObservation(observation))
    return false;
  // Must precede the assignment's display: a later tick would replace the measured point with the
  // live position.
  StopLive();
  *m_point = observation.point;
  m_page->UpdateData(FALSE);
  return true;
}

void CCalibrationStationTools::ToggleTracking(CTotalStation* station)
{
  if (!station)
    return;
  VU21WaitCursor wait;
  m_page->UpdateData(TRUE);
  if (station->FastPositioningActive()) {
    // The instrument may miss one stop while it is turning: three, a little apart.
    for (int i = 0; i < 3; ++i) {
      // Pauses before the second and third stop only, so nothing is waited for after the last.
      if (i)
        implcal::CalibrationTiming::Pause(100);
      station->StopFastPositioning();
    }
  } else if (!station->FastPositioningActive()) {
    station->StartFastPositioning();
  }
  // The button shows the state the station reports now, not the one that was asked for.
  UpdateTrackingButton(station);
}

void CCalibrationStationTools::UpdateTrackingButton(CTotalStation* station)
{
  if (!m_tracking || !station)
    return;
  const bool active = station->FastPositioningActive();
  m_tracking->Update(active ? L"Stop Tracking" : L"Start Tracking", kDefault, kDefault, kDefault, nullptr,
                     active ? kActive : kInactive, TRUE);
}

// The total-station side of the calibration pages that measure with the instrument (the
// station point page and the sensor page): the live position display on timer 69, the Measure
// and tracking buttons, connecting on demand and the static observation.
#pragma once

#include "platform/mfc/Afx.h"

class CGeoPoint;
class CHorizontalDistanceEdit;
class CTotalStation;
class CVerticalDistanceEdit;
class VU21BitmapButton;

class CCalibrationStationTools {
public:
  CCalibrationStationTools() = default;
  ~CCalibrationStationTools();
  CCalibrationStationTools(const CCalibrationStationTools&) = delete;
  CCalibrationStationTools& operator=(const CCalibrationStationTools&) = delete;

  // The page, its point and the point's three edits.
  void Attach(CWnd* page, CGeoPoint* point, CHorizontalDistanceEdit* first, CHorizontalDistanceEdit* second,
              CVerticalDistanceEdit* elevation);
  // The Measure ("Measure...") and tracking ("Start Tracking") buttons over their controls.
  void CreateButtons();
  void DeleteButtons();

  void StartLive();
  void StopLive();
  bool Live() const { return m_live; }

  // A tick of the live display: the instrument's position while it is connected; no valid
  // position empties the point and its edits. Without an instrument nothing happens.
  void Tick(CTotalStation* station, bool& positionValid);
  // Connects when needed, then observes. With `reflectorless`, the live display stops and one
  // reflectorless distance is taken first. True when the point took an observed position.
  bool Measure(CTotalStation* station, bool reflectorless);
  // Starts or stops the instrument's tracking, then shows its state on the button.
  void ToggleTracking(CTotalStation* station);
  void UpdateTrackingButton(CTotalStation* station);

  VU21BitmapButton* MeasureButton() const { return m_measure; }
  VU21BitmapButton* TrackingButton() const { return m_tracking; }

private:
  CWnd* m_page = nullptr;
  CGeoPoint* m_point = nullptr;
  CHorizontalDistanceEdit* m_first = nullptr;
  CHorizontalDistanceEdit* m_second = nullptr;
  CVerticalDistanceEdit* m_elevation = nullptr;
  VU21BitmapButton* m_measure = nullptr;
  VU21BitmapButton* m_tracking = nullptr;
  bool m_live = false;
};

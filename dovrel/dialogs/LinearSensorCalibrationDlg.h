// CLinearSensorCalibrationDlg: the calibration dialog of a linear (distance) sensor on the
// control box's sensor hub. It shows the sensor's identity and live distance and sets the
// distance offset, directly or from the true distance entered in Set mode, and whether the
// sensor measures against its own direction. It follows the inclinometer dialog for one value.
// OK hands the offset and the direction to the sensor (vendrak::CDistanceSensor::SetCalibration),
// where the machine that reads the sensor finds them; Cancel undoes nothing.
//
// UI thread only: a 100 ms timer reads the sensor, which belongs to the hub.
#pragma once

class CQuantityUnits;

#include "dovrel/dialogs/SensorAdjustDlg.h"
#include "pemrin/CheckBox.h"
#include "pemrin/DistanceEdit.h"
#include "pemrin/StringEdit.h"

namespace vendrak {
class CDistanceSensor;
}
class VU21BitmapButton;

class CLinearSensorCalibrationDlg : public CSensorAdjustDlg {
public:
  static constexpr UINT IDD = 15064;
  static constexpr UINT kSerial = 15799, kAttachedTo = 15800, kDistance = 15797, kOffset = 15798;
  static constexpr UINT kInverted = 15187, kSet = 15105, kTitle = 15139, kOk = 15074, kCancel = 15020;
  static constexpr UINT kLabels[] = {16191, 16144, 16049, 16050};
  static constexpr double kEmpty = 2e-308;
  static constexpr COLORREF kHighlight = 255;
  static constexpr UINT kTimerMs = 100;

  // A length edit whose typed text the dialog reads itself.
  class LengthEdit : public CLengthEdit {
  public:
    double Typed();
  };

  // `applyOffset`: the live distance shown is the sensor's plus the configured offset.
  CLinearSensorCalibrationDlg(vendrak::CDistanceSensor* sensor, CString attachedTo, bool applyOffset, CWnd* parent,
                              UINT centreControlId);
  ~CLinearSensorCalibrationDlg() override;

  BOOL OnInitDialog() override;
  bool Active() const { return m_active; }
  double ConfiguredOffset() const { return m_offsetConfigured; }
  bool Inverted() const { return m_inverted; }

  // For the tests.
  bool ControlsEnabled() const { return m_enabled; }
  bool SetMode() const { return m_setMode; }
  double Pending() const { return m_pending; }
  double ShownDistance() const { return m_distance.m_value; }
  double ShownOffset() const { return m_offset.m_value; }
  VU21BitmapButton* SetButton() const { return m_setButton; }
  void Tick() { OnTimer(1); }

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  virtual void SaveConfig();
  virtual void LoadConfig();
  virtual void OnButtonTitle() {}
  void UpdateButtonTitle();
  void ToggleControlsEnabled(bool on);
  afx_msg void OnButtonOk();
  afx_msg void OnButtonCancel();
  afx_msg void OnButtonSetDistance();
  afx_msg void OnTitleClicked() { OnButtonTitle(); }
  afx_msg void OnDistanceChanged();
  afx_msg void OnOffsetChanged();
  afx_msg void OnInvertedClicked();
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  void PaintSetButton();
  void Show(CQuantityEdit& edit);

  CNameEdit m_serial, m_attachedToEdit;
  LengthEdit m_distance, m_offset;
  VU21CheckBox m_invertedBox;
  double m_offsetConfigured = 0.0;
  bool m_inverted = false;
  VU21BitmapButton* m_setButton = nullptr;
  vendrak::CDistanceSensor* m_sensor;
  bool m_applyOffset;
  bool m_setMode = false;
  double m_pending = 0.0;
  CString m_attachedTo;
  CQuantityUnits* m_units; // this dialog's own units, let go with it
  bool m_active = false;
  bool m_enabled = true;
  bool m_writing = false;
};

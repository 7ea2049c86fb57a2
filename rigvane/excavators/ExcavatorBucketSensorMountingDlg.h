// CExcavatorBucketSensorMountingDlg ("Excavator Hitch"): the setup page that says where the
// bucket angle sensor sits (on the hitch, on the dogbone linkage, or nowhere for a hanging
// attachment), the dogbone link lengths and the stick angle difference, and which hub
// inclinometer is the bucket sensor. A 300 ms timer follows whether the stick and bucket sensors
// are online: the dogbone calibration button shows only then, with the dogbone mounting.
//
// The calibration button opens the dogbone calibration (what it measures is stored nowhere); the
// bucket sensor's configuration is not part of this library yet: its button stays disabled.
#pragma once

#include "pemrin/AngleEdit.h"
#include "pemrin/ComboBox.h"
#include "pemrin/DistanceEdit.h"
#include "rigvane/setup/RigvanePage.h"

#include <array>

namespace vendrak {
class CSensorFactory;
}
class VU21BitmapButton;

class CExcavatorBucketSensorMountingDlg : public CRigvanePage {
public:
  static constexpr UINT IDD = 13112;
  static constexpr UINT kMounting = 14791, kMountingLabel = 14790;
  static constexpr UINT kSensor = 13381, kSensorLabel = 14617;
  static constexpr UINT kLengths[] = {13771, 13772, 13773, 13774};
  static constexpr UINT kLengthLabels[] = {14430, 14431, 14432, 14433};
  static constexpr UINT kDifference = 13449, kDifferenceLabel = 14434;
  static constexpr UINT kCalibrate = 13088, kConfigure = 13171;
  static constexpr UINT kTitle = 14145;
  static constexpr int kPicture = 14026, kBitmap = 13171;
  static constexpr UINT kCaption = 13616, kIncomplete = 13651, kNullValue = 13713;
  static constexpr UINT_PTR kTimer = 10;
  static constexpr UINT kTimerPeriodMs = 300;
  // Mounting values: `Flags` & 0x11 of the excavator record.
  enum Mounting : DWORD { kOnHitch = 0, kOnDogbone = 1, kHanging = 16 };
  static constexpr WORD kMountingBits = 0x0011;

  CExcavatorBucketSensorMountingDlg();
  ~CExcavatorBucketSensorMountingDlg() override;

  void SetSensorFactory(vendrak::CSensorFactory* factory) { m_factory = factory; }
  void SetTimerPeriod(UINT ms) { m_timerPeriod = ms; }

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardNext() override;
  LRESULT OnWizardBack() override;

  virtual void FillSensorCombo(bool fromRecord);
  // The dogbone calibration, modal; after OK the record is read again and nothing is stored.
  virtual void CalibrateDogbone();

  // For the tests.
  VU21ComboBox& MountingCombo() { return m_mounting; }
  VU21ComboBox& SensorCombo() { return m_sensor; }
  bool TimerRunning() const { return m_timerRunning; }

protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnMountingChanged();
  afx_msg void OnSensorChanged();
  afx_msg void OnSensorDropDown();
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnCalibrate();
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  vendrak::CSensorFactory& Factory() const;
  bool HubListing() const;
  bool HubInput() const;
  bool Online(DWORD node) const;
  DWORD MountingChoice();
  void ApplyMounting();
  void UpdateCalibrateButton();
  void StopTimer();
  static void SelectByData(VU21ComboBox& combo, DWORD data);
  void DeleteButtons();

  vendrak::CSensorFactory* m_factory = nullptr;
  UINT m_timerPeriod = kTimerPeriodMs;
  bool m_timerRunning = false;
  bool m_stickOnline = false;
  VU21ComboBox m_mounting, m_sensor;
  std::array<CLengthEdit, 4> m_lengths;
  CSignedAngleDegreesEdit m_difference;
  VU21BitmapButton* m_calibrateButton = nullptr;
  VU21BitmapButton* m_configureButton = nullptr;
  CDC m_memDC;
  CBitmap m_bitmap;
  CBitmap* m_oldBitmap = nullptr;
  RECT m_pictureRect{};
};

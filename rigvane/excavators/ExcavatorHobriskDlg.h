// CExcavatorHobriskDlg ("Hobrisk"): the setup page of the laser receiver on the excavator's
// stick: its offsets along, left of and above the stick's pivot line, and the angle at which it
// is turned against the stick sensor. The angle is shown, not typed: it comes from the record on
// activation or from the calibration, which measures it with the receiver held plumb, from the
// stick's roll-compensated pitch on the body's roll (zero pitch without the sensor hub). Leaving
// writes the laser receiver record (created when the file has none), in 2D use, with the sensor
// input as its connection type.
#pragma once

#include "pemrin/AngleEdit.h"
#include "pemrin/DistanceEdit.h"
#include "platform/mfc/CommonControls.h"
#include "rigvane/excavators/ExcavatorPagePicture.h"
#include "rigvane/setup/RigvanePage.h"

namespace vendrak {
class CSensorFactory;
class CInclinometerSensor;
} // namespace vendrak
class VU21BitmapButton;

class CExcavatorHobriskDlg : public CRigvanePage {
  DECLARE_DYNCREATE(CExcavatorHobriskDlg)
public:
  static constexpr UINT IDD = 13123;
  static constexpr UINT kTabs = 14744, kAlong = 13648, kLeft = 13813, kAbove = 13588, kAngle = 13784;
  static constexpr UINT kCalibrate = 13174;
  static constexpr UINT kTitle = 19482, kPlumbQuestion = 19483;
  static constexpr int kPicture = 14026, kBitmap = 13179;

  CExcavatorHobriskDlg();
  ~CExcavatorHobriskDlg() override;

  void SetSensorFactory(vendrak::CSensorFactory* factory) { m_factory = factory; }

  // The receiver's angle for a measured stick pitch (radians, roll-compensated) and the stick
  // sensor's pitch offset: the pitch with the offset, brought into (-π, π], turned a quarter.
  static double PlumbAngle(double stickPitch, double stickPitchOffset);

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardNext() override;

  // Asks for the receiver to be plumb and measures the angle; unchanged when not asked to or
  // when the sensors cannot be read.
  void Calibrate();

  double RotationAngle() const { return m_rotation; }
  CLengthEdit& Offset(UINT id);
  CTabCtrl& Tabs() { return m_tabs; }

protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnCalibrate();
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  vendrak::CSensorFactory& Factory() const;
  vendrak::CInclinometerSensor* OnlineSensor(DWORD node) const;

  vendrak::CSensorFactory* m_factory = nullptr;
  CLengthEdit m_along, m_left, m_above;
  CSignedAngleDegreesEdit m_angle;
  CTabCtrl m_tabs;
  VU21BitmapButton* m_calibrate = nullptr;
  double m_rotation = 0.0;
  double m_stickPitchOffset = 0.0;
  DWORD m_stickNode = 0, m_bodyNode = 0;
  excavator_pages::PagePicture m_picture{kPicture, kBitmap};
};

// CEbriskPlusSlopeDlg: "Ebrisk+ Calibrated Values", a read-only view of the calibrated values of a
// mastless dozer's inertial slope sensors, opened from the mastless slope adjust page: the
// blade's cross and main slope, two further sensors, the frame sensor (its slope plus a fixed
// angle) and three headings. A machine without a frame sensor hides the frame's two values and
// never reads that sensor. It shows only a Cancel button.
//
// UI thread only: a 100 ms timer reads the sensors, which belong to the machine.
#pragma once

#include "pemrin/AngleEdit.h"
#include "pemrin/GenericDlg.h"
#include "pemrin/GradeEdit.h"

#include <array>

class CQuantityUnits;
class CSlopeSensor;

class CEbriskPlusSlopeDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 16409;
  static constexpr UINT kTimer = 68;
  static constexpr UINT kTimerMs = 100;
  static constexpr UINT kTitle = 15139, kOk = 15074, kCancel = 15020;
  static constexpr UINT kTitleText = 16157;
  // The slope edits of sensors 1 to 5 (the fifth is the frame's) and the three heading edits.
  static constexpr std::array<UINT, 5> kSlopeIds{15371, 15366, 15387, 15384, 15385};
  static constexpr std::array<UINT, 3> kAngleIds{15365, 15383, 15592};

  // `angle4` is added to the frame sensor's slope; the sensors are not owned.
  CEbriskPlusSlopeDlg(CSlopeSensor* sensor1, CSlopeSensor* sensor2, CSlopeSensor* sensor3, CSlopeSensor* sensor4,
                      CSlopeSensor* sensor5, double angle1, double angle2, double angle3, double angle4,
                      bool hideFrame, CWnd* parent);
  ~CEbriskPlusSlopeDlg() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  // For the tests: the value each slope edit shows (2e-308: none), and one timer tick.
  double ShownSlope(std::size_t index) const { return m_slopes[index].m_value; }
  void Tick() { OnTimer(kTimer); }

protected:
  void OnCancel() override;
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  // The sensor's slope when it is valid and answers, else 2e-308.
  static double SlopeOf(CSlopeSensor* sensor);
  void Show(CQuantityEdit& edit);

  std::array<CSlopeSensor*, 5> m_sensors;
  std::array<double, 4> m_angles;
  bool m_hideFrame;
  CQuantityUnits* m_units;
  std::array<CPercentGradeEdit, 5> m_slopes;
  std::array<CSignedAngleDegreesEdit, 3> m_headings;
  bool m_writing = false;
};

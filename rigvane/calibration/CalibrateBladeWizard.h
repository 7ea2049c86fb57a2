// The blade slope, mainfall and rotation calibration sheet: the two-way method for the slope
// sensors' zeros (the blade read on flat ground, the machine turned about and the blade read
// again on the same marks; the offset that makes the readings equal and opposite is applied),
// the rotation sensor's zero with the blade set square, and two grader pages for sensors adjusted
// by hand (live readings, and Zero for the mainfall).
//
// A builder chooses the pages and their order, gives every page the sheet (m_pSheet) and its
// 0-based position (m_nPage) and runs the sheet modally. The sheet holds the readings; nothing
// reaches a sensor before the completed page applies, except the Zero button of the final grader
// page, which changes the mainfall offset at once.
#pragma once

#include "pemrin/AngleEdit.h"
#include "pemrin/GradeEdit.h"
#include "pemrin/WizardSheet.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/GdiObject.h"
#include "rigvane/calibration/ImplementCalibratePageSupport.h"

class CRotationSensor;
class CSlopeSensor;
class VU21BitmapButton;

class CCalibrateBladeWizard : public CWizardSheet {
public:
  // Any sensor may be null; none is owned.
  CCalibrateBladeWizard(CSlopeSensor* slope, CSlopeSensor* mainfall, CRotationSensor* rotation);
  ~CCalibrateBladeWizard() override;

  // The live period of the grader pages (100 ms); tests set it.
  static UINT LivePeriod();
  static void SetLivePeriod(UINT ms);

  // Reads both slope sensors (those present) into the forward or the reverse readings; a reading
  // that fails leaves the value as it was.
  void ReadSlopes(bool forward);
  // Whether the slope or the mainfall sensor was read at both positions: only then has it a new
  // offset (one never read keeps its own, as the rotation sensor does).
  bool SlopeTaken() const { return m_forwardSlopeTaken && m_reverseSlopeTaken; }
  bool MainfallTaken() const { return m_forwardMainfallTaken && m_reverseMainfallTaken; }

  double m_forwardSlope = 0.0;
  double m_reverseSlope = 0.0;
  double m_forwardMainfall = 0.0;
  double m_reverseMainfall = 0.0;
  // Whether each of the four readings above was ever taken.
  bool m_forwardSlopeTaken = false;
  bool m_reverseSlopeTaken = false;
  bool m_forwardMainfallTaken = false;
  bool m_reverseMainfallTaken = false;
  double m_rotationOffset = 0.0;
  // Whether the rotation page took m_rotationOffset from a reading: without one the sensor keeps
  // its offset (as a slope that was not read keeps the slope sensor's).
  bool m_rotationTaken = false;
  CSlopeSensor* m_pSlopeSensor;
  CSlopeSensor* m_pMainfallSensor;
  CRotationSensor* m_pRotationSensor;
};

// The new offset of a slope sensor from the two readings and its current offset `c`: the one that
// makes the readings, taken without the offset, equal and opposite.
double TwoWaySlopeOffset(double forward, double reverse, double c);

// The three picture pages (first and second blade position, blade rotation): an instruction and
// a picture, and the moves of the table their kind gives.
class CCalibrateBladePicturePage : public CWizardPage {
  DECLARE_DYNAMIC(CCalibrateBladePicturePage)
public:
  BOOL OnInitDialog() override;
  void OnPaint();
  void OnDestroy();

  CCalibrateBladeWizard* m_pSheet = nullptr; // not owned
  int m_nPage = 0;
  UINT m_nBitmap = 0;

protected:
  CCalibrateBladePicturePage(UINT templateId, UINT bitmap, int page, const wchar_t* title,
                             const wchar_t* instruction);
  // Back from the page: position 0 stays, else the page before.
  LRESULT MoveBack();
  LRESULT MoveNext();
  DECLARE_MESSAGE_MAP()

private:
  const wchar_t* m_title;
  const wchar_t* m_instruction;
  implcal::CCalibrationPicture m_picture;
};

class CCalibrateBladeForwardDlg : public CCalibrateBladePicturePage {
  DECLARE_DYNCREATE(CCalibrateBladeForwardDlg)
public:
  CCalibrateBladeForwardDlg();
  CCalibrateBladeForwardDlg(UINT bitmap, int page);
  BOOL OnSetActive() override;
  LRESULT OnWizardBack() override;
  // Reads both slopes into the forward readings and moves on.
  LRESULT OnWizardNext() override;
};

class CCalibrateBladeReverseDlg : public CCalibrateBladePicturePage {
  DECLARE_DYNCREATE(CCalibrateBladeReverseDlg)
public:
  CCalibrateBladeReverseDlg();
  CCalibrateBladeReverseDlg(UINT bitmap, int page);
  BOOL OnSetActive() override;
  LRESULT OnWizardBack() override;
  // Reads both slopes into the reverse readings and moves on.
  LRESULT OnWizardNext() override;
};

class CCalibrateRotationDlg : public CCalibrateBladePicturePage {
  DECLARE_DYNCREATE(CCalibrateRotationDlg)
public:
  CCalibrateRotationDlg();
  CCalibrateRotationDlg(UINT bitmap, int page);
  BOOL OnSetActive() override;
  // Takes the new rotation offset (current offset less reading) when both reads succeed.
  BOOL OnKillActive() override;
  LRESULT OnWizardBack() override;
  LRESULT OnWizardNext() override;
};

// The grader's first page: both slopes shown live while the operator levels the blade and adjusts
// the cross-slope sensor by hand.
class CCalibrateBladeInitialIMUDlg : public CWizardPage {
  DECLARE_DYNCREATE(CCalibrateBladeInitialIMUDlg)
public:
  CCalibrateBladeInitialIMUDlg();
  CCalibrateBladeInitialIMUDlg(CSlopeSensor* slope, CSlopeSensor* mainfall, int page);
  ~CCalibrateBladeInitialIMUDlg() override;

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardBack() override;
  LRESULT OnWizardNext() override;
  void OnTimer(UINT_PTR id);
  void OnDestroy();

  CCalibrateBladeWizard* m_pSheet = nullptr; // not owned
  int m_nPage = 0;
  CSlopeSensor* m_pSlopeSensor = nullptr;    // not owned
  CSlopeSensor* m_pMainfallSensor = nullptr; // not owned
  CPercentGradeEdit m_slope;
  CPercentGradeEdit m_mainfall;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  DECLARE_MESSAGE_MAP()

private:
  CFont m_font;
};

// The grader's last page: the mainfall shown live, and Zero, which makes the current mainfall
// reading the sensor's zero at once.
class CCalibrateBladeFinalIMUDlg : public CWizardPage {
  DECLARE_DYNCREATE(CCalibrateBladeFinalIMUDlg)
public:
  CCalibrateBladeFinalIMUDlg();
  CCalibrateBladeFinalIMUDlg(CSlopeSensor* mainfall, int page);
  ~CCalibrateBladeFinalIMUDlg() override;

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  BOOL OnWizardFinish() override;
  void OnTimer(UINT_PTR id);
  void OnZero();
  void OnPaint();
  void OnDestroy();

  CCalibrateBladeWizard* m_pSheet = nullptr; // not owned
  int m_nPage = 0;
  CSlopeSensor* m_pMainfallSensor = nullptr; // not owned
  VU21BitmapButton* m_pZeroButton = nullptr;
  CPercentGradeEdit m_mainfall;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  DECLARE_MESSAGE_MAP()

private:
  CFont m_font;
  CDC m_memDC;
  CBitmap m_bitmap;
  CBitmap* m_oldBitmap = nullptr;
  RECT m_pictureRect{};
};

// The last page: the adjustments the new offsets make, for reading, and Apply.
class CCalibrateBladeCompletedDlg : public CWizardPage {
  DECLARE_DYNCREATE(CCalibrateBladeCompletedDlg)
public:
  CCalibrateBladeCompletedDlg();
  // The first argument is not used.
  CCalibrateBladeCompletedDlg(UINT unused, int page);

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardBack() override;
  LRESULT OnWizardNext() override;
  BOOL OnWizardFinish() override;
  // Gives each present sensor its new offset: each slope sensor read at both positions, the
  // rotation sensor when its page read it.
  virtual void Apply();

  CCalibrateBladeWizard* m_pSheet = nullptr; // not owned
  int m_nPage = 0;
  double m_newSlopeOffset = 0.0;
  double m_newMainfallOffset = 0.0;
  CPercentGradeEdit m_slopeAdjustment;
  CSignedAngleDegreesEdit m_rotationAdjustment;
  CPercentGradeEdit m_mainfallAdjustment;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  DECLARE_MESSAGE_MAP()

private:
  bool IsLastPage() const;
};

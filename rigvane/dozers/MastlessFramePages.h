// The pages of the mastless calibration sheet that align the inertial sensors with the machine
// and with the GNSS receiver:
//
//   CMastlessHeadingCalibrationDlg    (13151) one of the receiver's yaw offsets (blade, body,
//                                     frame) while the operator watches a live slope
//   CMastlessFrameCalibrationDlg      (13152) the frame slope offset from a slope the operator
//                                     measured on the frame
//   CMastlessFrameAlignmentDlg        (13237) blade and body slopes side by side
//   CMastlessFrameBodyCalibrationDlg  (13151) the frame yaw offset relative to the machine
//                                     model's reference heading offset
//
// They follow the conventions of MastlessCalibrationPage.h. The yaw offsets reach the receiver
// while the operator edits (each change is sent at once); the sheet keeps the last value. A page
// without its receiver or sensor hides its editing controls and finishes without a test.
#pragma once

#include "rigvane/dozers/MastlessCalibrationPage.h"

#include <array>

class CGPS;
class CSlopeSensor;

class CMastlessFrameAlignmentDlg : public CMastlessCalibrationPage {
public:
  static constexpr UINT IDD = 13237;
  static constexpr std::array<UINT, 4> kEdits = {13938, 14803, 13510, 13509};
  static constexpr std::array<UINT, 4> kLabels = {14650, 14804, 14651, 14806};
  // "Blade Slope", "Mainfall slope", "Body Cross Slope", "Body Main Slope".
  static constexpr std::array<UINT, 4> kLabelTexts = {13150, 13631, 13170, 13172};

  CMastlessFrameAlignmentDlg(CSlopeSensor* bladeCrossSlope, CSlopeSensor* bladeMainfall, CSlopeSensor* bodyCrossSlope,
                             CSlopeSensor* bodyMainSlope, CString title, CString text, int index, bool last);
  ~CMastlessFrameAlignmentDlg() override;

  CPercentGradeEdit& Edit(int i) { return m_edits[static_cast<size_t>(i)]; }

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  LRESULT OnWizardNext() override;
  LRESULT OnWizardBack() override;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnLiveTick() override;

private:
  std::array<CSlopeSensor*, 4> m_sensors;
  std::array<CPercentGradeEdit, 4> m_edits;
};

class CMastlessFrameCalibrationDlg : public CMastlessCalibrationPage {
public:
  static constexpr UINT IDD = 13152;
  static constexpr UINT kValue = 13459;
  static constexpr UINT kLabel = 14128;
  static constexpr int kPoints = 13;

  CMastlessFrameCalibrationDlg(CSlopeSensor* frameSensor, CString title, CString text, CString secondText,
                               CString label, UINT bitmapId, int index, bool last);
  ~CMastlessFrameCalibrationDlg() override;

  CMastlessSlopeEdit& ValueControl() { return m_value; }
  const CString& SecondText() const { return m_secondText; }
  const CString& Label() const { return m_label; }

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  LRESULT OnWizardNext() override;
  LRESULT OnWizardBack() override;
  BOOL OnWizardFinish() override;

  afx_msg void OnValueChange();

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnLiveTick() override;
  CWnd* ValueEdit() override { return &m_value; }
  CAngleEdit* KnobEdit() override { return &m_value; }
  DECLARE_MESSAGE_MAP()

private:
  // Reads the controls and ends the sensor's calibration: what every way off the page does.
  void Leave();

  CSlopeSensor* m_pSensor;
  CString m_secondText;
  CString m_label;
  CMastlessSlopeEdit m_value;
};

// What the frame/body and heading pages share: a live slope display, an offset edit in degrees
// with one decimal, "Set" topmost, and the settling rule on the offset.
class CMastlessOffsetPage : public CMastlessCalibrationPage {
public:
  static constexpr UINT IDD = 13151;
  static constexpr UINT kSlope = 10060;
  static constexpr UINT kOffset = 13459;
  static constexpr UINT kSlopeLabel = 14720;
  static constexpr UINT kOffsetLabel = 14128;
  static constexpr UINT kSlopeLabelText = 13994; // "Slope"
  static constexpr const wchar_t* kOffsetLabelText = L"Heading Offset";
  static constexpr int kOffsetDecimals = 1;

  CMastlessOffsetPage(CGPS* gps, CSlopeSensor* sensor, CString title, CString text, CString secondText,
                      CString label, UINT bitmapId, int index, bool last);
  ~CMastlessOffsetPage() override;

  CPercentGradeEdit& SlopeControl() { return m_slope; }
  CMastlessOffsetEdit& OffsetControl() { return m_offset; }
  const CString& SecondText() const { return m_secondText; }
  const CString& Label() const { return m_label; }
  // The page edits: it has a receiver and a sensor.
  bool CanEdit() const { return m_pGPS && m_pSensor; }

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  LRESULT OnWizardNext() override;
  LRESULT OnWizardBack() override;
  BOOL OnWizardFinish() override;

  afx_msg void OnOffsetChange();

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnLiveTick() override;
  CWnd* ValueEdit() override { return &m_offset; }

  // The offset shown for the sheet's value, the sheet's value for a shown offset, the send of a
  // shown offset, and the slope shown for the sensor's.
  virtual double ShownOffset() const = 0;
  virtual void StoreOffset(double shown) = 0;
  virtual void SendOffset(double shown) = 0;
  virtual double ShownSlope(double sensorSlope) const = 0;
  // Shows the sheet's offset.
  void ShowSheetOffset();
  void Store();

  CGPS* m_pGPS;
  CSlopeSensor* m_pSensor;
  CString m_secondText;
  CString m_label;
  CPercentGradeEdit m_slope;
  CMastlessOffsetEdit m_offset;
  DECLARE_MESSAGE_MAP()

private:
  CString m_lastOffsetText;
  // The value the offset's text last stood for (unset: empty).
  double m_lastShownOffset = 2e-308;
};

class CMastlessFrameBodyCalibrationDlg : public CMastlessOffsetPage {
public:
  // The label text is not used: the label reads "Slope".
  CMastlessFrameBodyCalibrationDlg(CGPS* gps, CSlopeSensor* frameSensor, double referenceHeadingOffset, CString title,
                                   CString text, CString secondText, CString label, UINT bitmapId, int index,
                                   bool last);
  ~CMastlessFrameBodyCalibrationDlg() override;

  double ReferenceHeadingOffset() const { return m_dReference; }

protected:
  double ShownOffset() const override;
  void StoreOffset(double shown) override;
  void SendOffset(double shown) override;
  double ShownSlope(double sensorSlope) const override;

private:
  double m_dReference;
};

class CMastlessHeadingCalibrationDlg : public CMastlessOffsetPage {
public:
  enum OffsetType : int { kBlade = 0, kBody = 1, kFrame = 2 };

  // The start value and the label text are not used.
  CMastlessHeadingCalibrationDlg(CGPS* gps, int offsetType, CSlopeSensor* sensor, double startValue, CString title,
                                 CString text, CString secondText, CString label, UINT bitmapId, int index, bool last);
  ~CMastlessHeadingCalibrationDlg() override;

  int OffsetType() const { return m_type; }

  // Set by the launcher after construction when "Set" must first confirm a square blade.
  bool m_bSquareBladeConfirmation = false;

protected:
  bool BeginEditing() override;
  double ShownOffset() const override;
  void StoreOffset(double shown) override;
  void SendOffset(double shown) override;
  double ShownSlope(double sensorSlope) const override;

private:
  // The sheet field of the page's type (null without a sheet).
  double* Field() const;

  int m_type;
};

// CBucketWizard: the step-by-step definition of one excavator attachment (a bucket or another
// tool on the stick) with the calibration of its angles. A modal wizard sheet of its own over
// four pages: dimensions (name, type, sizes, tilt sensor), rotator, deviation from vertical and
// angle of the base. It works on a copy of one attachment record and never writes the machine
// file: after IDOK the caller takes `m_attachment` and stores it in the excavator record.
//
// The calibration pages read the roll-compensated pitches of the stick and bucket inclinometers
// on the sensor hub and turn them into the attachment's angle through the bucket linkage.
//
// Page flow: Dimensions -> Rotation (rotating types only) -> Vertical -> Base. A clamshell
// finishes on Dimensions, a grinding wheel on Vertical. Back returns to the page that led to the
// current one (the wizard keeps that history).
//
// Rotator sensors cannot be read on this platform: the rotator angle never has a value, so the
// rotator's Calibrate button stays hidden. The Base page's angle can be typed, but only a
// calibrated angle is kept.
#pragma once

#include "pemrin/AngleEdit.h"
#include "pemrin/ComboBox.h"
#include "pemrin/DistanceEdit.h"
#include "pemrin/WizardSheet.h"
#include "pemrin/machinefile/XMLBoomRecords.h"
#include "rigvane/setup/RigvanePage.h"

#include <array>
#include <memory>
#include <optional>

class CXMLMachineFile;
class CBucketWizard;
class VU21BitmapButton;
namespace vendrak {
class CSensorFactory;
}

namespace bucket_wizard {

// Attachment flag bits.
inline constexpr WORD kTilting = 0x0001, kOwnTiltSensor = 0x0002, kRotator = 0x0004, kInverted = 0x0008,
                      kClamshell = 0x0010, kTrapezoidal = 0x0020, kGrindingWheel = 0x0080,
                      kRotatorSensorInverted = 0x0800;
// The bits the type combo shows, and the bits a type choice keeps.
inline constexpr WORD kTypeMask = 0x03FD, kKeptBits = 0xFC02;
inline constexpr UINT kCaption = 13616, kNullValue = 13713, kIncomplete = 13651, kDuplicateName = 14483;
inline constexpr int kPicture = 14026;
inline constexpr UINT kCalibrate = 13177, kCalibrateText = 13202;
inline constexpr UINT_PTR kTimer = 27;
inline constexpr UINT kTimerPeriodMs = 100;

// The sensor inputs that read inclinometers on the hub.
bool HubInput(const CString& sensorInput);
// The rotator angle wrapped into -pi..pi by one turn.
double NormalizeAngle(double angle);

// A picture of a page: one bitmap resource drawn at the placeholder, pure blue transparent.
class CPagePicture {
public:
  ~CPagePicture();
  void Load(CWnd& page, int bitmapId);
  void Paint(CWnd& page);
  int Bitmap() const { return m_bitmapId; }

private:
  CDC m_memDC;
  CBitmap m_bitmap;
  CBitmap* m_oldBitmap = nullptr;
  RECT m_rect{};
  int m_bitmapId = 0;
};

// A signed angle edit in degrees with one decimal.
class COneDecimalAngleEdit : public CSignedAngleDegreesEdit {
public:
  COneDecimalAngleEdit() { m_precision = 1; }
};

} // namespace bucket_wizard

class CExcavatorBucketDimensionsDlg : public CWizardPage {
public:
  static constexpr UINT IDD = 13111;
  static constexpr UINT kTitle = 14144;
  static constexpr UINT kName = 13540, kType = 13309, kWidth = 13542, kLength = 13539, kTiltPivot = 13842,
                        kWheelDiameter = 13843, kSideAngle = 14801, kSensor = 13381, kConfigure = 13171;
  static constexpr UINT kNameLabel = 14211, kTypeLabel = 14224, kWidthLabel = 14225, kLengthLabel = 14207,
                        kTiltPivotLabel = 14523, kWheelLabel = 14524, kSideAngleLabel = 14792,
                        kSensorLabel = 14617;
  static constexpr int kRotatingBitmap = 13321, kTiltingBitmap = 13182, kWheelBitmap = 14866,
                       kTrapezoidalBitmap = 13237, kClamshellBitmap = 13359, kStandardBitmap = 13168;

  CExcavatorBucketDimensionsDlg();
  ~CExcavatorBucketDimensionsDlg() override;

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  LRESULT OnWizardNext() override;
  BOOL OnWizardFinish() override;

  virtual void FillSensorCombo(bool fromRecord);

  CBucketWizard* m_wizard = nullptr; // not owned
  CString m_sensorInput;
  bool m_hub = false;
  bool m_newAttachment = false;

  // For the tests.
  VU21ComboBox& TypeCombo() { return m_type; }
  VU21ComboBox& SensorCombo() { return m_sensor; }
  int ShownBitmap() const { return m_picture.Bitmap(); }

protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnTypeChanged();
  afx_msg void OnSensorChanged();
  afx_msg void OnSensorDropDown();
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  WORD TypeBits();
  void ApplyType();
  void RecordPlacement();
  bool Stay(UINT textId);

  CString m_name;
  VU21ComboBox m_type, m_sensor;
  CLengthEdit m_width, m_length, m_tiltPivot, m_wheelDiameter;
  CSignedAngleDegreesEdit m_sideAngle;
  VU21BitmapButton* m_configureButton = nullptr;
  bucket_wizard::CPagePicture m_picture;
};

class CExcavatorBucketCalRotationDlg : public CWizardPage {
public:
  static constexpr UINT IDD = 13193;
  static constexpr UINT kTitle = 14322;
  static constexpr UINT kPivotOffset = 14787, kPivotLabel = 14786, kPivotText = 14321;
  static constexpr UINT kAngle = 14789, kAngleLabel = 14788, kAngleText = 13117;
  static constexpr UINT kSensor = 13381, kSensorLabel = 14617, kSensorText = 14323;
  static constexpr UINT kInverted = 13252, kInvertedText = 14894;
  static constexpr UINT kNeutralQuestion = 13162;
  static constexpr int kBitmap = 13322;

  CExcavatorBucketCalRotationDlg();
  ~CExcavatorBucketCalRotationDlg() override;

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardNext() override;
  LRESULT OnWizardBack() override;

  // The chosen rotator sensor's angle: none on this platform (rotator sensors cannot be read).
  virtual std::optional<double> RotatorAngle(DWORD sensorData);

  CBucketWizard* m_wizard = nullptr; // not owned

  bool TimerRunning() const { return m_timerRunning; }

protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnCalibrate();
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  std::optional<double> ReadAngle();
  void StopTimer();

  CLengthEdit m_pivotOffset;
  bucket_wizard::COneDecimalAngleEdit m_angle;
  VU21ComboBox m_sensor;
  VU21BitmapButton* m_calibrateButton = nullptr;
  bool m_timerRunning = false;
  bucket_wizard::CPagePicture m_picture;
};

class CExcavatorBucketCalVerticalDlg : public CWizardPage {
public:
  static constexpr UINT IDD = 13110;
  static constexpr UINT kTitle = 14091;
  static constexpr UINT kDeviation = 13593, kDeviationLabel = 14291, kDeviationText = 13347;
  static constexpr UINT kPlumbQuestion = 13288;
  static constexpr int kBitmap = 13170, kWheelBitmap = 14870;

  CExcavatorBucketCalVerticalDlg();
  ~CExcavatorBucketCalVerticalDlg() override;

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  LRESULT OnWizardNext() override;
  LRESULT OnWizardBack() override;
  BOOL OnWizardFinish() override;

  virtual void OnCalibrate();
  afx_msg void OnTimer(UINT_PTR id);

  CBucketWizard* m_wizard = nullptr; // not owned

  // For the tests: the deviation shown (radians; unset before the first tick).
  double ShownDeviation() const { return m_deviation.m_value; }
  bool TimerRunning() const { return m_timerRunning; }

protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  void ShowDeviation();

  bucket_wizard::COneDecimalAngleEdit m_deviation;
  VU21BitmapButton* m_calibrateButton = nullptr;
  bool m_timerRunning = false;
  bucket_wizard::CPagePicture m_picture;
};

class CExcavatorBucketCalBaseDlg : public CWizardPage {
public:
  static constexpr UINT IDD = 13109;
  static constexpr UINT kTitle = 14090;
  static constexpr UINT kAngle = 13478, kAngleLabel = 14137, kAngleText = 13097;
  static constexpr UINT kLevelQuestion = 13287;
  static constexpr int kBitmap = 13169;

  CExcavatorBucketCalBaseDlg();
  ~CExcavatorBucketCalBaseDlg() override;

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  LRESULT OnWizardBack() override;
  BOOL OnWizardFinish() override;

  virtual void OnCalibrate();

  CBucketWizard* m_wizard = nullptr; // not owned

  double ShownAngle() const { return m_angle.m_value; }

protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  CSignedAngleDegreesEdit m_angle;
  VU21BitmapButton* m_calibrateButton = nullptr;
  bucket_wizard::CPagePicture m_picture;
};

class CBucketWizard {
public:
  enum Page { kDimensions = 0, kRotation = 1, kVertical = 2, kBase = 3 };

  // `name` empty: a new attachment; else a copy of the excavator's attachment of that name (a
  // default attachment when there is none). The file is not owned and only read.
  CBucketWizard(CXMLMachineFile& file, const CString& name, CWnd* parent = nullptr);
  virtual ~CBucketWizard();
  CBucketWizard(const CBucketWizard&) = delete;
  CBucketWizard& operator=(const CBucketWizard&) = delete;

  // Runs the sheet; IDOK when the wizard finished (the copy then holds the result).
  INT_PTR DoModal();

  void GoToPage(int index);
  void GoBack();
  // Back 1, Next 2, Finish 4.
  void SetWizardButtons(DWORD flags);
  int ActiveIndex() const;

  // The hub the calibration pages read; the process's unless a test gives its own.
  void SetSensorFactory(vendrak::CSensorFactory* factory) { m_factory = factory; }
  vendrak::CSensorFactory& Factory() const;
  // The period of the pages' timers (tests send the ticks themselves).
  void SetTimerPeriod(UINT ms) { m_timerPeriod = ms; }
  UINT TimerPeriod() const { return m_timerPeriod; }

  static DWORD BucketSensorNodeId(const XMLExcavator& excavator, const XMLExcavatorAttachment& attachment);
  // The hub inclinometer of `node` when the input reads the hub and it is online.
  bool SensorOnline(DWORD node) const;
  // The hub inclinometers AttachmentAngle reads are online: the excavator's bucket sensor, and
  // its stick sensor when the linkage needs its pitch.
  bool MeasuringSensorsOnline() const;
  // The attachment's angle from the live stick and bucket pitches (0 for a pitch not read).
  double AttachmentAngle() const;
  XMLExcavator Excavator() const;

  CWizardSheet& Sheet() { return m_sheet; }
  CExcavatorBucketDimensionsDlg& Dimensions() { return m_dimensions; }
  CExcavatorBucketCalRotationDlg& Rotation() { return m_rotation; }
  CExcavatorBucketCalVerticalDlg& Vertical() { return m_vertical; }
  CExcavatorBucketCalBaseDlg& Base() { return m_base; }

  XMLExcavatorAttachment m_attachment;
  CString m_name;
  // The machine's inputs, from the file's header.
  CString m_positionInput, m_controlType, m_sensorInput;

private:
  CXMLMachineFile& m_file;
  CWizardSheet m_sheet;
  CExcavatorBucketDimensionsDlg m_dimensions;
  CExcavatorBucketCalRotationDlg m_rotation;
  CExcavatorBucketCalVerticalDlg m_vertical;
  CExcavatorBucketCalBaseDlg m_base;
  std::array<int, 4> m_history{};
  vendrak::CSensorFactory* m_factory = nullptr;
  UINT m_timerPeriod = bucket_wizard::kTimerPeriodMs;
};

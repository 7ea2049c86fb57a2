// CWLBucketWizard: the step-by-step definition of one wheel loader bucket with the calibration of
// its angles, in a modal wizard sheet of its own over three pages: dimensions (name, sizes, tilt
// bucket and its tilt sensor), the deviation of the edge from the pivot's vertical and the angle
// from the pivot to the bucket's base. It works on a copy of one bucket record and never writes
// the machine file: after a completed run the caller takes `m_bucket` and stores it in the wheel
// loader record.
//
// The calibration pages measure with the bucket's own tilt sensor when the bucket says that sensor
// measures roll as well (Flags bit 1), else with the loader's bucket inclinometer, both on the
// sensor hub and only while the sensor input is the hub.
//
// UI thread only.
#pragma once

#include "pemrin/AngleEdit.h"
#include "pemrin/ComboBox.h"
#include "pemrin/DistanceEdit.h"
#include "pemrin/WizardSheet.h"
#include "pemrin/machinefile/XMLBoomRecords.h"
#include "rigvane/excavators/ExcavatorBucketWizard.h"

class CXMLMachineFile;
class CWLBucketWizard;
class VU21BitmapButton;
namespace vendrak {
class CSensorFactory;
}

namespace wl_bucket {

// Bucket flag bits: a tilting bucket, and its tilt sensor measuring roll as well.
inline constexpr WORD kTilting = 0x0001, kTiltSensorDualAxis = 0x0002;
inline constexpr UINT kCaption = 13616, kNullValue = 13713, kIncomplete = 13651;
inline constexpr UINT kCalibrate = 13177;
inline constexpr UINT_PTR kTimer = 27;

} // namespace wl_bucket

class CWheelLoaderBucketDimensionsDlg : public CWizardPage {
public:
  static constexpr UINT IDD = 13188;
  static constexpr UINT kTitle = 14220;
  static constexpr UINT kName = 13540, kWidth = 13542, kLength = 13539, kTilt = 13274, kSensor = 13381,
                        kTiltLength = 13842, kConfigure = 13171;
  static constexpr UINT kNameLabel = 14211, kWidthLabel = 14225, kLengthLabel = 14207, kSensorLabel = 14617,
                        kTiltLengthLabel = 14523;
  static constexpr int kTiltingBitmap = 13229, kStandardBitmap = 13225;

  CWheelLoaderBucketDimensionsDlg();
  ~CWheelLoaderBucketDimensionsDlg() override;

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  LRESULT OnWizardNext() override;
  LRESULT OnWizardBack() override;
  // Refills the tilt sensor list from the hub: the bucket's stored node chosen (`fromRecord`), or
  // the entry chosen before.
  virtual void FillTiltSensorList(bool fromRecord);

  CWLBucketWizard* m_owner = nullptr; // not owned

  // For the tests.
  VU21ComboBox& SensorList() { return m_sensor; }
  int ShownBitmap() const { return m_picture.Bitmap(); }

protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnTiltBucket();
  afx_msg void OnSensorChosen();
  afx_msg void OnConfigure();
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  LRESULT Stay(UINT textId);
  CString m_name;
  CLengthEdit m_width, m_length, m_tiltLength;
  VU21ComboBox m_sensor;
  VU21BitmapButton* m_configureButton = nullptr;
  bucket_wizard::CPagePicture m_picture;
};

class CWheelLoaderBucketCalVerticalDlg : public CWizardPage {
public:
  static constexpr UINT IDD = 13187;
  static constexpr UINT kTitle = 14091;
  static constexpr UINT kDeviation = 13593;
  static constexpr UINT kLevelQuestion = 13290;
  static constexpr int kBitmap = 13224;

  CWheelLoaderBucketCalVerticalDlg();
  ~CWheelLoaderBucketCalVerticalDlg() override;

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  LRESULT OnWizardNext() override;
  LRESULT OnWizardBack() override;
  afx_msg void OnTimer(UINT_PTR id);
  virtual void OnCalibrate();

  CWLBucketWizard* m_owner = nullptr; // not owned

  // For the tests: the deviation shown (radians).
  double ShownDeviation() const { return m_deviation.m_value; }
  bool TimerRunning() const { return m_timerRunning; }

protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  void ShowDeviation();
  CSignedAngleDegreesEdit m_deviation;
  VU21BitmapButton* m_calibrateButton = nullptr;
  bool m_timerRunning = false;
  bucket_wizard::CPagePicture m_picture;
};

class CWheelLoaderBucketCalBaseDlg : public CWizardPage {
public:
  static constexpr UINT IDD = 13186;
  static constexpr UINT kTitle = 14090;
  static constexpr UINT kAngle = 13478, kAngleLabel = 14137, kAngleText = 13097;
  static constexpr UINT kLevelQuestion = 13287;
  static constexpr int kBitmap = 13223;

  CWheelLoaderBucketCalBaseDlg();
  ~CWheelLoaderBucketCalBaseDlg() override;

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  LRESULT OnWizardBack() override;
  // The field's angle (typed or measured) becomes the bucket's BaseAngle.
  BOOL OnWizardFinish() override;
  // Asks for the base to be level, then shows the measuring sensor's angle in the field.
  virtual void OnCalibrate();

  CWLBucketWizard* m_owner = nullptr; // not owned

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

class CWLBucketWizard {
public:
  enum Page { kDimensionsPage = 0, kVerticalPage = 1, kBasePage = 2 };

  // A copy of the first bucket of the wheel loader record named exactly `name`; the default
  // bucket when the name is empty or no bucket has it. The file is not owned and only read.
  CWLBucketWizard(CXMLMachineFile* file, const CString& name);
  virtual ~CWLBucketWizard();
  CWLBucketWizard(const CWLBucketWizard&) = delete;
  CWLBucketWizard& operator=(const CWLBucketWizard&) = delete;

  // Shows the sheet modally; 1 when the wizard was completed, anything else when cancelled.
  INT_PTR RunWizard();

  void GoToPage(int index);
  // Back 1, Next 2, Finish 4.
  void SetWizardButtons(DWORD flags);

  // The hub the pages read; the process's unless a test gives its own.
  void SetSensorFactory(vendrak::CSensorFactory* factory) { m_factory = factory; }
  vendrak::CSensorFactory& Factory() const;
  // The period of the vertical page's timer (tests send the ticks themselves).
  void SetTimerPeriod(UINT ms) { m_timerPeriod = ms; }
  UINT TimerPeriod() const { return m_timerPeriod; }

  XMLWheelLoader Loader() const;
  // The sensor input of the file's header.
  CString SensorInput() const;
  // The measuring sensor's node and pitch offset for the bucket being edited.
  void MeasuringSensor(const XMLWheelLoader& loader, DWORD& node, double& pitchOffset) const;
  // True with the hub's sensor input and the measuring sensor present and online.
  bool MeasuringSensorOnline() const;
  // The measuring sensor's roll-compensated pitch (0 when it cannot be read).
  double MeasuredPitch() const;

  CXMLMachineFile* File() const { return m_file; }
  CWizardSheet* Sheet() const { return m_sheet; }

  XMLWheelLoaderBucket m_bucket;
  CString m_sourceName;
  int m_dimensionsIndex = kDimensionsPage, m_verticalIndex = kVerticalPage, m_baseIndex = kBasePage;
  CWheelLoaderBucketDimensionsDlg* m_dimensions = nullptr;
  CWheelLoaderBucketCalVerticalDlg* m_vertical = nullptr;
  CWheelLoaderBucketCalBaseDlg* m_base = nullptr;

private:
  CXMLMachineFile* m_file;
  CWizardSheet* m_sheet = nullptr;
  vendrak::CSensorFactory* m_factory = nullptr;
  UINT m_timerPeriod = 100;
};

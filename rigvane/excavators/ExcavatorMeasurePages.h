// The excavator's measurement pages of the setup wizard and the dogbone calibration:
//
// CExcavatorIMUMounts: where the inertial unit sits ahead of and right of the centre of rotation;
// the excavator record keeps both offsets with the opposite sign of what the page shows.
// CExcavatorLPSAntennaOffsets: the boom pivot's place ahead of and right of the centre of
// rotation, kept as shown.
// CExcavatorLPSPrecision: the largest horizontal and vertical errors of the total station's
// position while roving, in the total-station record "Body" (created when the file has none).
// All three are picture pages that keep the wizard while one of their values is empty, and create
// their record when the file has none.
//
// CExcavatorDogboneDlg: the four dogbone link lengths and the angle difference; the angle may
// stay empty. It writes into an existing excavator record only.
// CExcavatorDogboneCalDlg: collects the measured dogbone angle (90 degrees to start with); OK
// with no angle is refused.
#pragma once

#include "pemrin/AngleEdit.h"
#include "pemrin/DistanceEdit.h"
#include "pemrin/GenericDlg.h"
#include "pemrin/machinefile/XMLBoomRecords.h"
#include "rigvane/excavators/ExcavatorPagePicture.h"
#include "rigvane/setup/RigvanePage.h"

#include <array>

class VU21BitmapButton;

namespace excavator_pages {

// The dogbone's four link lengths and its angle difference, between a record and the edits of a
// page that shows them.
void ShowDogbone(const XMLExcavator& excavator, std::array<CLengthEdit, 4>& lengths,
                 CSignedAngleDegreesEdit& difference);
void StoreDogbone(const std::array<CLengthEdit, 4>& lengths, const CSignedAngleDegreesEdit& difference,
                  XMLExcavator& excavator);

} // namespace excavator_pages

// The two offsets of a picture page on the antenna mounts' template (edits 13483 and 13760).
class CExcavatorTwoOffsetsPage : public CRigvanePageBase {
  DECLARE_DYNAMIC(CExcavatorTwoOffsetsPage)
public:
  static constexpr UINT IDD = 13119;
  static constexpr UINT kAhead = 13483, kRight = 13760, kHiddenAhead = 13482, kHiddenRight = 13887;
  static constexpr UINT kStepLabels[] = {14930, 14931, 14932, 14933};
  static constexpr int kPicture = 14022;

  CExcavatorTwoOffsetsPage(int titleId, int bitmapId);

  void DoPageDataExchange(CDataExchange* dx) override;
  void InitPage() override;
  void LoadPage() override;
  void SavePage() override;
  bool IsIncomplete() override;

  CLengthEdit& Ahead() { return m_ahead; }
  CLengthEdit& Right() { return m_right; }

protected:
  // The record's two values as the page shows them, and back.
  virtual void Show(const XMLExcavator& excavator) = 0;
  virtual void Store(XMLExcavator& excavator) = 0;

  CLengthEdit m_ahead, m_right;
};

class CExcavatorIMUMounts : public CExcavatorTwoOffsetsPage {
  DECLARE_DYNCREATE(CExcavatorIMUMounts)
public:
  static constexpr int kTitle = 19476, kBitmap = 13024;
  CExcavatorIMUMounts();

protected:
  void Show(const XMLExcavator& excavator) override;
  void Store(XMLExcavator& excavator) override;
};

class CExcavatorLPSAntennaOffsets : public CExcavatorTwoOffsetsPage {
  DECLARE_DYNCREATE(CExcavatorLPSAntennaOffsets)
public:
  static constexpr int kTitle = 19477, kBitmap = 13174;
  CExcavatorLPSAntennaOffsets();

protected:
  void Show(const XMLExcavator& excavator) override;
  void Store(XMLExcavator& excavator) override;
};

class CExcavatorLPSPrecision : public CRigvanePageBase {
  DECLARE_DYNCREATE(CExcavatorLPSPrecision)
public:
  static constexpr UINT IDD = 13059;
  static constexpr UINT kHorizontal = 13911, kVertical = 13912;
  static constexpr int kTitle = 19478;

  CExcavatorLPSPrecision();

  void DoPageDataExchange(CDataExchange* dx) override;
  void InitPage() override;
  void LoadPage() override;
  void SavePage() override;
  bool IsIncomplete() override;

  CLengthEdit& Horizontal() { return m_horizontal; }
  CLengthEdit& Vertical() { return m_vertical; }

private:
  CLengthEdit m_horizontal, m_vertical;
};

class CExcavatorDogboneDlg : public CRigvanePage {
  DECLARE_DYNCREATE(CExcavatorDogboneDlg)
public:
  static constexpr UINT IDD = 13117;
  static constexpr UINT kLengths[] = {13771, 13772, 13773, 13774};
  static constexpr UINT kDifference = 13449, kCalibrate = 13088;
  static constexpr UINT kTitle = 19479;
  static constexpr int kPicture = 14026, kBitmap = 13171;

  CExcavatorDogboneDlg();
  ~CExcavatorDogboneDlg() override;

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardNext() override;

  CLengthEdit& Length(int i) { return m_lengths[static_cast<std::size_t>(i)]; }
  CSignedAngleDegreesEdit& Difference() { return m_difference; }
  // The calibration behind the (hidden) button: the angle asked for and nothing stored.
  void Calibrate();

protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnCalibrate();
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  std::array<CLengthEdit, 4> m_lengths;
  CSignedAngleDegreesEdit m_difference;
  VU21BitmapButton* m_calibrate = nullptr;
  excavator_pages::PagePicture m_picture{kPicture, kBitmap};
};

class CExcavatorDogboneCalDlg : public VU21GenericDlg {
  DECLARE_DYNCREATE(CExcavatorDogboneCalDlg)
public:
  static constexpr UINT IDD = 13116;
  static constexpr UINT kAngle = 13471, kOk = 13143, kCancel = 13091, kTitleBand = 13199;
  static constexpr UINT kTitle = 19480;
  static constexpr int kPicture = 14026, kBitmap = 13175;

  explicit CExcavatorDogboneCalDlg(CWnd* parent = nullptr);
  ~CExcavatorDogboneCalDlg() override;

  BOOL OnInitDialog() override;
  void OnOK() override;

  // The measured angle (radians); π/2 until the user enters one.
  double m_angle;
  CSignedAngleDegreesEdit& AngleEdit() { return m_angleEdit; }

protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  CSignedAngleDegreesEdit m_angleEdit;
  excavator_pages::PagePicture m_picture{kPicture, kBitmap};
};

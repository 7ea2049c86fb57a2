// CRazorivTracksDlg: the second setup page of the outside maker's slope system: the track length
// (the propulsion record's) and the blade offset (the Razoriv record's IMU-to-track distance),
// beside a picture. Leaving the page, either way, stores both (each record made when missing);
// Next refuses an empty value and one outside 0 to 10 m.
#pragma once

#include "rigvane/dozers/DozerPageSupport.h"
#include "rigvane/setup/RigvanePage.h"

#include <array>
#include <optional>

class CRazorivTracksDlg : public CRigvanePage {
public:
  static constexpr UINT IDD = 13104;
  static constexpr UINT kTitle = 14136;
  static constexpr UINT kPicture = 13163;
  static constexpr UINT kPicturePlaceholder = 14026;
  enum Value { kTrackLength, kBladeOffset, kValueCount };
  static constexpr std::array<UINT, kValueCount> kEdits = {13993, 13497};
  static constexpr std::array<UINT, kValueCount> kLabels = {14701, 14171};
  static constexpr std::array<UINT, kValueCount> kLabelTexts = {14240, 13147};

  CRazorivTracksDlg();
  ~CRazorivTracksDlg() override;

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardNext() override;
  // As CRazorivDlg's, for the two values.
  bool GeometryChanged() override;

  CLengthEdit& Edit(Value value) { return m_edits[value]; }
  const implcal::CCalibrationPicture& Picture() const { return m_picture; }

protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  dozer_page::LengthEdits<kValueCount> m_edits{kEdits, kLabels, kLabelTexts};
  std::optional<std::array<double, kValueCount>> m_shown;
  std::optional<std::array<double, kValueCount>> m_stored;
  implcal::CCalibrationPicture m_picture;
};

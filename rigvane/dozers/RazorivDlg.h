// CRazorivDlg: the setup page of the outside maker's slope system on which the user locates its
// IMU (behind, inside, above) and the machine's centre of rotation (inside, above), beside a
// picture. The values live in the machine file's Razoriv record: the "IMU" point and the "Centre
// Of Rotation" point; the two "inside" values are shown as the record's Right negated. Leaving
// the page, either way, stores them and always leaves the centre of rotation's Ahead at 0; a page
// given a receiver name (a total-station machine's "ebrisk") also makes sure the machine file has
// that receiver's record, with the machine network's UDP connection. Next refuses an empty value
// and a value outside 0 to 10 m.
#pragma once

#include "rigvane/dozers/DozerPageSupport.h"
#include "rigvane/setup/RigvanePage.h"

#include <array>
#include <optional>

class CRazorivDlg : public CRigvanePage {
public:
  static constexpr UINT IDD = 13103;
  static constexpr UINT kTitle = 14136;
  static constexpr UINT kPicture = 13199;
  static constexpr UINT kPicturePlaceholder = 14026;
  // The five edits, in the order of Values.
  enum Value { kIMUBehind, kIMUInside, kIMUAbove, kCORInside, kCORAbove, kValueCount };
  static constexpr std::array<UINT, kValueCount> kEdits = {13719, 13721, 13718, 13571, 13568};
  static constexpr std::array<UINT, kValueCount> kLabels = {14373, 14375, 14371, 14267, 14264};
  static constexpr std::array<UINT, kValueCount> kLabelTexts = {13522, 13523, 13520, 13034, 13036};
  // The receiver record a new one gets: its type and ports.
  static constexpr const wchar_t* kReceiverType = L"GPS";
  static constexpr WORD kReceiverPort = 8002;
  static constexpr WORD kReceiverListenPort = 423;
  static constexpr WORD kReceiverDestinationPort = 423;

  CRazorivDlg();
  ~CRazorivDlg() override;

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardNext() override;
  // True when a value shown at the last activation differs from the one last stored (a page
  // shown but never left counts); false for a page never shown.
  bool GeometryChanged() override;

  // ---- Set by the page list ----
  CString m_receiverName;
  // Leaving clears the centre of rotation's Ahead (set here, never cleared).
  bool m_clearCORAhead = true;

  CLengthEdit& Edit(Value value) { return m_edits[value]; }
  const implcal::CCalibrationPicture& Picture() const { return m_picture; }

protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  dozer_page::LengthEdits<kValueCount> m_edits{kEdits, kLabels, kLabelTexts};
  std::optional<std::array<double, kValueCount>> m_shown;  // at the last activation
  std::optional<std::array<double, kValueCount>> m_stored; // at the last exit
  implcal::CCalibrationPicture m_picture;
};

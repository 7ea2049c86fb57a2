// CDozerCORBodyDlg: the setup page on which the user says where the centre of rotation of the
// dozer's body lies, as a distance to the right and a distance ahead, beside a picture. The page
// keeps the machine file's point of interest "body COR": read on every activation (a file without
// one shows the values the page last stored, 0 at first), written on every exit, Back included.
// Next refuses an empty distance; Back (the base's) stores whatever the edits hold.
#pragma once

#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "rigvane/dozers/DozerPageSupport.h"
#include "rigvane/setup/RigvanePage.h"

#include <array>

class CDozerCORBodyDlg : public CRigvanePage {
public:
  static constexpr UINT IDD = 13212;
  enum Value { kRightValue, kAheadValue, kValueCount };
  static constexpr UINT kRight = 13572;
  static constexpr UINT kAhead = 13569;
  static constexpr UINT kRightLabel = 14268;
  static constexpr UINT kAheadLabel = 14265;
  static constexpr std::array<UINT, kValueCount> kEdits = {kRight, kAhead};
  static constexpr std::array<UINT, kValueCount> kLabels = {kRightLabel, kAheadLabel};
  // "Right (2)" and "Blade Sensor Alignment".
  static constexpr std::array<UINT, kValueCount> kLabelTexts = {13723, 14339};
  static constexpr UINT kPicturePlaceholder = 14026;
  static constexpr UINT kPicture = 14824;
  static constexpr UINT kTitle = 14340;
  // The name of the point of interest the page keeps.
  static constexpr const wchar_t* kRecordName = L"body COR";

  CDozerCORBodyDlg();
  ~CDozerCORBodyDlg() override;

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardNext() override;

  // The record as the page last read or stored it.
  const XMLOffset3D& Record() const { return m_record; }
  const implcal::CCalibrationPicture& Picture() const { return m_picture; }

protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  XMLOffset3D m_record;
  dozer_page::LengthEdits<kValueCount> m_edits{kEdits, kLabels, kLabelTexts};
  implcal::CCalibrationPicture m_picture;
};

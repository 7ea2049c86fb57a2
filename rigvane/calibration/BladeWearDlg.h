// CBladeWearDlg: a picture of the blade with seven wear lengths that its opener fills in and reads
// back. The value, the name and the flag given at construction are kept for the opener. OK does
// nothing; Cancel closes.
#pragma once

#include "pemrin/DistanceEdit.h"
#include "pemrin/GenericDlg.h"

#include <array>
#include <memory>

namespace implcal {
class CCalibrationPicture;
}

class CBladeWearDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 13037;
  static constexpr UINT kTitle = 13199;
  static constexpr UINT kOk = 13143;
  static constexpr UINT kCancel = 13091;
  static constexpr int kCount = 7;
  // The edits in the order of m_values, and the label beside each.
  static constexpr std::array<UINT, kCount> kEdits = {14008, 14009, 14011, 14014, 14012, 14013, 13460};
  static constexpr std::array<UINT, kCount> kLabels = {14723, 14725, 14729, 14727, 14730, 14728, 14724};
  static constexpr UINT kPictureFrame = 14760;
  static constexpr UINT kFirstPicture = 13030;
  static constexpr UINT kSecondPicture = 13031;

  CBladeWearDlg(double value, CString name, bool secondPicture, bool flag, CWnd* parent = nullptr, int flags = 0);
  ~CBladeWearDlg() override;

  BOOL OnInitDialog() override;
  UINT PictureId() const { return m_secondPicture ? kSecondPicture : kFirstPicture; }

  // Metres, in the order of kEdits; set before the dialog is shown, read after it.
  std::array<double, kCount> m_values{};
  double m_value;
  CString m_name;
  bool m_flag;

protected:
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnChangeValue();
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  bool m_secondPicture;
  std::array<CLengthEdit, kCount> m_edits;
  bool m_updating = false;
  std::unique_ptr<implcal::CCalibrationPicture> m_picture;
};

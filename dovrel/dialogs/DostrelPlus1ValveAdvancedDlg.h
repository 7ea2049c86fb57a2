// CDostrelPlus1ValveAdvancedDlg: "Advanced Valve Settings" of the Dostrel Plus1 box's first
// valve output: the valve type, the PWM frequency, the minimum current (kept by the box in
// tenths), the dither frequency and amplitude and the maximum current. The type decides which
// rows are shown: an on/off valve has neither dither nor maximum current, a proportional valve
// a maximum current, one with dither both. OK asks the operator to confirm a change and then
// hands the output to the box; Cancel leaves the box as it was.
//
// UI thread only. The valve interface belongs to the box.
#pragma once

#include "dovrel/kordel/DostrelPlus1.h"
#include "pemrin/ComboBox.h"
#include "pemrin/GenericDlg.h"
#include "pemrin/NumberEdits.h"

#include <array>

class CDostrelPlus1ValveAdvancedDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 15105;
  static constexpr UINT kTitle = 15139, kOk = 15074, kCancel = 15020;
  static constexpr UINT kValveType = 15327;
  static constexpr UINT kPwmFrequency = 16340, kMinCurrent = 16341, kDitherFrequency = 16342;
  static constexpr UINT kDitherAmplitude = 16343, kMaxCurrent = 16344;
  static constexpr UINT kPwmLabel = 16230, kMinCurrentLabel = 16143, kMaxCurrentLabel = 16167;
  static constexpr UINT kDitherFrequencyLabel = 16052, kDitherAmplitudeLabel = 16339;
  // Texts: the dialog's title, the confirmation and the three valve types (modes 0, 1, 2).
  static constexpr UINT IDS_TITLE = 15888, IDS_CONFIRM = 15193, IDS_CONFIRM_CAPTION = 15007;
  static constexpr UINT IDS_MODE_FIRST = 17641;
  // The output the dialog shows.
  static constexpr int kOutput = 0;

  CDostrelPlus1ValveAdvancedDlg(CDostrelPlus1::CValveControlInterface* valves, CWnd* parent = nullptr);
  ~CDostrelPlus1ValveAdvancedDlg() override;

  // The button made over the OK or Cancel control; null for any other id.
  VU21BitmapButton* Button(UINT id) const
  {
    return id == kOk ? OkButton() : id == kCancel ? CancelButton() : nullptr;
  }
  // The output as the controls give it now.
  XMLDostrelPlus1::ValveParameters Shown();

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

protected:
  void OnOK() override;
  afx_msg void OnValveTypeChosen();
  DECLARE_MESSAGE_MAP()

private:
  void ShowValues(const XMLDostrelPlus1::ValveParameters& valve);
  void ApplyVisibility();

  CDostrelPlus1::CValveControlInterface* m_valves;
  VU21ComboBox m_type;
  // PWM frequency, dither frequency, dither amplitude, maximum current.
  std::array<CIntegerEdit, 4> m_integers;
  CRealEdit m_minCurrent;
  XMLDostrelPlus1::ValveParameters m_onEntry;
};

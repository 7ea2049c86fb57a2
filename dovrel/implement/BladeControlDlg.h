// CBladeControlDlg: the cab dialog in which the operator chooses how the elevation of a wide
// implement is controlled -- best fit over the whole implement, a single point on it, or not at
// all -- and, for a single point, where across the implement it lies (two distance edits, a
// slider and the on-screen knob). OK writes the choice into the implement. Its texts follow its
// mode: blade, pan, screed, cutting head or asphalt-table screed.
#pragma once

#include "pemrin/DistanceEdit.h"
#include "pemrin/GenericDlg.h"
#include "platform/mfc/Controls.h"

class CImplement;
class CKnobEmuButtonDlg;
class CQuantityUnits;

class CBladeControlDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 15007;
  static constexpr UINT kBestFit = 15950;
  static constexpr UINT kSinglePoint = 15985;
  static constexpr UINT kOff = 15984;
  static constexpr UINT kLockCheck = 15198;
  static constexpr UINT kOptionCheck = 15170;
  static constexpr UINT kLeftEdit = 15805;
  static constexpr UINT kRightEdit = 15808;
  static constexpr UINT kLeftText = 16204;
  static constexpr UINT kRightText = 16206;
  static constexpr UINT kSlider = 15992;
  static constexpr UINT kOk = 15074;
  static constexpr UINT kCancel = 15020;
  static constexpr UINT kTitle = 15139;
  // One knob step moves the control point this far (metres).
  static constexpr double kKnobStep = 0.01;

  enum Mode : int { MODE_BLADE = 0, MODE_PAN = 1, MODE_SCREED = 2, MODE_CUTTING_HEAD = 3, MODE_ASPHALT_SCREED = 4 };

  // `flag` is kept and not used.
  CBladeControlDlg(CImplement* implement, CWnd* parent, UINT style, bool flag = false);
  ~CBladeControlDlg() override;

  void SetShowOffChoice(bool show) { m_showOff = show; }
  void SetShowLockCheck(bool show) { m_showLock = show; }
  void SetShowOptionCheck(bool show) { m_showOption = show; }
  void SetMode(int mode) { m_mode = mode; }
  void SetOptionCheckState(bool on) { m_optionState = on; }
  bool OptionCheckState() const { return m_optionState; }
  int Mode() const { return m_mode; }
  UINT Style() const { return m_style; }
  double LeftDistance() const { return m_left.m_value; }
  double RightDistance() const { return m_right.m_value; }
  CKnobEmuButtonDlg* Knob() const { return m_knob; }

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

protected:
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnDestroy();
  afx_msg void OnBestFit();
  afx_msg void OnSinglePoint();
  afx_msg void OnChangeLeft();
  afx_msg void OnChangeRight();
  afx_msg void OnHScroll(UINT code, UINT position, CScrollBar* bar);
  afx_msg LRESULT OnKnob(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

private:
  void EnablePosition(bool enable);
  // `typed`: the edit the operator is typing into, left showing its text unless the position
  // had to be limited.
  void SetPosition(double x, bool fromLeft, CHorizontalDistanceEdit* typed = nullptr);
  void SetTexts();
  // Reads one edit's typed text; false while it holds no number.
  bool ReadEdit(CHorizontalDistanceEdit& edit);

  CImplement* m_implement;
  UINT m_style;
  bool m_flag;
  CKnobEmuButtonDlg* m_knob = nullptr;
  // The knob's window: destroying the dialog destroys the knob (an owned window) first, and the
  // knob's object goes with its window.
  HWND m_knobWindow = nullptr;
  void EndKnob();
  int m_lastKnobCount = 2147483647;
  int m_knobX = 0;
  int m_knobY = 0;
  bool m_showOff = false;
  bool m_showLock = false;
  int m_mode = MODE_BLADE;
  bool m_showOption = false;
  bool m_optionState = true;
  CQuantityUnits* m_units;
  bool m_updating = false;
  CHorizontalDistanceEdit m_left;
  CHorizontalDistanceEdit m_right;
  CSliderCtrl m_slider;
};

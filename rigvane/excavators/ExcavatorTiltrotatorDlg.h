// CExcavatorTiltrotatorControlDlg: tunes an excavator's automatic tilt-rotator control live: the
// cut/fill working window, the dead bands and gains of tilt and rotation, and the heading mode.
// Every change goes straight to the control interface the creator hands in; Cancel after a change
// asks whether to keep it, and No puts the opening values and heading mode back.
//
// Each value has a "Set" button that makes it the one the on-screen knob dials and its edit
// writable. A knob step adds the step count in the value's stored unit (metres, radians, or
// hundredths of gain); during continuous turning nothing is written, the first step after a pause
// of more than a second writes the value. UI thread only; the pause reads a clock a test can set.
#pragma once

#include "pemrin/AngleEdit.h"
#include "pemrin/DistanceEdit.h"
#include "pemrin/GenericDlg.h"
#include "pemrin/NumberEdits.h"

#include <array>
#include <climits>
#include <cstdint>
#include <functional>

class CKnobEmuButtonDlg;
class CTiltrotatorControlInterface;
class VU21BitmapButton;

class CExcavatorTiltrotatorControlDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 13229;
  static constexpr UINT kTitle = 13199;
  static constexpr UINT kOk = 13143;
  static constexpr UINT kCancel = 13091;
  static constexpr UINT kHeadingMode = 13339;
  // The rows: cut/fill working window, tilt dead band, tilt gain, rotation dead band, rotation gain.
  enum Row : int { kWindow = 0, kTiltDeadBand, kTiltGain, kRotationDeadBand, kRotationGain, kRows };
  static constexpr int kNone = kRows;
  static constexpr std::array<UINT, kRows> kEdits = {14891, 14897, 14899, 14901, 14903};
  static constexpr std::array<UINT, kRows> kLabels = {14890, 14896, 14898, 14900, 14902};
  static constexpr std::array<UINT, kRows> kSetButtons = {14904, 14907, 14908, 14909, 14910};
  static constexpr int kMaxGain = 999;
  static constexpr double kNoReal = 2e-308;
  static constexpr int kNoInteger = INT_MAX;
  static constexpr std::uint64_t kKnobWritePauseMs = 1000;
  static constexpr COLORREF kSelectedFace = RGB(255, 0, 0);
  // The heading-mode combo's items in order, as mode values of the interface.
  static constexpr std::array<int, 5> kHeadingModes = {0, 3, 1, 2, 4};

  explicit CExcavatorTiltrotatorControlDlg(CWnd* parent = nullptr);
  ~CExcavatorTiltrotatorControlDlg() override;

  // Set before the dialog opens; may stay null (the dialog then shows nothing and writes nothing).
  void SetControlInterface(CTiltrotatorControlInterface* control) { m_control = control; }

  BOOL OnInitDialog() override;

  // Milliseconds of a steady clock; the tick count unless a test sets another.
  std::function<std::uint64_t()> m_clock;

  int Selected() const { return m_selected; }
  // The row's value as the dialog holds it: metres, radians or gain × 100 (kNoReal / kNoInteger
  // when empty).
  double Value(int row) const;
  CKnobEmuButtonDlg* Knob() const { return m_knob; }
  VU21BitmapButton* SetButton(int row) const { return m_setButtons[static_cast<std::size_t>(row)]; }

protected:
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnDestroy();
  afx_msg LRESULT OnKnob(WPARAM wParam, LPARAM);
  afx_msg void OnHeadingModeChanged();
  afx_msg void OnSet0();
  afx_msg void OnSet1();
  afx_msg void OnSet2();
  afx_msg void OnSet3();
  afx_msg void OnSet4();
  afx_msg void OnChange0();
  afx_msg void OnChange1();
  afx_msg void OnChange2();
  afx_msg void OnChange3();
  afx_msg void OnChange4();
  DECLARE_MESSAGE_MAP()

private:
  struct Values {
    double window = kNoReal;
    double tiltDeadBand = kNoReal;
    double rotationDeadBand = kNoReal;
    int tiltGain = kNoInteger;
    int rotationGain = kNoInteger;
    int headingMode = 0;
  };
  Values ReadInterface() const;
  void Select(int row);
  void Typed(int row);
  void Write(int row);
  void Refresh(int row);
  bool Empty(int row) const;
  CQuantityEdit& Edit(int row);

  CTiltrotatorControlInterface* m_control = nullptr;
  Values m_opening;
  Values m_current;
  CVerticalDistanceEdit m_windowEdit;
  CSignedAngleDegreesEdit m_tiltDeadBandEdit;
  CSignedAngleDegreesEdit m_rotationDeadBandEdit;
  CIntegerEdit m_tiltGainEdit;
  CIntegerEdit m_rotationGainEdit;
  CComboBox m_headingModeCombo; // the heading mode list, bound by the data exchange
  std::array<VU21BitmapButton*, kRows> m_setButtons{};
  int m_selected = kNone;
  int m_lastKnob = INT_MAX;
  std::uint64_t m_lastKnobMs = 0;
  bool m_writing = false;
  CKnobEmuButtonDlg* m_knob = nullptr;
  HWND m_knobWindow = nullptr;
};

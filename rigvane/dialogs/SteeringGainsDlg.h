// CSteeringGainsDlg: tunes the six steering gains of a steering controller live. Each gain shows
// as an integer (gain × 100, truncated, 0 to 999); its "Set" button makes it the one the on-screen
// knob dials and its edit writable. A typed change goes to the controller at once, knob steps at
// most once a second (the last step is sent when editing ends or the dialog closes). Cancel after
// a change asks whether to keep it; No puts the opening gains back.
//
// UI thread only. The knob's step pause reads a clock a test can replace.
#pragma once

#include "pemrin/GenericDlg.h"
#include "pemrin/NumberEdits.h"

#include <array>
#include <climits>
#include <cstdint>
#include <functional>
#include <optional>

class CKnobEmuButtonDlg;
class CSteeringControlInterface;
class VU21BitmapButton;

class CSteeringGainsDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 13175;
  static constexpr UINT kTitle = 13199;
  static constexpr UINT kOk = 13143;
  static constexpr UINT kCancel = 13091;
  static constexpr int kGains = 6;
  static constexpr int kNone = kGains;
  // In the order steering front, steering rear, cross-track front and rear, cross-track radius
  // front and rear.
  static constexpr std::array<UINT, kGains> kEdits = {13964, 13965, 13577, 13578, 13579, 13580};
  static constexpr std::array<UINT, kGains> kLabels = {14664, 14665, 14270, 14271, 14272, 14273};
  static constexpr std::array<UINT, kGains> kSetButtons = {13187, 13188, 13097, 13098, 13099, 13100};
  static constexpr int kMaxGain = 999;
  static constexpr int kNoGain = INT_MAX;
  // Knob steps closer together than this reach the controller with a later step.
  static constexpr std::uint64_t kKnobSendPauseMs = 1000;
  static constexpr COLORREF kEditedFace = RGB(255, 0, 0);

  CSteeringGainsDlg(CSteeringControlInterface* steering, bool crossTrackOnly, CWnd* parent = nullptr, int flags = 0);
  ~CSteeringGainsDlg() override;

  BOOL OnInitDialog() override;

  // Milliseconds of a steady clock; the tick count unless a test sets another.
  std::function<std::uint64_t()> m_clock;

  int Gain(int index) const { return m_gains[index]; }
  int EditedGain() const { return m_edited; }
  CKnobEmuButtonDlg* Knob() const { return m_knob; }
  VU21BitmapButton* SetButton(int index) const { return m_setButtons[index]; }

protected:
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnDestroy();
  afx_msg LRESULT OnKnob(WPARAM wParam, LPARAM);
  afx_msg void OnSet0();
  afx_msg void OnSet1();
  afx_msg void OnSet2();
  afx_msg void OnSet3();
  afx_msg void OnSet4();
  afx_msg void OnSet5();
  afx_msg void OnChange0();
  afx_msg void OnChange1();
  afx_msg void OnChange2();
  afx_msg void OnChange3();
  afx_msg void OnChange4();
  afx_msg void OnChange5();
  DECLARE_MESSAGE_MAP()

private:
  void ToggleEdited(int index);
  void GainTyped(int index);
  void Send(int index);
  void SendPendingKnobStep();
  void Show(int index);
  double Read(int index) const;

  CSteeringControlInterface* m_steering;
  bool m_crossTrackOnly;
  std::array<int, kGains> m_gains{};
  std::array<double, kGains> m_opening{};
  std::array<CIntegerEdit, kGains> m_edits;
  std::array<VU21BitmapButton*, kGains> m_setButtons{};
  int m_edited = kNone;
  std::optional<int> m_lastKnob;
  std::optional<std::uint64_t> m_lastKnobStepMs;
  bool m_knobStepUnsent = false;
  bool m_writing = false;
  CKnobEmuButtonDlg* m_knob = nullptr;
  HWND m_knobWindow = nullptr;
};

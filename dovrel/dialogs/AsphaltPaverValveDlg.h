// CAsphaltPaverValveDlg: "Averaging", where the operator tunes the averaging of the control box's
// left and right paver valves: two values from 1 to 100, dialled with the on-screen knob while a
// side's "Set" mode is on or typed, and sent to the box at once. Knob steps closer together than
// the send interval send only with a later step (the value shown reaches the box at the latest
// when its side is left or OK is pressed). Cancel offers to take back the averages found on entry.
//
// UI thread only. The driver belongs to the creator.
#pragma once

#include "dovrel/dialogs/ValveDialogParts.h"
#include "pemrin/CheckBox.h"
#include "pemrin/GenericDlg.h"

#include <array>

class CKnobEmuButtonDlg;
class CKordel;
class VU21BitmapButton;

class CAsphaltPaverValveDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 15003;
  static constexpr UINT kTitle = 15139, kOk = 15074, kCancel = 15020;
  static constexpr UINT kLeft = 15357, kRight = 15358, kLeftSet = 15010, kRightSet = 15011;
  static constexpr UINT kEnable = 15173, kLeftLabel = 16002, kRightLabel = 16003;
  static constexpr UINT IDS_ENABLE_AVERAGING = 15065, IDS_LEFT_AVERAGE = 15066, IDS_RIGHT_AVERAGE = 15067;
  static constexpr UINT IDS_AVERAGING = 15069, IDS_SET = 15130, IDS_SAVE_CHANGES = 15754, IDS_CAPTION = 15005;
  static constexpr int kLow = 1, kHigh = 100;
  enum Side : int { LEFT = 0, RIGHT = 1, SIDE_NONE = 2 };

  CAsphaltPaverValveDlg(CKordel* driver, CWnd* parent = nullptr, UINT centreControlId = 0);
  ~CAsphaltPaverValveDlg() override;

  void SetTickSource(std::function<DWORD()> ticks) { m_pace.SetTickSource(std::move(ticks)); }
  void SetKnobSendInterval(DWORD ms) { m_pace.SetInterval(ms); }

  int ActiveSide() const { return m_side; }
  bool Changed() const { return m_changed; }
  VU21BitmapButton* Button(UINT id) const { return sensordlg::FindButton(m_buttons, id); }
  bool Highlighted(UINT id) const;
  CKnobEmuButtonDlg* Knob() const { return m_knob; }

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

protected:
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnDestroy();
  afx_msg void OnLeftSet() { Toggle(LEFT); }
  afx_msg void OnRightSet() { Toggle(RIGHT); }
  afx_msg void OnChangeLeft() { OnChange(LEFT); }
  afx_msg void OnChangeRight() { OnChange(RIGHT); }
  afx_msg void OnEnableAveraging() {}
  afx_msg LRESULT OnKnob(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

private:
  WORD Current(int side, bool query);
  void Send(int side, WORD value);
  // Sends the value a side shows when the driver was last sent another.
  void SendShown(int side);
  // Writes the driver's present averages back to the box (never the "no value" marker).
  void WriteCurrentBack();
  void Toggle(int side);
  void OnChange(int side);

  CKordel* m_driver;
  std::array<CIntegerEdit, 2> m_edits;
  VU21CheckBox m_enable;
  std::array<VU21BitmapButton*, 2> m_buttons{};
  std::array<WORD, 2> m_onEntry{valvedlg::kNoValue, valvedlg::kNoValue};
  std::array<WORD, 2> m_lastSent{valvedlg::kNoValue, valvedlg::kNoValue};
  COLORREF m_normalFace = 0;
  int m_side = SIDE_NONE;
  bool m_changed = false;
  // Set while the dialog writes its own texts (and until it has opened): the change handlers
  // then send nothing.
  bool m_writing = true;
  valvedlg::KnobSteps m_steps;
  valvedlg::KnobPace m_pace;
  CKnobEmuButtonDlg* m_knob = nullptr;
  HWND m_knobWindow = nullptr;
};

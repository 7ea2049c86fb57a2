// CSlopeValveOffsetsDlg: "Valve Offsets" of a slope valve -- the raise offset (valve location 0)
// and the lower offset (location 1) -- edited by typing or with the rotary knob while the
// controller runs the matching calibration. Values are sent as they change; knob steps that follow
// each other closely send with a later step or when the row is left, so the shown value always
// reaches the controller. Cancel offers to take back the values found on entry.
//
// UI thread only. The valve interface and the further dialog belong to the creator.
#pragma once

#include "dovrel/dialogs/ValveDialogParts.h"
#include "dovrel/implement/ValveControlInterface.h"
#include "pemrin/GenericDlg.h"

#include <array>

class CDialog;
class CKnobEmuButtonDlg;
class VU21BitmapButton;

class CSlopeValveOffsetsDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 15106;
  static constexpr UINT kTitle = 15139, kOk = 15074, kCancel = 15020;
  static constexpr UINT kRaiseEdit = 16390, kRaiseLabel = 16389, kLowerEdit = 16392, kLowerLabel = 16391;
  static constexpr UINT kRaiseSet = 16393, kLowerSet = 16394;
  static constexpr int kMax = 999;
  enum Row : int { ROW_RAISE = 0, ROW_LOWER = 1, ROW_NONE = 2 };

  CSlopeValveOffsetsDlg(CWnd* parent = nullptr, UINT centreControlId = 0);
  ~CSlopeValveOffsetsDlg() override;

  void SetValveInterface(CValveControlInterface* valves) { m_valves = valves; }
  void SetFurtherDialog(CDialog* dialog) { m_further = dialog; }
  void SetTickSource(std::function<DWORD()> ticks) { m_pace.SetTickSource(std::move(ticks)); }
  void SetKnobSendInterval(DWORD ms) { m_pace.SetInterval(ms); }

  int ActiveRow() const { return m_row; }
  VU21BitmapButton* Button(UINT id) const { return sensordlg::FindButton(m_buttons, id); }

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

protected:
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnDestroy();
  afx_msg void OnRaiseSet() { Toggle(ROW_RAISE); }
  afx_msg void OnLowerSet() { Toggle(ROW_LOWER); }
  afx_msg void OnChangeRaise() { OnChange(ROW_RAISE); }
  afx_msg void OnChangeLower() { OnChange(ROW_LOWER); }
  afx_msg void OnTitle();
  afx_msg LRESULT OnKnob(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

private:
  static ValveLocation Location(int row) { return row == ROW_RAISE ? VALVE_LEFT : VALVE_RIGHT; }
  WORD Present(int row);
  void Send(int row, WORD value);
  void ReadOffsets();
  void Toggle(int row);
  void KnobsOff();
  void OnChange(int row);

  CValveControlInterface* m_valves = nullptr;
  CDialog* m_further = nullptr;
  std::array<CIntegerEdit, 2> m_edits;
  std::array<WORD, 2> m_onEntry{valvedlg::kNoValue, valvedlg::kNoValue};
  // What the controller was last sent of each row (0xFFFF: nothing yet).
  std::array<WORD, 2> m_lastSent{valvedlg::kNoValue, valvedlg::kNoValue};
  std::array<VU21BitmapButton*, 2> m_buttons{};
  COLORREF m_normalFace = 0;
  int m_row = ROW_NONE;
  // Set while the dialog writes its own texts (and until it has opened): the change handlers
  // then send nothing.
  bool m_writing = true;
  valvedlg::KnobSteps m_steps;
  valvedlg::KnobPace m_pace;
  CKnobEmuButtonDlg* m_knob = nullptr;
  HWND m_knobWindow = nullptr;
};

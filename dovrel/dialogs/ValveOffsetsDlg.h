// CValveOffsetsDlg: "Valve Offsets", where the operator finds the raise and lower offsets of the
// two valves of a machine controller (the signal at which each valve starts to move) while the
// controller runs the matching calibration, by typing or with the rotary knob. Values are sent as
// they change; Cancel offers to take back the offsets the dialog found on entry. The title
// button opens the advanced valve dialog linked to it.
//
// UI thread only. The valve interface and the advanced dialog belong to the creator.
#pragma once

#include "dovrel/dialogs/ValveDialogParts.h"
#include "dovrel/implement/ValveControlInterface.h"
#include "pemrin/GenericDlg.h"

#include <array>

class CDialog;
class CKnobEmuButtonDlg;
class VU21BitmapButton;

class CValveOffsetsDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 15050;
  static constexpr UINT kTitle = 15139, kOk = 15074, kCancel = 15020;
  static constexpr UINT kRaiseFirst = 15902, kLowerFirst = 15900, kRaiseSecond = 15903, kLowerSecond = 15901;
  static constexpr UINT kRaiseFirstLabel = 16324, kLowerFirstLabel = 16321;
  static constexpr UINT kRaiseSecondLabel = 16325, kLowerSecondLabel = 16322;
  static constexpr UINT kRaiseFirstSet = 15079, kLowerFirstSet = 15056;
  static constexpr UINT kRaiseSecondSet = 15080, kLowerSecondSet = 15057;
  static constexpr UINT kExtra = 15013;
  static constexpr int kMax = 999;
  // The knob modes: raise and lower of the first and the second valve.
  enum Mode : int { RAISE_FIRST = 0, RAISE_SECOND, LOWER_FIRST, LOWER_SECOND, MODE_NONE };

  CValveOffsetsDlg(bool elevationSlopeLabels, bool averaging, bool showFirst, bool showSecond, CWnd* parent,
                   UINT centreControlId);
  ~CValveOffsetsDlg() override;

  void SetValveInterface(CValveControlInterface* valves) { m_valves = valves; }
  void SetAdvancedDialog(CDialog* dialog) { m_advanced = dialog; }
  void SetTickSource(std::function<DWORD()> ticks) { m_pace.SetTickSource(std::move(ticks)); }
  void SetKnobSendInterval(DWORD ms) { m_pace.SetInterval(ms); }

  int ActiveMode() const { return m_mode; }
  VU21BitmapButton* Button(UINT id) const { return sensordlg::FindButton(m_buttons, id); }
  bool Highlighted(UINT id) const;
  CKnobEmuButtonDlg* Knob() const { return m_knob; }

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

protected:
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnDestroy();
  afx_msg void OnRaiseFirstSet() { ToggleMode(RAISE_FIRST); }
  afx_msg void OnRaiseSecondSet() { ToggleMode(RAISE_SECOND); }
  afx_msg void OnLowerFirstSet() { ToggleMode(LOWER_FIRST); }
  afx_msg void OnLowerSecondSet() { ToggleMode(LOWER_SECOND); }
  afx_msg void OnChangeRaiseFirst() { OnChange(RAISE_FIRST); }
  afx_msg void OnChangeRaiseSecond() { OnChange(RAISE_SECOND); }
  afx_msg void OnChangeLowerFirst() { OnChange(LOWER_FIRST); }
  afx_msg void OnChangeLowerSecond() { OnChange(LOWER_SECOND); }
  afx_msg void OnExtra();
  afx_msg void OnTitle();
  afx_msg LRESULT OnKnob(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

private:
  struct Row {
    UINT edit, set;
    ValveLocation valve;
    bool raise;
  };
  static const std::array<Row, 4> kRows;
  WORD Present(int mode);
  void Send(int mode, WORD value);
  void ReadOffsets();
  void ToggleMode(int mode);
  // Ends the active mode; `stop` ends the controller's calibration run with it.
  void EndMode(bool stop);
  void AllModesOff();
  void OnChange(int mode);
  // Writes the controller's present offsets back to it.
  void WritePresentBack();

  bool m_labels, m_averaging, m_showFirst, m_showSecond;
  CValveControlInterface* m_valves = nullptr;
  CDialog* m_advanced = nullptr;
  std::array<CIntegerEdit, 4> m_edits;
  std::array<WORD, 4> m_onEntry{valvedlg::kNoValue, valvedlg::kNoValue, valvedlg::kNoValue, valvedlg::kNoValue};
  std::array<VU21BitmapButton*, 5> m_buttons{};
  COLORREF m_normalFace = 0;
  int m_mode = MODE_NONE;
  // Set while the dialog writes its own texts (and until it has opened): the change handlers
  // then send nothing.
  bool m_writing = true;
  valvedlg::KnobSteps m_steps;
  valvedlg::KnobPace m_pace;
  CKnobEmuButtonDlg* m_knob = nullptr;
  HWND m_knobWindow = nullptr;
};

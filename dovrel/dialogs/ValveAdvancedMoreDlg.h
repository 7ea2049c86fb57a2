// CValveAdvancedMoreDlg: "Advanced Settings" of the control box -- the elevation deadband, the
// smart link, the blade time constant and the mainfall cut-out, each typed or dialled with the
// rotary knob and sent as it changes, the switch box's configuration, and the reset of the box's
// permanent memory. The box's left LED is lit while a value is being dialled and both LEDs go off
// however the dialog closes. Knob steps that follow each other closely send with a later step;
// the value shown is sent at the latest when its row is left or OK is pressed.
//
// UI thread only. The controller belongs to the creator.
#pragma once

#include "dovrel/dialogs/ValveDialogParts.h"
#include "pemrin/ComboBox.h"
#include "pemrin/GenericDlg.h"

#include <array>

class CKnobEmuButtonDlg;
class CKordel;
class VU21BitmapButton;

class CValveAdvancedMoreDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 15049;
  static constexpr UINT kTitle = 15139, kOk = 15074, kCancel = 15020;
  static constexpr UINT kDeadband = 15471, kSmartLink = 15823, kTimeConstant = 15372, kCutOut = 15676;
  static constexpr UINT kDeadbandSet = 15028, kSmartLinkSet = 15128, kTimeConstantSet = 15018, kCutOutSet = 15058;
  static constexpr UINT kSwitchCombo = 15318, kResetEE = 15085;
  static constexpr UINT kDeadbandLabel = 16044, kSmartLinkLabel = 16277, kTimeConstantLabel = 16025;
  static constexpr UINT kCutOutLabel = 16164, kSwitchLabel = 16298;
  // The left LED's pattern while a value is dialled.
  static constexpr unsigned long kDialLED = 0xF00000;
  enum Row : int { DEADBAND = 0, SMART_LINK, TIME_CONSTANT, CUT_OUT, ROW_NONE };

  CValveAdvancedMoreDlg(CKordel* controller, bool switchRowsOnly, bool simpleIsDual, CWnd* parent = nullptr,
                        UINT centreControlId = 0);
  ~CValveAdvancedMoreDlg() override;

  void SetTickSource(std::function<DWORD()> ticks) { m_pace.SetTickSource(std::move(ticks)); }
  void SetKnobSendInterval(DWORD ms) { m_pace.SetInterval(ms); }
  // Set when the controller's permanent memory was reset; the opener then reads its settings again.
  bool PermanentMemoryReset() const { return m_reset; }

  int ActiveRow() const { return m_row; }
  VU21BitmapButton* Button(UINT id) const { return sensordlg::FindButton(m_buttons, id); }
  VU21ComboBox& SwitchCombo() { return m_switch; }

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

protected:
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnDestroy();
  afx_msg void OnDeadbandSet() { Toggle(DEADBAND); }
  afx_msg void OnSmartLinkSet() { Toggle(SMART_LINK); }
  afx_msg void OnTimeConstantSet() { Toggle(TIME_CONSTANT); }
  afx_msg void OnCutOutSet() { Toggle(CUT_OUT); }
  afx_msg void OnChangeDeadband() { OnChange(DEADBAND); }
  afx_msg void OnChangeSmartLink() { OnChange(SMART_LINK); }
  afx_msg void OnChangeTimeConstant() { OnChange(TIME_CONSTANT); }
  afx_msg void OnChangeCutOut() { OnChange(CUT_OUT); }
  afx_msg void OnResetEE();
  afx_msg LRESULT OnKnob(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

private:
  struct RowIds {
    UINT edit, set, label;
    int high;
  };
  static const std::array<RowIds, 4> kRows;
  WORD Read(int row);
  void Send(int row, WORD value);
  // Sends the value the row shows when the controller was last sent another.
  void SendShown(int row);
  void Toggle(int row);
  void ModesOff();
  void OnChange(int row);

  CKordel* m_controller;
  bool m_switchRowsOnly, m_simpleIsDual;
  bool m_reset = false;
  std::array<CIntegerEdit, 4> m_edits;
  VU21ComboBox m_switch;
  std::array<WORD, 4> m_onEntry{valvedlg::kNoValue, valvedlg::kNoValue, valvedlg::kNoValue, valvedlg::kNoValue};
  std::array<WORD, 4> m_lastSent{valvedlg::kNoValue, valvedlg::kNoValue, valvedlg::kNoValue, valvedlg::kNoValue};
  ULONG m_switchOnEntry = 0;
  std::array<VU21BitmapButton*, 5> m_buttons{};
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

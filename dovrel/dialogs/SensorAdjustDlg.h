// CSensorAdjustDlg: the base of every sensor adjust and calibration dialog of the library. It
// keeps the implement the dialog works on, the status dialogs its two info buttons open, and the
// changed flag that tells the caller the machine file needs saving.
//
// CSensorStatusDlg: the base of the receiver, total-station and local-positioning status
// dialogs that an adjust dialog's info button shows. It keeps the implement and a changed flag
// that the adjust dialog takes over after showing it.
#pragma once

#include "pemrin/GenericDlg.h"
#include "platform/base/String.h"

class CImplement;

class CSensorStatusDlg : public VU21GenericDlg {
public:
  CSensorStatusDlg() = default;
  CSensorStatusDlg(CImplement* implement, UINT templateId, CWnd* parent, UINT centreControlId);

  // The text of the button that opens this dialog; empty in the base.
  virtual CString InfoButtonString();

  CImplement* Implement() const { return m_implement; }
  bool Changed() const { return m_changed; }
  void SetChanged(bool changed) { m_changed = changed; }

protected:
  CImplement* m_implement = nullptr;
  bool m_changed = false;
};

class CSensorAdjustDlg : public VU21GenericDlg {
public:
  // The result of a status dialog that was cancelled: what the base's LaunchStatusDlg answers.
  static constexpr int kCancelledResult = 2;

  // No template, parent or centring control; no implement and no status dialogs.
  CSensorAdjustDlg() = default;
  CSensorAdjustDlg(CImplement* implement, UINT templateId, CWnd* parent, UINT centreControlId);

  // The result of showing the status dialog modally; the base shows none and answers 2.
  virtual int LaunchStatusDlg();
  // The offset the dialog worked out, for callers that apply it themselves; 0 in the base.
  virtual double OffsetDelta();

  bool Changed() const { return m_changed; }
  void SetChanged(bool changed) { m_changed = changed; }
  CImplement* Implement() const { return m_implement; }
  CSensorStatusDlg* StatusDlg() const { return m_statusDlg; }
  CSensorStatusDlg* AuxStatusDlg() const { return m_auxStatusDlg; }
  void SetStatusDlg(CSensorStatusDlg* dlg) { m_statusDlg = dlg; }
  void SetAuxStatusDlg(CSensorStatusDlg* dlg) { m_auxStatusDlg = dlg; }
  // What the operator asked of whoever opened the dialog, read when it closes: the set points
  // stored into the active preset, the machine's simulator started.
  bool StoreSetPointRequested() const { return m_flag1; }
  bool SimulatorRequested() const { return m_flag2; }

protected:
  // Shows `dlg` modally (a null one does nothing) and takes over its changed flag; the result
  // is the dialog's, or the cancelled result without one.
  int ShowStatusDlg(CSensorStatusDlg* dlg);

  CSensorStatusDlg* m_statusDlg = nullptr;
  CSensorStatusDlg* m_auxStatusDlg = nullptr;
  bool m_changed = false;
  // Kept for the derived dialogs that label themselves.
  CString m_text;
  // The operator's two requests (above), set by the derived dialogs.
  bool m_flag1 = false;
  bool m_flag2 = false;
  CImplement* m_implement = nullptr;
};

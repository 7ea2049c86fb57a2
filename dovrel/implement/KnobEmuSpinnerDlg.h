// CKnobEmuSpinnerDlg: the on-screen knob in the form of a spin control, for the adjust dialogs
// on a machine without a rotary knob. Each step of the spin control changes a running count by
// the step; a window timer announces the count to the owner with the left knob's message
// (0x8032, wParam pointing to the count) whenever it differs from the count last announced by
// any spinner. The window deletes its object when it is destroyed; an owner ends it by
// destroying its window. User-interface thread only.
#pragma once

#include "platform/mfc/Dialog.h"

#include <memory>

class CSpinButtonCtrl;
struct NMHDR;

class CKnobEmuSpinnerDlg : public CDialog {
public:
  static constexpr UINT kTemplate = 15029;
  static constexpr UINT kSpinner = 15922;
  static constexpr UINT kKnobMessage = 0x8032;
  static constexpr UINT_PTR kTimerId = 1;
  static constexpr UINT kDefaultTickMs = 100;
  static constexpr unsigned kDefaultRange = 100;

  // `tickMs`: the period of the announcing timer; 0 starts no timer (the owner calls Tick()).
  explicit CKnobEmuSpinnerDlg(CWnd* owner = nullptr, bool vertical = true, unsigned range = kDefaultRange,
                              UINT tickMs = kDefaultTickMs);
  ~CKnobEmuSpinnerDlg() override;

  // Creates the window from its template with the owner as parent.
  BOOL Create();
  // Moves the window to the screen point (keeping its size), shows it and brings it to the top.
  void Show(int x, int y);
  // Places the window against the anchor's left edge, centred on it plus 3 pixels; a null
  // anchor does nothing.
  void Show(CWnd* anchor);
  void Hide();

  int Count() const { return m_count; }
  CSpinButtonCtrl* Spinner() const { return m_spin.get(); }
  // Announces the count when it differs from the last announced (one timer tick).
  void Tick();

  BOOL OnInitDialog() override;

protected:
  void PostNcDestroy() override;
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg void OnDeltaposKnobSpinner(NMHDR* header, LRESULT* result);
  afx_msg void OnTimer(UINT_PTR id);
  DECLARE_MESSAGE_MAP()

private:
  void CreateSpinner();

  std::unique_ptr<CSpinButtonCtrl> m_spin;
  CWnd* m_owner;
  int m_count = 0;
  bool m_vertical;
  unsigned m_range;
  UINT m_tickMs;
  // A new spinner announces its count at its first tick, so that its owner always learns the
  // count it starts from.
  bool m_announced = false;
  // The count last announced, one for all spinners of the process.
  static int s_lastAnnounced;
};

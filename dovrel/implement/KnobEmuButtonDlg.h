// CKnobEmuButtonDlg: a small window with an up and a down button that stands in for the control
// box's rotary knob where the machine has none. Each press changes a running count by one; a
// window timer announces the count to the owner with the knob's own message (0x8032, 0x8033
// for the second knob), wParam pointing to the count, whenever it differs from the count last
// announced. The window deletes its object when it is destroyed; an owner ends it by destroying
// its window. User-interface thread only.
#pragma once

#include "platform/mfc/Dialog.h"

#include <atomic>

class CKnobEmuButtonDlg : public CDialog {
public:
  static constexpr UINT kVerticalTemplate = 15027;
  static constexpr UINT kHorizontalTemplate = 15028;
  static constexpr UINT kUp = 15131;
  static constexpr UINT kDown = 15130;
  static constexpr UINT kKnobMessage = 0x8032;
  static constexpr UINT kSecondKnobMessage = 0x8033;
  static constexpr UINT_PTR kTimerId = 1;
  static constexpr UINT kDefaultTickMs = 100;

  // `tickMs`: the period of the announcing timer.
  CKnobEmuButtonDlg(CWnd* owner, bool second, UINT tickMs = kDefaultTickMs);
  ~CKnobEmuButtonDlg() override;

  BOOL CreateVertical();
  BOOL CreateHorizontal();
  // Moves the window to the screen point (keeping its size), shows it and brings it to the top.
  void Show(int x, int y);
  // Places the window against the anchor's left edge, centred on it plus 3 pixels; a null
  // anchor does nothing.
  void Show(CWnd* anchor);
  void Hide();

  int Count() const { return m_count; }
  bool Horizontal() const { return m_horizontal; }
  // Announces the count when it differs from the last announced (one timer tick).
  void Tick();
  // Whether emulators created from now on announce by their timer (the default) or only when
  // Tick() is called: dialog tests that send the knob's messages themselves turn the timer off,
  // so that an announcement at a moment of the machine's load never interleaves with theirs.
  static void SetTimerAnnounces(bool on);

  BOOL OnInitDialog() override;

protected:
  void PostNcDestroy() override;
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg void OnUp();
  afx_msg void OnDown();
  afx_msg void OnTimer(UINT_PTR id);
  DECLARE_MESSAGE_MAP()

private:
  CWnd* m_owner;
  int m_count = 0;
  bool m_horizontal = false;
  bool m_second;
  UINT m_tickMs;
  // A new emulator announces its count at its first tick, so that its owner always learns the
  // count it starts from.
  bool m_announced = false;
  // The count this emulator last announced: the trim calibration shows two at once, and a count
  // kept for both made the one turned to the other's count announce nothing.
  int m_lastAnnounced = -10000;
  static std::atomic<bool> s_timerAnnounces;
};

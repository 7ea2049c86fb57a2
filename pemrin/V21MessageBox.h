// The suite's message boxes.
//
// V21MessageBoxB (texts by string id) and V21MessageBox (texts given) show the framework's
// message box; VU21MessageBox is a dialog on the common base (template 10008) with the control
// set's buttons, overridable button texts and an icon. Type and result follow the system message
// box: type & 0x0F chooses the buttons, type & 0xF0 the icon; the results are IDOK, IDCANCEL,
// IDYES and IDNO. Each can close itself after a time-out (0xFFFFFFFF: never); a box closed so
// ends as its close box does, with IDOK.
//
// The time-out closes only the box it belongs to: a VU21MessageBox its own window, the
// framework box the message box dialog of the calling thread with the application's title, so
// that a main window with the same title is never closed. The timer's thread only waits and
// posts one message, and is stopped by a signal and joined.
#pragma once

#include "pemrin/GenericDlg.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

class CAutoCloseTimer {
public:
  // Starts the clock (unless timeout is 0xFFFFFFFF). When the time is up the timer closes the
  // window SetWindow named; without one, the dialog window with the title that the constructing
  // thread opened after the timer started, or with `ownWindowOnly` nothing until SetWindow
  // names the box. A box not up yet when the time is up is looked for again every `lookAgain`
  // ms and closed once it is there.
  CAutoCloseTimer(const CString& title, DWORD timeout, bool ownWindowOnly = false,
                  DWORD lookAgain = kLookAgain);
  ~CAutoCloseTimer();
  CAutoCloseTimer(const CAutoCloseTimer&) = delete;
  CAutoCloseTimer& operator=(const CAutoCloseTimer&) = delete;

  // The box's own window: the one the timer closes.
  void SetWindow(HWND box);
  // Ends the clock and joins its thread; nothing is closed afterwards.
  void Stop();
  bool Running() const { return m_thread.joinable(); }
  // The time is up and the timer has looked for its box without finding it.
  bool Waiting() const { return m_waiting; }

  static constexpr DWORD kNoTimeout = 0xFFFFFFFF;
  static constexpr DWORD kLookAgain = 50;

private:
  void Run();
  // The dialog window of the owning thread titled like the box that came up after the timer.
  HWND FindBox() const;

  CString m_title;
  DWORD m_timeout;
  DWORD m_lookAgain;
  DWORD m_threadId;
  bool m_ownWindowOnly;
  std::mutex m_lock;
  std::condition_variable m_wake;
  bool m_stop = false;
  HWND m_window = nullptr;
  std::atomic<bool> m_waiting{false};
  // The owning thread's windows when the timer started.
  std::vector<HWND> m_before;
  std::thread m_thread;
};

// The framework's message box for the text of string `textId`, closed after `timeout` ms. The
// caption id, parent and control id are not used: the box's title is the application's name.
int V21MessageBoxB(UINT captionId, UINT textId, UINT type, CWnd* parent = nullptr,
                   DWORD timeout = CAutoCloseTimer::kNoTimeout, UINT controlId = 0);
// The same for a given text.
int V21MessageBox(LPCWSTR caption, LPCWSTR text, UINT type, CWnd* parent = nullptr,
                  DWORD timeout = CAutoCloseTimer::kNoTimeout, UINT controlId = 0);

class VU21MessageBox : public VU21GenericDlg {
public:
  // The caller runs DoModal and reads the result; the time-out runs from construction.
  VU21MessageBox(CString caption, CString text, UINT type, CWnd* parent = nullptr,
                 DWORD timeout = CAutoCloseTimer::kNoTimeout, UINT centreControlId = 0);
  // A failure notice, shown at once: the text under the caption "Error" with an OK button; the
  // constructor returns when the user has answered it.
  VU21MessageBox(CString text, CWnd* parent, UINT centreControlId);
  ~VU21MessageBox() override;

  // Texts for the OK or Yes, the Cancel and the No buttons; an empty text keeps the standard one.
  virtual void OverrideButtonText(CString okOrYes, CString cancel, CString no);

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  VU21BitmapButton* YesOkButton() const { return m_pYesOk; }
  VU21BitmapButton* NoButton() const { return m_pNo; }
  VU21BitmapButton* CancelButtonOfBox() const { return m_pCancel; }
  // Where the icon is drawn (client pixels), and whether one was loaded.
  CRect IconRect() const { return m_iconRect; }
  bool HasIcon() const { return m_iconLoaded; }

protected:
  void DoDataExchange(CDataExchange*) override {}
  afx_msg void OnButtYesok();
  afx_msg void OnButtNo();
  afx_msg void OnButtCancel();
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  UINT ButtonSet() const { return m_type & 0x0F; }
  VU21BitmapButton* MakeButton(UINT id, const CString& text);

  CString m_caption;
  CString m_text;
  UINT m_type;
  CFont m_spareFont;
  VU21BitmapButton* m_pYesOk = nullptr;
  VU21BitmapButton* m_pNo = nullptr;
  VU21BitmapButton* m_pCancel = nullptr;
  CBitmap m_icon;
  bool m_iconLoaded = false;
  CRect m_iconRect;
  CDC m_iconDC;
  HGDIOBJ m_iconDCPrevious = nullptr;
  CString m_okOverride;
  CString m_noOverride;
  CString m_cancelOverride;
  CAutoCloseTimer* m_pTimer;
};

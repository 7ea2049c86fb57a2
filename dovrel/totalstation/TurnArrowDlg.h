// CTurnArrowDlg: turns a robotic total station towards the machine while the operator holds an
// arrow (a key, or a click in a third of the arrow picture), turns the telescope to the other
// face, starts or stops a prism search, and starts a QuickLock (a lock on the prism through the
// remote unit's optical link) over a chosen COM port. It works on any total station; the station
// that makes it deletes the previous one and shows it.
//
// The transport's connection method decides what the dialog offers ("Serial Remote", "Serial
// Quillon Modem", "Serial Cable", "Serial External"). UI thread only: the station operations
// block on the station's command path. Every pause and timer interval is a member defaulting
// to the system's value; failures are told in the application's message box (MessageBoxText).
#pragma once

#include "pemrin/BitmapButton.h"
#include "pemrin/GenericDlg.h"
#include "pemrin/ProgressCtrl.h"
#include "pemvis/COMPortCombo.h"

#include <memory>

class CTotalStation;

struct TurnDialogWaits {
  DWORD RotatePause = 100;     // after a turn is started, and after turning the face
  UINT PairingWatch = 500;     // timer 100
  UINT QuickLockPoll = 2000;   // timer 101
  UINT QuickLockRetry = 2000;  // timer 102
  UINT SearchPoll = 2000;      // timers 103 and 104, first poll
  UINT SearchRepoll = 1000;    // timers 103 and 104, later polls
  DWORD QuickLockLimit = 60000;
  DWORD FreshMeasurement = 2999;
  DWORD RightButtonHold = 100;
};

class CTurnArrowDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 15100;
  static constexpr UINT kOk = 15074;
  static constexpr UINT kCancel = 15020;
  static constexpr UINT kPrompt = 16208;
  static constexpr UINT kPicture = 15940;
  static constexpr UINT kTurnFace = 15140;
  static constexpr UINT kQuickLock = 15078;
  static constexpr UINT kSearch = 15091;
  static constexpr UINT kPortCombo = 15252;
  static constexpr UINT kVia = 16328;
  static constexpr UINT kArrowBitmap = 15000;
  enum Timer : UINT_PTR { kPairingTimer = 100, kQuickLockTimer = 101, kRetryTimer = 102, kSearchTimer = 103,
                          kBrandSearchTimer = 104 };
  // The turn that runs: 0 and 1 horizontal, 2 and 3 vertical, 4 none.
  static constexpr int kIdle = 4;

  CTurnArrowDlg(CTotalStation* station, CWnd* parent);
  ~CTurnArrowDlg() override;

  void SetWaits(const TurnDialogWaits& waits) { m_waits = waits; }
  int SelectedPort() const { return m_selectedPort; }
  int Direction() const { return m_direction; }
  bool Busy() const { return m_busy; }
  const CString& SearchCaption() const { return m_searchCaption; }
  const CString& QuickLockCaption() const { return m_quickLockCaption; }
  // How the dialog ended: IDOK, IDCANCEL, or 0 while it is open.
  int EndResult() const { return m_endResult; }
  const CRect& PictureRect() const { return m_pictureRect; }
  VU21BitmapButton* TurnFaceButton() const { return m_turnFace; }
  VU21BitmapButton* QuickLockButton() const { return m_quickLock; }
  VU21BitmapButton* SearchButton() const { return m_search; }
  CSize PictureSize() const { return m_bitmapSize; }

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void OnOK() override;
  void OnCancel() override;
  // Shows string `id` in the application's message box with the stop icon.
  virtual void MessageBoxText(UINT id);

  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg void OnRButtonDown(UINT flags, CPoint point);
  afx_msg void OnRButtonUp(UINT flags, CPoint point);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnTurnFace();
  afx_msg void OnQuickLock();
  afx_msg void OnSearch();
  DECLARE_MESSAGE_MAP()

private:
  bool StartTurn(CPoint point);
  void StartTurn(int direction, bool horizontal, bool up);
  void StopTurn();
  void StartQuickLock();
  void QuickLockPoll();
  void SearchPoll();
  void BrandSearchPoll();
  void EndQuickLock(UINT box);
  void SetSearchCaption(const CString& text);
  void SetQuickLockCaption(const CString& text);
  void ShowWaitCursor(bool show);
  void Close(int result);
  CString Port();

  CTotalStation* m_station;
  CCOMPortCombo m_portCombo;
  int m_selectedPort = 1;
  CDC m_memoryDC;
  CBitmap m_bitmap;
  CBitmap* m_oldBitmap = nullptr;
  CSize m_bitmapSize{0, 0};
  CRect m_pictureRect;
  int m_direction = kIdle;
  VU21BitmapButton* m_turnFace = nullptr;
  VU21BitmapButton* m_quickLock = nullptr;
  VU21BitmapButton* m_search = nullptr;
  int m_retryCount = 0;
  DWORD m_startTime = 0;
  bool m_busy = false;
  std::unique_ptr<VU21WaitCursor> m_waitCursor;
  DWORD m_rightButtonTime = 0xffffffff;
  CString m_searchCaption;
  CString m_quickLockCaption;
  int m_endResult = 0;
  TurnDialogWaits m_waits;
};

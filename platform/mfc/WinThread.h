// Threads of the framework: CWinThread for user-interface threads (a message loop with
// PreTranslateMessage, idle processing and thread messages from the message map) and worker
// threads (a controlling function), started by AfxBeginThread.
//
// A thread object with m_bAutoDelete (the default) deletes itself when its thread ends; the
// thread's handle stays valid until then. To wait for a thread, clear m_bAutoDelete, wait
// on m_hThread and delete the object afterwards.
#pragma once

#include "platform/base/Thread.h"
#include "platform/mfc/CmdTarget.h"

class CWnd;
class CWinApp;

using AFX_THREADPROC = UINT (*)(LPVOID);

class CWinThread : public CCmdTarget {
  DECLARE_DYNAMIC(CWinThread)
public:
  CWinThread();
  CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam);
  ~CWinThread() override;

  BOOL CreateThread(DWORD dwCreateFlags = 0, UINT nStackSize = 0,
                    LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
  DWORD ResumeThread();
  DWORD SuspendThread();
  int GetThreadPriority();
  BOOL SetThreadPriority(int nPriority);
  BOOL PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam);
  operator HANDLE() const { return m_hThread; }

  virtual BOOL InitInstance();
  virtual int ExitInstance();
  virtual int Run();
  virtual BOOL PreTranslateMessage(MSG* pMsg);
  virtual BOOL PumpMessage();
  // Idle work between messages: command-state updates (count 0), then releasing temporary
  // objects (count 1). TRUE while more idle calls are wanted.
  virtual BOOL OnIdle(LONG lCount);
  virtual BOOL IsIdleMessage(MSG* pMsg);
  virtual CWnd* GetMainWnd();
  virtual void Delete();
  // Thread messages (no window) handled by the thread's message map (ON_THREAD_MESSAGE).
  BOOL DispatchThreadMessageEx(MSG* pMsg);

  CWnd* m_pMainWnd = nullptr;
  CWnd* m_pActiveWnd = nullptr;
  BOOL m_bAutoDelete = TRUE;
  HANDLE m_hThread = nullptr;
  DWORD m_nThreadID = 0;
  MSG m_msgCur{};
  AFX_THREADPROC m_pfnThreadProc = nullptr;
  LPVOID m_pThreadParams = nullptr;

private:
  friend CWinThread* AFXAPI AfxBeginThread(AFX_THREADPROC, LPVOID, int, UINT, DWORD, LPSECURITY_ATTRIBUTES);
  friend CWinThread* AFXAPI AfxBeginThread(CRuntimeClass*, int, UINT, DWORD, LPSECURITY_ATTRIBUTES);
  static DWORD ThreadEntry(LPVOID param);
  void ResumeAndWaitStarted();
  HANDLE m_hStarted = nullptr; // set once the thread's message queue exists
  MSG m_msgLastMouse{};
};

CWinThread* AFXAPI AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam,
                                  int nPriority = THREAD_PRIORITY_NORMAL, UINT nStackSize = 0,
                                  DWORD dwCreateFlags = 0, LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
CWinThread* AFXAPI AfxBeginThread(CRuntimeClass* pThreadClass, int nPriority = THREAD_PRIORITY_NORMAL,
                                  UINT nStackSize = 0, DWORD dwCreateFlags = 0,
                                  LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
// Ends the calling framework thread (deleting its object when bDelete and m_bAutoDelete).
[[noreturn]] void AFXAPI AfxEndThread(UINT nExitCode, BOOL bDelete = TRUE);
// The calling thread's object (the application object on the main thread).
CWinThread* AFXAPI AfxGetThread();
// The main window of the calling thread (or of the application).
CWnd* AFXAPI AfxGetMainWnd();
// Gives the calling thread's object and the windows PreTranslateMessage.
BOOL AFXAPI AfxPreTranslateMessage(MSG* pMsg);
BOOL AFXAPI AfxPumpMessage();
void AFXAPI AfxPostQuitMessage(int nExitCode);

// Command targets: objects with a message map, and the command-routing machinery.
//
// A message map is a table of entries made by the ON_ macros between BEGIN_MESSAGE_MAP and
// END_MESSAGE_MAP (see MessageMap.h). Each entry names the message (or command id range
// and notification code) it handles and a small thunk that unpacks the message into the
// handler's typed arguments. A class's table chains to its base class's table, so look-ups
// walk from the most derived class to CCmdTarget.
#pragma once

#include "platform/base/String.h"
#include "platform/gui/WinUser.h"
#include "platform/mfc/Object.h"

class CCmdTarget;
class CCmdUI;
class CWnd;
class CMenu;

#ifndef afx_msg
#define afx_msg
#endif

// One message on its way to a handler: the message and its parameters, or for commands
// and notifications the id, code and extra data; the handler's result goes in `result`.
struct AFX_MSGCALL {
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  UINT nID = 0;
  UINT nCode = 0;
  void* pExtra = nullptr;
  LRESULT result = 0;
};

// Calls a handler of `target` for `call`; FALSE when the handler declined it (the _EX forms).
using AFX_PTHUNK = BOOL (*)(CCmdTarget* target, AFX_MSGCALL& call);

struct AFX_MSGMAP_ENTRY {
  UINT nMessage;  // window message, WM_COMMAND, WM_NOTIFY or a reflected one
  UINT nCode;     // command or notification code (low word), CN_UPDATE_COMMAND_UI
  UINT nID;       // first command or control id
  UINT nLastID;   // last id of the range
  UINT_PTR nSig;  // for registered messages: the address of the UINT holding the message
  AFX_PTHUNK pfn; // null in the terminating entry
};

struct AFX_MSGMAP {
  const AFX_MSGMAP* (*pfnGetBaseMap)();
  const AFX_MSGMAP_ENTRY* lpEntries;
};

// Kinds of entries (kept in nSig for all but registered messages).
enum AfxSig : UINT_PTR { AfxSig_end = 0, AfxSig_msg = 1, AfxSig_cmd = 2, AfxSig_registered = 3 };

// Codes of OnCmdMsg: a command, or the update of its user-interface state.
#define CN_COMMAND 0
#define CN_UPDATE_COMMAND_UI (static_cast<UINT>(-1))
#define CN_EVENT 0xFFFFFFFAu

// Base of messages reflected from a parent back to the control that sent them.
#define WM_REFLECT_BASE 0xBC00
// Sent to the windows of a thread when it becomes idle, to update their command states.
#define WM_IDLEUPDATECMDUI 0x0363
#define WM_KICKIDLE 0x036A
// The framework's single control-colour message (WM_CTLCOLORxxx are mapped onto it).
#define WM_CTLCOLOR 0x0019

// Extra data of a WM_NOTIFY routed through OnCmdMsg.
struct AFX_NOTIFY {
  LRESULT* pResult;
  NMHDR* pNMHDR;
};

// Filled by OnCmdMsg when a caller only asks whether a handler exists.
struct AFX_CMDHANDLERINFO {
  CCmdTarget* pTarget = nullptr;
};

class CCmdTarget : public CObject {
  DECLARE_DYNAMIC(CCmdTarget)
public:
  CCmdTarget() = default;
  ~CCmdTarget() override = default;

  // Looks up a handler for command `nID` with code `nCode` (for notifications
  // MAKELONG(code, WM_NOTIFY), with AFX_NOTIFY in pExtra) in this object's map and calls
  // it; with `pHandlerInfo` only reports whether one exists. TRUE when handled.
  virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

  // The hourglass cursor while a long operation runs.
  void BeginWaitCursor();
  void EndWaitCursor();
  void RestoreWaitCursor();

protected:
  static const AFX_MSGMAP* PASCAL GetThisMessageMap();
  virtual const AFX_MSGMAP* GetMessageMap() const;

  // Finds the first entry of the chain of maps for a message, id and code.
  static const AFX_MSGMAP_ENTRY* FindEntry(const AFX_MSGMAP* map, UINT message, UINT code, UINT id);
  friend class CWnd;
  friend class CWinThread;
};

// The user-interface state of one command: the object (menu item, button, control) whose
// state an update handler sets.
class CCmdUI {
public:
  CCmdUI() = default;
  virtual ~CCmdUI() = default;

  virtual void Enable(BOOL bOn = TRUE);
  virtual void SetCheck(int nCheck = 1); // 0 clear, 1 checked, 2 indeterminate
  virtual void SetRadio(BOOL bOn = TRUE);
  virtual void SetText(LPCTSTR lpszText);
  // Lets the command go on to the next target after this update handler.
  void ContinueRouting() { m_bContinueRouting = TRUE; }
  // Asks `pTarget` to update this command; with `bDisableIfNoHndler`, a command no one
  // handles is disabled. TRUE when an update handler ran.
  BOOL DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);

  UINT m_nID = 0;
  UINT m_nIndex = 0;
  CMenu* m_pMenu = nullptr;
  CMenu* m_pSubMenu = nullptr;
  CMenu* m_pParentMenu = nullptr;
  CWnd* m_pOther = nullptr; // a control or window standing for the command
  BOOL m_bEnableChanged = FALSE;
  BOOL m_bContinueRouting = FALSE;
  UINT m_nIndexMax = 0;
};

#include "platform/mfc/MessageMap.h"

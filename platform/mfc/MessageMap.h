// The message-map macros: DECLARE_MESSAGE_MAP in a class, and in its source file
//
//   BEGIN_MESSAGE_MAP(CMyDlg, CDialog)
//     ON_WM_PAINT()
//     ON_BN_CLICKED(IDC_APPLY, &CMyDlg::OnApply)
//   END_MESSAGE_MAP()
//
// Every ON_ entry holds a thunk written in the class's own scope (so protected handlers
// are reachable) that unpacks the message into the handler's typed arguments; a handler
// with the wrong signature does not compile.
#pragma once

// Builds a static table of message entries per class and the two functions that hand it out: the
// virtual one finds the map of the object's real class, the static one names the map of a given
// class so that a derived map can link to it. An entry pairs match values (message, code, id
// range) with a captureless lambda that receives the target and an AFX_MSGCALL. The lambda casts
// the target, unpacks the parameters, calls the handler and returns TRUE for handled or FALSE for
// not handled. Window messages mostly go through AFX_WM_ENTRY, commands and notifications through
// AFX_CMD_ENTRY.
#define DECLARE_MESSAGE_MAP()                                                                          \
protected:                                                                                             \
  static const AFX_MSGMAP* PASCAL GetThisMessageMap();                                                 \
  const AFX_MSGMAP* GetMessageMap() const override;

// Leaves two braces open, the function's and the array's, which END_MESSAGE_MAP closes. The thunks
// name their class only through the local alias ThisClass, so an ON_ entry compiles only between
// the two macros.
#define AFX_BEGIN_MESSAGE_MAP_BODY(theClass, baseClass)                                                \
  {                                                                                                    \
    using ThisClass [[maybe_unused]] = theClass; /* an empty map names no handler of it */             \
    using TheBaseClass = baseClass;                                                                    \
    static const AFX_MSGMAP_ENTRY _messageEntries[] = {

// The virtual function only forwards to the static one. The table therefore lives in a single
// place, as a function-local static that is set up on the first call.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                         \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }                    \
  const AFX_MSGMAP* PASCAL theClass::GetThisMessageMap() AFX_BEGIN_MESSAGE_MAP_BODY(theClass, baseClass)

// The same pair of functions for a class template with exactly one type parameter; every
// instantiation gets its own table. The base class is a single macro argument, so a base whose
// template arguments contain a comma outside parentheses needs an alias.
#define BEGIN_TEMPLATE_MESSAGE_MAP(theClass, type_name, baseClass)                                     \
  template <typename type_name> const AFX_MSGMAP* theClass<type_name>::GetMessageMap() const           \
  {                                                                                                    \
    return GetThisMessageMap();                                                                        \
  }                                                                                                    \
  template <typename type_name>                                                                        \
  const AFX_MSGMAP* PASCAL theClass<type_name>::GetThisMessageMap()                                    \
      AFX_BEGIN_MESSAGE_MAP_BODY(theClass<type_name>, baseClass)

// The AfxSig_end entry marks the end of the table, as no length is stored. Entry macros bring
// their own trailing comma, which is why a map lists them without separators. The link to the base
// is the address of its function, not its result, so building this map does not build the base's
// map.
#define END_MESSAGE_MAP()                                                                              \
  {0, 0, 0, 0, AfxSig_end, nullptr}                                                                    \
  }                                                                                                    \
  ;                                                                                                    \
  static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]};        \
  return &messageMap;                                                                                  \
  }

// A thunk: `self_` is the target as the map's class; wParam_, lParam_ and result_ are the
// message's parameters and result.
#define AFX_MSG_THUNK(...)                                                                             \
  [](CCmdTarget* afxTarget_, AFX_MSGCALL& afxCall_) -> BOOL {                                          \
    ThisClass* self_ = static_cast<ThisClass*>(afxTarget_);                                            \
    const WPARAM wParam_ = afxCall_.wParam;                                                            \
    const LPARAM lParam_ = afxCall_.lParam;                                                            \
    LRESULT& result_ = afxCall_.result;                                                                \
    (void)self_, (void)wParam_, (void)lParam_, (void)result_;                                          \
    __VA_ARGS__                                                                                        \
  }

// Appends the return, so the message counts as handled whatever the handler did. The body is
// variadic because commas outside parentheses would otherwise split it into several macro
// arguments. An entry that must be able to decline spells out its own thunk instead.
#define AFX_WM_ENTRY(msg, ...) {msg, 0, 0, 0, AfxSig_msg, AFX_MSG_THUNK(__VA_ARGS__ return TRUE;)},
// The coordinates are taken as signed 16-bit values, since a point can lie left of or above the
// origin: an lParam of 0x0010FFF6 gives (-10, 16). LOWORD would turn that -10 into 65526.
#define AFX_PT_ ::CPoint(GET_X_LPARAM(lParam_), GET_Y_LPARAM(lParam_))
#define AFX_WND_(h) ::CWnd::FromHandle(reinterpret_cast<HWND>(h))

// ----- Window messages ------------------------------------------------------------------------
#define ON_WM_CREATE() AFX_WM_ENTRY(WM_CREATE, result_ = self_->OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam_));)
// The handler's result goes back to the system, where FALSE from WM_NCCREATE stops the creation of
// the window.
#define ON_WM_NCCREATE()                                                                               \
  AFX_WM_ENTRY(WM_NCCREATE, result_ = self_->OnNcCreate(reinterpret_cast<LPCREATESTRUCT>(lParam_));)
// Handlers without a result leave result_ untouched, so the value the caller put into the
// AFX_MSGCALL stays.
#define ON_WM_DESTROY() AFX_WM_ENTRY(WM_DESTROY, self_->OnDestroy();)
#define ON_WM_NCDESTROY() AFX_WM_ENTRY(WM_NCDESTROY, self_->OnNcDestroy();)
#define ON_WM_MOVE() AFX_WM_ENTRY(WM_MOVE, self_->OnMove(GET_X_LPARAM(lParam_), GET_Y_LPARAM(lParam_));)
// Width and height are unsigned words, unlike the signed position of ON_WM_MOVE: an lParam of
// 0x01E00280 gives 640 by 480.
#define ON_WM_SIZE()                                                                                   \
  AFX_WM_ENTRY(WM_SIZE, self_->OnSize(static_cast<UINT>(wParam_), LOWORD(lParam_), HIWORD(lParam_));)
// The handler may change the drag rectangle through the pointer; the TRUE result tells the system
// that the message was processed.
#define ON_WM_MOVING() AFX_WM_ENTRY(WM_MOVING, self_->OnMoving(static_cast<UINT>(wParam_), reinterpret_cast<LPRECT>(lParam_)); result_ = TRUE;)
// wParam holds two values: the activation state in the low word and the minimized flag in the high
// word, which is passed last.
#define ON_WM_ACTIVATE()                                                                               \
  AFX_WM_ENTRY(WM_ACTIVATE, self_->OnActivate(LOWORD(wParam_), AFX_WND_(lParam_), HIWORD(wParam_));)
#define ON_WM_ACTIVATEAPP() AFX_WM_ENTRY(WM_ACTIVATEAPP, self_->OnActivateApp(static_cast<BOOL>(wParam_), static_cast<DWORD>(lParam_));)
#define ON_WM_SETFOCUS() AFX_WM_ENTRY(WM_SETFOCUS, self_->OnSetFocus(AFX_WND_(wParam_));)
#define ON_WM_KILLFOCUS() AFX_WM_ENTRY(WM_KILLFOCUS, self_->OnKillFocus(AFX_WND_(wParam_));)
#define ON_WM_ENABLE() AFX_WM_ENTRY(WM_ENABLE, self_->OnEnable(static_cast<BOOL>(wParam_));)
#define ON_WM_PAINT() AFX_WM_ENTRY(WM_PAINT, self_->OnPaint();)
#define ON_WM_NCPAINT() AFX_WM_ENTRY(WM_NCPAINT, self_->OnNcPaint();)
#define ON_WM_CLOSE() AFX_WM_ENTRY(WM_CLOSE, self_->OnClose();)
#define ON_WM_QUERYENDSESSION() AFX_WM_ENTRY(WM_QUERYENDSESSION, result_ = self_->OnQueryEndSession();)
#define ON_WM_ENDSESSION() AFX_WM_ENTRY(WM_ENDSESSION, self_->OnEndSession(static_cast<BOOL>(wParam_));)
// The device context belongs to the sender of the message, so the handler draws with it but must
// not release it. A nonzero result means that the background is done.
#define ON_WM_ERASEBKGND()                                                                             \
  AFX_WM_ENTRY(WM_ERASEBKGND, result_ = self_->OnEraseBkgnd(::CDC::FromHandle(reinterpret_cast<HDC>(wParam_)));)
#define ON_WM_SHOWWINDOW() AFX_WM_ENTRY(WM_SHOWWINDOW, self_->OnShowWindow(static_cast<BOOL>(wParam_), static_cast<UINT>(lParam_));)
// Here lParam points to an AFX_CTLCOLOR, which bundles the device context, the control's window
// and the control type. The message must be sent in that form, not with a bare handle in lParam.
// The returned brush becomes the message result.
#define ON_WM_CTLCOLOR()                                                                               \
  AFX_WM_ENTRY(WM_CTLCOLOR, {                                                                          \
    auto* c_ = reinterpret_cast<AFX_CTLCOLOR*>(lParam_);                                               \
    result_ = reinterpret_cast<LRESULT>(                                                               \
        self_->OnCtlColor(::CDC::FromHandle(c_->hDC), ::CWnd::FromHandle(c_->hWnd), c_->nCtlType));   \
  })
// The control's own chance to choose its brush. A null brush makes the thunk return FALSE, so the
// message counts as not handled; AFX_WM_ENTRY could not express that because of its fixed return
// TRUE.
#define ON_WM_CTLCOLOR_REFLECT()                                                                       \
  {WM_REFLECT_BASE + WM_CTLCOLOR, 0, 0, 0, AfxSig_msg, AFX_MSG_THUNK({                                 \
     auto* c_ = reinterpret_cast<AFX_CTLCOLOR*>(lParam_);                                              \
     HBRUSH b_ = self_->CtlColor(::CDC::FromHandle(c_->hDC), c_->nCtlType);                            \
     result_ = reinterpret_cast<LRESULT>(b_);                                                          \
     return b_ != nullptr;                                                                             \
   })},
// The low word of lParam is the hit-test code and the high word the mouse message that caused the
// call. A TRUE result stops further cursor processing.
#define ON_WM_SETCURSOR()                                                                              \
  AFX_WM_ENTRY(WM_SETCURSOR, result_ = self_->OnSetCursor(AFX_WND_(wParam_), LOWORD(lParam_), HIWORD(lParam_));)
#define ON_WM_MOUSEACTIVATE()                                                                          \
  AFX_WM_ENTRY(WM_MOUSEACTIVATE, result_ = self_->OnMouseActivate(AFX_WND_(wParam_), LOWORD(lParam_), HIWORD(lParam_));)
#define ON_WM_CHILDACTIVATE() AFX_WM_ENTRY(WM_CHILDACTIVATE, self_->OnChildActivate();)
// The structure is passed by pointer and has no separate result: what the handler writes into it
// is its answer. The same holds for ON_WM_WINDOWPOSCHANGING.
#define ON_WM_GETMINMAXINFO() AFX_WM_ENTRY(WM_GETMINMAXINFO, self_->OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam_));)
#define ON_WM_WINDOWPOSCHANGING() AFX_WM_ENTRY(WM_WINDOWPOSCHANGING, self_->OnWindowPosChanging(reinterpret_cast<WINDOWPOS*>(lParam_));)
#define ON_WM_WINDOWPOSCHANGED() AFX_WM_ENTRY(WM_WINDOWPOSCHANGED, self_->OnWindowPosChanged(reinterpret_cast<WINDOWPOS*>(lParam_));)
// The owner's side of owner drawing: wParam is the control's id, and 0 when the item belongs to a
// menu. The handler returns nothing, so the thunk reports TRUE for it.
#define ON_WM_DRAWITEM()                                                                               \
  AFX_WM_ENTRY(WM_DRAWITEM, self_->OnDrawItem(static_cast<int>(wParam_), reinterpret_cast<LPDRAWITEMSTRUCT>(lParam_)); result_ = TRUE;)
#define ON_WM_MEASUREITEM()                                                                            \
  AFX_WM_ENTRY(WM_MEASUREITEM, self_->OnMeasureItem(static_cast<int>(wParam_), reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam_)); result_ = TRUE;)
// The control's side of owner drawing. WM_REFLECT_BASE moves the number away from plain
// WM_DRAWITEM, so a class can have both entries, one for its children and one for itself, without
// mixing them up.
#define ON_WM_DRAWITEM_REFLECT()                                                                       \
  {WM_REFLECT_BASE + WM_DRAWITEM, 0, 0, 0, AfxSig_msg,                                                 \
   AFX_MSG_THUNK(self_->DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam_)); result_ = TRUE; return TRUE;)},
#define ON_WM_MEASUREITEM_REFLECT()                                                                    \
  {WM_REFLECT_BASE + WM_MEASUREITEM, 0, 0, 0, AfxSig_msg,                                              \
   AFX_MSG_THUNK(self_->MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam_)); result_ = TRUE; return TRUE;)},
// Splits lParam into repeat count and flags: 0x00390001 gives a count of 1 and flags of 0x39. The
// handler name is a bare member name, not a pointer to member, so the class or a base must have
// exactly that method.
#define AFX_KEY_ENTRY(msg, fn)                                                                         \
  AFX_WM_ENTRY(msg, self_->fn(static_cast<UINT>(wParam_), LOWORD(lParam_), HIWORD(lParam_));)
#define ON_WM_KEYDOWN() AFX_KEY_ENTRY(WM_KEYDOWN, OnKeyDown)
#define ON_WM_KEYUP() AFX_KEY_ENTRY(WM_KEYUP, OnKeyUp)
#define ON_WM_CHAR() AFX_KEY_ENTRY(WM_CHAR, OnChar)
#define ON_WM_SYSKEYDOWN() AFX_KEY_ENTRY(WM_SYSKEYDOWN, OnSysKeyDown)
#define ON_WM_SYSKEYUP() AFX_KEY_ENTRY(WM_SYSKEYUP, OnSysKeyUp)
#define ON_WM_SYSCHAR() AFX_KEY_ENTRY(WM_SYSCHAR, OnSysChar)
#define ON_WM_GETDLGCODE() AFX_WM_ENTRY(WM_GETDLGCODE, result_ = self_->OnGetDlgCode();)
// wParam is passed unmasked, and the system uses its low four bits internally. A handler must mask
// before comparing: 0xF012 & 0xFFF0 is 0xF010, which is SC_MOVE.
#define ON_WM_SYSCOMMAND() AFX_WM_ENTRY(WM_SYSCOMMAND, self_->OnSysCommand(static_cast<UINT>(wParam_), lParam_);)
#define ON_WM_TIMER() AFX_WM_ENTRY(WM_TIMER, self_->OnTimer(static_cast<UINT_PTR>(wParam_));)
// The position is only 16 bits wide and is read as signed, so 0xFFFF arrives as -1. For a larger
// scroll range the handler has to ask the scroll bar itself. lParam is 0 when a window's standard
// scroll bar sent the message, and the handler then gets a null pointer.
#define AFX_SCROLL_ENTRY(msg, fn)                                                                      \
  AFX_WM_ENTRY(msg, self_->fn(LOWORD(wParam_), static_cast<short>(HIWORD(wParam_)),                    \
                              reinterpret_cast<::CScrollBar*>(lParam_ ? AFX_WND_(lParam_) : nullptr));)
#define ON_WM_HSCROLL() AFX_SCROLL_ENTRY(WM_HSCROLL, OnHScroll)
#define ON_WM_VSCROLL() AFX_SCROLL_ENTRY(WM_VSCROLL, OnVScroll)
// A reflected scroll message goes to the scrolling control itself, so no scroll bar pointer is
// passed, only the code and the signed position.
#define ON_WM_HSCROLL_REFLECT()                                                                        \
  {WM_REFLECT_BASE + WM_HSCROLL, 0, 0, 0, AfxSig_msg,                                                  \
   AFX_MSG_THUNK(self_->HScroll(LOWORD(wParam_), static_cast<short>(HIWORD(wParam_))); return TRUE;)},
#define ON_WM_VSCROLL_REFLECT()                                                                        \
  {WM_REFLECT_BASE + WM_VSCROLL, 0, 0, 0, AfxSig_msg,                                                  \
   AFX_MSG_THUNK(self_->VScroll(LOWORD(wParam_), static_cast<short>(HIWORD(wParam_))); return TRUE;)},
// FromHandle may give a temporary CMenu that lasts only until DeleteTempMap, so the handler must
// not keep the pointer.
#define ON_WM_INITMENU() AFX_WM_ENTRY(WM_INITMENU, self_->OnInitMenu(::CMenu::FromHandle(reinterpret_cast<HMENU>(wParam_)));)
// The low word of lParam is the position of the pop-up in its parent menu; the high word is
// nonzero for the window menu.
#define ON_WM_INITMENUPOPUP()                                                                          \
  AFX_WM_ENTRY(WM_INITMENUPOPUP, self_->OnInitMenuPopup(::CMenu::FromHandle(reinterpret_cast<HMENU>(wParam_)), LOWORD(lParam_), HIWORD(lParam_));)
// The menu arrives as a raw handle, not as a CMenu. The low word of wParam is a command id, or a
// position when the item opens a pop-up, as the flags in the high word tell.
#define ON_WM_MENUSELECT()                                                                             \
  AFX_WM_ENTRY(WM_MENUSELECT, self_->OnMenuSelect(LOWORD(wParam_), HIWORD(wParam_), reinterpret_cast<HMENU>(lParam_));)
#define ON_WM_ENTERIDLE() AFX_WM_ENTRY(WM_ENTERIDLE, self_->OnEnterIdle(static_cast<UINT>(wParam_), AFX_WND_(lParam_));)
// wParam carries the key and button flags, and the point is in client coordinates. It can be
// negative while the mouse is captured.
#define AFX_MOUSE_ENTRY(msg, fn) AFX_WM_ENTRY(msg, self_->fn(static_cast<UINT>(wParam_), AFX_PT_);)
#define ON_WM_MOUSEMOVE() AFX_MOUSE_ENTRY(WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_LBUTTONDOWN() AFX_MOUSE_ENTRY(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() AFX_MOUSE_ENTRY(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() AFX_MOUSE_ENTRY(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() AFX_MOUSE_ENTRY(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() AFX_MOUSE_ENTRY(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() AFX_MOUSE_ENTRY(WM_RBUTTONDBLCLK, OnRButtonDblClk)
#define ON_WM_MBUTTONDOWN() AFX_MOUSE_ENTRY(WM_MBUTTONDOWN, OnMButtonDown)
#define ON_WM_MBUTTONUP() AFX_MOUSE_ENTRY(WM_MBUTTONUP, OnMButtonUp)
#define ON_WM_MBUTTONDBLCLK() AFX_MOUSE_ENTRY(WM_MBUTTONDBLCLK, OnMButtonDblClk)
#define ON_WM_MOUSEHOVER() AFX_MOUSE_ENTRY(WM_MOUSEHOVER, OnMouseHover)
#define ON_WM_MOUSELEAVE() AFX_WM_ENTRY(WM_MOUSELEAVE, self_->OnMouseLeave();)
// The high word of wParam is the signed rotation: 0xFF88 becomes -120, one notch towards the user.
// Unlike in the other client mouse messages, the point is in screen coordinates.
#define ON_WM_MOUSEWHEEL()                                                                             \
  AFX_WM_ENTRY(WM_MOUSEWHEEL, result_ = self_->OnMouseWheel(LOWORD(wParam_), static_cast<short>(HIWORD(wParam_)), AFX_PT_);)
#define ON_WM_MOUSEHWHEEL()                                                                            \
  AFX_WM_ENTRY(WM_MOUSEHWHEEL, self_->OnMouseHWheel(LOWORD(wParam_), static_cast<short>(HIWORD(wParam_)), AFX_PT_);)
#define ON_WM_NCHITTEST() AFX_WM_ENTRY(WM_NCHITTEST, result_ = self_->OnNcHitTest(AFX_PT_);)
#define ON_WM_NCACTIVATE() AFX_WM_ENTRY(WM_NCACTIVATE, result_ = self_->OnNcActivate(static_cast<BOOL>(wParam_));)
#define ON_WM_NCCALCSIZE()                                                                             \
  AFX_WM_ENTRY(WM_NCCALCSIZE, self_->OnNcCalcSize(static_cast<BOOL>(wParam_), reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam_));)
// Expands like AFX_MOUSE_ENTRY, but the values mean something else: wParam is a hit-test code such
// as HTCAPTION, and the point is in screen coordinates.
#define AFX_NCMOUSE_ENTRY(msg, fn) AFX_WM_ENTRY(msg, self_->fn(static_cast<UINT>(wParam_), AFX_PT_);)
#define ON_WM_NCMOUSEMOVE() AFX_NCMOUSE_ENTRY(WM_NCMOUSEMOVE, OnNcMouseMove)
#define ON_WM_NCLBUTTONDOWN() AFX_NCMOUSE_ENTRY(WM_NCLBUTTONDOWN, OnNcLButtonDown)
#define ON_WM_NCLBUTTONUP() AFX_NCMOUSE_ENTRY(WM_NCLBUTTONUP, OnNcLButtonUp)
#define ON_WM_NCLBUTTONDBLCLK() AFX_NCMOUSE_ENTRY(WM_NCLBUTTONDBLCLK, OnNcLButtonDblClk)
// A menu asked for by keyboard arrives with an lParam of -1, which unpacks to the point (-1, -1);
// the handler has to choose a place itself in that case.
#define ON_WM_CONTEXTMENU() AFX_WM_ENTRY(WM_CONTEXTMENU, self_->OnContextMenu(AFX_WND_(wParam_), AFX_PT_);)
// The window passed is the one that gains the capture, not the one that loses it.
#define ON_WM_CAPTURECHANGED() AFX_WM_ENTRY(WM_CAPTURECHANGED, self_->OnCaptureChanged(AFX_WND_(lParam_));)
#define ON_WM_CANCELMODE() AFX_WM_ENTRY(WM_CANCELMODE, self_->OnCancelMode();)
#define ON_WM_PARENTNOTIFY() AFX_WM_ENTRY(WM_PARENTNOTIFY, self_->OnParentNotify(static_cast<UINT>(wParam_), lParam_);)
#define ON_WM_SYSCOLORCHANGE() AFX_WM_ENTRY(WM_SYSCOLORCHANGE, self_->OnSysColorChange();)
// lParam is passed on as a string pointer and may be null, so the handler must test it before
// reading.
#define ON_WM_SETTINGCHANGE()                                                                          \
  AFX_WM_ENTRY(WM_SETTINGCHANGE, self_->OnSettingChange(static_cast<UINT>(wParam_), reinterpret_cast<LPCTSTR>(lParam_));)
#define ON_WM_ENTERSIZEMOVE() AFX_WM_ENTRY(WM_ENTERSIZEMOVE, self_->OnEnterSizeMove();)
#define ON_WM_EXITSIZEMOVE() AFX_WM_ENTRY(WM_EXITSIZEMOVE, self_->OnExitSizeMove();)
// The child that is activated and the one that is deactivated both get this message. The first
// argument is worked out by comparing the activated window in lParam with the receiver's own
// handle, so self_ must have an m_hWnd.
#define ON_WM_MDIACTIVATE()                                                                            \
  AFX_WM_ENTRY(WM_MDIACTIVATE, self_->OnMDIActivate(reinterpret_cast<HWND>(lParam_) == self_->m_hWnd,  \
                                                    AFX_WND_(lParam_), AFX_WND_(wParam_));)

// ----- Commands and control notifications -----------------------------------------------------
#define AFX_CMD_ENTRY(msg, code, first, last, ...)                                                     \
  {static_cast<UINT>(msg), static_cast<UINT>(code), static_cast<UINT>(first), static_cast<UINT>(last), \
   AfxSig_cmd, AFX_MSG_THUNK(__VA_ARGS__)},
// This macro takes no arguments. Where a parenthesis follows it directly, that already belongs to
// the handler call, not to an argument list. pExtra must point to an AFX_NOTIFY whenever a
// notification thunk runs.
#define AFX_NOTIFY_ARGS_                                                                               \
  auto* n_ = static_cast<AFX_NOTIFY*>(afxCall_.pExtra);                                                \
  (void)n_;

// AFX_CMD_ENTRY adds no return, so each command body brings its own. The id fills both ends of the
// range, which makes a single command a range of one.
#define ON_COMMAND(id, memberFxn) AFX_CMD_ENTRY(WM_COMMAND, CN_COMMAND, id, id, (self_->*(memberFxn))(); return TRUE;)
// The handler's own result decides: FALSE leaves the command unhandled. It also receives the id,
// so one function can serve several entries.
#define ON_COMMAND_EX(id, memberFxn)                                                                   \
  AFX_CMD_ENTRY(WM_COMMAND, CN_COMMAND, id, id, return (self_->*(memberFxn))(afxCall_.nID) ? TRUE : FALSE;)
// Both ends belong to the range. With 100 and 109 as limits, command 104 reaches the handler as
// 104, which lets it work out an index of 4.
#define ON_COMMAND_RANGE(id, idLast, memberFxn)                                                        \
  AFX_CMD_ENTRY(WM_COMMAND, CN_COMMAND, id, idLast, (self_->*(memberFxn))(afxCall_.nID); return TRUE;)
#define ON_COMMAND_EX_RANGE(id, idLast, memberFxn)                                                     \
  AFX_CMD_ENTRY(WM_COMMAND, CN_COMMAND, id, idLast, return (self_->*(memberFxn))(afxCall_.nID) ? TRUE : FALSE;)
// The flag is cleared first because the same CCmdUI may pass through several handlers. A handler
// that sets it again makes the thunk return FALSE, so the update counts as not handled here.
#define AFX_UPDATE_BODY_(memberFxn)                                                                    \
  auto* ui_ = static_cast<CCmdUI*>(afxCall_.pExtra);                                                   \
  ui_->m_bContinueRouting = FALSE;                                                                     \
  (self_->*(memberFxn))(ui_);                                                                          \
  return ui_->m_bContinueRouting ? FALSE : TRUE;
// Shares the message and id of ON_COMMAND and differs in the code alone, so one map can hold both
// the action and the state of a command.
#define ON_UPDATE_COMMAND_UI(id, memberFxn)                                                            \
  AFX_CMD_ENTRY(WM_COMMAND, CN_UPDATE_COMMAND_UI, id, id, AFX_UPDATE_BODY_(memberFxn))
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, memberFxn)                                              \
  AFX_CMD_ENTRY(WM_COMMAND, CN_UPDATE_COMMAND_UI, id, idLast, AFX_UPDATE_BODY_(memberFxn))
// A control's notification arrives as WM_COMMAND with a code. WORD keeps the 16 bits that the
// message has room for.
#define ON_CONTROL(code, id, memberFxn)                                                                \
  AFX_CMD_ENTRY(WM_COMMAND, static_cast<WORD>(code), id, id, (self_->*(memberFxn))(); return TRUE;)
#define ON_CONTROL_RANGE(code, id, idLast, memberFxn)                                                  \
  AFX_CMD_ENTRY(WM_COMMAND, static_cast<WORD>(code), id, idLast, (self_->*(memberFxn))(afxCall_.nID); return TRUE;)
// Matches by message and code alone; the id range is 0 to 0, since the control handles its own
// notification.
#define ON_CONTROL_REFLECT(code, memberFxn)                                                            \
  AFX_CMD_ENTRY(WM_REFLECT_BASE + WM_COMMAND, static_cast<WORD>(code), 0, 0, (self_->*(memberFxn))(); return TRUE;)
// The handler returns whether it is done. With FALSE the reflected notification counts as not
// handled by the control.
#define ON_CONTROL_REFLECT_EX(code, memberFxn)                                                         \
  AFX_CMD_ENTRY(WM_REFLECT_BASE + WM_COMMAND, static_cast<WORD>(code), 0, 0,                           \
                return (self_->*(memberFxn))() ? TRUE : FALSE;)
// Common control codes are negative numbers, and the entry keeps their low 16 bits: NM_CLICK, -2,
// is stored as 0xFFFE. A comparison with the code of an incoming notification must use the same
// width. The handler writes its answer through pResult, while the thunk itself returns TRUE.
#define ON_NOTIFY(code, id, memberFxn)                                                                 \
  AFX_CMD_ENTRY(WM_NOTIFY, static_cast<WORD>(code), id, id, AFX_NOTIFY_ARGS_(self_->*(memberFxn))(n_->pNMHDR, n_->pResult); return TRUE;)
#define ON_NOTIFY_RANGE(code, id, idLast, memberFxn)                                                   \
  AFX_CMD_ENTRY(WM_NOTIFY, static_cast<WORD>(code), id, idLast,                                        \
                AFX_NOTIFY_ARGS_(self_->*(memberFxn))(afxCall_.nID, n_->pNMHDR, n_->pResult); return TRUE;)
// Two separate answers: the handler's return value says whether the notification was handled, and
// *pResult carries the value for the control.
#define ON_NOTIFY_EX(code, id, memberFxn)                                                              \
  AFX_CMD_ENTRY(WM_NOTIFY, static_cast<WORD>(code), id, id,                                            \
                AFX_NOTIFY_ARGS_ return (self_->*(memberFxn))(afxCall_.nID, n_->pNMHDR, n_->pResult) ? TRUE : FALSE;)
#define ON_NOTIFY_EX_RANGE(code, id, idLast, memberFxn)                                                \
  AFX_CMD_ENTRY(WM_NOTIFY, static_cast<WORD>(code), id, idLast,                                        \
                AFX_NOTIFY_ARGS_ return (self_->*(memberFxn))(afxCall_.nID, n_->pNMHDR, n_->pResult) ? TRUE : FALSE;)
// Like ON_NOTIFY, but under the reflected message number and without an id, so the handler gets
// only the header and the result pointer.
#define ON_NOTIFY_REFLECT(code, memberFxn)                                                             \
  AFX_CMD_ENTRY(WM_REFLECT_BASE + WM_NOTIFY, static_cast<WORD>(code), 0, 0,                            \
                AFX_NOTIFY_ARGS_(self_->*(memberFxn))(n_->pNMHDR, n_->pResult); return TRUE;)
#define ON_NOTIFY_REFLECT_EX(code, memberFxn)                                                          \
  AFX_CMD_ENTRY(WM_REFLECT_BASE + WM_NOTIFY, static_cast<WORD>(code), 0, 0,                            \
                AFX_NOTIFY_ARGS_ return (self_->*(memberFxn))(n_->pNMHDR, n_->pResult) ? TRUE : FALSE;)

// From here on the macros are ON_CONTROL with a fixed code, so their handlers take no arguments
// and the entry counts as handled. Buttons send the focus notifications only with the BS_NOTIFY
// style.
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_BN_SETFOCUS(id, memberFxn) ON_CONTROL(BN_SETFOCUS, id, memberFxn)
#define ON_BN_KILLFOCUS(id, memberFxn) ON_CONTROL(BN_KILLFOCUS, id, memberFxn)
// An edit control also sends EN_CHANGE when SetWindowText changes a single-line text, so a handler
// that sets the text of the same control can call itself again.
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_UPDATE(id, memberFxn) ON_CONTROL(EN_UPDATE, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_EN_MAXTEXT(id, memberFxn) ON_CONTROL(EN_MAXTEXT, id, memberFxn)
#define ON_EN_HSCROLL(id, memberFxn) ON_CONTROL(EN_HSCROLL, id, memberFxn)
#define ON_EN_VSCROLL(id, memberFxn) ON_CONTROL(EN_VSCROLL, id, memberFxn)
#define ON_EN_ERRSPACE(id, memberFxn) ON_CONTROL(EN_ERRSPACE, id, memberFxn)
// CBN_SELCHANGE also comes while the user moves through the open list; CBN_SELENDOK and
// CBN_SELENDCANCEL tell whether the choice was accepted or dropped.
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_SELENDOK(id, memberFxn) ON_CONTROL(CBN_SELENDOK, id, memberFxn)
#define ON_CBN_SELENDCANCEL(id, memberFxn) ON_CONTROL(CBN_SELENDCANCEL, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(CBN_DROPDOWN, id, memberFxn)
#define ON_CBN_CLOSEUP(id, memberFxn) ON_CONTROL(CBN_CLOSEUP, id, memberFxn)
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(CBN_EDITCHANGE, id, memberFxn)
#define ON_CBN_EDITUPDATE(id, memberFxn) ON_CONTROL(CBN_EDITUPDATE, id, memberFxn)
#define ON_CBN_SETFOCUS(id, memberFxn) ON_CONTROL(CBN_SETFOCUS, id, memberFxn)
#define ON_CBN_KILLFOCUS(id, memberFxn) ON_CONTROL(CBN_KILLFOCUS, id, memberFxn)
#define ON_CBN_DBLCLK(id, memberFxn) ON_CONTROL(CBN_DBLCLK, id, memberFxn)
// List boxes send the selection and double-click notifications only with the LBS_NOTIFY style.
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)
#define ON_LBN_SELCANCEL(id, memberFxn) ON_CONTROL(LBN_SELCANCEL, id, memberFxn)
#define ON_LBN_SETFOCUS(id, memberFxn) ON_CONTROL(LBN_SETFOCUS, id, memberFxn)
#define ON_LBN_KILLFOCUS(id, memberFxn) ON_CONTROL(LBN_KILLFOCUS, id, memberFxn)
// Static controls need the SS_NOTIFY style to send these.
#define ON_STN_CLICKED(id, memberFxn) ON_CONTROL(STN_CLICKED, id, memberFxn)
#define ON_STN_DBLCLK(id, memberFxn) ON_CONTROL(STN_DBLCLK, id, memberFxn)

// ----- User and registered messages ------------------------------------------------------------
#define ON_MESSAGE(message, memberFxn)                                                                 \
  {static_cast<UINT>(message), 0, 0, 0, AfxSig_msg,                                                    \
   AFX_MSG_THUNK(result_ = (self_->*(memberFxn))(wParam_, lParam_); return TRUE;)},
// The number of a registered message is known only at run time, so the entry holds the address of
// the variable in the signature field and 0xC000, the start of the registered range, as its
// message. The argument must be a variable that outlives the table, not a value.
#define ON_REGISTERED_MESSAGE(nMessageVariable, memberFxn)                                             \
  {0xC000, 0, 0, 0, reinterpret_cast<UINT_PTR>(&(nMessageVariable)),                                   \
   AFX_MSG_THUNK(result_ = (self_->*(memberFxn))(wParam_, lParam_); return TRUE;)},
// A thread message has no sender waiting for an answer, so the handler's return value is not used
// and result_ stays as it was.
#define ON_THREAD_MESSAGE(message, memberFxn)                                                          \
  {static_cast<UINT>(message), 0, 0, 0, AfxSig_msg,                                                    \
   AFX_MSG_THUNK((self_->*(memberFxn))(wParam_, lParam_); return TRUE;)},
// Combines the two forms above: the number is found through the variable's address, and no result
// is stored.
#define ON_REGISTERED_THREAD_MESSAGE(nMessageVariable, memberFxn)                                      \
  {0xC000, 0, 0, 0, reinterpret_cast<UINT_PTR>(&(nMessageVariable)),                                   \
   AFX_MSG_THUNK((self_->*(memberFxn))(wParam_, lParam_); return TRUE;)},

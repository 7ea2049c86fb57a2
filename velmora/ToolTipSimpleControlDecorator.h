// Window templates of the program's dialogs and property pages: a base that answers tool-tip
// text requests from a map of control ids to texts, and one that runs a timer while the window
// lives and hands each tick to a virtual operation.
#pragma once

#include "platform/mfc/Afx.h"

#include <map>
#include <utility>

// A dialog base that answers tool-tip text requests from a map of control ids to texts.
template <class T> class ToolTipSimpleControlDecorator : public T {
public:
  // Takes the base window class's construction arguments (a dialog's template and parent, a
  // property page's template and caption).
  template <class... Args>
  explicit ToolTipSimpleControlDecorator(Args&&... args) : T(std::forward<Args>(args)...)
  {
  }

protected:
  BOOL OnToolTipNeedText(UINT, NMHDR* header, LRESULT* result)
  {
    auto* info = reinterpret_cast<NMTTDISPINFOW*>(header);
    UINT_PTR id = header->idFrom;
    if (info->uFlags & TTF_IDISHWND)
      id = static_cast<UINT_PTR>(::GetDlgCtrlID(reinterpret_cast<HWND>(id)));
    const auto it = m_toolTips.find(static_cast<int>(id));
    if (it == m_toolTips.end())
      return FALSE;
    info->lpszText = const_cast<LPWSTR>(static_cast<LPCWSTR>(it->second));
    info->hinst = ::AfxGetResourceHandle();
    if (result)
      *result = 0;
    return TRUE;
  }
  DECLARE_MESSAGE_MAP()

  std::map<int, CString> m_toolTips;
};

BEGIN_TEMPLATE_MESSAGE_MAP(ToolTipSimpleControlDecorator, T, T)
ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTW, 0, 0xFFFF, &ToolTipSimpleControlDecorator::OnToolTipNeedText)
END_MESSAGE_MAP()

// Adds a timer (id 1014, period 500 ms) to a window class; OnTimerEvent runs on each tick and
// does nothing unless a derived class overrides it.
template <class T> class AddTimerEvent : public T {
public:
  static constexpr UINT_PTR kTimerId = 1014;
  static constexpr UINT kPeriodMs = 500;

  template <class... Args> explicit AddTimerEvent(Args&&... args) : T(std::forward<Args>(args)...) {}
  UINT_PTR TimerHandle() const { return m_timer; }

protected:
  virtual void OnTimerEvent() {}
  void StartTimer() { m_timer = this->SetTimer(kTimerId, kPeriodMs, nullptr); }
  afx_msg void OnTimer(UINT_PTR id)
  {
    if (m_timer != 0 && id == m_timer)
      OnTimerEvent();
  }
  DECLARE_MESSAGE_MAP()

  UINT_PTR m_timer = 0;
};

BEGIN_TEMPLATE_MESSAGE_MAP(AddTimerEvent, T, T)
ON_WM_TIMER()
END_MESSAGE_MAP()

// A dialog or page whose timer starts once its base initialisation has run.
template <class T> class AddTimerEventDialogClass : public AddTimerEvent<T> {
public:
  template <class... Args>
  explicit AddTimerEventDialogClass(Args&&... args) : AddTimerEvent<T>(std::forward<Args>(args)...)
  {
  }

protected:
  BOOL OnInitDialog() override
  {
    const BOOL result = AddTimerEvent<T>::OnInitDialog();
    this->StartTimer();
    return result;
  }
};

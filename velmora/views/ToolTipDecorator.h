// ToolTipDecorator<V>: gives a view class one tooltip with a text of its own.
//
// The derived view sets `m_toolTipText` and picks a mode with `SetToolTipMode`: 0 no tip, 1 an
// ordinary tip over the whole client area, 2 a tracking tip that follows the cursor at
// (`m_toolTipOffsetX`, `m_toolTipOffsetY`) pixels from it (calling the mode setter again with 2
// moves it). The tooltip asks for its text; an empty text shows no tip in any mode. The control
// exists from the view's initial update until the window goes; until then every operation leaves
// it alone. The project plan view derives from ToolTipDecorator<CPlanView>, the profile views from
// ToolTipDecorator<CView>.
#pragma once

#include "platform/mfc/Afx.h"

template <class V> class ToolTipDecorator : public V {
public:
  // The tool flags: the ordinary tool and the tracking tool.
  static constexpr UINT kNormalToolFlags = TTF_IDISHWND;
  static constexpr UINT kTrackingToolFlags = TTF_IDISHWND | TTF_TRANSPARENT | TTF_ABSOLUTE | TTF_TRACK; // 0x1A1
  // The tool id when the flags do not name the window.
  static constexpr UINT_PTR kToolId = 1001;
  // The size field of the tool record: the layout without the trailing reserved pointer.
  static constexpr UINT kToolInfoSize = 44;
  // The automatic delay of a tracking tip, ms.
  static constexpr int kTrackingDelay = 300;

  ToolTipDecorator() = default;
  ~ToolTipDecorator() override = default;

  void OnInitialUpdate() override
  {
    V::OnInitialUpdate();
    if (!m_toolTip.GetSafeHwnd())
      m_toolTip.Create(this, TTS_ALWAYSTIP);
  }

  // Sets the tooltip mode (0, 1 or 2); in mode 2 moves the tracking tip to the cursor.
  void SetToolTipMode(int mode)
  {
    if (mode != m_toolTipMode) {
      m_toolTipMode = mode;
      if (mode == 2) {
        if (m_toolTip.GetSafeHwnd()) {
          m_toolTip.SendMessage(TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&m_toolInfo));
          m_toolTip.SendMessage(TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&m_toolInfo));
        }
        AddToolTipTool(kTrackingToolFlags);
      } else {
        RemoveToolTipTool();
        if (mode == 1)
          AddToolTipTool(kNormalToolFlags);
      }
    }
    if (m_toolTipMode == 2 && m_toolTip.GetSafeHwnd()) {
      POINT cursor{0, 0};
      ::GetCursorPos(&cursor);
      const int x = cursor.x + m_toolTipOffsetX;
      const int y = cursor.y + m_toolTipOffsetY;
      m_toolTip.SendMessage(TTM_TRACKPOSITION, 0,
                            MAKELPARAM(static_cast<WORD>(static_cast<short>(x)), static_cast<WORD>(static_cast<short>(y))));
    }
  }

  // Registers the view as a tool with the flags, once.
  void AddToolTipTool(UINT flags)
  {
    if (!m_toolTip.GetSafeHwnd())
      return;
    TOOLINFO info{};
    info.cbSize = kToolInfoSize;
    info.uFlags = flags;
    info.hwnd = this->m_hWnd;
    info.uId = (flags & TTF_IDISHWND) ? reinterpret_cast<UINT_PTR>(this->m_hWnd) : kToolId;
    this->GetClientRect(&info.rect);
    info.hinst = nullptr;
    info.lpszText = LPSTR_TEXTCALLBACK;
    info.lParam = 0;
    // The control refuses a second tool of the same window and id: then nothing changes.
    if (!m_toolTip.SendMessage(TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&info)))
      return;
    m_toolInfo = info;
    m_toolTip.SendMessage(TTM_ACTIVATE, TRUE, 0);
    if (flags & TTF_TRACK) {
      m_toolTip.SendMessage(TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&m_toolInfo));
      m_toolTip.SendMessage(TTM_SETDELAYTIME, TTDT_AUTOMATIC, MAKELPARAM(kTrackingDelay, 0));
    } else {
      m_toolTip.SendMessage(TTM_SETDELAYTIME, TTDT_AUTOMATIC, MAKELPARAM(static_cast<WORD>(-1), 0));
    }
  }

  // Stops tracking and deletes the tool last added.
  void RemoveToolTipTool()
  {
    if (!m_toolTip.GetSafeHwnd())
      return;
    m_toolTip.SendMessage(TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&m_toolInfo));
    m_toolTip.SendMessage(TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&m_toolInfo));
  }

protected:
  // Called by derived views when their tool state changed; nothing here.
  virtual void OnToolTipModeChanged() {}

  // The tip's text request: the text when there is one and the tool is the view itself.
  BOOL OnToolTipNeedText(UINT, NMHDR* header, LRESULT* result)
  {
    auto* request = reinterpret_cast<NMTTDISPINFOW*>(header);
    if (!request || m_toolTipText.IsEmpty() || !(request->uFlags & TTF_IDISHWND))
      return FALSE;
    request->lpszText = const_cast<LPWSTR>(static_cast<LPCWSTR>(m_toolTipText));
    if (result)
      *result = 0;
    return TRUE;
  }
  DECLARE_MESSAGE_MAP()

public:
  CString m_toolTipText; // what the tip shows; empty: no tip
  CToolTipCtrl m_toolTip;
  TOOLINFO m_toolInfo{}; // the tool last added
  int m_toolTipOffsetX = 10;
  int m_toolTipOffsetY = 20;
  int m_toolTipMode = 0; // 0 no tool, 1 ordinary tool, 2 tracking tool
};

BEGIN_TEMPLATE_MESSAGE_MAP(ToolTipDecorator, V, V)
ON_NOTIFY_EX(TTN_NEEDTEXTW, 0, &ToolTipDecorator::OnToolTipNeedText)
END_MESSAGE_MAP()

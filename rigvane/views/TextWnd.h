// CTextWnd: a child window of the machine views that shows only texts placed by its owner on a
// plain background. It draws on its own low-priority thread (CViewDrawingThread), woken by
// SetView at most every 150 ms, into back buffers that WM_PAINT copies; texts are drawn in the
// complement of the background colour; left and right clicks go to the parent as posted
// messages 0x805A and 0x805C with wParam pointing at the stored click point and lParam 0.
#pragma once

#include "platform/mfc/Afx.h"
#include "rigvane/views/ViewDrawingThread.h"
#include "rigvane/views/ViewTexts.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

class VU21BitmapButton;

// Posted to the parent of a text or section window: left button down, mouse move with the left
// button held (section windows only), right button down.
constexpr UINT WM_SECTIONVIEW_LBUTTONDOWN = 0x805A;
constexpr UINT WM_SECTIONVIEW_MOUSEMOVE = 0x805B;
constexpr UINT WM_SECTIONVIEW_RBUTTONDOWN = 0x805C;

class CTextWnd : public CWnd {
  DECLARE_DYNAMIC(CTextWnd)
public:
  using tw_text = view_text;

  CTextWnd();
  // The same on another clock and throttle period (tests).
  CTextWnd(ViewClock clock, std::uint64_t periodMs);
  ~CTextWnd() override;

  // Accepted at most once per period; stores the flags and wakes the drawing thread.
  void SetView(std::uint64_t flags);
  // Appends a text (placed as PlaceViewText without vertical placement) and returns its index.
  int SetText(CString* text, int x, int y, HFONT font, COLORREF colour, UINT format);
  void RemoveAllText();
  void LockUpdateText() { m_texts.Lock(); }
  void UnlockUpdateText() { m_texts.Unlock(); }
  void AddButton(VU21BitmapButton* button) { m_buttons.Add(button); }
  void RemoveAllButtons() { m_buttons.Clear(); }
  void SetMapBkColor(COLORREF colour) { m_background = colour; }
  COLORREF GetMapBkColor() const { return m_background; }

  // A copy of text `index`'s record; false out of range.
  bool GetTextRecord(int index, tw_text& out);
  const CViewDrawingThread& DrawingThread() const { return m_thread; }
  const CViewBackBuffers& BackBuffers() const { return m_buffers; }
  std::uint64_t Flags() const;

protected:
  // Draws the background and the texts into the back buffer (drawing thread).
  virtual void RenderView();

  afx_msg int OnCreate(LPCREATESTRUCT createStruct);
  afx_msg void OnDestroy();
  afx_msg void OnPaint();
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnRButtonDown(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()

  // The stored click point (wParam of the posted messages).
  POINT m_clickPoint{0, 0};

private:
  void PostClick(UINT message, CPoint point);

  std::atomic<COLORREF> m_background{0};
  CViewTextList m_texts;
  CViewButtonList m_buttons;
  mutable std::mutex m_viewLock;
  std::uint64_t m_requestFlags = 0;
  std::uint64_t m_drawnFlags = 0;
  std::atomic<HWND> m_window{nullptr};
  HWND m_parentWindow = nullptr;
  CViewBackBuffers m_buffers;
  CViewDrawingThread m_thread; // last: it starts at construction and stops first
};

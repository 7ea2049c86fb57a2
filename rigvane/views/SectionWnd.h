// CSectionWnd: a child window that draws a live cross-section of the design surface across the
// machine (the section line through the view point at right angles to the heading, as wide as the
// window, the design profile along it, road feature ticks, the steer line, the machine drawn by
// itself in section and caller-placed texts). It draws on its own low-priority thread
// (CViewDrawingThread) into back buffers that WM_PAINT copies; SetView is taken at most every
// 150 ms. Mouse events go to the parent as posted messages 0x805A (left button down), 0x805B
// (move with the left button held) and 0x805C (right button down), wParam pointing at the stored
// window point and lParam at the stored world point.
//
// The multi-surface window (CMultiSectionWindow) replaces CopySectionData, CalcSectionData and
// RenderSectionData.
#pragma once

#include "rigvane/views/SectionViewCore.h"
#include "rigvane/views/TextWnd.h"
#include "rigvane/views/ViewDrawingThread.h"
#include "rigvane/views/ViewTexts.h"

#include "tessam/GeoDefs.h"

#include <vector>

class VU21BitmapButton;

class CSectionWnd : public CWnd, public CSectionViewCore {
  DECLARE_DYNAMIC(CSectionWnd)
public:
  using sw_text = view_text;

  CSectionWnd();
  // The same on another clock and throttle period (tests).
  CSectionWnd(ViewClock clock, std::uint64_t periodMs);
  ~CSectionWnd() override;

  void SetView(CMachine* machine, CGeoPoint& point, double unread, double heading, double scale,
               std::uint64_t flags);
  void SetColors(COLORREF c1, COLORREF c2, COLORREF c3);
  void SetMapBkColor(COLORREF colour);
  COLORREF GetMapBkColor() const { return m_background; }
  COLORREF SectionBackground() const override { return m_background; }
  // Appends a text placed as PlaceViewText with vertical placement; returns its index.
  int SetText(CString* text, int x, int y, HFONT font, COLORREF colour, UINT format);
  void RemoveAllText();
  bool GetTextRecord(int index, sw_text& out);
  void AddButton(VU21BitmapButton* button) { m_buttons.Add(button); }
  void RemoveAllButtons() { m_buttons.Clear(); }
  double PixelsToMeters(int pixels);

  virtual void CopySectionData();
  virtual void CalcSectionData(geo_nee& left, geo_nee& right);
  virtual void RenderSectionData(CDC* dc);

  const CViewDrawingThread& DrawingThread() const { return m_thread; }
  const CViewBackBuffers& BackBuffers() const { return m_buffers; }

protected:
  // Draws everything into the back buffer and invalidates the window.
  virtual void RenderView();
  void DrawFrame();
  // Stops the drawing thread; the destructor of every derived window calls it first.
  void StopDrawing() { m_thread.Stop(); }

  afx_msg int OnCreate(LPCREATESTRUCT createStruct);
  afx_msg void OnDestroy();
  afx_msg void OnPaint();
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnRButtonDown(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()

  POINT m_mousePoint{0, 0};
  geo_nee m_mouseWorld{0, 0, 0};
  std::atomic<COLORREF> m_background{0};
  CPen m_complement1; // 1 px in the complement of the background
  CFont m_font;       // the default font while drawing

private:
  void PostMouse(UINT message, CPoint point);
  void MakeComplementPens(COLORREF background);

  CViewTextList m_texts;
  CViewButtonList m_buttons;
  std::atomic<int> m_viewWidth{0};
  std::atomic<HWND> m_window{nullptr};
  HWND m_parentWindow = nullptr;
  CViewBackBuffers m_buffers;
  CViewDrawingThread m_thread; // last: it starts at construction and stops first
};

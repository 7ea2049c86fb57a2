// CProfileWnd: a child window showing a live side view ("profile") of a machine over its design
// surface: the vertical plane through the machine's position along its direction of travel, the
// machine's side drawing and the surface's profile along that plane, a compass and free text
// labels. The owner hands in the machine, its position and a scale with SetView; a lowest-priority
// drawing thread of the window computes the surface profile and draws each frame into a back
// buffer that WM_PAINT copies. Clicks go to the parent as posted messages 0x805F (left button
// down), 0x8060 (move with the left button held) and 0x8061 (right button down), wParam pointing
// at the stored window point and lParam at the stored world point.
//
// The multi-surface window (MultiProfile.h) overrides the three section operations.
#pragma once

#include "platform/mfc/Afx.h"
#include "morvath/Geo7PTrans.h"
#include "tessam/GeoSection.h"
#include "rigvane/views/ViewDrawingThread.h"
#include "zentha/GeoTypes.h"

#include <atomic>
#include <cstdint>
#include <memory>

class CGeoPoint;
class CGeoSurface;
class CGeoSurfaceIterator;
class CGeoZGrid;
class CGeoZGridIterator;
class CMachine;
class VU21BitmapButton;

inline constexpr UINT WM_PROFILE_LBUTTONDOWN = 0x805F;
inline constexpr UINT WM_PROFILE_MOUSEMOVE = 0x8060;
inline constexpr UINT WM_PROFILE_RBUTTONDOWN = 0x8061;

// The pens the profile views draw with (the views' tables of pens at creation and after
// SetColors).
struct ProfilePens {
  CPen surface; // the profile line
  CPen second;  // vertex ticks of the multi-surface views
  CPen dotted;  // the main surface's marked pieces
  // `surfaceWidth` 3 in the window, 2 on the button.
  void Create(int surfaceWidth);
  // colour for the surface pen, colour2 for the second pen, `dottedColour` for the dotted one.
  void SetColors(COLORREF colour, COLORREF colour2, COLORREF dottedColour);
};

class CProfileWnd : public CWnd {
public:
  // A text label: the caller's string (not copied; it must outlive the entry), its rectangle,
  // font, colour (kept; drawing uses the complementary colour of the background) and format.
  struct pw_text {
    int left, top, right, bottom;
    const CString* text;
    HFONT font;
    COLORREF colour;
    UINT format;
  };

  // The throttle's clock and period are seams for tests.
  explicit CProfileWnd(ViewClock clock = ViewSteadyMilliseconds, std::uint64_t periodMs = VIEW_REQUEST_PERIOD);
  ~CProfileWnd() override;

  // Throttled to one frame per 150 ms; `value` is kept and not read; the section runs along
  // `bearing` half the view's width either side of the position. A request inside the throttle
  // window, or one that finds the thread drawing, is kept as the pending view and drawn once at
  // the end of the window, so the last position always reaches the screen.
  void SetView(CMachine* machine, CGeoPoint& position, double value, double bearing, double scale,
               std::uint64_t flags);
  void SetSurfaceData(CGeoSurface* surface, CGeoSurfaceIterator* iterator);
  // Accepted without effect.
  void SetAsBuiltData(CGeoZGrid* grid, CGeoZGridIterator* iterator);
  void SetColors(COLORREF colour, COLORREF colour2);
  void SetMapBkColor(COLORREF colour);
  COLORREF GetMapBkColor() const;

  // Appends a label and returns its index; the window takes any number.
  int SetText(const CString* text, int x, int y, HFONT font, COLORREF colour, UINT format);
  void RemoveAllText();
  // Buttons placed over the window (raised to the top; the window does not draw them).
  void AddButton(VU21BitmapButton* button);
  void RemoveAllButtons();

  geo_nee WindowToWorld(POINT window);
  POINT WorldToWindow(const geo_nee& world);
  int MetersToPixels(double metres) const;
  double PixelsToMeters(int pixels) const;
  int ClipLine(int& x0, int& y0, int& x1, int& y1) const;
  int OutCode(int x, int y) const;
  void DrawWorldLine(CDC& dc, const geo_nee& a, const geo_nee& b);
  // The antenna mast of the implement (mast, base plate, housing) with the DC's pen and brush.
  void DrawAntennaMast(CDC& dc, double height);

  // What the last mouse message stored; the posted messages point at these.
  const POINT& MousePoint() const { return m_mousePoint; }
  const geo_nee& MouseWorldPoint() const { return m_mouseWorld; }
  const CViewDrawingThread& DrawingThread() const { return *m_thread; }
  CViewDrawingThread& DrawingThread() { return *m_thread; }
  const CViewBackBuffers& BackBuffers() const { return m_buffers; }

protected:
  virtual void CopySectionData();
  virtual void CalcSectionData(geo_nee& start, geo_nee& end);
  virtual void RenderSectionData(CDC& dc);

  // One cycle of the drawing thread: takes the pending request, computes the section for the
  // next cycle and renders the view into `dc`.
  void DrawCycle(CDC& dc, int width, int height);
  void RenderView(CDC& dc);
  // Ends the drawing thread after the frame in progress; derived windows call it first in their
  // destructors, so no frame runs their overrides while they are taken down.
  void StopDrawing();

  afx_msg int OnCreate(LPCREATESTRUCT create);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnRButtonDown(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()

  // Guards the pending and current view state, the surface pointers and the section pair.
  CCriticalSection m_viewLock;
  CGeo7PTrans m_bodyFrame;
  CGeo7PTrans m_implementFrame;
  CGeoSection m_drawnSection;
  CGeoSection m_workingSection;
  CGeo7PTrans m_viewTrans;
  CGeoSurface* m_surface = nullptr;
  CGeoSurfaceIterator* m_iterator = nullptr;
  POINT m_mousePoint{0, 0};
  geo_nee m_mouseWorld{0.0, 0.0, 0.0};
  std::atomic<double> m_scale{1.0};
  double m_pendingScale = 1.0;
  geo_nee m_position{0.0, 0.0, 0.0};
  geo_nee m_pendingPosition{0.0, 0.0, 0.0};
  double m_value = 0.0, m_pendingValue = 0.0;
  double m_bearing = 0.0, m_pendingBearing = 0.0;
  std::uint32_t m_flags = 0, m_pendingFlags = 0;
  std::uint32_t m_flagsHigh = 0, m_pendingFlagsHigh = 0;
  // Guards the pens and the background colour; held for a whole frame.
  CCriticalSection m_styleLock;
  COLORREF m_mapBkColor = 0;
  HWND m_parentWnd = nullptr;
  ProfilePens m_pens;
  CPen m_crossPen;
  CFont m_labelFont;
  CRect m_clientRect{0, 0, 0, 0};
  // The size of the frame being drawn (the back buffer's), under the view lock.
  int m_frameWidth = 0;
  int m_frameHeight = 0;
  CMachine* m_machine = nullptr;
  CMachine* m_pendingMachine = nullptr;
  CTypedPtrArray<CPtrArray, VU21BitmapButton*> m_buttons;
  CCriticalSection m_buttonLock;
  geo_nee m_pendingStart{0.0, 0.0, 0.0};
  geo_nee m_pendingEnd{0.0, 0.0, 0.0};
  CArray<pw_text> m_texts;
  CCriticalSection m_textLock;

  CViewBackBuffers m_buffers;
  std::unique_ptr<CViewDrawingThread> m_thread;

private:
  void DrawFrame();
  void TakeRequest(geo_nee& start, geo_nee& end);
  void DrawCross(CDC& dc);
  void DrawTexts(CDC& dc, COLORREF colour);
  void StoreMouse(CPoint point);
};

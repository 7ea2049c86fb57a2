// CProfileViewButton: the machine profile view (ProfileWnd.h) drawn on the face of a bitmap
// button: the machine's side and the surface's profile along the machine's drawing bearing, up to
// ten text labels, and the faces of the child buttons placed on it composited in. SetView (at most
// one frame per 150 ms) computes the section on the owner's thread; a lowest-priority drawing
// thread draws the face. The multi-surface button (MultiProfile.h) overrides the three section
// operations.
#pragma once

#include "pemrin/BitmapButton.h"
#include "morvath/Geo7PTrans.h"
#include "rigvane/views/ProfileWnd.h"
#include "rigvane/views/ViewDrawingThread.h"
#include "tessam/GeoSection.h"

#include <atomic>
#include <cstdint>
#include <memory>

class CGeoPoint;
class CGeoSurface;
class CGeoSurfaceIterator;
class CGeoZGrid;
class CGeoZGridIterator;
class CMachine;

class CProfileViewButton : public VU21BitmapButton {
public:
  static constexpr int kTextSlots = 10;

  // Built over the parent's control `id`; the throttle's clock and period are seams for tests.
  CProfileViewButton(CWnd* parent, UINT id, COLORREF face, ViewClock clock = ViewSteadyMilliseconds,
                     std::uint64_t periodMs = VIEW_REQUEST_PERIOD);
  ~CProfileViewButton() override;

  // Stops the drawing thread and releases the drawing objects; the destructor calls it.
  virtual void Destroy();

  // Throttled to one frame per 150 ms; a request held back is drawn once at the end of the
  // window with its own section. The section runs along the machine's drawing bearing.
  void SetView(CMachine* machine, CGeoPoint& position, double scale, std::uint64_t flags);
  void SetSurfaceData(CGeoSurface* surface, CGeoSurfaceIterator* iterator);
  // Accepted without effect.
  void SetAsBuiltData(CGeoZGrid* grid, CGeoZGridIterator* iterator);
  void SetColors(COLORREF colour, COLORREF colour2);

  // Takes the first free of the ten slots and returns its index; -1 when all are in use.
  int SetText(const CString* text, int x, int y, HFONT font, COLORREF colour, UINT format);
  void RemoveAllText();

  geo_nee WindowToWorld(POINT window);
  POINT WorldToWindow(const geo_nee& world);
  int MetersToPixels(double metres) const;
  double PixelsToMeters(int pixels) const;
  int ClipLine(int& x0, int& y0, int& x1, int& y1) const;
  int OutCode(int x, int y) const;
  void DrawWorldLine(CDC& dc, const geo_nee& a, const geo_nee& b);

  // The child buttons whose faces are composited in; guarded by a lock of their own, since the
  // drawing thread walks the list while the owner changes it.
  void AddButton(VU21BitmapButton* button) override;
  void RemoveAllButtons() override;

  const CViewDrawingThread& DrawingThread() const { return *m_thread; }
  CViewDrawingThread& DrawingThread() { return *m_thread; }

protected:
  virtual void CopySectionData();
  virtual void CalcSectionData(geo_nee& start, geo_nee& end);
  virtual void RenderSectionData(CDC& dc);

  // One frame of the drawing thread.
  void DrawFrame();
  void RenderView(CDC& dc);

  CCriticalSection m_viewLock;
  CCriticalSection m_textLock;
  CCriticalSection m_childLock;
  CGeoSection m_drawnSection;
  CGeoSection m_workingSection;
  CGeo7PTrans m_viewTrans;
  CGeoSurface* m_surface = nullptr;
  CGeoSurfaceIterator* m_iterator = nullptr;
  // Guards the pens; held for a whole frame.
  CCriticalSection m_styleLock;
  ProfilePens m_pens;
  CProfileWnd::pw_text m_texts[kTextSlots] = {};
  int m_textCount = 0;
  std::atomic<double> m_scale{25.0};
  geo_nee m_position{0.0, 0.0, 0.0};
  geo_nee m_pendingPosition{0.0, 0.0, 0.0};
  geo_nee m_pendingStart{0.0, 0.0, 0.0};
  geo_nee m_pendingEnd{0.0, 0.0, 0.0};
  // Set when a request was held back: the drawing thread computes its section before drawing.
  bool m_sectionStale = false;
  // Current (the frame's) and pending (the last request's) flags and machine.
  std::uint32_t m_flags = 0, m_pendingFlags = 0;
  std::uint32_t m_flagsHigh = 0;
  CMachine* m_machine = nullptr;
  CMachine* m_pendingMachine = nullptr;
  int m_pendingWidth = 0;
  int m_pendingHeight = 0;
  // The face size of the frame being drawn, under the view lock.
  int m_frameWidth = 0;
  int m_frameHeight = 0;
  std::unique_ptr<CViewDrawingThread> m_thread;

private:
  void TakeRequest();
  void DrawTexts(CDC& dc);
  void CompositeChildButtons(CDC& dc);
};

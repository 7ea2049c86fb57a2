// CBullseyeViewButton: a touch button whose face shows a small plan bullseye view of the machine
// around a target. The window centre is the target, a crosshair marks it, and the machine draws
// itself relative to it at the chosen scale (pixels per metre). Frames are drawn on the views'
// low-priority drawing thread (CViewDrawingThread, at most one per 150 ms, the first window
// starting at construction) into the button's face bitmap; the overlay buttons added to the
// base button are composed on top and shown with the bullseye behind their icons.
//
// The current scale, which the coordinate conversions read on the caller's thread while the
// drawing thread writes it, is atomic.
#pragma once

#include "morvath/Geo7PTrans.h"
#include "pemrin/BitmapButton.h"
#include "rigvane/views/ViewDrawingThread.h"

#include <atomic>
#include <cstdint>
#include <mutex>

class CMachine;

class CBullseyeViewButton : public VU21BitmapButton {
public:
  CBullseyeViewButton(CWnd* parent, UINT id, COLORREF face);
  // The same on another clock and throttle period (tests).
  CBullseyeViewButton(CWnd* parent, UINT id, COLORREF face, ViewClock clock, std::uint64_t periodMs);
  ~CBullseyeViewButton() override;

  // Ignored inside 150 ms of the last accepted call (put off to the window's end); else records
  // the machine, scale and flags and wakes the drawing thread.
  void SetView(CMachine* machine, double scale, std::uint64_t flags);
  double PixelsToMeters(int pixels) const;
  int MetersToPixels(double metres) const;
  // Window point of (x, y) metres from the target, y positive downwards; rounded, held inside
  // the int range.
  void WorldToWindow(double x, double y, POINT& out) const;
  // Stops the drawing thread and frees the drawing objects; the destructor calls it.
  virtual void Destroy();

  double CurrentScale() const { return m_scale.load(); }
  const CViewDrawingThread& DrawingThread() const { return m_thread; }
  int FaceWidth() { return Rect().Width() - 2; }
  int FaceHeight() { return Rect().Height() - 2; }

protected:
  // Draws one frame into the face bitmap.
  virtual void RenderView();

private:
  void DrawFrame();
  void ComposeOverlays(CDC& dc);

  std::mutex m_lock; // the pending and current view values
  std::atomic<double> m_scale{25.0};
  double m_pendingScale = 25.0;
  std::uint64_t m_flags = 0;
  std::uint64_t m_pendingFlags = 0;
  CMachine* m_machine = nullptr;
  CMachine* m_pendingMachine = nullptr;
  CGeo7PTrans m_trans;
  CPen m_pen;
  CViewDrawingThread m_thread; // last: it starts at construction and stops first
};

// CScrollingDistanceIndicatorButton: the base of the indicator buttons that show how far a machine
// is from its target. It holds the value, the target (point) offset, the dead band and the visible
// extent, converts between metres and pixels and owns a low-priority render thread, so that a data
// thread can ask for a picture without waiting for it. Pictures go into the base button's
// off-screen bitmap; the owner repaints the window when it wants them on screen.
#pragma once

#include "pemrin/BitmapButton.h"

#include <atomic>
#include <functional>
#include <memory>

class CIndicatorRenderThread;
class CQuantityUnits;

class CScrollingDistanceIndicatorButton : public VU21BitmapButton {
public:
  // The value of a parameter that was never set (compared exactly).
  static constexpr double Unset = 2e-308;
  // Drawing options.
  static constexpr unsigned short RenderOnThread = 0x0002; // render on the render thread
  static constexpr unsigned short SwapColours = 0x0100;    // exchange above- and below-target colours
  static constexpr unsigned short ArrowMode = 0x0200;      // arrows instead of the scrolling scale
  // The shortest time between two accepted draws of the throttled variants.
  static constexpr DWORD ThrottleMs = 150;

  // The two reserved arguments are accepted and ignored.
  CScrollingDistanceIndicatorButton(CWnd* parent, UINT id, CQuantityUnits* units, UINT reserved,
                                    unsigned long pointSize, unsigned long face, unsigned long background,
                                    unsigned long frame, bool reservedFlag);
  ~CScrollingDistanceIndicatorButton() override;

  // Stores the four parameters (not the flags) and renders, on the render thread with
  // RenderOnThread, else on the caller's thread.
  void Draw(double value, double pointOffset, double extents, double deadBand, unsigned short flags);

  virtual void SetExtents(double extents) { m_extents = extents; }
  virtual double GetExtents() { return m_extents; }
  virtual void SetDeadBand(double deadBand) { m_deadBand = deadBand; }
  virtual double GetDeadBand() { return m_deadBand; }
  virtual void SetPointOffset(double offset) { m_pointOffset = offset; }
  virtual double GetPointOffset() { return m_pointOffset; }
  virtual double GetSetPointOffset() { return m_pointOffset; }
  virtual void SetFlags(unsigned short flags) { m_flags = flags; }
  virtual double GetFlags() { return m_flags; }

  // The millisecond clock of the throttle (GetTickCount unless a test gives another).
  void SetTickSource(std::function<DWORD()> ticks) { m_ticks = std::move(ticks); }
  double GetValue() const { return m_value; }

  // A pixel coordinate computed in floating point, truncated toward zero and kept far inside the
  // int range (values off any screen, such as a bound far from the bar); 0 for not-a-number.
  static int TruncatedPixel(double pixels);

protected:
  virtual void Render() {}
  // Metres to pixels at the current scale, truncated toward zero; 0 without a scale.
  int Meters2Pixels(double metres) const;
  double Pixels2Meters(int pixels) const;
  void KillRenderThread();
  CIndicatorRenderThread& RenderThread() { return *m_renderThread; }
  // The throttle of the variants: false for a call less than ThrottleMs after the last accepted
  // one (which it then ignores), else records the call as accepted.
  bool AcceptDraw();
  // Renders now, or asks the render thread to.
  void RenderNowOrLater(unsigned short flags);
  // Width and height of the button.
  int Width() { return Rect().Width(); }
  int Height() { return Rect().Height(); }

  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()

  CQuantityUnits* m_units = nullptr;
  CPen m_minorTickPen;
  CPen m_majorTickPen;
  CFont m_scaleFont;
  std::atomic<DWORD> m_lastDrawTime{0};
  // Parameters shared with the render thread and with callers of the accessors.
  std::atomic<double> m_metresPerPixel{0.0};
  std::atomic<double> m_value{Unset};
  std::atomic<double> m_pointOffset{Unset};
  std::atomic<double> m_deadBand{Unset};
  std::atomic<double> m_extents{Unset};
  std::atomic<unsigned short> m_flags{0};
  int m_majorTickFrom = 0;
  int m_majorTickTo = 0;
  int m_minorTickFrom = 0;
  int m_minorTickTo = 0;

private:
  std::function<DWORD()> m_ticks;
  std::unique_ptr<CIndicatorRenderThread> m_renderThread;
};

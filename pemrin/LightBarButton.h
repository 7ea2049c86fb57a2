// CLightBarButton: an on-screen light bar, a horizontal bar with a green centre, an orange band
// around it and red ends, on which a white ball shows the machine's sideways offset from its line
// (to the right for a positive offset). A low-priority thread draws it into the base button's
// off-screen bitmap, and optionally invalidates the window so that it shows at once.
#pragma once

#include "pemrin/BitmapButton.h"

#include <atomic>
#include <memory>

class CIndicatorRenderThread;

class CLightBarButton : public VU21BitmapButton {
public:
  static constexpr double Unset = 2e-308;

  CLightBarButton(CWnd* parent, UINT id);
  ~CLightBarButton() override;

  // Stores the view and asks the render thread to draw it; never draws on the caller's thread.
  void SetView(double offset, double pixelsPerMetre, int invalidate);

protected:
  int MetersToPixels(double metres) const;
  void RenderView();
  CIndicatorRenderThread& RenderThread() { return *m_renderThread; }

  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()

private:
  std::atomic<double> m_pixelsPerMetre{25.0};
  std::atomic<double> m_offset{Unset};
  std::atomic<int> m_invalidate{0};
  std::unique_ptr<CIndicatorRenderThread> m_renderThread;
};

#include "pemrin/DensityOverviewRenderer.h"
#include "pemrin/tests/DialogTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

constexpr COLORREF kPanel = RGB(16, 16, 16);
constexpr COLORREF kBlank = RGB(0, 128, 0);
constexpr int kW = 300, kH = 400;

// A screen-compatible picture the panel is drawn into.
class Canvas {
public:
  Canvas()
  {
    CClientDC screen(nullptr);
    m_dc.CreateCompatibleDC(&screen);
    m_bitmap.CreateCompatibleBitmap(&screen, kW, kH);
    m_old = m_dc.SelectObject(&m_bitmap);
    m_dc.FillSolidRect(0, 0, kW, kH, kBlank);
  }
  ~Canvas() { m_dc.SelectObject(m_old); }
  CDC& Dc() { return m_dc; }
  COLORREF At(int x, int y) { return m_dc.GetPixel(x, y); }
  int Count(COLORREF c, const CRect& r)
  {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        n += At(x, y) == c;
    return n;
  }
  // The last row of column x in the panel's colour.
  int PanelBottom(int x)
  {
    int last = -1;
    for (int y = 0; y < kH; ++y)
      if (At(x, y) == kPanel)
        last = y;
    return last;
  }

private:
  CDC m_dc;
  CBitmap m_bitmap;
  CBitmap* m_old = nullptr;
};

XMLAsphaltCompactor Record(std::vector<std::pair<CString, bool>> overlay)
{
  XMLAsphaltCompactor r;
  r.overlayEntries = std::move(overlay);
  for (auto& [q, settings] : r.quantities) {
    settings.inputUnits = 1;
    settings.displayUnits = 1;
  }
  return r;
}

class IndicatorOverview : public dlgtest::DialogFixture {};

TEST_F(IndicatorOverview, NoOverlayDrawsNothing)
{
  CDensityOverviewRenderer renderer;
  Canvas canvas;
  renderer.Render(canvas.Dc(), CRect(0, 0, kW, kH));
  renderer.SetXML(Record({{L"Stiffness", false}, {L"NoSuchQuantity", true}}));
  for (int q = ACQ_STIFFNESS; q <= ACQ_PASS_COUNT; ++q)
    EXPECT_FALSE(renderer.NeedsData(static_cast<AsphaltCompactorQuantity>(q)));
  renderer.Render(canvas.Dc(), CRect(0, 0, kW, kH));
  EXPECT_EQ(canvas.Count(kBlank, CRect(0, 0, kW, kH)), kW * kH);
}

TEST_F(IndicatorOverview, OutOfBoundsValuesAreRedAndTheAreaLimitsThePanel)
{
  CDensityOverviewRenderer renderer;
  renderer.SetXML(Record({{L"Stiffness", true}, {L"Temperature", true}, {L"PassCount", true}}));
  EXPECT_TRUE(renderer.NeedsData(ACQ_STIFFNESS));
  EXPECT_TRUE(renderer.NeedsData(ACQ_PASS_COUNT));
  EXPECT_FALSE(renderer.NeedsData(ACQ_SPEED));
  renderer.SetQuantityValue<ACQ_STIFFNESS>(42.0, true);
  renderer.SetQuantityValid<ACQ_STIFFNESS>(true);
  renderer.SetQuantityValue<ACQ_TEMPERATURE>(180.0, false);
  renderer.SetQuantityValid<ACQ_TEMPERATURE>(true);
  renderer.SetQuantityValue<ACQ_PASS_COUNT>(3u, true);
  renderer.SetQuantityValid<ACQ_PASS_COUNT>(true);
  renderer.SetQuantitySupported<ACQ_SPEED>(true); // no display shown: nothing happens

  Canvas canvas;
  renderer.Render(canvas.Dc(), CRect(20, 10, kW, kH));
  // The panel starts at the area's left edge and is 140 pixels wide.
  EXPECT_EQ(canvas.At(20 + 60, 10 + 7), kPanel);
  EXPECT_EQ(canvas.At(20 + 140, 30), kBlank);
  const int full = canvas.PanelBottom(20 + 60);
  ASSERT_GT(full, 100);
  // Red only in the second entry (temperature out of bounds); labels stay white.
  const int entry = (full - 10 - 7 + 5) / 3;
  EXPECT_EQ(canvas.Count(RGB(255, 0, 0), CRect(20, 10, 160, 10 + 7 + entry)), 0);
  EXPECT_GT(canvas.Count(RGB(255, 0, 0), CRect(20, 10 + 7 + entry, 160, 10 + 7 + 2 * entry)), 0);
  EXPECT_GT(canvas.Count(RGB(255, 255, 255), CRect(20, 10, 160, 10 + 30)), 0);

  // An area too low for all three ends the panel after the entries that fit.
  Canvas low;
  renderer.Render(low.Dc(), CRect(20, 10, kW, 10 + 7 + 2 * entry + 10));
  const int shorter = low.PanelBottom(20 + 60);
  EXPECT_LT(shorter, full);
  EXPECT_GT(shorter, 10 + entry);
  // Bounds take the place of the rectangle passed in, unless all zero.
  Canvas moved;
  renderer.SetBounds(CRect(100, 0, 300, 400));
  renderer.Render(moved.Dc(), CRect(0, 0, kW, kH));
  EXPECT_EQ(moved.At(60, 7), kBlank);
  EXPECT_EQ(moved.At(160, 7), kPanel);
  renderer.SetBounds(CRect(0, 0, 0, 0));
}

TEST_F(IndicatorOverview, SetXMLWaitsForADrawingRender)
{
  // Replacing the displays while another thread draws them must not free them under it.
  CDensityOverviewRenderer renderer;
  renderer.SetXML(Record({{L"Stiffness", true}, {L"Speed", true}}));
  std::atomic<bool> stop{false};
  std::thread painter([&] {
    Canvas canvas;
    while (!stop)
      renderer.Render(canvas.Dc(), CRect(0, 0, kW, kH));
  });
  for (int i = 0; i <= 50; ++i) {
    renderer.SetXML(Record({{L"Stiffness", true}, {L"Speed", i % 2 == 0}}));
    renderer.SetQuantityValue<ACQ_SPEED>(i, true);
  }
  stop = true;
  painter.join();
  EXPECT_TRUE(renderer.NeedsData(ACQ_SPEED));
}

} // namespace

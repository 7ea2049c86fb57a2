#include "IndicatorTestSupport.h"

#include "pemrin/DensityIndicatorButton.h"

#include <memory>

using namespace dlgtest;
using namespace indicator_test;

namespace {

constexpr COLORREF kFace = RGB(40, 40, 40);
constexpr COLORREF kAbove = RGB(255, 0, 0);
constexpr COLORREF kBelow = RGB(0, 0, 255);
constexpr COLORREF kInRange = RGB(153, 255, 0);

class IndicatorDensity : public DialogFixture {
protected:
  void SetUp() override
  {
    DialogFixture::SetUp();
    m_dialog = Open(IDD_INDICATORS);
    m_bar = std::make_unique<CDensityIndicatorButton>(m_dialog, IDC_TALL_INDICATOR, CQuantityUnits::Instance(), 0,
                                                      100, kFace, V21_TRANSPARENT_COLOR, RGB(255, 255, 255), false);
    m_bar->SetTickSource(m_ticks.Source());
    m_info = XMLAsphaltCompactor().quantities[ACQ_STIFFNESS];
  }
  void TearDown() override
  {
    m_bar.reset();
    DialogFixture::TearDown();
  }
  void Show(double density, bool supported = true, bool valid = true)
  {
    m_bar->SetDensityInfo(m_info);
    m_bar->SetDensity(density);
    m_bar->SetDensitySupported(supported);
    m_bar->SetDensityValid(valid);
    m_ticks.now += 1000;
    m_bar->Draw(false);
  }
  // The colour of the bar's middle column at row y.
  COLORREF At(int y) { return BitmapPixel(*m_bar, m_bar->Rect().Width() / 2, y); }
  int H() { return m_bar->Rect().Height(); }
  // Rows of the scale's labels: white text pixels left of the ticks.
  int TextPixels()
  {
    int n = 0;
    const int w = m_bar->Rect().Width();
    // Inside the outline.
    for (int y = 2; y < H() - 4; ++y)
      for (int x = 28; x < w - w / 5 - 8; ++x)
        if (BitmapPixel(*m_bar, x, y) == RGB(255, 255, 255))
          ++n;
    return n;
  }

  CSampleDlg* m_dialog = nullptr;
  std::unique_ptr<CDensityIndicatorButton> m_bar;
  XMLAsphaltCompactorQuantity m_info;
  ManualTicks m_ticks;
};

TEST_F(IndicatorDensity, ZonesFollowTheBounds)
{
  // Range 20 around 50: the bar shows 60 at the top down to 40 at the bottom.
  m_info.upperBoundEnabled = true;
  m_info.upperBound = 55; // a quarter from the top
  m_info.lowerBoundEnabled = true;
  m_info.lowerBound = 45; // a quarter from the bottom
  Show(50);
  EXPECT_EQ(At(H() / 8), kAbove);
  EXPECT_EQ(At(H() / 2 + 20), kInRange) << "below the pointer";
  EXPECT_EQ(At(H() - H() / 8), kBelow);
  EXPECT_GT(TextPixels(), 0) << "a labelled scale";

  // Both bounds disabled: all in range.
  m_info.upperBoundEnabled = m_info.lowerBoundEnabled = false;
  Show(50);
  EXPECT_EQ(At(H() / 8), kInRange);
  EXPECT_EQ(At(H() - H() / 8), kInRange);

  // DisplayRange 0 means 20; 10 halves the span, so the bounds move out to the edges.
  m_info.upperBoundEnabled = m_info.lowerBoundEnabled = true;
  m_info.displayRange = 8; // 54 to 46: both bounds off the bar
  Show(50);
  EXPECT_EQ(At(H() / 8), kInRange);
  EXPECT_EQ(At(H() - H() / 8), kInRange);
}

TEST_F(IndicatorDensity, BarsBeyondABoundAreWhollyInItsZone)
{
  m_info.upperBoundEnabled = true;
  m_info.upperBound = 10; // below the bar's bottom
  Show(50);
  EXPECT_EQ(At(5), kAbove);
  EXPECT_EQ(At(H() - 10), kAbove);
  // With a lower bound above the top as well, the lower bound decides.
  m_info.lowerBoundEnabled = true;
  m_info.lowerBound = 90;
  Show(50);
  EXPECT_EQ(At(5), kBelow);
  EXPECT_EQ(At(H() - 10), kBelow);
}

TEST_F(IndicatorDensity, NoDataPictureWithoutSupportOrValidity)
{
  for (const auto& [supported, valid] : {std::pair{true, false}, std::pair{false, true}}) {
    Show(50, supported, valid);
    EXPECT_EQ(At(H() / 8), kFace);
    EXPECT_EQ(At(H() - H() / 8), kFace);
    EXPECT_EQ(BitmapPixel(*m_bar, 4, (H() - 2) / 2), RGB(0, 0, 0)) << "the pointer";
    EXPECT_EQ(TextPixels(), 0) << "no scale";
  }
}

TEST_F(IndicatorDensity, LabelsStayInsideTheBar)
{
  // Every label's white pixels lie fully inside the bar: no label is cut by an edge.
  for (double density : {50.0, 50.5, 49.95, 1e300, -3.0}) {
    Show(density);
    const int w = m_bar->Rect().Width();
    for (int x = 28; x < w - w / 5 - 8; ++x) {
      EXPECT_NE(BitmapPixel(*m_bar, x, 0), RGB(255, 255, 255)) << density;
      EXPECT_NE(BitmapPixel(*m_bar, x, H() - 3), RGB(255, 255, 255)) << density;
    }
  }
}

TEST_F(IndicatorDensity, FreeSideOfTheParent)
{
  CRect client;
  m_dialog->GetClientRect(&client);
  const CRect free = m_bar->UnobscuredParentRect();
  CRect button;
  m_bar->GetWindowRect(&button);
  m_dialog->ScreenToClient(&button);
  EXPECT_EQ(free.left, button.right) << "a button at the left leaves the right side";
  EXPECT_EQ(free.right, client.right);
  EXPECT_EQ(free.top, client.top);
}

} // namespace

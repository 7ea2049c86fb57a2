// Where each elevation and slope button draws its automatic-control badge, on every button shape:
// small, large, large and wide, and wide again after being made small (the wide flag is not
// recomputed then). Each button says on which shapes the badge shows, at which inset from the
// bottom-right corner, and whether the auto-bad flag replaces the AUTO picture. The check reads the
// AUTO picture's yellow lettering back from the face bitmap at the expected place.
#include "pemvis/AsphaltCompactorButton.h"
#include "pemvis/FenmarlElevationControlButton.h"
#include "pemvis/HobriskElevationControlButton.h"
#include "pemvis/LaserElevationControlButton.h"
#include "pemvis/Navitronic2DElevationControlButton.h"
#include "pemvis/SlopeControlButton.h"
#include "pemvis/TSElevationControlButton.h"
#include "pemvis/tests/FixedUnits.h"
#include "pemvis/tests/SensorTestSupport.h"

#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace badgetest {

using sensortest::BitmapPixel;

enum class Shows { AnySize, Large, LargeOrWide };

enum class Shape { Small, Large, LargeWide, WideMadeSmall };

const char* Name(Shape s)
{
  switch (s) {
  case Shape::Small:
    return "small";
  case Shape::Large:
    return "large";
  case Shape::LargeWide:
    return "large and wide";
  case Shape::WideMadeSmall:
    return "wide made small";
  }
  return "?";
}

// The AUTO picture's yellow pixels, relative to its top-left corner, and its size.
struct AutoPicture {
  std::vector<std::pair<int, int>> yellow;
  int width = 0;
  int height = 0;
};

AutoPicture LoadAutoPicture()
{
  AutoPicture p;
  CBitmap badge;
  if (!badge.LoadBitmap(IDB_SENSOR_AUTO))
    return p;
  BITMAP bm{};
  badge.GetBitmap(&bm);
  p.width = bm.bmWidth;
  p.height = bm.bmHeight;
  CDC mem;
  mem.CreateCompatibleDC(nullptr);
  CBitmap* old = mem.SelectObject(&badge);
  for (int y = 0; y < bm.bmHeight; ++y)
    for (int x = 0; x < bm.bmWidth; ++x)
      if (mem.GetPixel(x, y) == RGB(255, 255, 0))
        p.yellow.emplace_back(x, y);
  mem.SelectObject(old);
  return p;
}

// How a button of one kind is made, switched to automatic control and drawn.
struct Kind {
  const char* name;
  Shows shows;
  int insetX, insetY;
  bool testsAutoBad;
  std::function<std::unique_ptr<CSensorButton>(CWnd*, UINT)> make;
  std::function<void(CSensorButton&)> engage;                  // display auto and auto on
  std::function<void(CSensorButton&)> draw = nullptr;          // null: the render message
};

template <class Button> std::function<std::unique_ptr<CSensorButton>(CWnd*, UINT)> Maker()
{
  return [](CWnd* parent, UINT id) { return std::make_unique<Button>(parent, id); };
}

void EngageBase(CSensorButton& b)
{
  b.UpdateCommsStatus(true);
  b.UpdateDisplayAuto(true);
  b.UpdateAuto(true);
}

class BadgePlacement : public sensortest::SensorFixture {
protected:
  std::unique_ptr<CSensorButton> Make(const Kind& k, Shape shape)
  {
    const int wideWidth = HostClientWidth() / 2 + 20;
    int w = 220, h = 60, x = 10;
    if (shape == Shape::Small)
      w = 120, h = 40;
    else if (shape == Shape::LargeWide || shape == Shape::WideMadeSmall)
      w = wideWidth, h = 90, x = 0;
    auto b = k.make(Host(), Placeholder(x, 10, w, h));
    b->SetTickSource(m_clock.Source());
    if (shape == Shape::WideMadeSmall)
      b->SetSize(true);
    sensortest::Pump();
    return b;
  }

  // Draws the face twice, 2.5 s apart, so the second drawing is past any warning text's turn.
  void Draw(const Kind& k, CSensorButton& b)
  {
    for (int turn = 0; turn < 2; ++turn) {
      m_clock.Set(m_at += 2500);
      if (k.draw) {
        k.draw(b);
        continue;
      }
      const unsigned before = b.RenderCount();
      b.Update();
      ASSERT_TRUE(sensortest::PumpUntil([&] { return b.RenderCount() > before; }));
    }
  }

  // The yellow pixels on the whole face: how many there are, and whether each is one of the AUTO
  // picture's yellow pixels at the place the button's inset gives. Content drawn later may cover
  // part of the lettering (on small faces the value text does), so the count is not the picture's.
  struct Yellow {
    size_t count = 0;
    bool allInPlace = true;
  };
  Yellow YellowOnFace(const Kind& k, CSensorButton& b, const AutoPicture& p)
  {
    const CRect r = b.Rect();
    const int left = r.Width() - p.width - k.insetX;
    const int top = r.Height() - p.height - k.insetY;
    std::set<std::pair<int, int>> mask;
    for (const auto& [x, y] : p.yellow)
      mask.emplace(left + x, top + y);
    Yellow found;
    for (int y = 0; y < r.Height(); ++y)
      for (int x = 0; x < r.Width(); ++x)
        if (BitmapPixel(b, x, y) == RGB(255, 255, 0)) {
          ++found.count;
          found.allInPlace = found.allInPlace && mask.count({x, y}) == 1;
        }
    return found;
  }

  sensortest::TestClock m_clock{1000000};
  DWORD m_at = 1000000;
  pemvistest::FixedUnits m_units;
};

std::vector<Kind> Kinds()
{
  const auto engageFenmarl = [](CSensorButton& b) {
    auto& f = static_cast<CFenmarlElevationControlButton&>(b);
    f.UpdateCommsStatus(true);
    f.UpdateDisplayAuto(true);
    f.UpdateAuto(true);
  };
  const auto drawFenmarl = [](CSensorButton& b) { static_cast<CFenmarlElevationControlButton&>(b).Update(true); };
  return {
      {"laser", Shows::AnySize, 7, 7, false, Maker<CLaserElevationControlButton>(), EngageBase},
      {"Fenmarl", Shows::Large, 10, 5, false, Maker<CFenmarlElevationControlButton>(), engageFenmarl, drawFenmarl},
      {"Hobrisk", Shows::LargeOrWide, 7, 7, true, Maker<CHobriskElevationControlButton>(), EngageBase},
      {"Navitronic 2D", Shows::AnySize, 7, 7, false, Maker<CNavitronic2DElevationControlButton>(), EngageBase},
      {"sonic", Shows::AnySize, 7, 7, false, Maker<CSonicElevationControlButton>(), EngageBase},
      {"asphalt compactor", Shows::Large, 7, 7, false, Maker<CAsphaltCompactorButton>(), EngageBase},
      {"total station", Shows::Large, 7, 7, false, Maker<CTSElevationControlButton>(), EngageBase},
      {"slope", Shows::AnySize, 7, 7, true, Maker<CSlopeControlButton>(), EngageBase},
  };
}

bool Expected(Shows shows, const CSensorButton& b)
{
  switch (shows) {
  case Shows::AnySize:
    return true;
  case Shows::Large:
    return b.IsLarge();
  case Shows::LargeOrWide:
    return b.IsLarge() || b.IsWide();
  }
  return false;
}

} // namespace badgetest

using namespace badgetest;

TEST_F(BadgePlacement, EachButtonDrawsTheAutoBadgeOnTheShapesItNames)
{
  const AutoPicture picture = LoadAutoPicture();
  ASSERT_GT(picture.yellow.size(), 20u);
  for (const Kind& k : Kinds()) {
    for (Shape shape : {Shape::Small, Shape::Large, Shape::LargeWide, Shape::WideMadeSmall}) {
      auto b = Make(k, shape);
      k.engage(*b);
      Draw(k, *b);
      const bool expected = Expected(k.shows, *b);
      const Yellow yellow = YellowOnFace(k, *b, picture);
      EXPECT_TRUE(yellow.allInPlace) << k.name << ", " << Name(shape);
      if (expected)
        EXPECT_GE(yellow.count, picture.yellow.size() / 4) << k.name << ", " << Name(shape);
      else
        EXPECT_EQ(yellow.count, 0u) << k.name << ", " << Name(shape);
    }
  }
}

TEST_F(BadgePlacement, AutoBadReplacesTheAutoPictureOnlyWhereTheButtonTestsIt)
{
  const AutoPicture picture = LoadAutoPicture();
  for (const Kind& k : Kinds()) {
    if (k.shows == Shows::Large && k.draw)
      continue; // the Fenmarl face keeps its own flags and has no auto-bad state
    auto b = Make(k, Shape::Large);
    k.engage(*b);
    b->UpdateAutoBad(true);
    Draw(k, *b);
    const Yellow yellow = YellowOnFace(k, *b, picture);
    EXPECT_TRUE(yellow.allInPlace) << k.name;
    if (k.testsAutoBad)
      EXPECT_EQ(yellow.count, 0u) << k.name;
    else
      EXPECT_GE(yellow.count, picture.yellow.size() / 4) << k.name;
  }
}

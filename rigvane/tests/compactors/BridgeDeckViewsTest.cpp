// The bridge-deck finisher in the views and on its diagnostics tab: the plan's sensor and deck
// point crosses at their window points, the section's body and rollers, and the tab's columns
// and check box (on a headless display, with real clicks).
#include "rigvane/compactors/BridgeDeck.h"

#include "dovrel/implement/Screed.h"
#include "dovrel/machine_controllers/GomacoGPlus.h"
#include "dovrel/propulsion/4Track.h"
#include "morvath/Geo7PTrans.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "pemrin/machinefile/XMLSensorRecords.h"
#include "pemrin/tests/DialogTestSupport.h"
#include "rigvane/compactors/BridgeDeckDiagnosticsDlg.h"
#include "rigvane/tests/pavers/DualPaverTestSupport.h"
#include "rigvane/tests/support/MachineDrawingTestSupport.h"
#include "zentha/GeoTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace bridgedeckviewstest {

constexpr COLORREF kBackground = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr COLORREF kDarkGrey = RGB(80, 80, 80);
constexpr COLORREF kFill = RGB(240, 175, 0);

std::unique_ptr<CXMLMachineFile> DeckFile()
{
  auto file = std::make_unique<CXMLMachineFile>();
  file->NewDocument();
  XMLMachine header;
  header.Type = CBridgeDeck::StaticIdentifier();
  header.Name = L"Deck 2";
  header.CurrentSensorType = L"TotalStation";
  header.CurrentSensorInput = L"None";
  header.CurrentPositionInput = L"Dostrel-SLR4";
  header.CurrentControlType = L"Gomaco G+";
  file->CreateHeader(header);
  XMLPropulsion propulsion;
  propulsion.Type = C4Track::StaticIdentifier();
  file->CreateRecord(propulsion);
  XMLImplement screed;
  screed.Name = CScreed::StaticIdentifier();
  screed.Type = CScreed::StaticIdentifier();
  screed.Length = 6.0;
  file->CreateRecord(screed);
  return file;
}

// A screed whose right frame the test may take away.
class FrameScreed : public CScreed {
public:
  explicit FrameScreed(CXMLMachineFile& file) : CScreed(CScreed::StaticIdentifier(), file) {}
  CGeo7PTrans* RightTrans() override { return withoutRight ? nullptr : CScreed::RightTrans(); }
  bool withoutRight = false;
};

// The Gomaco G+ that keeps every elevation-at-zero-velocity flag it is given.
class FlagGPlus : public CGomacoGPlus {
public:
  using CGomacoGPlus::CGomacoGPlus;
  void SetElevation0WhenVelocity0(bool on) override
  {
    flags.push_back(on);
    CGomacoGPlus::SetElevation0WhenVelocity0(on);
  }
  std::vector<bool> flags;
};

class ViewDeck : public CBridgeDeck {
public:
  using CBridgeDeck::CBridgeDeck;
  using CBridgeDeck::UseController;
  void UseSensor(CPositionSensor* sensor)
  {
    m_positionSensors.assign(1, sensor);
    SetPrimary(sensor);
  }
  // A screed of the test's in place of the deck's own (the deck owns it).
  void UseScreed(CScreed* screed)
  {
    delete m_screed;
    m_screed = screed;
    m_implement = screed;
    screed->m_bElev0Vel0 = false;
    if (m_controller)
      screed->SetControlInterface(m_controller);
  }
};

class BridgeDeckViews : public testing::Test {
protected:
  void SetUp() override
  {
    platform::gui::UseHeadlessDisplay(1024, 768);
    file = DeckFile();
    deck = std::make_unique<ViewDeck>(L"Deck 2", *file);
    deck->UpdateParametersFromXML(*file);
    deck->DontSaveXML(); // the tab's end saves the file: there is none here
    gplus = new FlagGPlus(*file);
    deck->UseController(std::unique_ptr<CGomacoGPlus>(gplus));
    sensor = std::make_unique<pavertest::FixedReceiver>(L"Implement Middle", *file, deck->PositionEvent());
  }
  void TearDown() override
  {
    if (deck)
      deck->UseSensor(nullptr);
    deck.reset();
    dlgtest::Pump();
  }

  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<ViewDeck> deck;
  FlagGPlus* gplus = nullptr;
  std::unique_ptr<pavertest::FixedReceiver> sensor;
};

TEST_F(BridgeDeckViews, ThePlanDrawsAReceiversCrossInRedAndTheConfiguredDeckPointsInYellow)
{
  // The screed's frame 100 m north and 200 m east of the grid's origin; the view centred there.
  deck->Screed()->Trans() = CGeo7PTrans(200.0, 100.0, 10.0);
  sensor->valid = true;
  sensor->position.SetGrid(96.0, 197.0, 10.0);
  deck->UseSensor(sensor.get());
  gplus->SetShowBridgeDeckPOIs(true);
  gplus->SetBridgeDeckPoint(0, 0.0, 0.5); // configured by its Y alone
  gplus->SetBridgeDeckPoint(1, 0.0, 0.0); // not configured
  gplus->SetBridgeDeckPoint(2, 3.0, -2.0);
  drawtest::Canvas canvas(400, 400, kBackground);
  drawtest::PlanView view = drawtest::PlanViewAt(100.0, 200.0, 20.0, 200, 200);
  deck->DrawPlanToDC(canvas.Dc(), kBackground, &drawtest::PlanView::Map, &view);

  // The receiver's cross: 10 pixels either side of its window point (each stroke ends short of its
  // last pixel, as lines do).
  POINT at{};
  CGeoPoint position(96.0, 197.0, 10.0);
  drawtest::PlanView::Map(&view, position, nullptr, at);
  const drawtest::Box red = canvas.BoxOf(kRed);
  EXPECT_EQ(red.left, at.x - 10);
  EXPECT_EQ(red.right, at.x + 9);
  EXPECT_EQ(red.top, at.y - 10);
  EXPECT_EQ(red.bottom, at.y + 9);

  CGeoPoint m;
  deck->Screed()->MidEdge(m, false);
  const auto window = [&](double x, double y) {
    POINT w{};
    CGeoPoint p(m.Northing() + y, m.Easting() + x, m.Elevation());
    drawtest::PlanView::Map(&view, p, &deck->Screed()->Trans(), w);
    return w;
  };
  const POINT first = window(0.0, 0.5), third = window(3.0, -2.0);
  EXPECT_TRUE(canvas.Is(first.x, first.y + 9, kYellow));
  EXPECT_TRUE(canvas.Is(first.x + 9, first.y, kYellow));
  EXPECT_TRUE(canvas.Is(third.x - 10, third.y, kYellow));
  const drawtest::Box yellow = canvas.BoxOf(kYellow);
  EXPECT_EQ(yellow.left, std::min(first.x, third.x) - 10);
  EXPECT_EQ(yellow.right, std::max(first.x, third.x) + 9);
  EXPECT_EQ(yellow.top, std::min(first.y, third.y) - 10);
  EXPECT_EQ(yellow.bottom, std::max(first.y, third.y) + 9) << "no cross at the unconfigured point";

  // Hidden by the controller's setting, no deck point is drawn.
  gplus->SetShowBridgeDeckPOIs(false);
  drawtest::Canvas hidden(400, 400, kBackground);
  deck->DrawPlanToDC(hidden.Dc(), kBackground, &drawtest::PlanView::Map, &view);
  EXPECT_EQ(hidden.Count(kYellow), 0);
  EXPECT_GT(hidden.Count(kRed), 0);
}

TEST_F(BridgeDeckViews, TheSectionDrawsTheBodyAndBothRollers)
{
  deck->Screed()->Trans() = CGeo7PTrans(0.0, 0.0, 0.0);
  CGeoPoint m;
  deck->Screed()->MidEdge(m, false);
  // Section view: the elevation up the window, 200 pixels a metre, the middle near (200, 200).
  CGeo7PTrans view;
  view.Set(geo_nee{0.0, 0.0, 0.0}, -1.5707963267948966, 0.0, 0.0, 200.0, 200.0, 0.0, 200.0, 0.0, 0.0);
  const auto window = [&](double east, double up) {
    geo_nee p{m.Northing(), east, m.Elevation() + up};
    view.Transform(p);
    return POINT{static_cast<LONG>(p.east), static_cast<LONG>(p.north)};
  };
  // On a dark background the outlines are drawn light, apart from the rollers' grey.
  constexpr COLORREF kNavy = RGB(0, 0, 128);
  drawtest::Canvas canvas(400, 400, kNavy);
  deck->DrawSectionToDC(canvas.Dc(), kNavy, view);
  // The body from -0.5 to 0.5 across, 0.125 to 0.4 up; the rollers below it, 0.25 across each,
  // their centres 0.5 apart, from the middle's elevation to 0.25 above it.
  const drawtest::Box fill = canvas.BoxOf(kFill);
  const drawtest::Box grey = canvas.BoxOf(kDarkGrey);
  ASSERT_FALSE(fill.Empty());
  ASSERT_FALSE(grey.Empty());
  const POINT bodyA = window(-0.5, 0.125), bodyB = window(0.5, 0.4);
  EXPECT_NEAR(fill.left, std::min(bodyA.x, bodyB.x), 2);
  EXPECT_NEAR(fill.right, std::max(bodyA.x, bodyB.x), 2);
  EXPECT_NEAR(fill.top, std::min(bodyA.y, bodyB.y), 2);
  const POINT rollerA = window(-0.375, 0.0), rollerB = window(0.375, 0.25);
  EXPECT_NEAR(grey.left, std::min(rollerA.x, rollerB.x), 2);
  EXPECT_NEAR(grey.right, std::max(rollerA.x, rollerB.x), 2);
  EXPECT_NEAR(grey.bottom, std::max(rollerA.y, rollerB.y), 2);
  // Between the rollers, below the body, nothing is drawn.
  const POINT gap = window(0.0, 0.06);
  EXPECT_TRUE(canvas.Is(gap.x, gap.y, kNavy));
}

TEST_F(BridgeDeckViews, TheProfileDrawsTheCarriageAndTheDeckPointsWhereItsShapesGo)
{
  deck->Screed()->Trans() = CGeo7PTrans(0.0, 0.0, 0.0);
  gplus->SetShowBridgeDeckPOIs(true);
  gplus->SetBridgeDeckPoint(4, 0.0, 1.5);
  CGeoPoint m;
  deck->Screed()->MidEdge(m, false);
  // A profile view: 40 pixels a metre, the window's x from the result's elevation, y from its
  // northing, as the machine's profile shapes are mapped.
  CGeo7PTrans view;
  view.Set(geo_nee{0.0, 0.0, 0.0}, 0.0, 0.0, 0.0, 0.0, 200.0, 200.0, 40.0, 0.0, 0.0);
  const auto window = [&](double north, double up) {
    geo_nee p{m.Northing() + north, m.Easting(), m.Elevation() + up};
    view.Transform(p);
    return POINT{static_cast<LONG>(p.elev), static_cast<LONG>(p.north)};
  };
  constexpr COLORREF kNavy = RGB(0, 0, 128);
  drawtest::Canvas canvas(400, 800, kNavy);
  deck->DrawProfileToDC(canvas.Dc(), kNavy, view);
  // The carriage: the screed's length along, 0.25 m up.
  const drawtest::Box grey = canvas.BoxOf(kDarkGrey);
  ASSERT_FALSE(grey.Empty());
  const POINT a = window(0.0, 0.0), b = window(deck->Screed()->Length(), 0.25);
  EXPECT_NEAR(grey.top, std::min(a.y, b.y), 2);
  EXPECT_NEAR(grey.bottom, std::max(a.y, b.y), 2);
  EXPECT_NEAR(grey.left, std::min(a.x, b.x), 2);
  EXPECT_NEAR(grey.right, std::max(a.x, b.x), 2);
  // The deck point's cross centred where the shapes put that point.
  const POINT at = window(1.5, 0.0);
  const drawtest::Box yellow = canvas.BoxOf(kYellow);
  ASSERT_FALSE(yellow.Empty());
  EXPECT_EQ(yellow.left, at.x - 10);
  EXPECT_EQ(yellow.right, at.x + 9);
  EXPECT_EQ(yellow.top, at.y - 10);
  EXPECT_EQ(yellow.bottom, at.y + 9);
}

TEST_F(BridgeDeckViews, TheTabShowsTheFramesLeavesTheRightColumnEmptyWithoutOneAndSendsTheBox)
{
  auto* screed = new FrameScreed(*file);
  deck->UseScreed(screed);
  screed->Trans().Set(geo_nee{}, 0.02, -0.03, 1.25, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0);
  screed->withoutRight = true;
  HWND host = ::CreateWindowExW(0, L"#32770", L"Diagnostics", WS_POPUP | WS_VISIBLE | WS_CAPTION, 10, 10, 900, 560,
                                nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(host, nullptr);
  std::vector<VU21TabDialog*> pages;
  deck->GetDiagnosticPages(pages, nullptr);
  CBridgeDeckDiagnosticsDlg* tab = deck->DiagnosticsPage();
  ASSERT_NE(tab, nullptr);
  ASSERT_FALSE(pages.empty());
  EXPECT_EQ(pages.front(), tab);
  ASSERT_TRUE(tab->Create(CBridgeDeckDiagnosticsDlg::IDD, CWnd::FromHandle(host)));
  tab->ShowWindow(SW_SHOW);
  dlgtest::Pump();
  EXPECT_EQ(tab->TabName(), std::wstring(L"Bridge Deck"));
  ::SendMessageW(tab->m_hWnd, WM_TIMER, CBridgeDeckDiagnosticsDlg::kTimer, 0);
  EXPECT_DOUBLE_EQ(tab->m_leftPitch.m_value, -0.02);
  EXPECT_DOUBLE_EQ(tab->m_leftRoll.m_value, -0.03);
  EXPECT_DOUBLE_EQ(tab->m_leftBearing.m_value, 1.25);
  for (UINT id : {CBridgeDeckDiagnosticsDlg::kRightPitch, CBridgeDeckDiagnosticsDlg::kRightRoll,
                  CBridgeDeckDiagnosticsDlg::kRightBearing, CBridgeDeckDiagnosticsDlg::kRightDesignFirst,
                  CBridgeDeckDiagnosticsDlg::kRightDesignSecond}) {
    ASSERT_NE(::GetDlgItem(tab->m_hWnd, static_cast<int>(id)), nullptr) << id; // an empty text of a field there
    wchar_t text[64] = {};
    ::GetDlgItemTextW(tab->m_hWnd, static_cast<int>(id), text, 64);
    EXPECT_EQ(std::wstring(text), L"") << id;
  }
  wchar_t label[64] = {};
  ::GetDlgItemTextW(tab->m_hWnd, 14582, label, 64);
  EXPECT_EQ(std::wstring(label), L"Right Sensor Pitch");

  // A click on the box reaches the controller at once.
  gplus->flags.clear();
  HWND box = ::GetDlgItem(tab->m_hWnd, static_cast<int>(CBridgeDeckDiagnosticsDlg::kElevation0WhenVelocity0));
  ASSERT_NE(box, nullptr);
  RECT r{};
  ::GetClientRect(box, &r);
  dlgtest::Click(box, 6, (r.bottom - r.top) / 2);
  EXPECT_TRUE(deck->Elevation0WhenVelocity0());
  EXPECT_EQ(gplus->flags, std::vector<bool>{true});

  // A second request replaces the tab.
  tab->DestroyWindow();
  std::vector<VU21TabDialog*> again;
  deck->GetDiagnosticPages(again, nullptr);
  ASSERT_NE(deck->DiagnosticsPage(), nullptr);
  EXPECT_EQ(again.front(), deck->DiagnosticsPage());
  deck->EndDiagnostics();
  EXPECT_EQ(deck->DiagnosticsPage(), nullptr);
  ::DestroyWindow(host);
}

} // namespace bridgedeckviewstest

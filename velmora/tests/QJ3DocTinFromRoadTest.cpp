// The project document's TIN-from-road command and TIN options sheet: when the command is
// offered, the dialog run inside it with real input, the TIN it adds and its undo step, and the
// triangulation settings the sheet writes back.
#include "velmora/QJ3Doc.h"

#include "platform/mfc/PropertySheet.h"
#include "project/QJ3File.h"
#include "tessam/GeoTIN.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/tests/road/RoadSurfaceSupport.h"
#include "velmora/commands/AlignmentCommands.h"
#include "velmora/resources/TinFromRoadResource.h"
#include "velmora/resources/VelmoraResource.h"
#include "velmora/tests/PolylineDialogsFixture.h"
#include "velmora/tests/QJ3DocTestSupport.h"
#include "zentha/GeoTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numbers>
#include <utility>
#include <vector>

namespace {

using velmora::test::DocFixture;
using velmora::test::PressItem;
using velmora::test::TestDoc;
using velmora::test::TypeInto;

class QJ3DocTinFromRoad : public DocFixture {
protected:
  void SetUp() override
  {
    DocFixture::SetUp();
    platform::gui::UseHeadlessDisplay(800, 600);
    platform::gui::ResetInputState();
    units = std::make_unique<velmora::test::MetresTypedIn>();
    doc = NewDocument(L".qj3");
    ASSERT_NE(doc, nullptr);
  }
  void TearDown() override
  {
    doc.reset();
    units.reset();
    platform::gui::ResetInputState();
    DocFixture::TearDown();
  }
  CQJ3File& P() { return *doc->Project(); }
  // A current 100 m road with templates and a profile, named `name`.
  void AddRoad(const wchar_t* name)
  {
    auto* road = new CGeoRoad();
    roadtest::StraightRoad(*road, 100.0);
    road->SetName(CString(name));
    ASSERT_TRUE(P().AddAlignment(road, 0xFFFF, 0x100, 0, 0));
    P().SetCurrentAlignmentIndex(static_cast<std::uint16_t>(P().NumberOfAlignments() - 1));
  }
  bool Run(UINT id, const std::vector<std::function<void()>>& steps)
  {
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    script.Run(steps);
    doc->Command(id);
    const bool done = script.Done() && !script.GaveUp();
    script.Stop();
    return done;
  }

  std::unique_ptr<TestDoc> doc;
  std::unique_ptr<velmora::test::MetresTypedIn> units;
};

} // namespace

// Offered only for a current road with centre line, templates and profile; Cancel adds nothing;
// OK adds a current TIN named after the road as one undo step, which Undo takes away.
TEST_F(QJ3DocTinFromRoad, GeneratesACurrentTinNamedAfterTheRoadAsOneUndoStep)
{
  EXPECT_FALSE(doc->Enabled(ID_ALIGNMENT_GENERATE_TIN));
  P().AddAlignment(new CGeoRoad(), 0xFFFF, 0x100, 0, 0);
  P().SetCurrentAlignmentIndex(0);
  EXPECT_FALSE(doc->Enabled(ID_ALIGNMENT_GENERATE_TIN)) << "a road without elements";
  AddRoad(L"Haul road");
  ASSERT_TRUE(doc->Enabled(ID_ALIGNMENT_GENERATE_TIN));

  ASSERT_TRUE(Run(ID_ALIGNMENT_GENERATE_TIN, {[] { PressItem(IDCANCEL); }}));
  EXPECT_EQ(P().NumberOfTins(), 0u);
  EXPECT_NE(doc->UndoState().textId, static_cast<UINT>(IDS_UNDO_TIN_GENERATION));

  ASSERT_TRUE(Run(ID_ALIGNMENT_GENERATE_TIN, {[] { TypeInto(IDC_TR_INTERVAL, L"5"); }, [] { PressItem(IDOK); }}));
  ASSERT_EQ(P().NumberOfTins(), 1u);
  ASSERT_NE(P().CurrentTin(), nullptr);
  EXPECT_EQ(P().CurrentTin()->Name(), CString(L"Haul road"));
  EXPECT_GT(P().CurrentTin()->NumberOfTriangles(), 0u);
  EXPECT_EQ(doc->m_dPtSamplingInterval, 5.0) << "the interval is the next run's default";
  EXPECT_EQ(doc->UndoState().textId, static_cast<UINT>(IDS_UNDO_TIN_GENERATION));

  doc->Undo();
  EXPECT_EQ(P().NumberOfTins(), 0u) << "Undo took the TIN away";
}

// The dialog opens on the document's last interval and separation; sampling only where needed
// between two stations keeps the new separation and leaves the interval as it was.
TEST_F(QJ3DocTinFromRoad, TheDialogStartsFromAndUpdatesTheDocumentsDefaults)
{
  AddRoad(L"Ramp");
  EXPECT_EQ(doc->m_dPtSamplingInterval, 3.048);
  EXPECT_EQ(doc->m_dMaxChordSeparation, 0.001);
  std::wstring interval, separation;
  auto text = [](int id) {
    wchar_t buffer[64] = {};
    ::GetDlgItemTextW(::GetActiveWindow(), id, buffer, 64);
    return std::wstring(buffer);
  };
  ASSERT_TRUE(Run(ID_ALIGNMENT_GENERATE_TIN, {[&] {
                                                 interval = text(IDC_TR_INTERVAL);
                                                 separation = text(IDC_TR_SEPARATION);
                                               },
                                               [] { PressItem(IDC_TR_WHERE_NECESSARY); },
                                               [] { TypeInto(IDC_TR_SEPARATION, L"0.01"); },
                                               [] { PressItem(IDC_TR_BETWEEN_STATIONS); },
                                               [] { TypeInto(IDC_TR_START_STATION, L"20"); },
                                               [] { TypeInto(IDC_TR_END_STATION, L"60"); },
                                               [] { PressItem(IDOK); }}));
  EXPECT_NE(interval.find(L"3.048"), std::wstring::npos) << std::string(interval.begin(), interval.end());
  EXPECT_NE(separation.find(L"0.001"), std::wstring::npos) << std::string(separation.begin(), separation.end());
  EXPECT_EQ(doc->m_dMaxChordSeparation, 0.01);
  EXPECT_EQ(doc->m_dPtSamplingInterval, 3.048);
  ASSERT_NE(P().CurrentTin(), nullptr);
  // The road runs due north from N 1000: the TIN covers stations 20 to 60 only, not 0 to 100.
  const CGeoTIN& tin = *P().CurrentTin();
  ASSERT_GT(tin.NumberOfPoints(), 0u);
  double south = tin.NthPoint(0)->nee.north, north = south;
  for (std::uint32_t i = 0; i < tin.NumberOfPoints(); ++i) {
    south = std::min(south, tin.NthPoint(i)->nee.north);
    north = std::max(north, tin.NthPoint(i)->nee.north);
  }
  EXPECT_NEAR(south, 1020.0, 0.5);
  EXPECT_NEAR(north, 1060.0, 0.5);
}

// The empty end station reaches the road sampler unset, which samples up to the road's own end:
// the same TIN as the end station typed as the road's length.
TEST_F(QJ3DocTinFromRoad, AnEmptyEndStationSamplesToTheRoadsEnd)
{
  AddRoad(L"Spur");
  // The northings a TIN covers (the road runs due north from N 1000).
  auto northings = [this] {
    const CGeoTIN& tin = *P().CurrentTin();
    std::pair<double, double> range{1e300, -1e300};
    for (std::uint32_t i = 0; i < tin.NumberOfPoints(); ++i) {
      range.first = std::min(range.first, tin.NthPoint(i)->nee.north);
      range.second = std::max(range.second, tin.NthPoint(i)->nee.north);
    }
    return range;
  };
  velmora::commands::AlignmentTinSettings toEnd;
  toEnd.regularInterval = false;
  toEnd.startStation = 20.0;
  toEnd.endStation = 100.0;
  ASSERT_TRUE(velmora::commands::AddTinFromCurrentAlignment(P(), toEnd, nullptr, nullptr));
  const unsigned typedPoints = P().CurrentTin()->NumberOfPoints();
  const auto typedRange = northings();
  EXPECT_NEAR(typedRange.first, 1020.0, 0.01);
  EXPECT_NEAR(typedRange.second, 1100.0, 0.01);

  ASSERT_TRUE(Run(ID_ALIGNMENT_GENERATE_TIN, {[] { PressItem(IDC_TR_WHERE_NECESSARY); },
                                               [] { PressItem(IDC_TR_BETWEEN_STATIONS); },
                                               [] { TypeInto(IDC_TR_START_STATION, L"20"); },
                                               [] { PressItem(IDOK); }}));
  ASSERT_EQ(P().NumberOfTins(), 2u);
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(P().CurrentTin()->NumberOfPoints(), typedPoints);
  EXPECT_EQ(northings(), typedRange);

  toEnd.endStation = 60.0;
  ASSERT_TRUE(velmora::commands::AddTinFromCurrentAlignment(P(), toEnd, nullptr, nullptr));
  EXPECT_NEAR(northings().second, 1060.0, 0.01) << "a nearer end stops there";
}

// Stations that leave no part of the road to sample (both past its end, or the end before the
// start) give no surface: the command says the TIN could not be made and adds none, so the
// current TIN, the surface the as-built work follows, stays current and no undo step is taken.
TEST_F(QJ3DocTinFromRoad, StationsOutsideTheRoadAddNoTinAndKeepTheCurrentOne)
{
  AddRoad(L"Spur");
  auto* ground = new CGeoTIN();
  ground->SetName(CString(L"Ground"));
  ASSERT_TRUE(P().AddTin(ground, 0xFFFF, 0x100, 0, 0));
  P().SetCurrentTinIndex(0);
  doc->PushUndoState(IDS_UNDO_IMPORT_TRIANGLES, IDS_REDO_IMPORT_TRIANGLES);
  const struct {
    const wchar_t* start;
    const wchar_t* end;
  } cases[] = {{L"200", L"300"}, {L"60", L"20"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << ".." << c.end);
    const std::size_t told = Messages().size();
    ASSERT_TRUE(Run(ID_ALIGNMENT_GENERATE_TIN,
                    {[] { PressItem(IDC_TR_WHERE_NECESSARY); }, [] { PressItem(IDC_TR_BETWEEN_STATIONS); },
                     [&] { TypeInto(IDC_TR_START_STATION, c.start); },
                     [&] { TypeInto(IDC_TR_END_STATION, c.end); }, [] { PressItem(IDOK); }}));
    EXPECT_EQ(P().NumberOfTins(), 1u) << "a TIN the road did not give was added";
    EXPECT_EQ(P().CurrentTin(), ground);
    EXPECT_EQ(doc->UndoState().textId, static_cast<UINT>(IDS_UNDO_IMPORT_TRIANGLES));
    EXPECT_EQ(Messages().size(), told + 1) << "the user was not told";
  }
}

namespace {

// The triangulation page comes second on the TIN options sheet: it is brought to the front.
void ShowTriangulationPage()
{
  if (auto* sheet = dynamic_cast<CPropertySheet*>(CWnd::FromHandlePermanent(::GetActiveWindow())))
    sheet->SetActivePage(1);
}

} // namespace

// TIN > Options...: the sheet shows the document's triangulation settings; OK writes back the
// page's flags (one algorithm bit), Cancel writes nothing.
TEST_F(QJ3DocTinFromRoad, TinOptionsWriteTheTriangulationSettingsBackOnOk)
{
  EXPECT_TRUE(doc->Enabled(ID_TIN_OPTIONS));
  doc->m_nTinFlags = 0x0000;
  std::wstring caption;
  auto page = [] { return ::GetWindow(::GetActiveWindow(), GW_CHILD); };
  auto pageItem = [page](int id) {
    for (HWND child = page(); child; child = ::GetWindow(child, GW_HWNDNEXT))
      if (HWND item = ::GetDlgItem(child, id))
        return item;
    return HWND{};
  };
  ASSERT_TRUE(Run(ID_TIN_OPTIONS, {[&] {
                                     wchar_t text[64] = {};
                                     ::GetWindowTextW(::GetActiveWindow(), text, 64);
                                     caption = text;
                                   },
                                   [] { ShowTriangulationPage(); },
                                   [&] {
                                     RECT r{};
                                     ::GetWindowRect(pageItem(IDC_TT_INTERPOLATE), &r);
                                     platform::gui::InjectClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
                                   },
                                   [] { PressItem(IDOK); }}));
  EXPECT_EQ(caption, L"TIN options");
  EXPECT_EQ(doc->m_nTinFlags, 0x0044) << "interpolation ticked, divide and conquer set";

  doc->m_nTinFlags = 0x004C;
  ASSERT_TRUE(Run(ID_TIN_OPTIONS, {[] { ShowTriangulationPage(); },
                                   [&] {
                                     RECT r{};
                                     ::GetWindowRect(pageItem(IDC_TT_INTERPOLATE), &r);
                                     platform::gui::InjectClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
                                   },
                                   [] { PressItem(IDCANCEL); }}));
  EXPECT_EQ(doc->m_nTinFlags, 0x004C) << "Cancel writes nothing";
}

// The project document's polyline commands that open a dialog: what they need selected, the
// dialog run inside the command with real input, the project after OK, and the undo step.
#include "velmora/QJ3Doc.h"

#include "project/QJ3File.h"
#include "project/tests/QJ3TestSupport.h"
#include "tessam/road/GeoRoad.h"
#include "velmora/resources/PolylineDialogsResource.h"
#include "velmora/resources/VelmoraResource.h"
#include "velmora/tests/PolylineDialogsFixture.h"
#include "velmora/tests/QJ3DocTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using qj3_test::AddPolyline;
using velmora::test::DocFixture;
using velmora::test::PressItem;
using velmora::test::TestDoc;
using velmora::test::TypeInto;

class QJ3DocPolylineDialogs : public DocFixture {
protected:
  void SetUp() override
  {
    DocFixture::SetUp();
    platform::gui::UseHeadlessDisplay(800, 600);
    platform::gui::ResetInputState();
    units = std::make_unique<velmora::test::MetresTypedIn>();
    doc = NewDocument(L".qj3");
    ASSERT_NE(doc, nullptr);
    layer = P().CreateNewLayer(L"Edge", 1, nullptr, nullptr);
  }
  void TearDown() override
  {
    doc.reset();
    units.reset();
    platform::gui::ResetInputState();
    DocFixture::TearDown();
  }
  CQJ3File& P() { return *doc->Project(); }
  // The command run with the steps played in the dialog it opens; false when a dialog was still
  // up after them (or none came up and the steps never ran).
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
  std::uint16_t layer = 0;
  std::unique_ptr<velmora::test::MetresTypedIn> units;
};

} // namespace

// Convert polyline(s) to points needs one selected polyline: none or two show "Select polyline"
// and open nothing; with one, Cancel changes nothing and OK adds the points as one undo step.
TEST_F(QJ3DocPolylineDialogs, ConvertToPointsNeedsOnePolylineAndIsOneUndoStep)
{
  AddPolyline(P(), layer, {{0, 0, 0, 0}, {10, 0, 0, 0}});
  AddPolyline(P(), layer, {{0, 5, 0, 0}, {10, 5, 0, 0}});
  EXPECT_FALSE(doc->Enabled(ID_CONVERT_POLYLINES_TO_POINTS));
  doc->Command(ID_CONVERT_POLYLINES_TO_POINTS);
  P().SelectPLine(layer, 0);
  P().SelectPLine(layer, 1);
  EXPECT_TRUE(doc->Enabled(ID_CONVERT_POLYLINES_TO_POINTS));
  doc->Command(ID_CONVERT_POLYLINES_TO_POINTS);
  ASSERT_EQ(Messages().size(), 2u);
  EXPECT_EQ(Messages()[0], L"Select polyline");
  EXPECT_EQ(Messages()[1], L"Select polyline");

  P().DeselectPLine(layer, 0);
  ASSERT_TRUE(Run(ID_CONVERT_POLYLINES_TO_POINTS, {[] { PressItem(IDCANCEL); }}));
  EXPECT_EQ(P().NumberOfPoints(layer, 0), 0u);
  EXPECT_FALSE(doc->UndoState().enabled);

  ASSERT_TRUE(Run(ID_CONVERT_POLYLINES_TO_POINTS,
                  {[] { PressItem(IDC_PP_AT_INTERVAL); }, [] { TypeInto(IDC_PP_INTERVAL, L"5"); },
                   [] { PressItem(IDOK); }}));
  EXPECT_EQ(Messages().size(), 2u);
  ASSERT_EQ(P().NumberOfPoints(layer, 0), 3u); // the second polyline: 0, 5 and 10
  for (std::uint32_t i = 0; i < 3; ++i) {
    EXPECT_DOUBLE_EQ(P().PointNEZ(layer, i).north, 5.0 * i);
    EXPECT_DOUBLE_EQ(P().PointNEZ(layer, i).east, 5.0);
  }
  EXPECT_EQ(doc->UndoState().text, L"&Undo add points\tCtrl+Z");
  doc->Undo();
  EXPECT_EQ(doc->Project()->NumberOfPoints(layer, 0), 0u);
}

// Offset polyline...: the copy of the one selected polyline, moved sideways and up by the typed
// offsets, selected alone beside the source, as one undo step.
TEST_F(QJ3DocPolylineDialogs, OffsetPolylineAddsAMovedCopyAsOneUndoStep)
{
  AddPolyline(P(), layer, {{0, 0, 1, 0}, {10, 0, 1, 0}});
  EXPECT_FALSE(doc->Enabled(ID_OFFSET_POLYLINE));
  P().SelectPLine(layer, 0);
  ASSERT_TRUE(doc->Enabled(ID_OFFSET_POLYLINE));
  ASSERT_TRUE(Run(ID_OFFSET_POLYLINE, {[] { PressItem(IDCANCEL); }}));
  EXPECT_EQ(P().NumberOfPLines(layer, 1), 1);
  ASSERT_TRUE(Run(ID_OFFSET_POLYLINE, {[] { TypeInto(IDC_LO_HORIZONTAL, L"2"); },
                                       [] { TypeInto(IDC_LO_VERTICAL, L"0.5"); }, [] { PressItem(IDOK); }}));
  ASSERT_EQ(P().NumberOfPLines(layer, 1), 2);
  EXPECT_EQ(P().PLineNEZ(layer, 0, 0).east, 0.0); // the source stays
  // North-going: the right-hand side is east.
  EXPECT_NEAR(P().PLineNEZ(layer, 1, 0).east, 2.0, 1e-9);
  EXPECT_NEAR(P().PLineNEZ(layer, 1, 1).elev, 1.5, 1e-9);
  const CQJ3SelectionSet& selected = *P().Selection(qjfile_MainSelection);
  ASSERT_EQ(selected.plines.GetSize(), 1);
  EXPECT_EQ(selected.plines[0], 1);
  EXPECT_EQ(doc->UndoState().text, L"&Undo offset polyline\tCtrl+Z");
}

// Convert polyline(s) to alignment...: two polylines meeting within the remembered tolerance
// become one current alignment of the typed name, as one undo step; ends further apart than a
// tolerance of 0 stop it with its message and change nothing.
TEST_F(QJ3DocPolylineDialogs, SelectedPolylinesBecomeANamedAlignment)
{
  AddPolyline(P(), layer, {{0, 0, 0, 0}, {10, 0, 0, 0}});
  AddPolyline(P(), layer, {{10.01, 0, 0, 0}, {20, 0, 0, 0}});
  EXPECT_FALSE(doc->Enabled(ID_CONVERT_POLYLINES_TO_ALIGNMENT));
  P().SelectPLine(layer, 0);
  P().SelectPLine(layer, 1);
  ASSERT_TRUE(doc->Enabled(ID_CONVERT_POLYLINES_TO_ALIGNMENT));
  ASSERT_TRUE(Run(ID_CONVERT_POLYLINES_TO_ALIGNMENT,
                  {[] { TypeInto(IDC_PA_NAME, L"Gap"); }, [] { TypeInto(IDC_PA_TOLERANCE, L"0"); },
                   [] { PressItem(IDOK); }}));
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0], L"Alignment is not contiguous. Cannot continue with alignment creation !");
  EXPECT_EQ(P().NumberOfAlignments(), 0);
  EXPECT_FALSE(doc->UndoState().enabled);

  // The tolerance of 0 was kept; 0.05 joins them.
  std::wstring shown;
  ASSERT_TRUE(Run(ID_CONVERT_POLYLINES_TO_ALIGNMENT,
                  {[&] {
                     wchar_t text[64] = {};
                     ::GetWindowTextW(velmora::test::ActiveItem(IDC_PA_TOLERANCE), text, 64);
                     shown = text;
                     TypeInto(IDC_PA_NAME, L"Haul");
                     TypeInto(IDC_PA_TOLERANCE, L"0.05");
                   },
                   [] { PressItem(IDOK); }}));
  EXPECT_NE(shown.find(L"0.0"), std::wstring::npos) << shown;
  ASSERT_EQ(P().NumberOfAlignments(), 1);
  ASSERT_NE(P().CurrentAlignment(), nullptr);
  EXPECT_STREQ(P().CurrentAlignment()->Name(), L"Haul");
  EXPECT_NEAR(P().CurrentAlignment()->EndStationHorizontal(), 20.0, 0.01);
  EXPECT_EQ(doc->UndoState().text, L"&Undo paste alignment\tCtrl+Z");
}

// The four Generate poyline(s) items: the dialog's separation and layer, the polylines at
// elevation 0 on that layer, and one undo step, also when nothing was added.
TEST_F(QJ3DocPolylineDialogs, GeneratedPolylinesGoToTheChosenLayer)
{
  const std::uint16_t target = P().CreateNewLayer(L"Centre", 2, nullptr, nullptr);
  AddPolyline(P(), layer, {{0, 0, 7, 0}, {10, 0, 7, 0}});
  auto* road = new CGeoRoad();
  road->SetName(CString(L"Road"));
  P().ConvertPolylineToRoad(layer, 0, road, 15.24);
  P().AddAlignment(road, 0xFFFF, 0x100, 0, 0);
  P().SetCurrentAlignmentIndex(0);
  const UINT items[] = {ID_POLYLINE_FROM_CENTERLINE, ID_POLYLINES_FROM_VISIBLE_CENTERLINES,
                        ID_POLYLINES_FROM_ALIGNMENT_FEATURES, ID_POLYLINES_FROM_VISIBLE_FEATURES};
  for (UINT id : items)
    EXPECT_TRUE(doc->Enabled(id)) << id;
  ASSERT_TRUE(Run(ID_POLYLINE_FROM_CENTERLINE, {[] { PressItem(IDCANCEL); }}));
  EXPECT_EQ(P().NumberOfPLines(target, 1), 0);
  ASSERT_TRUE(Run(ID_POLYLINE_FROM_CENTERLINE, {[&] {
                                                  ::SendMessageW(velmora::test::ActiveItem(IDC_PR_LAYER),
                                                                 CB_SETCURSEL, target, 0);
                                                  TypeInto(IDC_PR_SEPARATION, L"0.01");
                                                },
                                                [] { PressItem(IDOK); }}));
  EXPECT_TRUE(Messages().empty());
  ASSERT_EQ(P().NumberOfPLines(target, 1), 1);
  const std::uint16_t n = P().PLineVCount(target, 0);
  ASSERT_GE(n, 2);
  EXPECT_NEAR(P().PLineNEZ(target, 0, n - 1).north, 10.0, 1e-6);
  for (std::uint16_t v = 0; v < n; ++v)
    EXPECT_EQ(P().PLineNEZ(target, 0, v).elev, 0.0) << v;
  EXPECT_EQ(doc->UndoState().text, L"&Undo add linework\tCtrl+Z");
}

// Each polyline command of the document opens its own dialog, and Cancel there changes nothing
// and takes no undo step.
TEST_F(QJ3DocPolylineDialogs, EachCommandOpensItsDialog)
{
  AddPolyline(P(), layer, {{0, 0, 0, 0}, {10, 0, 0, 0}});
  auto* road = new CGeoRoad();
  road->SetName(CString(L"Road"));
  P().ConvertPolylineToRoad(layer, 0, road, 15.24);
  P().AddAlignment(road, 0xFFFF, 0x100, 0, 0);
  P().SetCurrentAlignmentIndex(0);
  P().SelectPLine(layer, 0);
  const struct {
    UINT id;
    const wchar_t* caption;
  } commands[] = {
      {ID_CONVERT_POLYLINES_TO_POINTS, L"Convert polyline(s) to points"},
      {ID_CONVERT_POLYLINES_TO_ALIGNMENT, L"Convert polyline(s) to alignment"},
      {ID_OFFSET_POLYLINE, L"Offsets"},
      {ID_POLYLINE_FROM_CENTERLINE, L"Generate polyline(s)"},
      {ID_POLYLINES_FROM_VISIBLE_CENTERLINES, L"Generate polyline(s)"},
      {ID_POLYLINES_FROM_ALIGNMENT_FEATURES, L"Generate polyline(s)"},
      {ID_POLYLINES_FROM_VISIBLE_FEATURES, L"Generate polyline(s)"},
  };
  for (const auto& c : commands) {
    ASSERT_TRUE(doc->Enabled(c.id)) << c.id;
    std::wstring caption;
    ASSERT_TRUE(Run(c.id, {[&] {
                      wchar_t text[128] = {};
                      ::GetWindowTextW(::GetActiveWindow(), text, 128);
                      caption = text;
                      PressItem(IDCANCEL);
                    }}))
        << c.id;
    EXPECT_EQ(caption, c.caption) << c.id;
  }
  EXPECT_EQ(P().NumberOfPLines(layer, 1), 1);
  EXPECT_EQ(P().NumberOfPoints(layer, 0), 0u);
  EXPECT_EQ(P().NumberOfAlignments(), 1);
  EXPECT_FALSE(doc->UndoState().enabled);
  EXPECT_TRUE(Messages().empty());
}

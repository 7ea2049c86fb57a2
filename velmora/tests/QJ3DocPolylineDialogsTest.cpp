// The project document's polyline commands that open a dialog: what they need selected, the
// dialog run inside the command with real input, the project after OK, and the undo step.
#include "velmora/QJ3Doc.h"

#include "project/QJ3File.h"
#include "project/tests/QJ3TestSupport.h"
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

// The project document's text-file commands: when the exports are offered, and each wizard run
// inside its command and cancelled on its format page, which leaves the project and its undo
// history as they were.
#include "velmora/QJ3Doc.h"

#include "project/QJ3File.h"
#include "tessam/GeoPoint.h"
#include "testsupport/ModalScript.h"
#include "velmora/resources/ProjectLinkResource.h"
#include "velmora/resources/TextTransfersResource.h"
#include "velmora/tests/ControlPointFixture.h"
#include "velmora/tests/QJ3DocTestSupport.h"
#include "wendlo/3rdPartyFormat.h"
#include "zentha/Paths.h"

#include <gtest/gtest.h>

#include <memory>

namespace platform::gui {
void UseHeadlessDisplay(int width, int height);
} // namespace platform::gui

namespace {

using velmora::test::DocFixture;
using velmora::test::TestDoc;

class QJ3DocTextTransfers : public DocFixture {
protected:
  void SetUp() override
  {
    DocFixture::SetUp();
    platform::gui::UseHeadlessDisplay(800, 600);
    // The format page lists the data folder's formats: the test's own, with one format in it.
    dataFolder = _halvexOrvanPath();
    _setHalvexOrvanPath(Wide(Folder()).GetString());
    C3rdPartyFormat format;
    format.SetName(L"Csv");
    format.SetExtension(L"csv");
    format.AddEmptyNEZLineItem(party3_ItemName);
    party3_Error error = party3_NoError;
    ASSERT_TRUE(format.Write((Wide(Folder()) + L"\\Csv.FD3").GetString(), &error));
    doc = NewDocument(L".qj3");
    ASSERT_NE(doc, nullptr);
  }
  void TearDown() override
  {
    doc.reset();
    _setHalvexOrvanPath(dataFolder.GetString());
    DocFixture::TearDown();
  }
  CQJ3File& P() { return *doc->Project(); }

  std::unique_ptr<TestDoc> doc;
  CString dataFolder;
};

} // namespace

TEST_F(QJ3DocTextTransfers, TheExportsNeedSelectedPointsOrControlPointsAndTheImportsNothing)
{
  EXPECT_TRUE(doc->Enabled(ID_POINTS_IMPORT_TEXT));
  EXPECT_TRUE(doc->Enabled(ID_IMPORT_CONTROL_POINTS_TEXT));
  EXPECT_FALSE(doc->Enabled(ID_POINTS_EXPORT_TEXT));
  EXPECT_FALSE(doc->Enabled(ID_EXPORT_CONTROL_POINTS_TEXT));
  const std::uint16_t layer = P().CreateNewLayer(CString(L"L"), 1, nullptr, nullptr);
  CGeoPoint at(1, 2, 3);
  P().AddPointBasic(L"A", L"", at, layer, qjfile_PtGrid, 0, 6);
  EXPECT_FALSE(doc->Enabled(ID_POINTS_EXPORT_TEXT)) << "a point that is not selected";
  P().SelectPoint(layer, 0, qjfile_MainSelection);
  EXPECT_TRUE(doc->Enabled(ID_POINTS_EXPORT_TEXT));
  velmora::test::CalibrateAround52North(P().Transformation(), L"K");
  EXPECT_TRUE(doc->Enabled(ID_EXPORT_CONTROL_POINTS_TEXT));
}

TEST_F(QJ3DocTextTransfers, EachWizardCancelledOnItsFormatPageChangesNothing)
{
  const std::uint16_t layer = P().CreateNewLayer(CString(L"L"), 1, nullptr, nullptr);
  CGeoPoint at(1, 2, 3);
  P().AddPointBasic(L"A", L"", at, layer, qjfile_PtGrid, 0, 6);
  P().SelectPoint(layer, 0, qjfile_MainSelection);
  velmora::test::CalibrateAround52North(P().Transformation(), L"K");
  const auto undoBefore = doc->UndoState();
  for (const UINT id : {ID_POINTS_IMPORT_TEXT, ID_POINTS_EXPORT_TEXT, ID_IMPORT_CONTROL_POINTS_TEXT,
                        ID_EXPORT_CONTROL_POINTS_TEXT}) {
    SCOPED_TRACE(id);
    CString title;
    int listed = -1;
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    script.Run({[&] {
      HWND sheet = ::GetActiveWindow();
      wchar_t text[64] = {};
      ::GetWindowTextW(sheet, text, 64);
      title = text;
      HWND page = reinterpret_cast<HWND>(::SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
      listed = static_cast<int>(::SendDlgItemMessageW(page, IDC_TT_FORMATS, LB_GETCOUNT, 0, 0));
      ::SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
    }});
    doc->Command(id);
    EXPECT_TRUE(script.Done());
    EXPECT_FALSE(script.GaveUp()) << "the wizard did not go on Cancel";
    script.Stop();
    EXPECT_EQ(title, CString(L"Select custom format..."));
    EXPECT_EQ(listed, 1);
  }
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(P().NumberOfLayers(), 1);
  EXPECT_EQ(P().NumberOfPoints(qjfile_AllLayers, 0), 1u);
  EXPECT_EQ(P().Transformation().NumberOfPoints(), 3);
  EXPECT_EQ(doc->UndoState().enabled, undoBefore.enabled);
  EXPECT_EQ(doc->UndoState().textId, undoBefore.textId);
}

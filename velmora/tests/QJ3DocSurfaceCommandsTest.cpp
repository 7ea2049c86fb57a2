// The point, TIN, plane and grid commands reached through the document's command routing: their
// enabling, the messages they show, the surfaces they add and the undo steps they take.
#include "velmora/QJ3Doc.h"

#include "platform/gui/CommDlg.h"
#include "project/QJ3File.h"
#include "project/tests/QJ3TestSupport.h"
#include "tessam/GeoPlane.h"
#include "tessam/GeoTIN.h"
#include "tessam/GeoZGrid.h"
#include "testsupport/ModalScript.h"
#include "velmora/StringManager.h"
#include "velmora/resources/VelmoraResource.h"
#include "velmora/tests/QJ3DocTestSupport.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

using velmora::test::DocFixture;
using velmora::test::TestDoc;

namespace {

// Each test starts from an empty .qj3 document with one layer. Commands go through
// TestDoc::Command and TestDoc::Enabled, so a test covers the routing and the update handler as
// well as the work itself.
class SurfaceCommands : public DocFixture {
protected:
  void SetUp() override
  {
    // The base goes first: it redirects TMPDIR and hooks the message boxes, and the new document
    // writes its first undo snapshot under that folder.
    DocFixture::SetUp();
    doc = NewDocument(L".qj3");
    // A fatal failure here leaves SetUp before doc is dereferenced, and gtest then skips the test
    // body.
    ASSERT_NE(doc, nullptr);
    layer = doc->Project()->CreateNewLayer(CString(L"L"), 1, nullptr, nullptr);
  }
  // Adds one point and selects it by index, relying on a new point being the layer's last. Earlier
  // points stay selected, so three calls give a selection of three.
  void SelectPoint(double north, double east, double elevation)
  {
    CQJ3File& project = *doc->Project();
    qj3_test::AddGridPoint(project, layer, north, east, elevation);
    project.SelectPoint(layer, project.NumberOfPoints(layer, 1) - 1, qjfile_MainSelection);
  }
  // Copies the text into a std::wstring, because the CString it comes from is a temporary that
  // ends with the statement.
  std::wstring Text(UINT id) { return velmora::ResourceString(id).GetString(); }

  // Being a member of the derived class, the document is destroyed before the base's templates and
  // temporary files.
  std::unique_ptr<TestDoc> doc;
  std::uint16_t layer = 0;
};

} // namespace

TEST_F(SurfaceCommands, BestFitAddsTheCurrentPlaneWithItsUndoStep)
{
  EXPECT_FALSE(doc->Enabled(ID_PLANE_BEST_FIT));
  SelectPoint(0, 0, 10);
  SelectPoint(0, 10, 11);
  SelectPoint(10, 0, 12);
  ASSERT_TRUE(doc->Enabled(ID_PLANE_BEST_FIT));
  ASSERT_TRUE(doc->Command(ID_PLANE_BEST_FIT));
  CGeoPlane* plane = doc->Project()->CurrentPlane();
  ASSERT_NE(plane, nullptr);
  // The three points fix the plane elev = 10 + 0.2 north + 0.1 east. At their centroid, north and
  // east both 10/3, that gives 10 + 0.667 + 0.333 = 11, the mean of 10, 11 and 12.
  EXPECT_NEAR(plane->PointOnSurface().elev, 11.0, 1e-9);
  EXPECT_FALSE(plane->Name().IsEmpty()); // named with the local date and time
  EXPECT_EQ(doc->UndoState().textId, static_cast<UINT>(IDS_UNDO_CALCULATE_PLANE));
  EXPECT_TRUE(doc->Enabled(ID_PLANE_EXPORT_PL3));
  EXPECT_TRUE(Messages().empty());
}

TEST_F(SurfaceCommands, BestFitOnALineSaysSoAndAddsNothing)
{
  // The points (0,0,5), (1,1,6), (2,2,7) and (3,3,8) lie on one line in space, so endlessly many
  // planes fit them equally well.
  for (int i = 0; i < 4; ++i)
    SelectPoint(i, i, 5.0 + i);
  // Command answers true because a handler took the id, even though the calculation fails. Failure
  // shows only in the message and the unchanged project.
  ASSERT_TRUE(doc->Command(ID_PLANE_BEST_FIT));
  EXPECT_EQ(doc->Project()->NumberOfPlanes(), 0u);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0], L"Plane calculation failed !");
  EXPECT_EQ(doc->UndoState().textId, static_cast<UINT>(IDS_UNDO_DEFAULT)); // still the first snapshot
}

TEST_F(SurfaceCommands, GenerateTriangulatesTheSelectionOrSaysItFailed)
{
  EXPECT_FALSE(doc->Enabled(ID_TIN_GENERATE));
  SelectPoint(0, 0, 1);
  // One selected point is enough to enable the command but not to form a triangle, so the handler
  // has to cope with failure itself.
  ASSERT_TRUE(doc->Enabled(ID_TIN_GENERATE));
  ASSERT_TRUE(doc->Command(ID_TIN_GENERATE));
  EXPECT_EQ(doc->Project()->NumberOfTins(), 0u);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0], Text(IDS_TIN_REGENERATE_FAILED));

  // The failed attempt left the first point selected; these two complete a triangle of (0,0),
  // (10,0) and (0,10).
  SelectPoint(10, 0, 2);
  SelectPoint(0, 10, 3);
  ASSERT_TRUE(doc->Command(ID_TIN_GENERATE));
  ASSERT_NE(doc->Project()->CurrentTin(), nullptr);
  EXPECT_GT(doc->Project()->CurrentTin()->NumberOfTriangles(), 0u);
  EXPECT_EQ(doc->UndoState().textId, static_cast<UINT>(IDS_UNDO_TIN_GENERATION));
}

TEST_F(SurfaceCommands, SelectedTrianglesMakeANewTinOrAreDeleted)
{
  auto* tin = new CGeoTIN;
  const geo_nee points[] = {{0, 0, 100}, {0, 10, 101}, {10, 10, 102}, {10, 0, 103}, {5, 5, 104.5}};
  tin->AddPoints(5, points, nullptr, GEOTIN_PT_ACTIVE);
  ASSERT_TRUE(tin->Triangulate(0x42, 0.0, 0.0, nullptr));
  // The project works on this very object, not a copy: the test goes on selecting triangles and
  // reading results through tin.
  doc->Project()->AddTin(tin, 0xFFFF, 0x100, 0, 0);
  doc->Project()->SetCurrentTinIndex(0);
  // Counted before either command. The final check for one fewer therefore also shows that making
  // a TIN from the selection took no triangle out of the source.
  const std::uint32_t before = tin->NumberOfActiveTriangles();
  EXPECT_FALSE(doc->Enabled(ID_TIN_FROM_SELECTED_TRIANGLES));
  tin->SelectedTriangles().push_back(0);
  ASSERT_TRUE(doc->Enabled(ID_TIN_FROM_SELECTED_TRIANGLES));
  ASSERT_TRUE(doc->Command(ID_TIN_FROM_SELECTED_TRIANGLES));
  ASSERT_EQ(doc->Project()->NumberOfTins(), 2u);
  EXPECT_EQ(doc->Project()->CurrentTinIndex(), 1u);
  EXPECT_EQ(doc->Project()->CurrentTin()->NumberOfTriangles(), 1u);
  EXPECT_TRUE(tin->SelectedTriangles().empty()); // the source's selection is cleared

  // The new TIN became current, so the source must be made current again or the deletion would act
  // on the wrong surface.
  doc->Project()->SetCurrentTinIndex(0);
  tin->SelectedTriangles().push_back(1);
  ASSERT_TRUE(doc->Enabled(ID_TIN_DELETE_SELECTED_TRIANGLES));
  ASSERT_TRUE(doc->Command(ID_TIN_DELETE_SELECTED_TRIANGLES));
  EXPECT_EQ(tin->NumberOfActiveTriangles(), before - 1);
  EXPECT_EQ(doc->UndoState().textId, static_cast<UINT>(IDS_UNDO_DELETE_TRIANGLES));
}

// A TN3 import that takes no TIN, its file unreadable (which the user is told) or the only one
// named as a project TIN and the overwrite question answered Cancel, leaves the project as it
// was: the TIN that was current (the surface the as-built work follows) stays current and no undo
// step is taken.
TEST_F(SurfaceCommands, ATinImportThatTakesNoTinKeepsTheCurrentTin)
{
  CQJ3File& project = *doc->Project();
  // Ground gets index 0 and Last index 1. The second TIN is there so that a wrong switch to the
  // project's last TIN would show.
  for (const wchar_t* name : {L"Ground", L"Last"}) {
    auto* tin = new CGeoTIN;
    velmora::test::FillTin(*tin);
    tin->SetName(CString(name));
    ASSERT_TRUE(project.AddTin(tin, 0xFFFF, 0x100, 0, 0));
  }
  project.SetCurrentTinIndex(0);
  // A marker step with a text no import uses: if an import pushed a step, the undo text would
  // change.
  doc->PushUndoState(IDS_UNDO_CALCULATE_PLANE, IDS_REDO_CALCULATE_PLANE);
  const auto clash = Folder() / "ground.tn3";
  // The copy keeps the name Ground, which is what clashes with the project's TIN 0.
  CGeoTIN copy(*project.Tin(0));
  geotin_Error error = geotin_NoError;
  ASSERT_TRUE(copy.Write(clash.wstring().c_str(), &error));
  const struct {
    const char* what;
    std::filesystem::path file;
    std::vector<std::wstring> told;
  } cases[] = {
      {"unreadable",
       Folder() / "gone.tn3",
       {L"The file " + (Folder() / "gone.tn3").wstring() + L" could not be read (TN3 file error 2)."}},
      {"name taken, Cancel", clash, {L"A TIN surface with name \"Ground\" already exists! Overwrite?"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The fixture's message list grows over both cases, so only the messages after this position
    // belong to the current one.
    const std::size_t before = Messages().size();
    testsupport::ModalScript script;
    // The script is set up before the command because the file dialog is modal and Command returns
    // only once it has closed. IDOK is posted, not sent, so the step finishes before the dialog
    // handles it.
    script.Run({[typed = c.file.wstring()] {
      HWND dialog = ::GetActiveWindow();
      ::SetDlgItemTextW(dialog, platform::gui::kFileNameEditId, typed.c_str());
      ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    }});
    ASSERT_TRUE(doc->Command(ID_TIN_IMPORT_TN3));
    EXPECT_FALSE(script.GaveUp()) << "the open dialog needed cancelling";
    EXPECT_EQ(std::vector<std::wstring>(Messages().begin() + before, Messages().end()), c.told);
    EXPECT_EQ(project.NumberOfTins(), 2u);
    EXPECT_EQ(project.CurrentTinIndex(), 0u) << "another TIN became current";
    EXPECT_EQ(doc->UndoState().textId, static_cast<UINT>(IDS_UNDO_CALCULATE_PLANE))
        << "an undo step was taken";
  }
}

// TN3 files that only overwrite project TINs in place (the overwrite question answered Yes) make
// the TIN overwritten current, the surface the as-built work then follows, never another TIN that
// happens to be the project's last.
TEST_F(SurfaceCommands, ATinImportThatOnlyOverwritesMakesTheOverwrittenTinCurrent)
{
  CQJ3File& project = *doc->Project();
  for (const wchar_t* name : {L"Ground", L"Middle", L"Last"}) {
    auto* tin = new CGeoTIN;
    velmora::test::FillTin(*tin);
    tin->SetName(CString(name));
    ASSERT_TRUE(project.AddTin(tin, 0xFFFF, 0x100, 0, 0));
  }
  std::vector<std::wstring> asked;
  // Replaces the fixture's hook for the rest of the test, so the questions land in asked and
  // Messages() stays empty.
  platform::mfc::SetMessageBoxHook([&asked](HWND, LPCWSTR text, LPCWSTR, UINT) {
    asked.emplace_back(text ? text : L"");
    return IDYES;
  });
  // With TIN 0 current, Ground expects 0 and Middle expects 1. The second case rules out both
  // keeping the old current TIN and jumping to the last, index 2.
  const struct {
    const wchar_t* file; // the name of the file's TIN
    std::uint16_t current;
    std::uint16_t expected;
  } cases[] = {
      {L"Ground", 0, 0}, // the current TIN overwritten stays current
      {L"Middle", 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file, c.file + std::wcslen(c.file)));
    // Set afresh for each case, since an import may move the current index.
    project.SetCurrentTinIndex(c.current);
    asked.clear();
    const auto file = Folder() / (std::wstring(c.file) + L".tn3");
    CGeoTIN copy;
    velmora::test::FillTin(copy);
    copy.SetName(CString(c.file));
    geotin_Error error = geotin_NoError;
    ASSERT_TRUE(copy.Write(file.wstring().c_str(), &error));
    testsupport::ModalScript script;
    script.Run({[typed = file.wstring()] {
      HWND dialog = ::GetActiveWindow();
      ::SetDlgItemTextW(dialog, platform::gui::kFileNameEditId, typed.c_str());
      ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    }});
    ASSERT_TRUE(doc->Command(ID_TIN_IMPORT_TN3));
    EXPECT_FALSE(script.GaveUp()) << "the open dialog needed cancelling";
    EXPECT_EQ(asked.size(), 1u) << "the overwrite question is asked";
    // Still three: the file's TIN replaced its namesake and was not appended.
    EXPECT_EQ(project.NumberOfTins(), 3u);
    EXPECT_EQ(project.CurrentTinIndex(), c.expected) << "another TIN than the one overwritten became current";
    EXPECT_EQ(doc->UndoState().textId, static_cast<UINT>(IDS_UNDO_IMPORT_TRIANGLES));
  }
}

TEST_F(SurfaceCommands, GridCommandsWithoutAGridSayThereIsNone)
{
  EXPECT_FALSE(doc->Enabled(ID_GRID_EXPORT_GD3));
  EXPECT_FALSE(doc->Enabled(ID_GRID_REMOVE_ALL));
  // Unlike the two commands above, this one can be chosen with no grid, so its handler must check
  // and tell the user.
  ASSERT_TRUE(doc->Command(ID_GRID_EXPORT_Z_VALUES)); // always enabled
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0], L"There is no current Grid");
}

TEST_F(SurfaceCommands, RemovingAllGridDataAsksFirst)
{
  auto* grid = new CGeoZGrid;
  grid->SetGrid(0, 0, 0, 1, 2, 2);
  const float z = 5.0f;
  // A single stored value is enough to enable the removal command.
  grid->SetValue(0, 0, &z, nullptr, nullptr, nullptr, nullptr);
  doc->Project()->AddGrid(grid, 0xFFFF, 0x100, 0, 0);
  doc->Project()->SetCurrentGridIndex(0);
  ASSERT_TRUE(doc->Enabled(ID_GRID_REMOVE_ALL));
  ASSERT_TRUE(doc->Command(ID_GRID_REMOVE_ALL)); // the message box answers OK
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0], L"Confirm removal of all grid data ?");
  EXPECT_EQ(grid->DataCount(), 0u);
  // The grid object is still in the project, so it is the lack of data, not of a grid, that
  // disables the command.
  EXPECT_FALSE(doc->Enabled(ID_GRID_REMOVE_ALL));
  EXPECT_EQ(doc->UndoState().textId, static_cast<UINT>(IDS_UNDO_LOAD_GRID));
}

TEST_F(SurfaceCommands, SelectAllSelectsTheVisiblePointsAndEnablesTheExports)
{
  CQJ3File& project = *doc->Project();
  // Added without SelectPoint, so the layer holds points while nothing is selected; the exports
  // depend on the selection, not on points being present.
  qj3_test::AddGridPoint(project, layer, 1, 2, 3);
  qj3_test::AddGridPoint(project, layer, 4, 5, 6);
  EXPECT_FALSE(doc->Enabled(ID_POINTS_EXPORT_PT3));
  EXPECT_FALSE(doc->Enabled(ID_POINTS_EXPORT_DWG));
  ASSERT_TRUE(doc->Command(ID_POINTS_SELECT_ALL));
  EXPECT_EQ(project.TotalNumberSelectedPoints(), 2u);
  EXPECT_TRUE(doc->Enabled(ID_POINTS_EXPORT_PT3));
  EXPECT_TRUE(doc->Enabled(ID_POINTS_EXPORT_DWG));
}

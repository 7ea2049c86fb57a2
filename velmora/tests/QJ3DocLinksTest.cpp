// The project document's site links and project-wide commands, on documents made as File > New
// and File > Open make them: site settings made current on open and moved by Save As, the
// control-point export rule, and a background import merged into the document that started it.
#include "velmora/BackgroundImport.h"
#include "velmora/ProjectConnection.h"
#include "velmora/VelmoraApp.h"
#include "velmora/tests/ControlPointFixture.h"
#include "velmora/tests/FrameTestSupport.h"
#include "velmora/tests/PlanViewFixture.h"
#include "velmora/tests/QJ3DocTestSupport.h"
#include "velmora/tests/ScriptedImportReader.h"

#include "morvath/StdTransform.h"
#include "pemrin/QuantityUnits.h"
#include "platform/gui/CommDlg.h"
#include "platform/mfc/DocTemplate.h"
#include "project/Project.h"
#include "tessam/GeoPoint.h"
#include "testsupport/ModalScript.h"
#include "velmora/commands/ImportMerges.h"
#include "velmora/resources/ProjectLinkResource.h"
#include "velmora/resources/UnitsPrintResource.h"

#include <fstream>
#include <numbers>

namespace fs = std::filesystem;
using velmora::test::DocFixture;
using velmora::test::Message;
using velmora::test::PumpMessages;
using velmora::test::PumpUntil;
using velmora::test::ScriptedReader;

namespace platform::gui {
void UseHeadlessDisplay(int width, int height);
} // namespace platform::gui

namespace {

class QJ3DocLinksTest : public DocFixture {
protected:
  void SetUp() override
  {
    DocFixture::SetUp();
    ClearTarvelloConnectionTable();
  }
  void TearDown() override
  {
    CDocManager::SetPromptHook(nullptr);
    ClearTarvelloConnectionTable();
    DocFixture::TearDown();
  }
  // A QJ3 file with one site-server entry.
  fs::path SiteProject(const char* name)
  {
    CQJ3File file;
    file.SetTarvelloConnectionParams(L"NORTH", L"", L"", L"10.2.0.1", 21400, 30, 0);
    const fs::path path = Folder() / name;
    EXPECT_EQ(file.Write(Wide(path), nullptr), 1);
    return path;
  }
  // File > Save As answered with `path`.
  static void SaveAs(velmora::test::TestDoc& doc, const fs::path& path)
  {
    const CString target = Wide(path);
    CDocManager::SetPromptHook([target](CString& name, BOOL, const CString&) {
      name = target;
      return TRUE;
    });
    doc.Command(ID_FILE_SAVE_AS);
  }
  // Runs `command` with its file dialog given `typed` as the file name.
  static void RunWithFileName(velmora::test::TestDoc& doc, UINT command, const CString& typed)
  {
    testsupport::ModalScript script;
    script.Run({[typed] {
      HWND dialog = ::GetActiveWindow();
      ::SetDlgItemTextW(dialog, platform::gui::kFileNameEditId, typed.GetString());
      ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    }});
    EXPECT_TRUE(doc.Command(command));
    EXPECT_FALSE(script.GaveUp()) << "the file dialog needed cancelling";
  }
  // A control file of three calibrated points named GC1 to GC3.
  fs::path ControlFile(const char* name)
  {
    jp_Calvoro::CStdTransform t;
    velmora::test::CalibrateAround52North(t, L"GC", 500.0);
    CProject control(&t);
    project_Error error{};
    EXPECT_EQ(control.Write(Wide(Folder() / name), &error), 1);
    return Folder() / name;
  }
  static std::size_t ControlPoints(velmora::test::TestDoc& doc)
  {
    return static_cast<std::size_t>(doc.Project()->Transformation().NumberOfPoints());
  }
};

} // namespace

TEST_F(QJ3DocLinksTest, OpeningAProjectMakesItsSiteSettingsCurrent)
{
  const fs::path path = SiteProject("north.qj3");
  auto doc = OpenDocument(path);
  ASSERT_TRUE(doc);
  EXPECT_TRUE(IsCurrentTarvelloProject(Wide(path)));
  EXPECT_EQ(FindTarvelloConnectionParams(Wide(path)).serverAddress[0], CString(L"10.2.0.1"));
}

TEST_F(QJ3DocLinksTest, SaveAsMovesTheSiteSettingsToAnotherQJ3NameOnly)
{
  auto doc = OpenDocument(SiteProject("north.qj3"));
  ASSERT_TRUE(doc);
  SaveAs(*doc, Folder() / "surface.tn3");
  EXPECT_TRUE(fs::exists(Folder() / "surface.tn3"));
  EXPECT_TRUE(IsCurrentTarvelloProject(Wide(Folder() / "north.qj3"))) << "a TIN file takes no site settings";

  SaveAs(*doc, Folder() / "north-stage2.qj3");
  ASSERT_TRUE(fs::exists(Folder() / "north-stage2.qj3"));
  const CString moved = Wide(Folder() / "north-stage2.qj3");
  EXPECT_TRUE(IsCurrentTarvelloProject(moved));
  EXPECT_EQ(FindTarvelloConnectionParams(moved).serverPort[0], 21400);
}

TEST_F(QJ3DocLinksTest, StoringTheRecordMarksTheDocumentModified)
{
  auto doc = NewDocument(L".qj3");
  TarvelloConnectionParams& record = FindTarvelloConnectionParams(doc->LoggedName());
  record.serverAddress[0] = L"site.example.net";
  record.comment = L"from the options";
  EXPECT_FALSE(doc->IsModified());
  EXPECT_TRUE(doc->StoreTarvelloConnection());
  EXPECT_TRUE(doc->IsModified());
  EXPECT_EQ(doc->Project()->GetComment(), CString(L"from the options"));
}

// The record stored into the project is an undo step of its own: undoing a later change keeps
// it, Undo takes back only it (the change before stays), and Redo gives it back.
TEST_F(QJ3DocLinksTest, StoringTheRecordIsAnUndoStepOfItsOwn)
{
  auto doc = NewDocument(L".qj3");
  ASSERT_NE(doc, nullptr);
  CQJ3File& project = *doc->Project();
  CGeoPoint at(5, 5, 5);
  project.AddPointBasic(L"P1", L"", at, project.CreateNewLayer(L"PTS", 1, nullptr, nullptr), qjfile_PtGrid, 0,
                        1);
  doc->PushUndoState(IDS_UNDO_ADD_POINTS, IDS_REDO_ADD_POINTS);
  const auto points = [&] { return project.NumberOfPoints(qjfile_AllLayers, 0); };
  const auto server = [&] {
    CString siteId, first, second, address;
    std::int32_t port = 0, interval = 0;
    project.GetTarvelloConnectionParams(siteId, first, second, address, port, interval, 0);
    return address;
  };

  FindTarvelloConnectionParams(doc->LoggedName()).serverAddress[0] = L"10.4.0.9";
  ASSERT_TRUE(doc->StoreTarvelloConnection());
  ASSERT_EQ(server(), CString(L"10.4.0.9"));

  project.AddPointBasic(L"P2", L"", at, project.NamedLayerIndex(L"PTS"), qjfile_PtGrid, 0, 1);
  doc->PushUndoState(IDS_UNDO_ADD_POINTS, IDS_REDO_ADD_POINTS);
  doc->Undo();
  EXPECT_EQ(points(), 1u);
  EXPECT_EQ(server(), CString(L"10.4.0.9")) << "undoing the later change took the stored record with it";

  doc->Undo();
  EXPECT_EQ(points(), 1u) << "Undo took the change before the record";
  EXPECT_EQ(server(), CString());
  doc->Redo();
  EXPECT_EQ(server(), CString(L"10.4.0.9")) << "Redo did not bring the record back";
}

// The record's comment goes with the step that stored it: Undo back to the project as it was
// before (no comment at all) leaves no comment behind, and Redo gives it back.
TEST_F(QJ3DocLinksTest, UndoBeforeTheStoredRecordTakesItsCommentAway)
{
  auto doc = NewDocument(L".qj3");
  ASSERT_NE(doc, nullptr);
  CQJ3File& project = *doc->Project();
  ASSERT_EQ(project.GetComment(), CString());
  FindTarvelloConnectionParams(doc->LoggedName()).comment = L"haul road north";
  ASSERT_TRUE(doc->StoreTarvelloConnection());
  ASSERT_EQ(project.GetComment(), CString(L"haul road north"));

  doc->Undo();
  EXPECT_EQ(project.GetComment(), CString()) << "Undo kept the comment of the later state";
  doc->Redo();
  EXPECT_EQ(project.GetComment(), CString(L"haul road north"));
}

TEST_F(QJ3DocLinksTest, ControlPointExportsNeedACalibrationPoint)
{
  auto doc = NewDocument(L".qj3");
  for (UINT id :
       {ID_EXPORT_CONTROL_POINTS_GC3, ID_EXPORT_CONTROL_POINTS_HANDHELD, ID_EXPORT_CONTROL_POINTS_TEXT})
    EXPECT_FALSE(doc->Enabled(id)) << id;
  velmora::test::CalibrateAround52North(doc->Project()->Transformation(), L"CP");
  for (UINT id :
       {ID_EXPORT_CONTROL_POINTS_GC3, ID_EXPORT_CONTROL_POINTS_HANDHELD, ID_EXPORT_CONTROL_POINTS_TEXT})
    EXPECT_TRUE(doc->Enabled(id)) << id;
}

// A control file that does not read is told as every import from a file tells it, with its type
// and the reader's code (a header that fails carries none: it is a read error all the same); the
// project keeps its control points and takes no undo step.
TEST_F(QJ3DocLinksTest, AControlFileThatDoesNotReadIsToldAndChangesNothing)
{
  const fs::path broken = Folder() / "broken.gc3";
  std::ofstream(broken, std::ios::binary) << "not a control file";
  auto doc = NewDocument(L".qj3");
  ASSERT_NE(doc, nullptr);
  velmora::test::CalibrateAround52North(doc->Project()->Transformation(), L"OWN");
  const int undoBefore = doc->CurrentUndoIndex();
  RunWithFileName(*doc, ID_IMPORT_CONTROL_POINTS_GC3, Wide(broken));
  CString said;
  said.Format(L"The file %s could not be read (GC3 file error %d).", Wide(broken).GetString(),
              static_cast<int>(project_ReadError));
  EXPECT_EQ(Messages(), (std::vector<std::wstring>{said.GetString()}));
  EXPECT_EQ(doc->m_nGC3Error, project_ReadError);
  EXPECT_EQ(ControlPoints(*doc), 3u);
  EXPECT_EQ(doc->CurrentUndoIndex(), undoBefore);
  EXPECT_FALSE(doc->IsModified());
}

// A control file that cannot be written is told as every export tells it, with its type and the
// writer's code, not a code that reads as no error.
TEST_F(QJ3DocLinksTest, AControlFileThatCannotBeWrittenIsToldWithTheWritersCode)
{
  const fs::path target = Folder() / "no such folder" / "site.gc3";
  auto doc = NewDocument(L".qj3");
  ASSERT_NE(doc, nullptr);
  velmora::test::CalibrateAround52North(doc->Project()->Transformation(), L"OWN");
  RunWithFileName(*doc, ID_EXPORT_CONTROL_POINTS_GC3, Wide(target));
  CString said;
  said.Format(L"The file %s could not be written (GC3 file error %d).", Wide(target).GetString(),
              static_cast<int>(project_CreateError));
  EXPECT_EQ(Messages(), (std::vector<std::wstring>{said.GetString()}));
  EXPECT_FALSE(fs::exists(target));
}

// Control points from a file are an undo step only when they came in. Answered Cancel, or No to a
// file that holds no control points, the import takes nothing: the project stays unmodified, and
// the undo list stays as it was, so the Redo of the step undone before it still brings that step
// back. Yes and No are steps of their own.
TEST_F(QJ3DocLinksTest, AControlPointImportTakesAnUndoStepOnlyWhenPointsCameIn)
{
  const fs::path file = ControlFile("site.gc3");
  const fs::path empty = Folder() / "empty.gc3";
  {
    jp_Calvoro::CStdTransform none;
    CProject control(&none);
    project_Error error{};
    ASSERT_EQ(control.Write(Wide(empty), &error), 1);
  }
  const struct {
    const char* what;
    int answer;
    const fs::path& file;
    std::size_t points;
    bool step;
  } cases[] = {{"Yes", IDYES, file, 3, true},
               {"No", IDNO, file, 6, true},
               {"Cancel", IDCANCEL, file, 3, false},
               {"No to a file without control points", IDNO, empty, 3, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    platform::mfc::SetMessageBoxHook([&](HWND, LPCWSTR, LPCWSTR, UINT) { return c.answer; });

    auto fresh = NewDocument(L".qj3");
    ASSERT_NE(fresh, nullptr);
    velmora::test::CalibrateAround52North(fresh->Project()->Transformation(), L"OWN");
    const int freshUndo = fresh->CurrentUndoIndex();
    RunWithFileName(*fresh, ID_IMPORT_CONTROL_POINTS_GC3, Wide(c.file));
    EXPECT_EQ(ControlPoints(*fresh), c.points);
    EXPECT_EQ(fresh->CurrentUndoIndex() != freshUndo, c.step);
    EXPECT_EQ(fresh->IsModified() != FALSE, c.step);

    // A step taken and undone: its Redo is what a later step drops.
    auto doc = NewDocument(L".qj3");
    ASSERT_NE(doc, nullptr);
    CQJ3File& project = *doc->Project();
    velmora::test::CalibrateAround52North(project.Transformation(), L"OWN");
    CGeoPoint at(5, 5, 5);
    project.AddPointBasic(L"P1", L"", at, project.CreateNewLayer(L"PTS", 1, nullptr, nullptr), qjfile_PtGrid,
                          0, 1);
    doc->PushUndoState(IDS_UNDO_ADD_POINTS, IDS_REDO_ADD_POINTS);
    doc->Undo();
    ASSERT_EQ(project.NumberOfPoints(qjfile_AllLayers, 0), 0u);
    ASSERT_TRUE(doc->RedoState().enabled);
    const int undoBefore = doc->CurrentUndoIndex();
    RunWithFileName(*doc, ID_IMPORT_CONTROL_POINTS_GC3, Wide(c.file));
    EXPECT_EQ(doc->CurrentUndoIndex() != undoBefore, c.step);
    EXPECT_EQ(doc->RedoState().enabled, !c.step);
    if (!c.step) {
      doc->Redo();
      EXPECT_EQ(doc->Project()->NumberOfPoints(qjfile_AllLayers, 0), 1u)
          << "the Redo did not bring the point back";
    }
  }
}

TEST_F(QJ3DocLinksTest, ABackgroundImportMergesIntoItsDocumentWithAnUndoStep)
{
  platform::gui::UseHeadlessDisplay(800, 600);
  auto doc = NewDocument(L".qj3");
  CBackgroundImport& import = doc->BackgroundImport();
  CQJ3File& file = import.Begin(importkind_Points, L"Importing Points...");
  import.Started(std::make_unique<ScriptedReader>(
      import.Callback(), file,
      [](CQJ3File& f) {
        const std::uint16_t layer = f.CreateNewLayer(L"KOF", 2, nullptr, nullptr);
  CGeoPoint p(5, 5, 5);
  f.AddPointBasic(L"K1", L"", p, layer, qjfile_PtGrid, 0, 2);
},
      std::vector<ImportMessage>{Message(importmsg_Status, 42), Message(importmsg_Completed)}));
ASSERT_TRUE(PumpUntil([&] { return doc->Project()->NumberOfPoints(qjfile_AllLayers, 0) == 1; }));
EXPECT_TRUE(doc->IsModified());
EXPECT_EQ(doc->UndoState().textId, unsigned(IDS_UNDO_ADD_POINTS));
EXPECT_EQ(doc->UndoState().text, CString(L"&Undo add points\tCtrl+Z"));

// A document that goes while its import runs stops the reader first.
CQJ3File& next = import.Begin(importkind_Points, L"Importing Points...");
auto reader =
    std::make_unique<ScriptedReader>(import.Callback(), next, nullptr, std::vector<ImportMessage>{}, true);
std::shared_future<void> done = reader->Done();
import.Started(std::move(reader));
doc.reset();
EXPECT_EQ(done.wait_for(std::chrono::seconds(0)), std::future_status::ready);
}

TEST_F(QJ3DocLinksTest, CreateBinaryTrajectoryFileIsEnabledAndChangesNothing)
{
  auto doc = NewDocument(L".ms3");
  EXPECT_TRUE(doc->Enabled(ID_PRODUCTION_TRAJECTORY_FILE));
  EXPECT_TRUE(doc->Command(ID_PRODUCTION_TRAJECTORY_FILE));
  EXPECT_FALSE(doc->IsModified());
  EXPECT_EQ(doc->UndoFiles().size(), 1u);
}

TEST_F(QJ3DocLinksTest, SaveAsUnderALongNameNamesTheProjectWith32Characters)
{
  auto doc = NewDocument(L".qj3");
  const std::string longName = "Haul road stage two east bench extension";
  const fs::path path = Folder() / (longName + ".qj3");
  SaveAs(*doc, path);
  ASSERT_TRUE(fs::exists(path));
  EXPECT_EQ(doc->Project()->Name(), CString(longName.substr(0, 32).c_str()));
  EXPECT_EQ(doc->GetPathName(), Wide(path));
  EXPECT_TRUE(IsCurrentTarvelloProject(Wide(path))) << "the site settings follow the project to its new name";
  CQJ3File back;
  ASSERT_TRUE(back.Read(Wide(path), nullptr, nullptr));
  EXPECT_EQ(back.Name().GetLength(), 32);
}

namespace {

// The project document under the program's application object, whose settings File > Print
// Setup keeps its texts in.
class QJ3DocPrintSetupTest : public velmora::test::FrameFixture {
protected:
  std::unique_ptr<CWinAppEx> MakeApp() override { return std::make_unique<CMyVelmoraApp>(false); }
  // File > Print Setup with `comment` typed as the project's description, then OK.
  static void TypeDescription(velmora::test::TestDoc& doc, const wchar_t* comment)
  {
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    script.Run({[comment] {
      HWND dialog = ::GetActiveWindow();
      ::SetWindowTextW(::GetDlgItem(dialog, IDC_PS_COMMENT), comment);
      ::SendMessageW(dialog, WM_COMMAND, IDOK, 0);
    }});
    EXPECT_TRUE(doc.Command(ID_FILE_PRINT_SETUP));
    EXPECT_FALSE(script.GaveUp()) << "the print setup needed cancelling";
  }
};

} // namespace

// The description typed into Print Setup is an undo step of its own: undoing a later change
// keeps it, Undo takes back only it (the change before stays), and Redo gives it back.
TEST_F(QJ3DocPrintSetupTest, ANewDescriptionIsAnUndoStepOfItsOwn)
{
  auto doc = NewDocument(L".qj3");
  ASSERT_NE(doc, nullptr);
  CQJ3File& project = *doc->Project();
  CGeoPoint at(5, 5, 5);
  project.AddPointBasic(L"P1", L"", at, project.CreateNewLayer(L"PTS", 1, nullptr, nullptr), qjfile_PtGrid, 0,
                        1);
  doc->PushUndoState(IDS_UNDO_ADD_POINTS, IDS_REDO_ADD_POINTS);
  const auto points = [&] { return project.NumberOfPoints(qjfile_AllLayers, 0); };

  TypeDescription(*doc, L"Stage 3 trimming");
  ASSERT_EQ(project.Description(), CString(L"Stage 3 trimming"));
  EXPECT_TRUE(doc->IsModified());

  project.AddPointBasic(L"P2", L"", at, project.NamedLayerIndex(L"PTS"), qjfile_PtGrid, 0, 1);
  doc->PushUndoState(IDS_UNDO_ADD_POINTS, IDS_REDO_ADD_POINTS);
  doc->Undo();
  EXPECT_EQ(points(), 1u);
  EXPECT_EQ(project.Description(), CString(L"Stage 3 trimming"))
      << "undoing the later change took the description with it";

  doc->Undo();
  EXPECT_EQ(points(), 1u) << "Undo took the change before the description";
  EXPECT_EQ(project.Description(), CString());
  doc->Redo();
  EXPECT_EQ(project.Description(), CString(L"Stage 3 trimming")) << "Redo did not bring the description back";

  // The dialog left as it was takes no step.
  const std::size_t steps = doc->UndoFiles().size();
  TypeDescription(*doc, L"Stage 3 trimming");
  EXPECT_EQ(doc->UndoFiles().size(), steps);
}

namespace {

// Projects open side by side in the program's frame, over the one unit system they share.
class SharedUnitsTest : public velmora::test::PlanViewFixture {
protected:
  void SetUp() override
  {
    PlanViewFixture::SetUp();
    CQuantityUnits* units = CQuantityUnits::Instance();
    savedCoords = units->Coords();
    savedH = units->HorizontalDistance();
    savedV = units->VerticalDistance();
    savedAngles = units->Angles();
    units->SetCoords(coords_NEE);
  }
  void TearDown() override
  {
    PlanViewFixture::TearDown();
    CQuantityUnits* units = CQuantityUnits::Instance();
    units->SetCoords(savedCoords);
    units->SetHorizontalDistance(savedH);
    units->SetVerticalDistance(savedV);
    units->SetAngles(savedAngles);
  }
  // Picks `coords` on the display-units page of the project options of `view`'s project, then OK.
  static void ChooseCoordsInProjectOptions(CQJ3PlanView* view, units_Coords coords)
  {
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    script.Run({[coords] {
      const HWND page =
          reinterpret_cast<HWND>(::SendMessageW(::GetActiveWindow(), PSM_GETCURRENTPAGEHWND, 0, 0));
      const HWND combo = ::GetDlgItem(page, IDC_DU_COORDINATES);
      const int count = static_cast<int>(::SendMessageW(combo, CB_GETCOUNT, 0, 0));
      for (int i = 0; i < count; ++i)
        if (static_cast<int>(::SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == coords)
          ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
      ::SendMessageW(::GetActiveWindow(), WM_COMMAND, IDOK, 0);
    }});
    Command(view, ID_PROJECT_OPTIONS);
    EXPECT_FALSE(script.GaveUp()) << "the project options needed cancelling";
  }

  units_Coords savedCoords = coords_NEE;
  units_HorizontalDistance savedH = hdist_Meters;
  units_VerticalDistance savedV = vdist_Meters;
  units_Angles savedAngles = angles_Degrees;
};

} // namespace

// The coordinate order chosen in one project's options is every open project's: the other
// project's plan view turns south-up with it and its transformation takes the frame rotation of
// the order, as the project whose options they were does; and back again from the other one.
TEST_F(SharedUnitsTest, ACoordinateOrderChosenInOneProjectReachesEveryOpenProject)
{
  CQJ3PlanView* first = Open(WriteTinProject("first.qj3"));
  CQJ3PlanView* second = Open(WriteTinProject("second.qj3"));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  ASSERT_NE(first->GetDocument(), second->GetDocument());
  ASSERT_EQ(second->Rotation(), 0.0);

  ChooseCoordsInProjectOptions(first, coords_XYZSouthAzimuth);
  PumpMessages();
  ASSERT_EQ(CQuantityUnits::Instance()->Coords(), coords_XYZSouthAzimuth);
  for (CQJ3PlanView* view : {first, second}) {
    SCOPED_TRACE(view == first ? "the project whose options they were" : "the other project");
    EXPECT_EQ(view->Rotation(), std::numbers::pi);
    EXPECT_EQ(view->GetDocument()->Project()->Transformation().ReferenceFrameRotation(), std::numbers::pi);
  }

  ChooseCoordsInProjectOptions(second, coords_NEE);
  PumpMessages();
  for (CQJ3PlanView* view : {first, second}) {
    SCOPED_TRACE(view == first ? "the other project" : "the project whose options they were");
    EXPECT_EQ(view->Rotation(), 0.0);
    EXPECT_EQ(view->GetDocument()->Project()->Transformation().ReferenceFrameRotation(), 0.0);
  }
}

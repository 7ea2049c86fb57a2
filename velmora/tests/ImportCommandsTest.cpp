// Background imports: the merges of a finished import into the project, the texts of the
// reader's codes, and the way a reader on its own thread reaches the document that started it
// (progress applied on the user-interface thread, end commands, chained steps, stop before the
// document goes).
#include "velmora/BackgroundImport.h"
#include "velmora/MainFrame.h"
#include "velmora/ProgressBar.h"
#include "velmora/commands/ImportMerges.h"

#include "morvath/StdTransform.h"
#include "project/QJ3File.h"
#include "tessam/GeoPoint.h"
#include "tessam/GeoTIN.h"
#include "tessam/road/GeoRoad.h"
#include "velmora/resources/ProjectLinkResource.h"
#include "velmora/resources/VelmoraResource.h"

#include "velmora/tests/ControlPointFixture.h"
#include "velmora/tests/ScriptedImportReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <future>

namespace platform::gui {
// Declared here with its signature repeated, so it has to match the definition the program links
// with. The frame fixture's SetUp calls it before it creates the application and the frame.
void UseHeadlessDisplay(int width, int height);
} // namespace platform::gui

using velmora::test::Message;
using velmora::test::PumpUntil;
using velmora::test::ScriptedReader;

namespace {

// Puts one point on the layer of that name, making the layer at the first use, so repeated calls
// with one name gather on one layer in call order. The ASSERT inside ends this helper only: after
// a failed add the calling test goes on, with a fatal failure recorded.
void AddPointTo(CQJ3File& file, const wchar_t* layerName, const wchar_t* name, double north, double east)
{
  std::uint16_t layer = file.NamedLayerIndex(layerName);
  if (layer == qjfile_None16)
    layer = file.CreateNewLayer(layerName, 3, nullptr, nullptr);
  // Each point made here lies at elevation 100. The cut test counts on it: over a surface at 90
  // the expected cut is 100 - 90 = 10.
  CGeoPoint position(north, east, 100.0);
  ASSERT_TRUE(file.AddPointBasic(name, L"", position, layer, qjfile_PtGrid, 0, 3) >= 0);
}

// The names come in index order, so comparing the result with a list checks the order of the
// points as well as their presence.
std::vector<CString> PointNames(const CQJ3File& file, std::uint16_t layer)
{
  std::vector<CString> names;
  for (std::uint32_t i = 0; i < file.NumberOfPoints(layer, 0); ++i)
    names.emplace_back(file.PointName(layer, i));
  return names;
}

// The road is allocated with new and no caller deletes it: each passes the pointer straight on to
// AddAlignment.
CGeoRoad* Road(const wchar_t* name)
{
  auto* road = new CGeoRoad;
  road->SetName(name);
  return road;
}

// Answers the questions in order and records them.
struct ScriptedQuestions {
  std::vector<int> answers;
  std::vector<unsigned> asked;
  // Lets the object stand as the question callback of the merges; the second argument is ignored.
  // The tests pass it with std::ref, because a callback holding a copy would record its questions
  // in that copy and leave `asked` here empty.
  int operator()(unsigned textId, unsigned) { return Next(textId); }
  int Next(unsigned textId)
  {
    asked.push_back(textId);
    // With the script used up the answer is IDOK, so a test that expects no question can leave
    // `answers` empty and check `asked` alone.
    const int answer = answers.empty() ? IDOK : answers.front();
    if (!answers.empty())
      answers.erase(answers.begin());
    return answer;
  }
};

} // namespace

// ----- Texts ----------------------------------------------------------------------------------

TEST(ImportTexts, FailureTextIsTheLastListedCode)
{
  // The last code that has a failure text decides, whatever its number: 3 then 14 gives the text
  // of 14, and the same two reversed give the text of 3. In {14, 42, 51} the later 42 and 51 are
  // passed over and 14 still counts. A list with no failure code at all, empty or {0, 1, 99},
  // reads as completed.
  const struct {
    std::vector<std::uint32_t> codes;
    const wchar_t* text;
  } cases[] = {
      {{3, 14}, L"File open failed!"},
      {{14, 3}, L"Incomplete data!"},
      {{14, 42, 51}, L"File open failed!"}, // status codes are not failures
      {{}, L"Import Completed!"},
      {{0, 1, 99}, L"Import Completed!"},
      {{9}, L"Out of memory!"},
      {{5}, L"Import Error:\nNot Enough Memory !"},
      {{47}, L"No alignments imported."},
      {{48, 36}, L"Finished with errors!"},
      {{55}, L"Error loading the import DLL"}, // the parser plug-in did not load
  };
  for (const auto& c : cases)
    EXPECT_EQ(ImportFailureText(c.codes), CString(c.text)) << c.codes.size();
}

// Zero means that a code has no status text. Being below 52 is not enough to have one: 1, 3 and 50
// give zero too. Code 3 shows that the two lookups differ, as it has a failure text above but no
// status text, while 9 has both.
TEST(ImportTexts, StatusTextsStopAt51)
{
  EXPECT_EQ(ImportStatusTextId(0), unsigned(IDS_IMPORT_COMPLETED));
  EXPECT_EQ(ImportStatusTextId(9), unsigned(IDS_IMPORT_NO_MEMORY));
  EXPECT_EQ(ImportStatusTextId(42), unsigned(IDS_IMPORTING_POINTS));
  EXPECT_EQ(ImportStatusTextId(51), unsigned(IDS_IMPORT_READING_FILE));
  for (std::uint32_t code : {1u, 3u, 50u, 52u, 100u})
    EXPECT_EQ(ImportStatusTextId(code), 0u) << code;
}

TEST(ImportTexts, LandXmlLogOpensInTheEditorQuoted)
{
  // The folder is given with its closing slash and the log's name follows it directly. The quotes
  // enclose the log's path and not the program, which keeps a folder name with spaces in one
  // argument.
  EXPECT_EQ(LandXmlLogCommandLine(L"/usr/bin/editor", L"/tmp/u/"),
            CString(L"/usr/bin/editor \"/tmp/u/LandXML.log\""));
}

// ----- Merges ---------------------------------------------------------------------------------

TEST(ImportMerges, PointsGoToTheLayerOfTheSameNameOrANewOne)
{
  // The three imported layers cover the three outcomes: TOPO exists in both files and is extended,
  // KERB exists in the import alone and is made, EMPTY has no points and is skipped.
  CQJ3File project;
  AddPointTo(project, L"TOPO", L"1", 10, 10);
  CQJ3File imported;
  AddPointTo(imported, L"TOPO", L"100", 20, 20);
  AddPointTo(imported, L"TOPO", L"101", 21, 21);
  AddPointTo(imported, L"KERB", L"K1", 30, 30);
  imported.CreateNewLayer(L"EMPTY", 1, nullptr, nullptr);

  const auto change = MergeImportedPoints(project, imported);
  ASSERT_TRUE(change);
  EXPECT_EQ(change->hint, 0x7Fu);
  EXPECT_EQ(change->undoTextId, unsigned(IDS_UNDO_ADD_POINTS));
  EXPECT_EQ(change->redoTextId, unsigned(IDS_REDO_ADD_POINTS));
  const std::uint16_t topo = project.NamedLayerIndex(L"TOPO");
  const std::uint16_t kerb = project.NamedLayerIndex(L"KERB");
  ASSERT_NE(kerb, qjfile_None16);
  // The project's own point keeps index 0 and the imported ones follow in their order, so indices
  // into the layer taken before the merge still name the same points.
  EXPECT_EQ(PointNames(project, topo), (std::vector<CString>{L"1", L"100", L"101"}));
  EXPECT_EQ(PointNames(project, kerb), (std::vector<CString>{L"K1"}));
  EXPECT_EQ(project.LayerColorIdx(kerb), 6);
  EXPECT_EQ(project.NamedLayerIndex(L"EMPTY"), qjfile_None16) << "a layer without points is not made";
  EXPECT_DOUBLE_EQ(project.PointNEZ(kerb, 0).north, 30.0);

  // The empty layer bears the name of a project layer on purpose: what counts is whether there are
  // points, not whether a layer matches.
  CQJ3File nothing;
  nothing.CreateNewLayer(L"TOPO", 1, nullptr, nullptr);
  EXPECT_FALSE(MergeImportedPoints(project, nothing)) << "no points: no change, no checkpoint";
}

// Imported points on a layer labelled with its cut to the current TIN have that cut as soon as
// they are merged; one off the TIN has none.
TEST(ImportMerges, ImportedPointsHaveTheirCutToTheTinAtOnce)
{
  CQJ3File project;
  AddPointTo(project, L"TOPO", L"1", 10, 10);
  const std::uint16_t topo = project.NamedLayerIndex(L"TOPO");
  // The flag is added to the state the layer already has, so its other state bits stay as they
  // were. With it the layer is one whose points carry a cut to the current TIN.
  project.SetLayerState(topo, project.LayerState(topo) | qjfile_LayerTinCut);
  // Six corners make two triangles, three corners to each, which together cover a flat square of
  // 100 by 100 at elevation 90. The corners on the shared diagonal are listed twice.
  const std::vector<geo_nee> corners = {{0, 0, 90}, {100, 0, 90},   {100, 100, 90},
                                        {0, 0, 90}, {100, 100, 90}, {0, 100, 90}};
  auto* tin = new CGeoTIN;
  geotin_Error error = geotin_NoError;
  ASSERT_TRUE(tin->CreateTriangles(2, corners.data(), nullptr, nullptr, &error, 0.0));
  project.AddTin(tin, 0xFFFF, 0x100, 0, 0);
  project.SetCurrentTinIndex(0);
  // This explicit recalculation gives the project's own point its cut before the import. None
  // follows the merge below, so the cuts checked there must have been worked out by the merge
  // itself.
  project.RecalcPointSurfaceCuts(nullptr);
  ASSERT_DOUBLE_EQ(project.PointSurfaceCut(topo, 0), 10.0);

  CQJ3File imported;
  AddPointTo(imported, L"TOPO", L"100", 20, 30);
  AddPointTo(imported, L"TOPO", L"101", 500, 500);
  ASSERT_TRUE(MergeImportedPoints(project, imported));
  ASSERT_EQ(PointNames(project, topo), (std::vector<CString>{L"1", L"100", L"101"}));
  // Index 1 is point 100 at (20, 30), inside the square: 100 - 90 = 10. Index 2 is point 101 at
  // (500, 500), outside it, and has the unset marker rather than zero, since zero would read as a
  // point lying on the surface.
  EXPECT_DOUBLE_EQ(project.PointSurfaceCut(topo, 1), 10.0);
  EXPECT_EQ(project.PointSurfaceCut(topo, 2), GEO_UNSET) << "off the TIN";
}

TEST(ImportMerges, LineworkKeepsFlagsVerticesAndBulges)
{
  CQJ3File project;
  CQJ3File imported;
  const std::uint16_t layer = imported.CreateNewLayer(L"EDGE", 2, nullptr, nullptr);
  const std::uint16_t line = imported.CreateNewPLine(layer, 0, qjfile_PLClosed, 0);
  // The three vertices have elevations 1, 2 and 3, and the middle one alone has a bulge, so a
  // vertex lost, swapped or given its neighbour's bulge shows in the checks below.
  imported.AddPLineVertex(layer, line, geo_nee{0, 0, 1}, 0.0);
  imported.AddPLineVertex(layer, line, geo_nee{0, 10, 2}, 0.5);
  imported.AddPLineVertex(layer, line, geo_nee{10, 10, 3}, 0.0);

  const auto change = MergeImportedLinework(project, imported);
  ASSERT_TRUE(change);
  EXPECT_EQ(change->undoTextId, unsigned(IDS_UNDO_ADD_LINEWORK));
  const std::uint16_t edge = project.NamedLayerIndex(L"EDGE");
  ASSERT_NE(edge, qjfile_None16);
  ASSERT_EQ(project.NumberOfPLines(edge, 0), 1);
  EXPECT_TRUE(project.PLineClosed(edge, 0));
  // The count is asserted before the vertices are read, because the indices 1 and 2 used next are
  // valid only if all three vertices arrived.
  ASSERT_EQ(project.PLineVCount(edge, 0), 3);
  EXPECT_DOUBLE_EQ(project.PLineBulge(edge, 0, 1), 0.5);
  EXPECT_DOUBLE_EQ(project.PLineNEZ(edge, 0, 2).elev, 3.0);

  CQJ3File none;
  EXPECT_FALSE(MergeImportedLinework(project, none));
}

TEST(ImportMerges, TinsAreCopied)
{
  CQJ3File project;
  CQJ3File imported;
  auto* tin = new CGeoTIN;
  tin->SetName(L"ground");
  imported.AddTin(tin, 0xFFFF, 0x100, 0, 0);
  const auto change = MergeImportedTins(project, imported);
  ASSERT_TRUE(change);
  // This hint contains all the bits of the 0x7F that a points merge reports and adds 0x7C000 to
  // them.
  EXPECT_EQ(change->hint, 0x7C07Fu);
  EXPECT_EQ(change->undoTextId, unsigned(IDS_UNDO_IMPORT_TRIANGLES));
  ASSERT_EQ(project.NumberOfTins(), 1);
  // The two pointers must differ because the import file is released after a merge; a TIN shared
  // by both files would tie the project to an object of the file that goes.
  EXPECT_NE(project.Tin(0), imported.Tin(0));
  EXPECT_EQ(project.Tin(0)->Name(), CString(L"ground"));
}

// The plan draws only the current TIN: a project without one takes the first imported TIN, a
// project that has one keeps it.
TEST(ImportMerges, TheFirstImportedTinBecomesCurrentOnlyWhenThereIsNone)
{
  // Indices in a row refer to the project, where imported TINs are placed after its own. With {2,
  // -1, 2, 2} the project holds indices 0 and 1 and none is current, so the first import lands at
  // 2 and becomes current. With {2, 1, 2, 1} index 1 was current and stays so. In {1, -1, 0, -1}
  // nothing arrives and still no TIN is current.
  struct Case {
    int projectTins;
    int currentBefore; // -1: none
    int importedTins;
    int currentAfter; // -1: none
  };
  const Case cases[] = {
      {0, -1, 1, 0}, {0, -1, 3, 0}, {2, -1, 2, 2}, {2, 1, 2, 1}, {1, 0, 1, 0}, {1, -1, 0, -1},
  };
  for (const Case& c : cases) {
    CQJ3File project;
    for (int i = 0; i < c.projectTins; ++i)
      project.AddTin(new CGeoTIN, 0xFFFF, 0x100, 0, 0);
    if (c.currentBefore >= 0)
      project.SetCurrentTinIndex(static_cast<std::uint16_t>(c.currentBefore));
    // Checks the starting point of the row: adding TINs must not make one current by itself, or
    // the rows with -1 would no longer test a project without a current TIN.
    ASSERT_EQ(project.CurrentTin() != nullptr, c.currentBefore >= 0);
    CQJ3File imported;
    for (int i = 0; i < c.importedTins; ++i) {
      auto* tin = new CGeoTIN;
      tin->SetName(CString(L"imported ") + CString(std::to_wstring(i).c_str()));
      imported.AddTin(tin, 0xFFFF, 0x100, 0, 0);
    }
    // A change is expected for the row with no imported TIN too, unlike the points and linework
    // merges, which return none when they find nothing.
    ASSERT_TRUE(MergeImportedTins(project, imported));
    const std::string where = std::to_string(c.projectTins) + " tins, current " +
                              std::to_string(c.currentBefore) + ", " + std::to_string(c.importedTins) +
                              " imported";
    ASSERT_EQ(project.NumberOfTins(), c.projectTins + c.importedTins) << where;
    if (c.currentAfter < 0) {
      EXPECT_EQ(project.CurrentTin(), nullptr) << where;
      continue;
    }
    ASSERT_NE(project.CurrentTin(), nullptr) << where;
    EXPECT_EQ(project.CurrentTinIndex(), c.currentAfter) << where;
    if (c.currentBefore < 0) {
      // The name tells the first imported TIN from the others, which the index alone would not do
      // if the copies were added in another order.
      EXPECT_EQ(project.CurrentTin()->Name(), CString(L"imported 0")) << where;
    }
  }
}

TEST(ImportMerges, AnImportedAlignmentReplacesTheCurrentOneUnderItsName)
{
  CQJ3File project;
  project.AddAlignment(Road(L"Main"), 0xFFFF, 0x100, 0, 0);
  project.AddAlignment(Road(L"Ramp"), 0xFFFF, 0x100, 0, 0);
  project.AddAlignment(Road(L"Spur"), 0xFFFF, 0x100, 0, 0);
  // Ramp, at index 1, is the one to be replaced. It lies between two others so that the test also
  // shows what becomes of its neighbours.
  project.SetCurrentAlignmentIndex(1);
  CQJ3File imported;
  imported.AddAlignment(Road(L"from file"), 0xFFFF, 0x100, 0, 0);
  auto* tin = new CGeoTIN;
  imported.AddTin(tin, 0xFFFF, 0x100, 0, 0);

  // Both flags are passed by reference and the merge may change them. Either test of the pair sets
  // one alone: here the second asks for the replacement and must come back false, so that the next
  // import does not replace again.
  bool replace = false, again = true;
  ScriptedQuestions questions;
  const auto change =
      MergeImportedAlignments(project, imported, replace, again, std::ref(questions), nullptr);
  ASSERT_TRUE(change);
  EXPECT_EQ(change->undoTextId, unsigned(IDS_UNDO_IMPORT_ALIGNMENT));
  EXPECT_FALSE(again) << "the flag that was set is used up";
  EXPECT_TRUE(questions.asked.empty());
  ASSERT_EQ(project.NumberOfAlignments(), 3);
  EXPECT_EQ(project.Alignment(0)->Name(), CString(L"Main"));
  EXPECT_EQ(project.Alignment(1)->Name(), CString(L"Spur"));
  EXPECT_EQ(project.Alignment(2)->Name(), CString(L"Ramp"))
      << "the import takes the replaced alignment's name";
  // The old alignment at 1 is taken out, Spur moves from 2 to 1 and the import is added at the
  // end, so the current index goes from 1 to 2. An index to an alignment held across this merge
  // can therefore be stale.
  EXPECT_EQ(project.CurrentAlignmentIndex(), 2);
  // The alignment merge also brings the TINs of the import file along. The project had none, so
  // the imported one becomes current at index 0.
  EXPECT_EQ(project.NumberOfTins(), 1);
  EXPECT_EQ(project.CurrentTinIndex(), 0);

  // Without a replace flag the imported alignments are added and the last becomes current.
  CQJ3File more;
  more.AddAlignment(Road(L"A"), 0xFFFF, 0x100, 0, 0);
  more.AddAlignment(Road(L"B"), 0xFFFF, 0x100, 0, 0);
  MergeImportedAlignments(project, more, replace, again, std::ref(questions), nullptr);
  // Both flags are false by now, so nothing is removed: the three alignments and the two new ones
  // make five.
  ASSERT_EQ(project.NumberOfAlignments(), 5);
  EXPECT_EQ(project.CurrentAlignment()->Name(), CString(L"B"));
}

TEST(ImportMerges, NoImportedAlignmentOffersTheLogAndStillTakesACheckpoint)
{
  for (const int answer : {IDOK, IDCANCEL}) {
    CQJ3File project;
    CQJ3File imported;
    // The replace flag is set although there is nothing to replace with: the merge must cope with
    // an import that holds no alignment and a project that has none current.
    bool replace = true, again = false;
    ScriptedQuestions questions{{answer}, {}};
    int logs = 0;
    const auto change =
        MergeImportedAlignments(project, imported, replace, again, std::ref(questions), [&] { ++logs; });
    ASSERT_TRUE(change) << answer;
    EXPECT_EQ(change->undoTextId, unsigned(IDS_UNDO_IMPORT_ALIGNMENT));
    EXPECT_EQ(questions.asked, std::vector<unsigned>{IDS_NO_ALIGNMENTS_VIEW_LOG});
    // The question is put once whatever the answer, and the log is opened for OK alone. The change
    // returned does not depend on the answer.
    EXPECT_EQ(logs, answer == IDOK ? 1 : 0);
  }
}

TEST(ImportMerges, ControlPointsIntoALocalisedProject)
{
  for (const int answer : {IDYES, IDNO}) {
    CQJ3File project;
    // Both transformations are calibrated before the merge, which is the case where the user has
    // to choose between two localisations. The 500.0 given for the imported one sets its points
    // apart from the project's.
    velmora::test::CalibrateAround52North(project.Transformation(), L"CP");
    CQJ3File imported;
    velmora::test::CalibrateAround52North(imported.Transformation(), L"CP", 500.0);
    ASSERT_TRUE(project.Transformation().IsCalibrated());
    ScriptedQuestions questions{{answer}, {}};
    const auto change = MergeImportedControlPoints(project, imported, std::ref(questions));
    ASSERT_TRUE(change);
    EXPECT_EQ(change->hint, 1u);
    EXPECT_EQ(change->undoTextId, unsigned(IDS_UNDO_ADD_CONTROL_POINTS));
    EXPECT_EQ(questions.asked, std::vector<unsigned>{IDS_OVERRIDE_LOCALISATION});
    const CRedUruvoformation& t = project.Transformation();
    ASSERT_EQ(t.NumberOfPoints(), 6);
    // The project's three points keep indices 0 to 2 and the imported ones take 3 to 5. For Yes,
    // point 0 gives true == true and is cleared, while point 3 gives true == false and keeps both
    // flags. For No the two groups change places. Cleared points stay in the list, so the count is
    // six either way.
    for (int i = 0; i < 6; ++i) {
      const bool own = i < 3;
      // Yes: the project's points lose their use; No: the imported ones do.
      const bool cleared = (answer == IDYES) == own;
      EXPECT_EQ(t.NthPoint(i)->flags & (CALPT_HORIZONTAL | CALPT_VERTICAL),
                cleared ? 0u : (CALPT_HORIZONTAL | CALPT_VERTICAL))
          << answer << " " << i;
    }
  }
  // Without two localisations nothing is asked and the points are appended as they are.
  CQJ3File project, imported;
  velmora::test::CalibrateAround52North(imported.Transformation(), L"CP");
  ScriptedQuestions questions;
  MergeImportedControlPoints(project, imported, std::ref(questions));
  EXPECT_TRUE(questions.asked.empty());
  EXPECT_EQ(project.Transformation().NumberOfPoints(), 3);
  // The project had no calibration of its own; the three appended points keep their flags, and
  // with them it is calibrated.
  EXPECT_TRUE(project.Transformation().IsCalibrated());
}

// ----- The background import ------------------------------------------------------------------

namespace {

// Stands for the document: it owns the project that imports are merged into and records each
// report, with no window of its own. In the tests it is declared before the CBackgroundImport
// built on it, so the import is destroyed first and has a living host until then.
class Host : public IImportHost {
public:
  CQJ3File& ImportTargetProject() override { return project; }
  void ImportMerged(std::uint32_t hint, unsigned undo, unsigned redo) override
  {
    merges.push_back({hint, undo, redo});
  }
  int ImportMessageBox(const CString& text, unsigned type) override
  {
    // The text and its type are added together, so one index serves both lists. Returning at once
    // keeps the message loop of the test from waiting for a user.
    boxes.push_back(text);
    types.push_back(type);
    return IDOK;
  }
  void ShowLandXmlLog() override { ++logs; }

  CQJ3File project;
  std::vector<ImportChange> merges;
  std::vector<CString> boxes;
  std::vector<unsigned> types;
  int logs = 0;
};

class CommandApp : public CWinAppEx {
public:
  CommandApp() : CWinAppEx(TRUE) {}
};

// The main frame with its status bar, so that imports show their progress bar.
class BackgroundImportTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    // The display has to be chosen before the first window is made, and the application object has
    // to exist before the frame that loads its resources through it.
    platform::gui::UseHeadlessDisplay(1200, 800);
    app = std::make_unique<CommandApp>();
    // No test and no TearDown deletes the frame: an MFC frame window deletes itself once its
    // window is destroyed.
    frame = new CMainFrame;
    ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE));
    app->m_pMainWnd = frame;
    frame->MoveWindow(0, 0, 1200, 600);
    frame->ShowWindow(SW_SHOW);
    frame->RecalcLayout();
    PumpUntil([] { return true; });
  }
  void TearDown() override
  {
    if (::IsWindow(frame->m_hWnd))
      frame->DestroyWindow();
    // The frame is gone by now, so the application's pointer to it is cleared before the
    // application itself is destroyed.
    app->m_pMainWnd = nullptr;
    app.reset();
    PumpUntil([] { return true; });
  }

  // Starts a reader of the script on the import's file.
  ScriptedReader* Start(CBackgroundImport& import, int kind, std::function<void(CQJ3File&)> fill,
                        std::vector<ImportMessage> script, bool hold = false)
  {
    // Begin comes first because it supplies the file that the reader fills. The reader is at work
    // from its construction on, not from Started, so it may have reported its end before the
    // import is given it.
    CQJ3File& file = import.Begin(kind, L"Importing Points...");
    auto reader =
        std::make_unique<ScriptedReader>(import.Callback(), file, std::move(fill), std::move(script), hold);
    // Taken before the move, which leaves `reader` empty. The import owns the reader afterwards,
    // so this pointer is good only while the import keeps it; a test that looks further copies the
    // future from Done().
    ScriptedReader* raw = reader.get();
    import.Started(std::move(reader));
    return raw;
  }

  std::unique_ptr<CommandApp> app;
  CMainFrame* frame = nullptr;
};

void TwoPoints(CQJ3File& file)
{
  // The first call makes the SURVEY layer and the second finds it, so both points share one layer
  // in the order S1, S2.
  AddPointTo(file, L"SURVEY", L"S1", 1, 1);
  AddPointTo(file, L"SURVEY", L"S2", 2, 2);
}

} // namespace

TEST_F(BackgroundImportTest, ProgressReachesTheBarOnlyThroughTheUserInterfaceThread)
{
  Host host;
  CBackgroundImport import(host);
  // One message can carry several parts: the two flags together make both the range and the
  // position count.
  ImportMessage range = Message(importmsg_Range | importmsg_Position, 41);
  range.rangeLow = 0;
  range.rangeHigh = 400;
  range.position = 300;
  ImportMessage text = Message(importmsg_Text, 41);
  text.text = L"Layer SURVEY";
  ScriptedReader* reader = Start(import, importkind_Points, TwoPoints,
                                 {Message(importmsg_Status, 51), range, text, Message(importmsg_Status, 42),
                                  Message(importmsg_Completed, 0)});
  // The reader may already be finished when this line runs, so either state is accepted. The wait
  // of zero seconds asks for the state without blocking.
  ASSERT_TRUE(import.IsRunning() ||
              reader->Done().wait_for(std::chrono::seconds(0)) == std::future_status::ready);
  reader->Done().wait();
  EXPECT_FALSE(import.IsRunning()) << "the end report clears the running mark at once";

  // The reader has finished; the bar is as the start left it until the posted progress is handled.
  CProgressBar* bar = import.ProgressBar();
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(::IsWindow(bar->m_hWnd));
  // The reader has reported position 300, yet the bar still has the 5 it was given at the start:
  // nothing sent from the reader's thread touches the control before a message is dispatched here.
  EXPECT_EQ(bar->GetPos(), 5);
  EXPECT_EQ(bar->Label(), CString(L"Importing Points..."));
  MSG m;
  // The filter takes the progress messages alone, which leaves the end command in the queue.
  // Pumping everything here would run the merge too and remove the bar before it can be read.
  while (::PeekMessageW(&m, nullptr, CBackgroundImport::kProgressMessage, CBackgroundImport::kProgressMessage,
                        PM_REMOVE))
    ::DispatchMessageW(&m);
  EXPECT_EQ(bar->GetPos(), 300);
  int low = -1, high = -1;
  bar->GetRange(low, high);
  EXPECT_EQ(high, 400);
  // This label is the same as the one at the start, so by itself it would not prove that the texts
  // were handled; the position of 300 above does.
  EXPECT_EQ(bar->Label(), CString(L"Importing Points...")) << "status 42 came after the text";
  EXPECT_TRUE(host.merges.empty()) << "the merge waits for the end command";

  ASSERT_TRUE(PumpUntil([&] { return !host.merges.empty(); }));
  EXPECT_EQ(host.merges[0].undoTextId, unsigned(IDS_UNDO_ADD_POINTS));
  EXPECT_EQ(host.merges[0].hint, 0x7Fu);
  EXPECT_EQ(PointNames(host.project, host.project.NamedLayerIndex(L"SURVEY")),
            (std::vector<CString>{L"S1", L"S2"}));
  EXPECT_EQ(import.ProgressBar(), nullptr) << "the bar goes with the end";
  EXPECT_EQ(import.ImportFile(), nullptr) << "the import file is released";
  // Every message leaves its code in the list, in the order sent, whatever its flags: 51, then 41
  // for the range and 41 again for the text, 42, and 0 for the end.
  EXPECT_EQ(import.Codes(), (std::vector<std::uint32_t>{51, 41, 41, 42, 0}));
}

TEST_F(BackgroundImportTest, CodesThreeThenFourteenFailWithFileOpenFailed)
{
  Host host;
  CBackgroundImport import(host);
  // The third message has no flag at all and serves just to add code 14. Codes 3 and 14 are both
  // failures and 14 is the later one, so its text is shown behind the "Import failed: " prefix.
  Start(import, importkind_Points, TwoPoints,
        {Message(importmsg_Status, 51), Message(importmsg_Status, 3), Message(0, 14),
         Message(importmsg_Failed, 14)});
  ASSERT_TRUE(PumpUntil([&] { return !host.boxes.empty(); }));
  EXPECT_EQ(host.boxes, std::vector<CString>{L"Import failed: File open failed!"});
  EXPECT_EQ(host.types, std::vector<unsigned>{MB_OK});
  EXPECT_TRUE(host.merges.empty());
  EXPECT_FALSE(import.IsRunning());
  // A failed import ends its progress like any other: the status bar no longer reads
  // "Reading file...".
  EXPECT_EQ(import.ProgressBar(), nullptr);
  ASSERT_TRUE(PumpUntil([] { return true; }));
  CString pane;
  frame->StatusBar().GetPaneText(0, pane);
  EXPECT_NE(pane, CString(L"Reading file..."));
  // The reader did put two points into the import file; a failed end leaves them there and the
  // project stays empty.
  EXPECT_EQ(host.project.NumberOfPoints(qjfile_AllLayers, 0), 0u);
}

// What a reader refused of its file is told once the import has ended, merged or failed, with the
// exclamation icon; an import without such a line asks nothing more.
TEST_F(BackgroundImportTest, WhatTheReaderRefusedIsToldAtTheEnd)
{
  ImportMessage refused = Message(importmsg_Text | importmsg_Refused);
  refused.text = L"2 points of the file were refused and left out (see the import log).";
  const struct {
    std::vector<ImportMessage> script;
    std::vector<CString> boxes;
  } cases[] = {
      {{Message(importmsg_Status, 51), refused, Message(importmsg_Completed, 0)}, {refused.text}},
      {{Message(importmsg_Status, 51), refused, Message(importmsg_Failed, 14)},
       {L"Import failed: File open failed!", refused.text}},
      {{Message(importmsg_Status, 51), Message(importmsg_Completed, 0)}, {}},
  };
  for (const auto& c : cases) {
    Host host;
    CBackgroundImport import(host);
    Start(import, importkind_Points, TwoPoints, c.script);
    // Two conditions are needed: the running mark falls as soon as the reader reports its end, on
    // its own thread, while the bar goes when the end command is handled here.
    ASSERT_TRUE(PumpUntil([&] { return !import.IsRunning() && import.ProgressBar() == nullptr; }));
    ASSERT_TRUE(PumpUntil([] { return true; }));
    EXPECT_EQ(host.boxes, c.boxes);
    // The size is compared first so that back() is not called on an empty list when the boxes are
    // missing. The refusal is the last box in both cases, after the failure text if there is one.
    if (host.boxes.size() == c.boxes.size() && !c.boxes.empty()) {
      EXPECT_EQ(host.types.back(), unsigned(MB_OK | MB_ICONEXCLAMATION));
    }
  }
}

// A points or linework import that finds nothing of its kind says so instead of ending silently.
TEST(ImportMerges, AnEmptyPointsOrLineworkImportSaysNothingWasImported)
{
  using Merge = std::optional<ImportChange> (*)(CQJ3File&, CQJ3File&, const ImportQuestion&);
  // A function pointer carries no default arguments, so the question callback, which other tests
  // leave out, has to be passed when calling through the table.
  const Merge merges[] = {&MergeImportedPoints, &MergeImportedLinework};
  for (const Merge merge : merges) {
    CQJ3File project, imported;
    ScriptedQuestions questions;
    EXPECT_FALSE(merge(project, imported, std::ref(questions)));
    EXPECT_EQ(questions.asked, std::vector<unsigned>{IDS_IMPORT_NO_OBJECTS_IMPORTED});
  }
  CQJ3File project, imported;
  AddPointTo(imported, L"SURVEY", L"S1", 1, 1);
  ScriptedQuestions questions;
  EXPECT_TRUE(MergeImportedPoints(project, imported, std::ref(questions)));
  EXPECT_TRUE(questions.asked.empty()) << "an import that found points says nothing";
}

TEST_F(BackgroundImportTest, CompletedWinsOverFailedAndStoppedMerges)
{
  Host host;
  CBackgroundImport import(host);
  // One message with both end flags and the failure code 14: the completed flag decides, so there
  // is a merge and no failure box.
  Start(import, importkind_Points, TwoPoints, {Message(importmsg_Completed | importmsg_Failed, 14)});
  ASSERT_TRUE(PumpUntil([&] { return !host.merges.empty(); }));
  EXPECT_TRUE(host.boxes.empty());

  Host other;
  CBackgroundImport stopped(other);
  Start(stopped, importkind_Points, TwoPoints, {Message(importmsg_Stopped | importmsg_Failed, 0)});
  // Neither a merge nor a box is expected, so the disappearing bar is the one sign left that the
  // end has been handled.
  ASSERT_TRUE(PumpUntil([&] { return stopped.ProgressBar() == nullptr; }));
  EXPECT_TRUE(other.merges.empty()) << "an import ended without a merge takes nothing";
  EXPECT_TRUE(other.boxes.empty());
}

TEST_F(BackgroundImportTest, TheImportEndsInTheDocumentThatStartedIt)
{
  Host first, second;
  CBackgroundImport firstImport(first), secondImport(second);
  ScriptedReader* reader = Start(firstImport, importkind_Points, TwoPoints, {Message(importmsg_Completed)});
  // The first reader has ended, but nothing has been pumped, so its end command is still waiting
  // when the second import starts.
  reader->Done().wait();
  // The second document starts its own import meanwhile (it becomes the active one).
  Start(secondImport, importkind_Tins, nullptr, {}, true);
  ASSERT_TRUE(PumpUntil([&] { return !first.merges.empty(); }));
  EXPECT_EQ(first.project.NumberOfPoints(qjfile_AllLayers, 0), 2u);
  EXPECT_TRUE(second.merges.empty());
  EXPECT_TRUE(secondImport.IsRunning()) << "the other document's import is not ended by it";
  // The second reader was started with `hold` and an empty script, so it does not end by itself
  // and is stopped here.
  secondImport.Stop();
}

TEST_F(BackgroundImportTest, AnImportIsStoppedBeforeItsDocumentGoes)
{
  Host host;
  std::shared_future<void> done;
  {
    CBackgroundImport import(host);
    ScriptedReader* reader =
        Start(import, importkind_Points, TwoPoints, {Message(importmsg_Status, 42)}, true);
    // The future is copied out because the reader goes with the import at the end of this block;
    // the shared state remains valid without it.
    done = reader->Done();
    ASSERT_TRUE(import.IsRunning());
  }
  // With a wait of zero seconds the reader must have ended already, which shows that destroying
  // the import waits for a held reader instead of leaving it running.
  EXPECT_EQ(done.wait_for(std::chrono::seconds(0)), std::future_status::ready)
      << "the reader has ended when the document's import is gone";
  // Whatever the reader still posted finds no window and changes nothing.
  PumpUntil([] { return true; });
  EXPECT_TRUE(host.merges.empty());
  EXPECT_TRUE(host.boxes.empty());
}

TEST_F(BackgroundImportTest, ChainedStepsContinueFromEachEndAndMergeOnce)
{
  Host host;
  // A current alignment to be replaced at the end of the chain. The flag set before the first step
  // has to last through all three steps, as the merge comes after the last one.
  host.project.AddAlignment(Road(L"Haul road"), 0xFFFF, 0x100, 0, 0);
  host.project.SetCurrentAlignmentIndex(0);
  CBackgroundImport import(host);
  import.ReplaceAlignment() = true;
  std::vector<int> kindsSeen;
  Start(import, importkind_Centerline,
        [](CQJ3File& f) { f.AddAlignment(Road(L"centerline"), 0xFFFF, 0x100, 0, 0); },
        {Message(importmsg_Completed)});
  // The profile follows the centerline into the same import file, then the sections.
  import.ContinueWith([&] {
    // Read before BeginNextStep, the kind is still that of the step that has just ended, so the
    // list records finished steps.
    kindsSeen.push_back(import.Kind());
  // The next step goes on in the same import file, which is why its reader finds the centerline as
  // Alignment(0) and can add to it.
  CQJ3File& file = import.BeginNextStep(importkind_Profile);
    import.Started(std::make_unique<ScriptedReader>(
        import.Callback(), file, [](CQJ3File& f) { f.Alignment(0)->SetDescription(L"with profile");
},
        std::vector<ImportMessage>{Message(importmsg_Completed)}));
    import.ContinueWith([&] {
      kindsSeen.push_back(import.Kind());
    CQJ3File& same = import.BeginNextStep(importkind_Sections, L"Importing vertical alignments...");
      import.Started(std::make_unique<ScriptedReader>(import.Callback(), same,
                                                      [](CQJ3File& f) { f.AddTin(new CGeoTIN, 0xFFFF, 0x100, 0, 0);
      },
                                                      std::vector<ImportMessage>{Message(importmsg_Completed)}));
      });
      });
      EXPECT_TRUE(kindsSeen.empty()) << "the next step waits for the end command";
      ASSERT_TRUE(PumpUntil([&] { return !host.merges.empty(); }));
      // Sections is missing from the list because no further step was set for it: its end finds no
      // continuation and leads to the merge.
      EXPECT_EQ(kindsSeen, (std::vector<int>{importkind_Centerline, importkind_Profile}));
      ASSERT_EQ(host.merges.size(), 1u);
      EXPECT_EQ(host.merges[0].undoTextId, unsigned(IDS_UNDO_IMPORT_ALIGNMENT));
      ASSERT_EQ(host.project.NumberOfAlignments(), 1);
      EXPECT_EQ(host.project.Alignment(0)->Name(), CString(L"Haul road"));
      EXPECT_EQ(host.project.Alignment(0)->Description(), CString(L"with profile"));
      EXPECT_EQ(host.project.NumberOfTins(), 1);
      EXPECT_FALSE(import.IsRunning());
      EXPECT_EQ(import.ProgressBar(), nullptr);
      }

TEST_F(BackgroundImportTest, AStepWhoseReaderEndsBeforeTheStepReturnsStillMergesOnce)
{
  Host host;
  CBackgroundImport import(host);
  Start(import, importkind_Centerline,
        [](CQJ3File& f) { f.AddAlignment(Road(L"centerline"), 0xFFFF, 0x100, 0, 0); },
        {Message(importmsg_Completed)});
  bool stepRan = false;
  import.ContinueWith([&] {
    stepRan = true;
    CQJ3File& file = import.BeginNextStep(importkind_Profile);
    auto reader = std::make_unique<ScriptedReader>(
        import.Callback(), file, [](CQJ3File& f) { f.Alignment(0)->SetDescription(L"with profile"); },
        std::vector<ImportMessage>{Message(importmsg_Completed)});
    // Fetched before the reader is moved into the import, because `reader` is empty afterwards.
    std::shared_future<void> done = reader->Done();
    import.Started(std::move(reader));
    // The reader has reported its end before the step gives control back.
    done.wait();
  });
  ASSERT_TRUE(PumpUntil([&] { return !host.merges.empty(); }));
  ASSERT_TRUE(stepRan);
  // Every end command queued by then has been handled: one merge, of the whole chain.
  PumpUntil([] { return true; });
  // A second merge would show here: the end command of the first step and that of the profile step
  // have both been handled by now.
  ASSERT_EQ(host.merges.size(), 1u);
  ASSERT_EQ(host.project.NumberOfAlignments(), 1);
  EXPECT_EQ(host.project.Alignment(0)->Description(), CString(L"with profile"));
  EXPECT_FALSE(import.IsRunning());
}

// A last step whose reader has ended before the step returns merges at once; the end command that
// reader posted arrives afterwards and merges nothing a second time.
TEST_F(BackgroundImportTest, ALastStepThatEndsAtOnceMergesOnlyOnce)
{
  Host host;
  CBackgroundImport import(host);
  Start(import, importkind_Centerline,
        [](CQJ3File& f) { f.AddAlignment(Road(L"centerline"), 0xFFFF, 0x100, 0, 0); },
        {Message(importmsg_Completed)});
  import.ContinueWith([&] {
    CQJ3File& file = import.BeginNextStep(importkind_Sections);
    auto reader = std::make_unique<ScriptedReader>(import.Callback(), file, nullptr,
                                                   std::vector<ImportMessage>{Message(importmsg_Completed)});
    reader->Done().wait(); // its end command is posted before the step returns
    import.Started(std::move(reader));
  });
  ASSERT_TRUE(PumpUntil([&] { return !host.merges.empty(); }));
  // Whatever is still queued is handled.
  PumpUntil([] { return true; });
  EXPECT_EQ(host.merges.size(), 1u);
  // No replace flag was set, so a second merge would have added the centerline once more and made
  // two.
  EXPECT_EQ(host.project.NumberOfAlignments(), 1);
}

// A step whose reader fails before the step returns reports the failure and merges nothing.
TEST_F(BackgroundImportTest, AStepThatFailsAtOnceReportsTheFailureAndMergesNothing)
{
  Host host;
  CBackgroundImport import(host);
  Start(import, importkind_Centerline,
        [](CQJ3File& f) { f.AddAlignment(Road(L"centerline"), 0xFFFF, 0x100, 0, 0); },
        {Message(importmsg_Completed)});
  import.ContinueWith([&] {
    CQJ3File& file = import.BeginNextStep(importkind_Profile);
    auto reader = std::make_unique<ScriptedReader>(import.Callback(), file, nullptr,
                                                   std::vector<ImportMessage>{Message(importmsg_Failed)});
    reader->Done().wait(); // its failure is posted before the step returns
    import.Started(std::move(reader));
  });
  ASSERT_TRUE(PumpUntil([&] { return !host.boxes.empty(); }));
  PumpUntil([] { return true; });
  EXPECT_TRUE(host.merges.empty());
  // The centerline was read without error by the first step, but a failure later in the chain
  // discards the whole import file with it.
  EXPECT_EQ(host.project.NumberOfAlignments(), 0);
  EXPECT_FALSE(import.IsRunning());
}

TEST_F(BackgroundImportTest, AStepWhoseReaderEndsAtOnceGoesOnFromItsEndCommandAndMergesOnce)
{
  Host host;
  CBackgroundImport import(host);
  std::vector<int> kindsSeen;
  Start(import, importkind_Centerline,
        [](CQJ3File& f) { f.AddAlignment(Road(L"centerline"), 0xFFFF, 0x100, 0, 0); },
        {Message(importmsg_Completed)});
  // Each step's reader has reported its end before the step returns.
  const auto startEnded = [&](int kind, std::function<void(CQJ3File&)> fill) {
    // The kind noted here is that of the step being started, not of the one that ended as in the
    // earlier chain test, so the expected list is profile, then sections.
    kindsSeen.push_back(kind);
    CQJ3File& file = import.BeginNextStep(kind);
    auto reader = std::make_unique<ScriptedReader>(import.Callback(), file, std::move(fill),
                                                   std::vector<ImportMessage>{Message(importmsg_Completed)});
    const auto ended = reader->Done();
    import.Started(std::move(reader));
    ended.wait();
  };
  import.ContinueWith([&] {
    // The profile reader has ended before the next continuation is set. The chain still goes on,
    // because the end command is handled only after this step has returned to the message loop.
    startEnded(importkind_Profile, [](CQJ3File& f) { f.Alignment(0)->SetDescription(L"with profile"); });
    import.ContinueWith(
        [&] { startEnded(importkind_Sections, [](CQJ3File& f) { f.AddTin(new CGeoTIN, 0xFFFF, 0x100, 0, 0); }); });
  });
  ASSERT_TRUE(PumpUntil([&] { return !host.merges.empty() && !import.IsRunning(); }));
  // What is still queued changes nothing more.
  PumpUntil([] { return true; });
  EXPECT_EQ(kindsSeen, (std::vector<int>{importkind_Profile, importkind_Sections}));
  EXPECT_EQ(host.merges.size(), 1u);
  EXPECT_EQ(host.project.NumberOfTins(), 1);
}

      TEST_F(BackgroundImportTest, AReaderThatDoesNotStartLeavesNothingRunning)
      {
        Host host;
        CBackgroundImport import(host);
        import.Begin(importkind_Tins, L"Importing...");
        // Begin alone sets the running mark, before there is a reader. Each Begin therefore needs
        // its Started, with null if no reader could be made, or the import would count as running
        // for good.
        ASSERT_TRUE(import.IsRunning());
        import.Started(nullptr);
        EXPECT_FALSE(import.IsRunning());
        EXPECT_NE(import.ProgressBar(), nullptr) << "the bar stays until the next import";
      }

// The work beneath the project-wide commands: control points from and to GC3 control files,
// the enabling rules, the regions and layers edits, and Save As moving the site settings.
#include "velmora/commands/ProjectCommands.h"

#include "morvath/StdTransform.h"
#include "platform/base/Path.h"
#include "project/Project.h"
#include "project/QJ3File.h"
#include "tessam/road/GeoRoad.h"
#include "velmora/resources/ProjectLinkResource.h"

#include "velmora/tests/ControlPointFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Radians per degree. The stations hold their angles in radians, so 52.0 * kDeg is about 0.9076.
constexpr double kDeg = 3.14159265358979323846 / 180.0;

// Station `i` differs from the others in channel, name and latitude only: Station(2) has channel
// 3, the name "Transmitter 2" and latitude 52.002 degrees.
CSorvikTransmitterParams Station(int i)
{
  CSorvikTransmitterParams s;
  s.m_stationSetUp = 1;
  s.m_channel = 1 + i;
  s.m_name.Format(L"Transmitter %d", i);
  s.m_latitude = (52.0 + i * 0.001) * kDeg;
  s.m_longitude = 5.002 * kDeg;
  s.m_height = 47.5;
  return s;
}

// A temporary directory that lives as long as the object and goes with everything in it. The name
// depends only on the process id, so two Folders alive at once in one process would share a
// directory, and the first one destroyed would remove it for both.
class Folder {
public:
  Folder()
  {
    // The process id keeps test programs that run at the same time out of each other's files.
    m_path =
        std::filesystem::temp_directory_path() / ("velmora-project-commands-" + std::to_string(::getpid()));
    std::filesystem::create_directories(m_path);
  }
  ~Folder()
  {
    // The overload that takes an error code reports a failed removal there instead of throwing,
    // which in a destructor would end the program.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
  }
  // `name` is UTF-8.
  CString File(const char* name) const
  {
    return CString(platform::PathFromUtf8((m_path / name).string()).c_str());
  }

private:
  std::filesystem::path m_path;
};

// A control file with three calibrated points named GC* and two transmitters.
CString WriteControlFile(const Folder& folder)
{
  // Declared before the CProject that is given its address, so it is destroyed after it.
  jp_Calvoro::CStdTransform t;
  velmora::test::CalibrateAround52North(t, L"GC");
  CProject control(&t);
  control.SetSorvikStationData({Station(0), Station(1)});
  const CString path = folder.File("site.gc3");
  project_Error error{};
  // EXPECT rather than ASSERT, because ASSERT returns without a value and this function has to
  // return the path.
  EXPECT_EQ(control.Write(path, &error), 1);
  return path;
}

} // namespace

TEST(ProjectCommands, ControlPointsFromAControlFileByTheAnswer)
{
  Folder folder;
  const CString path = WriteControlFile(folder);
  // Cancel takes nothing, so it is no change either (a checkpoint would undo nothing), and gives
  // no error code: the file did read.
  const struct {
    ControlPointReplace answer;
    // Points in the project afterwards. It starts with three of its own: Yes leaves the file's 3,
    // No gives 3 + 3 = 6, Cancel leaves the 3 it had.
    int points;
    // The file holds two transmitters, and they come over only with Yes; adding points with No
    // leaves the project's station list empty.
    std::size_t stations;
    bool change;
  } cases[] = {{ControlPointReplace::Yes, 3, 2, true},
               {ControlPointReplace::No, 6, 0, true},
               {ControlPointReplace::Cancel, 3, 0, false}};
  for (const auto& c : cases) {
    CQJ3File project;
    velmora::test::CalibrateAround52North(project.Transformation(), L"OWN");
    int asked = 0;
    // Starts at -1 so that the check for project_NoError cannot pass on a variable the import
    // never wrote.
    auto error = static_cast<project_Error>(-1);
    const auto change = ImportControlPointsFromGC3(
        project, path, CString(),
        [&] {
          // Counts the calls, since the question has to be put exactly once for each import,
          // whatever the answer.
          ++asked;
          return c.answer;
        },
        &error);
    ASSERT_EQ(change.has_value(), c.change) << int(c.answer);
    EXPECT_EQ(error, project_NoError);
    EXPECT_EQ(asked, 1);
    if (change) {
      EXPECT_EQ(change->hint, 1u);
      EXPECT_EQ(change->undoTextId, unsigned(IDS_UNDO_ADD_CONTROL_POINTS));
      EXPECT_EQ(change->redoTextId, unsigned(IDS_REDO_ADD_CONTROL_POINTS));
    }
    const CRedUruvoformation& t = project.Transformation();
    ASSERT_EQ(t.NumberOfPoints(), c.points) << int(c.answer);
    EXPECT_EQ(project.SorvikStationData().size(), c.stations);
    if (c.answer == ControlPointReplace::Yes) {
      EXPECT_EQ(std::wstring(t.NthPoint(0)->name), L"GC1");
    }
    for (int i = 0; i < t.NumberOfPoints(); ++i) {
      // Appended points follow the project's own three, so after No the indexes 0 to 2 are still
      // OWN points and 3 to 5 are the file's.
      const bool appended = c.answer == ControlPointReplace::No && i >= 3;
      // Two letters are enough to tell the origin: GC for the file's points, OW for the project's
      // OWN points.
      EXPECT_EQ(std::wstring(t.NthPoint(i)->name).substr(0, 2),
                appended || c.answer == ControlPointReplace::Yes ? L"GC" : L"OW");
      // Points added with No arrive with both flags cleared, although the file's points were
      // calibrated. Points that replace the set with Yes keep both flags, as do the project's own
      // points.
      EXPECT_EQ(t.NthPoint(i)->flags & (CALPT_HORIZONTAL | CALPT_VERTICAL),
                appended ? 0u : (CALPT_HORIZONTAL | CALPT_VERTICAL))
          << i;
    }
  }
}

// A control file that reads but holds no control points: No appends nothing, so it is no change
// (a checkpoint would undo nothing); Yes still replaces the localisation with the file's empty one.
TEST(ProjectCommands, AControlFileWithoutPointsAnsweredNoIsNoChange)
{
  Folder folder;
  // A transformation left uncalibrated has no points, yet the project around it still writes as a
  // valid control file.
  jp_Calvoro::CStdTransform none;
  CProject control(&none);
  const CString path = folder.File("empty.gc3");
  project_Error written{};
  ASSERT_EQ(control.Write(path, &written), 1);
  const struct {
    ControlPointReplace answer;
    bool change;
    int points;
  } cases[] = {{ControlPointReplace::No, false, 3}, {ControlPointReplace::Yes, true, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.answer));
    CQJ3File project;
    velmora::test::CalibrateAround52North(project.Transformation(), L"OWN");
    auto error = static_cast<project_Error>(-1);
    const auto change = ImportControlPointsFromGC3(
        project, path, CString(), [&] { return c.answer; }, &error);
    EXPECT_EQ(error, project_NoError);
    EXPECT_EQ(change.has_value(), c.change);
    EXPECT_EQ(project.Transformation().NumberOfPoints(), c.points);
  }
}

// The project lists its selected control points by number, and Yes puts the file's points at
// those numbers (or fewer of them): the selection goes with the points it was made on, so a Cut
// that deletes the selected control points deletes none of the file's.
TEST(ProjectCommands, ControlPointsReplacedFromAControlFileAreNotSelected)
{
  Folder folder;
  const CString path = WriteControlFile(folder);
  const struct {
    const char* what;
    std::vector<int> picked; // in the plan view, by point of the project's six
  } cases[] = {
      {"a point the file's points take the place of", {1}},
      {"a point beyond the file's points", {4}},
      {"points on both sides", {0, 2, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CQJ3File project;
    velmora::test::CalibrateAround52North(project.Transformation(), L"OWN");
    // The second call adds three more points to the first three, giving the six that `picked`
    // indexes. The file brings only three, so indexes 3 to 5 have no counterpart after the
    // replacement.
    velmora::test::CalibrateAround52North(project.Transformation(), L"FAR", 500.0);
    for (const int i : c.picked)
      project.SelectVisibleControl(project.Transformation().NthPoint(i)->local, 0.5);
    // Selection goes by position, not by index. The count shows that the picks took in as many
    // points as intended before the import is tried.
    ASSERT_EQ(project.TotalNumberSelectedControlPoints(), c.picked.size());

    ASSERT_TRUE(
        ImportControlPointsFromGC3(project, path, CString(), [] { return ControlPointReplace::Yes; }));
    // The project and its transformation each report a selection count, and both have to drop to
    // zero with the replaced points.
    EXPECT_EQ(project.TotalNumberSelectedControlPoints(), 0u);
    EXPECT_EQ(project.Transformation().NumberOfSelectedPoints(), 0);
    // With nothing selected this has to be a no-op. An index left over from {1}, for example,
    // would delete GC2 here.
    project.DeleteSelectedControlPoints();
    std::vector<std::wstring> left;
    for (int i = 0; i < project.Transformation().NumberOfPoints(); ++i)
      left.emplace_back(project.Transformation().NthPoint(i)->name);
    EXPECT_EQ(left, (std::vector<std::wstring>{L"GC1", L"GC2", L"GC3"}));
  }
}

TEST(ProjectCommands, AnUnreadableControlFileChangesNothingAndAsksNothing)
{
  Folder folder;
  const CString bad = folder.File("bad.gc3");
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the import opens the file.
  std::ofstream(std::filesystem::path(bad.GetString())) << "not a control file";
  for (const CString& path : {bad, folder.File("missing.gc3")}) {
    CQJ3File project;
    int asked = 0;
    // The question comes only after the file has been read, so a file that fails to read must
    // never reach this callback. The error argument is left out here, as it is optional.
    EXPECT_FALSE(ImportControlPointsFromGC3(project, path, CString(), [&] {
      ++asked;
      return ControlPointReplace::Yes;
    }));
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(project.Transformation().NumberOfPoints(), 0);
  }
}

// The reader's code comes out for the message that names the file: a header that fails carries
// none of its own and is a read error; a file that reads gives no code.
TEST(ProjectCommands, TheControlFileImportGivesTheReadersCode)
{
  Folder folder;
  const CString bad = folder.File("bad.gc3");
  std::ofstream(std::filesystem::path(bad.GetString())) << "not a control file";
  const struct {
    const char* what;
    CString path;
    // The code expected in `error` after the import.
    project_Error code;
  } cases[] = {{"not a control file", bad, project_ReadError},
               {"missing", folder.File("missing.gc3"), project_ReadError},
               {"a control file", WriteControlFile(folder), project_NoError}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CQJ3File project;
    auto error = static_cast<project_Error>(-1);
    // The result is ignored on purpose; only the code written through the last argument matters in
    // this test.
    ImportControlPointsFromGC3(
        project, c.path, CString(), [] { return ControlPointReplace::Yes; }, &error);
    EXPECT_EQ(error, c.code);
  }
}

TEST(ProjectCommands, ExportWritesTheLocalisationNamedAfterTheFile)
{
  Folder folder;
  CQJ3File project;
  EXPECT_FALSE(CanExportControlPoints(project)) << "the exports need a calibration point";
  velmora::test::CalibrateAround52North(project.Transformation(), L"CP");
  project.SetSorvikStationData({Station(0), Station(1), Station(2)});
  EXPECT_TRUE(CanExportControlPoints(project));
  const CString path = folder.File("North Pit.gc3");
  ASSERT_TRUE(ExportControlPointsToGC3(project, path));

  // The file is read back into a fresh transformation and project, so what is checked below comes
  // from the file alone.
  jp_Calvoro::CStdTransform t;
  CProject read(&t);
  project_Error error{};
  ASSERT_EQ(read.Read(path, &error), 1);
  // The localisation takes the file name without folder and extension: "North Pit.gc3" gives
  // "North Pit".
  EXPECT_EQ(read.Name(), CString(L"North Pit"));
  EXPECT_EQ(t.NumberOfPoints(), 3);
  EXPECT_EQ(read.SorvikStationData().size(), 3u);
  EXPECT_EQ(project.Transformation().NumberOfPoints(), 3) << "the project is not changed";
  // The folder does not exist, so the file cannot be created. The first call passes no code
  // pointer and the second does; both have to return false.
  EXPECT_FALSE(ExportControlPointsToGC3(project, folder.File("no/such/folder/x.gc3")));
  auto code = static_cast<project_Error>(-1);
  EXPECT_FALSE(ExportControlPointsToGC3(project, folder.File("no/such/folder/x.gc3"), &code));
  EXPECT_EQ(code, project_CreateError) << "the writer's code";
  // `code` still holds project_CreateError from the failed export, so a successful one has to
  // reset it as well.
  EXPECT_TRUE(ExportControlPointsToGC3(project, path, &code));
  EXPECT_EQ(code, project_NoError);
}

TEST(ProjectCommands, ExportToAFileNamedBeyondASCIINamesTheLocalisationAfterIt)
{
  Folder folder;
  CQJ3File project;
  velmora::test::CalibrateAround52North(project.Transformation(), L"CP");
  // The literal is split after \xbc because a hex escape takes in every hex digit that follows,
  // and the "d" of the name would become part of it.
  const CString path = folder.File("Baugrube S\xc3\xbc"
                                   "d.gc3");
  // Starts false, so an export that throws also stops the test at the ASSERT below.
  bool written = false;
  EXPECT_NO_THROW(written = ExportControlPointsToGC3(project, path));
  ASSERT_TRUE(written);

  jp_Calvoro::CStdTransform t;
  CProject read(&t);
  project_Error error{};
  ASSERT_EQ(read.Read(path, &error), 1);
  EXPECT_EQ(read.Name(), CString(L"Baugrube S\u00fcd"));
  EXPECT_EQ(t.NumberOfPoints(), 3);
}

TEST(ProjectCommands, EditsTakenFromTheDialogs)
{
  CQJ3File project;
  CQJ3Region region;
  region.name = L"Stockpile";
  // The same region is given twice and both are kept: the list is taken as it stands, without
  // merging equal names.
  const ImportChange regions = TakeRegionEdits(project, {region, region});
  EXPECT_EQ(project.NumberOfRegions(), 2);
  EXPECT_EQ(regions.hint, 0x4000u);
  EXPECT_EQ(regions.undoTextId, unsigned(IDS_UNDO_EDIT_REGIONS));
  // The flag says whether the layers were changed. False gives no change at all, so there is
  // nothing to undo.
  EXPECT_FALSE(TakeLayerEdits(project, false));
  const auto layers = TakeLayerEdits(project, true);
  ASSERT_TRUE(layers);
  EXPECT_EQ(layers->undoTextId, unsigned(IDS_UNDO_EDIT_LAYERS));

  jp_Calvoro::CStdTransform working;
  velmora::test::CalibrateAround52North(working, L"W");
  // Starts with another path to show that taking the edits replaces it with the geoid folder of
  // the edited transformation.
  CString lastGeoidPath = L"/old";
  const ImportChange edited = TakeControlPointEdits(project, working, lastGeoidPath);
  EXPECT_EQ(edited.undoTextId, unsigned(IDS_UNDO_EDIT_CONTROL_POINTS));
  EXPECT_EQ(project.Transformation().NumberOfPoints(), 3);
  EXPECT_EQ(lastGeoidPath, working.GetGeoidFolder());
}

TEST(ProjectCommands, ProfileViewNeedsAVerticalElement)
{
  CQJ3File project;
  EXPECT_FALSE(CanViewProfile(project));
  // The pointer is used again after AddAlignment: the vertical element added through it further
  // down is seen by the project, which holds this same object and not a copy.
  auto* road = new CGeoRoad;
  project.AddAlignment(road, 0xFFFF, 0x100, 0, 0);
  project.SetCurrentAlignmentIndex(0);
  // A current alignment is not enough while it has no vertical elements; a single one makes the
  // difference below.
  EXPECT_FALSE(CanViewProfile(project));
  road->AddVertical(georoad_VertPoint, 0, 10, 0, nullptr);
  ASSERT_EQ(road->NumberVerticalElements(), 1);
  EXPECT_TRUE(CanViewProfile(project));
}

TEST(ProjectCommands, SaveAsMovesTheSiteSettingsOnlyToAnotherQJ3Name)
{
  // The settings move when the new name ends in .qj3 in either case and is a different path from
  // the old one, ignoring case. So site.qj3 to SITE.QJ3 is the same file and does not move, while
  // an unnamed project saved as new.QJ3 does. The names beyond ASCII check that the comparison
  // does not throw on them.
  const struct {
    const wchar_t* before;
    const wchar_t* after;
    bool moves;
  } cases[] = {
      {L"/p/site.qj3", L"/p/site2.qj3", true},
      {L"/p/site.qj3", L"/p/SITE.QJ3", false},
      {L"/p/site.qj3", L"/p/site.tn3", false},
      {L"/p/site.qj3", L"/p/surface.TN3", false},
      {L"", L"/p/new.QJ3", true},
      {L"/p/a.ms3", L"/p/a.qj3", true},
      {L"/p/site.qj3", L"/p/Stra\u00dfe.qj3", true},
      {L"/p/site.qj3", L"/Baustelle M\u00fcller/site.QJ3", true},
      {L"/p/site.qj3", L"/p/\u0394\u03c1\u03cc\u03bc\u03bf\u03c2.tn3", false},
  };
  for (const auto& c : cases) {
    // Starts as the opposite of the expected answer, so a call that throws fails the comparison
    // too.
    bool moves = !c.moves;
    EXPECT_NO_THROW(moves = SaveAsMovesSiteSettings(c.before, c.after)) << std::wstring(c.after);
    EXPECT_EQ(moves, c.moves) << std::wstring(c.after);
  }
}

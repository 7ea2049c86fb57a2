/*
 * Drives the alignment import code without dialogs: splitting a file dialog's buffer into paths,
 * reading RD3 roads into a project, naming companion files, and planning how a centerline import
 * treats the current alignment. The fixture gives its tests a folder on disk, while the Answers
 * and Clashes helpers stand in for the user: they turn scripted replies into callables and record
 * what was asked. Tests then compare both the resulting road or project and the recorded
 * questions, so a question too many or in the wrong order fails as well.
 */
#include "velmora/commands/AlignmentImportCommands.h"

#include "platform/gui/Controls.h"
#include "project/QJ3File.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/tests/road/RoadSurfaceSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <unistd.h>
#include <vector>

using namespace velmora::commands;

namespace {

class AlignmentImportTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    // The process id and the test name together keep folders apart when several test processes run
    // at once.
    m_dir = std::filesystem::temp_directory_path() /
            ("alignment_import_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(m_dir);
  }
  // googletest calls this after a failed ASSERT too, so the folder goes away in that case as well.
  void TearDown() override { std::filesystem::remove_all(m_dir); }

  // Composes a name and nothing more: the file need not exist, which the tests for absent files
  // rely on.
  CString Path(const char* name) const { return CString((m_dir / name).wstring().c_str()); }

  // An RD3 file of a straight road of the given name and length (with profile and templates).
  CString Road(const char* file, const wchar_t* name, double length)
  {
    CGeoRoad road;
    roadtest::StraightRoad(road, length);
    road.SetName(CString(name));
    georoad_Error error{};
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_EQ(road.Write(Path(file).GetString(), &error), 1);
    return Path(file);
  }
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // next line runs. Its single character is enough where just existence counts, and it also serves
  // as an RD3 file that cannot be read.
  void Touch(const char* name) const { std::ofstream(m_dir / name) << "x"; }

  std::filesystem::path m_dir;
};

// Answers by question id, recording what was asked.
struct Answers {
  std::map<unsigned, int> answer;
  std::vector<unsigned> asked;
  // The callable holds a pointer to this object, so the object must stay in place for as long as
  // the callable is used.
  AlignmentQuestion ask()
  {
    return [this](unsigned id) {
      asked.push_back(id);
      const auto found = answer.find(id);
      // An id without an entry is answered No but still recorded, so a case needs to list just the
      // answers that differ from No.
      return found == answer.end() ? IDNO : found->second;
    };
  }
};

// The same answer to every name clash, recording the names asked about.
struct Clashes {
  NameClashAnswer answer = NameClashAnswer::Skip;
  std::vector<CString> names;
  // Bound to this object like the callable of Answers; changing the answer after the call still
  // takes effect.
  NameClashQuestion ask()
  {
    return [this](const CString& name) {
      names.push_back(name);
      return answer;
    };
  }
};

} // namespace

TEST(AlignmentImportPaths, MultipleChoiceJoinsFolderAndNames)
{
  // std::size counts the embedded NULs and the terminator the compiler appends. A file name
  // starting with a digit from 0 to 7 could not follow \0 directly here, as the digit would become
  // part of the octal escape.
  const wchar_t several[] = L"/data/roads\0a.rd3\0b.rd3\0\0";
  const std::vector<CString> paths = SelectedPaths(several, std::size(several), CString(L"\\"));
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_EQ(paths[0], CString(L"/data/roads\\a.rd3"));
  EXPECT_EQ(paths[1], CString(L"/data/roads\\b.rd3"));

  // A lone string before the empty one is already a full path, so no separator is added.
  const wchar_t one[] = L"/data/roads/a.rd3\0\0";
  const std::vector<CString> single = SelectedPaths(one, std::size(one), CString(L"\\"));
  ASSERT_EQ(single.size(), 1u);
  EXPECT_EQ(single[0], CString(L"/data/roads/a.rd3"));

  // A buffer without its final NUL ends at its size.
  const wchar_t cut[] = {L'/', L'a', L'\0', L'b', L'c'};
  // The size is 5: "/a" ends at its NUL and is the folder, then "bc" runs up to the size, which
  // gives "/a/bc".
  const std::vector<CString> bounded = SelectedPaths(cut, std::size(cut), CString(L"/"));
  ASSERT_EQ(bounded.size(), 1u);
  EXPECT_EQ(bounded[0], CString(L"/a/bc"));
  // A null buffer yields no paths even with a size other than zero.
  EXPECT_TRUE(SelectedPaths(nullptr, 10, CString(L"/")).empty());
}

TEST_F(AlignmentImportTest, ThreeFilesWithAnUnreadableSecondAddOnlyTheFirst)
{
  const CString first = Road("a.rd3", L"Main", 100);
  Touch("broken.rd3");
  const CString third = Road("c.rd3", L"Side", 50);
  CQJ3File project;
  Clashes clashes;
  // The third file is readable, so a count of one added road shows that the import ended at the
  // second file rather than skipping it.
  const Rd3ImportResult r = ImportRD3Files(project, {first, Path("broken.rd3"), third}, clashes.ask());
  EXPECT_EQ(r.added, 1);
  EXPECT_TRUE(r.stopped);
  EXPECT_NE(r.lastError, 0);
  EXPECT_EQ(r.unreadable, Path("broken.rd3")) << "the file the user is told of";
  ASSERT_EQ(project.NumberOfAlignments(), 1u);
  EXPECT_EQ(project.Alignment(0)->Name(), CString(L"Main"));
  EXPECT_EQ(project.CurrentAlignmentIndex(), 0u);
  EXPECT_TRUE(clashes.names.empty());
}

TEST_F(AlignmentImportTest, SameNamedRoadAsksAndYesReplacesInPlace)
{
  const CString longer = Road("main.rd3", L"Main", 300);
  const CString other = Road("side.rd3", L"Side", 50);
  CQJ3File project;
  // The project keeps this very object and not a copy, so the pointer can be compared and read
  // after the import.
  auto* existing = new CGeoRoad();
  roadtest::StraightRoad(*existing, 100);
  existing->SetName(CString(L"Main"));
  project.AddAlignment(existing, 0xFFFF, 0x100, 0, 0);
  auto* lower = new CGeoRoad();
  roadtest::StraightRoad(*lower, 80);
  lower->SetName(CString(L"main"));
  project.AddAlignment(lower, 0xFFFF, 0x100, 0, 0);
  // Taken before the import: the replaced road reuses its entry and the side road brings one,
  // hence the later entries + 1.
  const std::uint16_t entries = static_cast<std::uint16_t>(project.Surfaces().size());

  Clashes clashes;
  clashes.answer = NameClashAnswer::Overwrite;
  const Rd3ImportResult r = ImportRD3Files(project, {longer, other}, clashes.ask());
  EXPECT_EQ(r.replaced, 1);
  EXPECT_EQ(r.added, 1);
  ASSERT_EQ(clashes.names.size(), 1u); // "main" is another name: names compare with case
  EXPECT_EQ(clashes.names[0], CString(L"Main"));
  ASSERT_EQ(project.NumberOfAlignments(), 3u);
  EXPECT_EQ(project.Alignment(0), existing); // the same object, in its place, with its entry
  EXPECT_NEAR(existing->EndStationHorizontal(), 300.0, 1e-6);
  EXPECT_EQ(project.Surfaces().size(), entries + 1u);
  EXPECT_EQ(project.CurrentAlignmentIndex(), 2u); // the last one
}

TEST_F(AlignmentImportTest, NoDropsTheRoadAndCancelStopsTheFiles)
{
  const CString main = Road("main.rd3", L"Main", 300);
  const CString side = Road("side.rd3", L"Side", 50);
  struct Case {
    NameClashAnswer answer;
    std::uint16_t alignments;
    bool stopped;
  } cases[] = {{NameClashAnswer::Skip, 2, false}, {NameClashAnswer::Stop, 1, true}};
  // Skip drops "Main" but goes on to "Side", giving 1 + 1 = 2 alignments; Stop ends before "Side"
  // and leaves 1.
  for (const Case& c : cases) {
    CQJ3File project;
    auto* existing = new CGeoRoad();
    roadtest::StraightRoad(*existing, 100);
    existing->SetName(CString(L"Main"));
    project.AddAlignment(existing, 0xFFFF, 0x100, 0, 0);
    Clashes clashes;
    clashes.answer = c.answer;
    const Rd3ImportResult r = ImportRD3Files(project, {main, side}, clashes.ask());
    EXPECT_EQ(r.stopped, c.stopped) << c.stopped;
    EXPECT_EQ(project.NumberOfAlignments(), c.alignments) << c.stopped;
    EXPECT_NEAR(existing->EndStationHorizontal(), 100.0, 1e-6) << c.stopped; // untouched
  }
}

TEST(AlignmentImportCompanions, FoundOnlyForTheExactExtensions)
{
  struct Case {
    const wchar_t* path;
    bool sbg;
    // An empty string means that no companion is derived.
    const wchar_t* profile;
    const wchar_t* sections;
  } cases[] = {
      {L"/r/road.lin", true, L"/r/road.prf", L"/r/road.sec"},
      {L"/r/road.LIN", true, L"/r/road.prf", L"/r/road.sec"},
      {L"/r/road.Lin", true, L"", L""},
      {L"/r/x.lin.d/road.LIN", true, L"/r/x.lin.d/road.prf", L"/r/x.lin.d/road.sec"},
      {L"/r/road.lin.bak", true, L"", L""},
      {L"/r/road.cl", false, L"/r/road.pro", L""},
      {L"/r/road.CL", false, L"/r/road.pro", L""},
      {L"/r/road.Cl", false, L"", L""},
  };
  for (const Case& c : cases) {
    // Nothing creates these paths, so the companions come from the name alone. Upper or lower case
    // extensions match and mixed case does not; the result is in lower case. Just the final
    // extension is swapped: in /r/x.lin.d/road.LIN the folder keeps its .lin.
    const CompanionFiles f = c.sbg ? SbgCompanions(CString(c.path)) : CarlsonCompanions(CString(c.path));
    EXPECT_EQ(f.profile, CString(c.profile)) << CString(c.path).GetString();
    EXPECT_EQ(f.sections, CString(c.sections)) << CString(c.path).GetString();
  }
}

TEST(AlignmentImportRemoval, AnswersEmptyTheirPartOnly)
{
  CGeoRoad road;
  roadtest::StraightRoad(road, 100);
  ASSERT_GT(road.NumberHorizontalElements(), 0);
  // The parts are emptied one after another, with the remaining ones checked in between, so a
  // removal that reached too far would show.
  RemoveVerticalElements(road);
  EXPECT_EQ(road.NumberVerticalElements(), 0);
  EXPECT_GT(road.NumberHorizontalElements(), 0);
  EXPECT_GT(road.NumberTemplates(), 0);
  RemoveTemplates(road);
  EXPECT_EQ(road.NumberTemplates(), 0);
  EXPECT_EQ(road.NumberTemplateApplications(), 0);
  RemoveHorizontalElements(road);
  EXPECT_EQ(road.NumberHorizontalElements(), 0);
  RemoveHorizontalElements(road); // nothing left: returns
}

TEST_F(AlignmentImportTest, ChainPlanFollowsTheAnswers)
{
  // The plan asks about a companion when its file exists, so both are created; the centerline
  // itself is not needed.
  Touch("road.prf");
  Touch("road.sec");
  const CompanionFiles both = SbgCompanions(Path("road.lin"));

  struct Case {
    const char* what;
    bool current;
    std::map<unsigned, int> answers;
    // Compared as a sequence, so the order of the questions counts. A Yes to 453 leads to 912 when
    // there are vertical elements, and a Yes to 452 leads to 910, before the plan moves on.
    std::vector<unsigned> asked;
    bool cancelled, profile, sections, carryVertical, carryTemplates;
    int horizontal, vertical, templates; // left on the current alignment (-1: not checked)
  };
  // clang-format off
  const Case cases[] = {
    {"no alignment, both companions taken", false, {{453, IDYES}, {452, IDYES}}, {453, 452},
     false, true, true, false, false, -1, -1, -1},
    {"Cancel on 911 changes nothing", true, {{911, IDCANCEL}}, {911},
     true, false, false, false, false, 1, 2, 1},
    {"Yes everywhere empties the alignment", true,
     {{911, IDYES}, {453, IDYES}, {912, IDYES}, {452, IDYES}, {910, IDYES}}, {911, 453, 912, 452, 910},
     false, true, true, false, false, 0, 0, 0},
    {"No to the companions carries the profile and templates over", true, {{911, IDNO}}, {911, 453, 452},
     false, false, false, true, true, 1, 2, 1},
    {"Cancel on 453 and 452 counts as No", true, {{453, IDCANCEL}, {452, IDCANCEL}}, {911, 453, 452},
     false, false, false, true, true, 1, 2, 1},
    {"Cancel on 912 and 910 skips the companion", true,
     {{453, IDYES}, {912, IDCANCEL}, {452, IDYES}, {910, IDCANCEL}}, {911, 453, 912, 452, 910},
     false, false, false, true, true, 1, 2, 1},
    {"No on 912 imports the profile and keeps the elements", true, {{453, IDYES}, {912, IDNO}}, {911, 453, 912, 452},
     false, true, false, false, true, 1, 2, 1},
  };
  // clang-format on
  for (const Case& c : cases) {
    // Built anew for every case, since planning itself removes elements from the current alignment
    // on a Yes.
    CGeoRoad road;
    roadtest::StraightRoad(road, 100);
    Answers answers;
    answers.answer = c.answers;
    const ChainPlan plan = PlanChainedCenterline(c.current ? &road : nullptr, both, true, answers.ask());
    EXPECT_EQ(answers.asked, c.asked) << c.what;
    EXPECT_EQ(plan.cancelled, c.cancelled) << c.what;
    // Both Yes and No to 911 replace the current alignment; they differ in whether its horizontal
    // elements are emptied. Cancel alone ends the plan.
    EXPECT_EQ(plan.replaceAlignment, c.current && !c.cancelled) << c.what;
    EXPECT_EQ(plan.importProfile, c.profile) << c.what;
    EXPECT_EQ(plan.importSections, c.sections) << c.what;
    // With a current alignment and no Cancel on 911, the profile is carried exactly when none is
    // imported. A No to 912 still imports it, so nothing is carried, while a Cancel there drops
    // the import and carries.
    EXPECT_EQ(plan.carryVertical, c.carryVertical) << c.what;
    EXPECT_EQ(plan.carryTemplates, c.carryTemplates) << c.what;
    if (c.profile) {
      EXPECT_EQ(plan.profilePath, both.profile) << c.what;
    }
    // Without a current alignment the road was never passed to the plan, so its counts say
    // nothing.
    if (c.horizontal >= 0) {
      EXPECT_EQ(road.NumberHorizontalElements(), c.horizontal) << c.what;
      EXPECT_EQ(road.NumberVerticalElements(), c.vertical) << c.what;
      EXPECT_EQ(road.NumberTemplates(), c.templates) << c.what;
    }
  }
}

TEST_F(AlignmentImportTest, ChainPlanAsksNothingForMissingCompanionsOrCarlsonSections)
{
  Touch("road.pro");
  Touch("road.sec"); // beside a Carlson centerline, never imported
  CGeoRoad flat;     // a current alignment without vertical elements
  // The builder adds a single line and no profile, unlike StraightRoad.
  roadtest::RoadBuilder(flat, 0, 0, 0).Line(10);
  Answers answers;
  answers.answer[kAskImportProfile] = IDYES;
  const ChainPlan carlson =
      PlanChainedCenterline(&flat, CarlsonCompanions(Path("road.cl")), false, answers.ask());
  EXPECT_EQ(answers.asked, (std::vector<unsigned>{911, 453})); // no 912 without vertical elements
  EXPECT_TRUE(carlson.importProfile);
  EXPECT_FALSE(carlson.importSections);

  Answers none;
  // Neither a current alignment nor a companion on disk: even 911 is left out.
  const ChainPlan missing =
      PlanChainedCenterline(nullptr, SbgCompanions(Path("other.lin")), true, none.ask());
  EXPECT_TRUE(none.asked.empty());
  EXPECT_FALSE(missing.importProfile || missing.importSections || missing.replaceAlignment);
}

TEST(AlignmentImportCarry, ProfileAndTemplatesReachTheImportedAlignment)
{
  CGeoRoad current;
  roadtest::StraightRoad(current, 100);
  CGeoRoad imported;
  // Another origin and a length of 120 against 100, so the carried counts have to match on a road
  // of different geometry.
  roadtest::RoadBuilder(imported, 1000, 2000, 0.0).Line(120);
  CarryVertical(current, imported);
  CarryTemplates(current, imported);
  EXPECT_EQ(imported.NumberVerticalElements(), current.NumberVerticalElements());
  EXPECT_EQ(imported.NumberTemplates(), current.NumberTemplates());
  EXPECT_EQ(imported.NumberTemplateApplications(), current.NumberTemplateApplications());
  // The one line built above: carrying leaves the horizontal elements alone.
  EXPECT_EQ(imported.NumberHorizontalElements(), 1);
}

// The file transfer page's rules as tables: the copy's name, the flags by extension, header and
// selection, which controls the data choice and the set-active check enable, the option flags,
// the progress reports, and the exclusive owner-only copy.
#include "velmora/site/TransferRules.h"

#include "project/QJ3File.h"
#include "project/QJ3FileFormat.h"
#include "testsupport/TempFolder.h"
#include "velmora/resources/SiteTransfersResource.h"
#include "vesk/protocol/TransferItems.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace site_transfer;
using namespace qelv_vesk;
namespace fs = std::filesystem;

// Calls the transfer page's rule functions directly, with no dialog, and compares what they return
// with values written out here. The table tests loop over a local array and stream a case's input
// or description into the failure message, so one wrong row is reported and the remaining rows
// still run. The selected-data test instead grows a single data object, and the copy test works on
// real files in a temporary folder, so in those two the order of the statements matters. No test
// hands state to another.
SYSTEMTIME At(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second)
{
  // Zeroing first leaves the two fields that have no parameter, day of week and milliseconds, at
  // 0.
  SYSTEMTIME t{};
  t.wYear = year;
  t.wMonth = month;
  t.wDay = day;
  t.wHour = hour;
  t.wMinute = minute;
  t.wSecond = second;
  return t;
}

TEST(TransferCopyName, NamesProjectSenderAndLocalTimeInOneSafeComponent)
{
  // Single-digit parts show the padding: day 5, month 3 and 09:07:03 must come out as
  // 05032021_090703, day before month.
  const SYSTEMTIME march = At(2021, 3, 5, 9, 7, 3);
  const SYSTEMTIME december = At(2026, 12, 29, 23, 59, 58);
  const struct {
    const wchar_t* project;
    const wchar_t* ownName;
    // A pointer, because a missing time is a case of its own. The null row expects zeros for the
    // date (00, 00 and a one-digit year 0) and -1 for hour, minute and second, so a name still
    // results.
    const SYSTEMTIME* time;
    const wchar_t* expected;
  } cases[] = {
      {L"Site1", L"Office:2", &march, L"Site1(Office2_05032021_090703)"},
      {L"Road", L"Unknown", &december, L"Road(Unknown_29122026_235958)"},
      {L"Site1", L"Office", nullptr, L"Site1(Office_00000_-1-1-1)"},
      // Separators, reserved characters and a leading dot never leave the temporary folder.
      {L"../../etc/cron.d/x", L"a\\b", &march, L"_._.._etc_cron.d_x(a_b_05032021_090703)"},
      {L"A*B?<C>|\"D\"", L"O\tP", &march, L"A_B__C___D_(O_P_05032021_090703)"},
  };
  // The own name passes through SenderName before CopyName. Between them the colon of "Office:2"
  // is dropped, while a backslash or a tab becomes an underscore.
  for (const auto& c : cases)
    EXPECT_EQ(CopyName(c.project, SenderName(c.ownName), c.time), CString(c.expected)) << c.project;
}

TEST(TransferCopyName, SafeComponentIsNeverEmptyAndBounded)
{
  EXPECT_EQ(SafeFileComponent(L""), CString(L"_"));
  // Only the leading dot is replaced. The second one stays, just as the inner dots of "cron.d" do
  // in the path case above.
  EXPECT_EQ(SafeFileComponent(L".."), CString(L"_."));
  CString longName(L'x', 400);
  EXPECT_EQ(SafeFileComponent(longName).GetLength(), 200);
}

// The extension comes back in upper case with its dot, so lower-case paths match too. A dot in a
// folder name does not count: "/dir.v2/noextension" has an empty extension.
TEST(TransferFlags, OtherFilesByExtensionFirstMatchWins)
{
  const struct {
    const wchar_t* path;
    const wchar_t* extension;
    std::uint32_t flags;
    // Tells a project file apart from an unknown type, since .QJ3 and .TXT both give flags 0.
    bool project;
  } cases[] = {
      {L"/data/road.rd3", L".RD3", SendFile_GradingSurface, false},
      {L"C:\\data\\ground.TN3", L".TN3", SendFile_GradingSurface, false},
      {L"pad.pl3", L".PL3", SendFile_GradingSurface, false},
      {L"asbuilt.gd3", L".GD3", SendFile_AsBuiltSurface, false},
      {L"shots.pt3", L".PT3", SendFile_PointData, false},
      {L"control.gc3", L".GC3", SendFile_ControlData, false},
      {L"kerbs.ln3", L".LN3", SendFile_LineworkData, false},
      {L"site.qj3", L".QJ3", 0, true},
      {L"notes.txt", L".TXT", 0, false},
      {L"/dir.v2/noextension", L"", 0, false},
  };
  for (const auto& c : cases) {
    const CString extension = UpperExtension(c.path);
    EXPECT_EQ(extension, CString(c.extension)) << c.path;
    bool project = false;
    EXPECT_EQ(ExtensionFlags(extension, project), c.flags) << c.path;
    EXPECT_EQ(project, c.project) << c.path;
  }
  EXPECT_EQ(BaseName(L"/data/road.rd3"), CString(L"road"));
  // Just the last extension is cut off, so "a.b.qj3" keeps its inner dot.
  EXPECT_EQ(BaseName(L"C:\\x\\a.b.qj3"), CString(L"a.b"));
}

TEST(TransferFlags, ProjectHeaderCountsGiveTheDataFlags)
{
  struct Count {
    std::uint16_t block;
    std::uint32_t count;
  };
  const struct {
    std::vector<Count> counts;
    std::uint32_t flags;
  } cases[] = {
      {{}, 0},
      {{{17, 2}, {19, 1}}, SendFile_GradingSurface | SendFile_SteeringSurface},
      {{{20, 1}}, SendFile_GradingSurface},
      {{{23, 4}}, SendFile_AsBuiltSurface},
      {{{1, 10}, {12, 3}, {15, 4}}, SendFile_PointData | SendFile_LineworkData | SendFile_ControlData},
  };
  for (const auto& c : cases) {
    // A new header for each case keeps counts from carrying over. The case without counts expects
    // 0, so a new header has to start with its counts at zero.
    qj3def_FileHeader header;
    for (const Count& k : c.counts)
      header.counts[k.block] = k.count;
    EXPECT_EQ(HeaderFlags(header), c.flags) << c.counts.size();
  }
}

TEST(TransferFlags, SelectedDataFlagsFollowWhatTheSelectionHolds)
{
  CQJ3File data;
  EXPECT_EQ(SelectedDataFlags(data), 0u) << "an empty selection goes without data flags";
  // The layer has to exist first, because its number is passed on to the point, the polyline and
  // the vertices.
  const std::uint16_t layer = data.CreateNewLayer(CString(L"A"), 1, nullptr, nullptr);
  CGeoPoint at(1, 2, 3);
  data.AddPointBasic(L"1", L"", at, layer, qjfile_PtGrid, 0, 6);
  EXPECT_EQ(SelectedDataFlags(data), static_cast<std::uint32_t>(SendFile_PointData));
  // The point stays in the selection, so linework must add its flag to the point flag and not
  // replace it.
  const std::uint16_t line = data.CreateNewPLine(layer, 0, 0, 0);
  data.AddPLineVertex(layer, line, geo_nee{0, 0, 0}, 0);
  data.AddPLineVertex(layer, line, geo_nee{5, 0, 0}, 0);
  EXPECT_EQ(SelectedDataFlags(data), static_cast<std::uint32_t>(SendFile_PointData | SendFile_LineworkData));
}

TEST(TransferOptions, ChoiceAndSetActiveCheckEnableTheOptions)
{
  // Sets the five option fields in the order of the parameters. The combo, browse and select-data
  // fields keep their defaults, as the loop derives their expected values from the choice.
  auto make = [](bool a, bool p, bool s, bool pt, bool ln) {
    Enables e;
    e.setActive = a;
    e.overwriteProject = p;
    e.overwriteSurfaces = s;
    e.removePoints = pt;
    e.removeLinework = ln;
    return e;
  };
  const struct {
    const char* what;
    int choice;
    bool checked;
    const wchar_t* extension;
    // Separates the state on opening from the state after a click. For a complete project with the
    // check on, opening enables just the project overwrite, while a click on the check enables all
    // four options.
    bool clickSetActive; // the option rule runs afterwards
    Enables expected;
  } cases[] = {
      {"complete project on opening", CompleteProject, true, L"", false, make(true, true, false, false, false)},
      {"complete project, 621 clicked on", CompleteProject, true, L"", true, make(true, true, true, true, true)},
      {"complete project, 621 clicked off", CompleteProject, false, L"", true, make(true, false, false, false, false)},
      {"selected data", SelectedData, true, L"", false, make(true, false, true, true, true)},
      {"selected data, 621 clicked off", SelectedData, false, L"", true, make(true, false, false, false, false)},
      {"road file", OtherFile, true, L".RD3", false, make(true, false, true, false, false)},
      {"project file", OtherFile, true, L".QJ3", false, make(true, true, false, false, false)},
      {"point file", OtherFile, true, L".PT3", false, make(true, false, false, true, false)},
      {"linework file", OtherFile, true, L".LN3", false, make(true, false, false, false, true)},
      {"control file", OtherFile, true, L".GC3", false, make(true, false, false, false, false)},
      {"road file, 621 off", OtherFile, false, L".RD3", false, make(true, false, false, false, false)},
      {"text file", OtherFile, true, L".TXT", false, make(false, false, false, false, false)},
  };
  for (const auto& c : cases) {
    Enables e = ChoiceEnables(c.choice, c.checked, c.extension);
    // The rule changes the enables that ChoiceEnables has already filled in, so it has to run
    // second.
    if (c.clickSetActive)
      ApplyOptionRule(e, c.choice, c.checked, c.extension);
    EXPECT_EQ(e.setActive, c.expected.setActive) << c.what;
    EXPECT_EQ(e.overwriteProject, c.expected.overwriteProject) << c.what;
    EXPECT_EQ(e.overwriteSurfaces, c.expected.overwriteSurfaces) << c.what;
    EXPECT_EQ(e.removePoints, c.expected.removePoints) << c.what;
    EXPECT_EQ(e.removeLinework, c.expected.removeLinework) << c.what;
    // These three controls depend on the choice alone. They hold for the text file as well, where
    // every option is disabled.
    EXPECT_EQ(e.combo, c.choice == OtherFile) << c.what;
    EXPECT_EQ(e.browse, c.choice == OtherFile) << c.what;
    EXPECT_EQ(e.selectData, c.choice == SelectedData) << c.what;
  }
}

TEST(TransferOptions, OverwriteFlagsOnlyWithSetActiveEnabledAndChecked)
{
  Enables all;
  all.setActive = all.overwriteProject = all.overwriteSurfaces = all.removePoints = all.removeLinework = true;
  Enables onlyActive;
  onlyActive.setActive = true;
  const Checks every{true, true, true, true, true};
  // The first value is the set-active check. This set and the next are opposites, which shows that
  // the check works without the options but the options do not work without it.
  const Checks noneButActive{true, false, false, false, false};
  const Checks allButActive{false, true, true, true, true};
  const std::uint32_t overwrites = SendFile_OverwriteProject | SendFile_OverwriteDuplicateSurface |
                                   SendFile_OverwritePointsInLayer | SendFile_OverwriteLinesInLayer;
  const struct {
    const char* what;
    // An option needs its control enabled as well as checked, and set-active must pass the same
    // test first. A check left on in a disabled control therefore adds no flag.
    Enables enables;
    Checks checks;
    std::uint32_t flags;
  } cases[] = {
      {"all enabled and checked", all, every, SendFile_ForceSetActive | overwrites},
      {"621 unchecked", all, allButActive, 0},
      {"options unchecked", all, noneButActive, SendFile_ForceSetActive},
      {"options disabled though checked", onlyActive, every, SendFile_ForceSetActive},
      {"621 disabled", Enables{}, every, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(OptionFlags(c.enables, c.checks), c.flags) << c.what;
}

// Exactly 100 completes the transfer and returns the bar to 0, while 101 still counts as running.
// A report of 0 ends it without moving the bar, and only there does the cancelled value choose the
// text: 99 with cancelled set goes on transferring.
TEST(TransferProgress, ReportsMoveTheBarAndEndTheTransfer)
{
  const struct {
    unsigned percent;
    bool cancelled;
    bool setPosition;
    int position;
    UINT text;
    bool ends;
  } cases[] = {
      {1, false, true, 1, IDS_XFER_TRANSFERRING, false},
      {57, false, true, 57, IDS_XFER_TRANSFERRING, false},
      {99, true, true, 99, IDS_XFER_TRANSFERRING, false},
      {100, false, true, 0, IDS_XFER_COMPLETED, true},
      {0, true, false, 0, IDS_XFER_CANCELLED, true},
      {0, false, false, 0, IDS_XFER_FAILED, true},
      {101, false, true, 101, IDS_XFER_TRANSFERRING, false},
  };
  for (const auto& c : cases) {
    const ProgressStep step = ProgressFor(c.percent, c.cancelled);
    EXPECT_EQ(step.setPosition, c.setPosition) << c.percent;
    // Without a bar move the position has no meaning, so it is not compared.
    if (c.setPosition) {
      EXPECT_EQ(step.position, c.position) << c.percent;
    }
    EXPECT_EQ(step.text, c.text) << c.percent;
    EXPECT_EQ(step.ends, c.ends) << c.percent;
  }
}

TEST(TransferCopyFile, IsCreatedExclusivelyForTheOwnerAlone)
{
  testsupport::TempFolder folder("velmora-transfer-copy");
  const fs::path copy = folder.Path() / "Site1(Office_05032021_090703).QJ3";
  const std::vector<std::uint8_t> bytes{1, 2, 3, 4};
  ASSERT_TRUE(WriteExclusiveFile(CString(copy.wstring().c_str()), bytes));
  EXPECT_EQ(fs::file_size(copy), 4u);
  // Compares the whole permission set, so an extra bit for group or others fails as surely as a
  // missing owner bit.
  EXPECT_EQ(fs::status(copy).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  std::vector<std::uint8_t> back;
  ASSERT_TRUE(ReadFileBytes(CString(copy.wstring().c_str()), back, 100));
  EXPECT_EQ(back, bytes);
  // The limit is in bytes: the four-byte file passes with 100 and is refused with 3.
  EXPECT_FALSE(ReadFileBytes(CString(copy.wstring().c_str()), back, 3)) << "over the limit";

  // A file or a link planted under the name is never written through.
  EXPECT_FALSE(WriteExclusiveFile(CString(copy.wstring().c_str()), {9, 9}));
  // The refused write carried two bytes, so a file that had been truncated and rewritten would now
  // measure 2.
  EXPECT_EQ(fs::file_size(copy), 4u);
  const fs::path target = folder.Path() / "victim";
  // The temporary stream closes at the end of this statement, so the four bytes are written before
  // the link is made and the size is checked.
  std::ofstream(target) << "keep";
  const fs::path link = folder.Path() / "planted.QJ3";
  fs::create_symlink(target, link);
  EXPECT_FALSE(WriteExclusiveFile(CString(link.wstring().c_str()), {9, 9}));
  EXPECT_EQ(fs::file_size(target), 4u);
  // A missing parent folder makes the write fail; it is not created on the way.
  EXPECT_FALSE(WriteExclusiveFile(CString((folder.Path() / "missing" / "x.QJ3").wstring().c_str()), bytes));
}

} // namespace

// The inserter points file: reading lines of station and code (separators, signs, dropped and
// unfinished lines, codes kept to 8 bits, the user's distance unit), the reader's failures that
// leave the list alone, the writer's form and the round trip through the data folder.
#include "rigvane/pavers/DualPaver.h"
#include "rigvane/tests/pavers/DualPaverTestSupport.h"
#include "rigvane/views/InserterDlg.h"

#include "pemrin/QuantityUnits.h"
#include "pemrin/tests/DialogTestSupport.h"
#include "platform/gui/Input.h"
#include "platform/gui/WinUser.h"
#include "testsupport/FuzzSeeds.h"
#include "testsupport/ModalScript.h"
#include "testsupport/TempFolder.h"
#include "zentha/Paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

struct ParseCase {
  // The name becomes part of the test's name in gtest, so it must be unique in the list and free
  // of spaces and punctuation.
  const char* name;
  std::string bytes;
  std::vector<std::pair<double, int>> expected;
};

// The stations of these files are in metres; the unit system is set back afterwards.
class MetreUnits {
public:
  // The current unit is saved in the initialiser, before the body replaces it. The unit system is
  // one shared instance, so without the restore in the destructor later tests would read stations
  // in the wrong unit.
  MetreUnits() : m_saved(CQuantityUnits::Instance()->HorizontalDistance())
  {
    CQuantityUnits::Instance()->SetHorizontalDistance(hdist_Meters);
  }
  ~MetreUnits() { CQuantityUnits::Instance()->SetHorizontalDistance(m_saved); }

private:
  units_HorizontalDistance m_saved;
};

// Holding the unit guard as a member sets metres before the test body runs and restores the old
// unit after it, also when an assertion leaves the body early.
class InserterParse : public ::testing::TestWithParam<ParseCase> {
  MetreUnits m_units;
};

TEST_P(InserterParse, GivesTheInsertsOfTheFinishedLines)
{
  const ParseCase& c = GetParam();
  const auto points = CDualPaver::ParseInserterPoints(c.bytes.data(), c.bytes.size());
  // The sizes must agree before the loop, which indexes both lists by the same counter.
  ASSERT_EQ(points.size(), c.expected.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    EXPECT_DOUBLE_EQ(points[i].station, c.expected[i].first) << i;
    // The cast makes a failure print the code as a number instead of a character.
    EXPECT_EQ(int(points[i].code), c.expected[i].second) << i;
  }
}

// A code keeps its low byte: 300 - 256 = 44, and the twenty nines are one less than a multiple of
// 256, which gives 255. A bare line feed does not end a line, so "1,f1" and "2,f2" run together as
// "1,f12,f2", which has three fields and is dropped. A separator with nothing after it gives code
// 0, while a station with no separator gives no insert.
INSTANTIATE_TEST_SUITE_P(
  Lines, InserterParse,
  ::testing::Values(ParseCase{"CommaAndF", "12.5,f3\r\n", {{12.5, 3}}},
                    ParseCase{"Space", "12.5 3\r\n", {{12.5, 3}}},
                    ParseCase{"Tab", "12.5\t3\r\n", {{12.5, 3}}},
                    ParseCase{"ThirdFieldDropsTheLine", "12.5,3,4\r\n", {}},
                    ParseCase{"StationOnlyGivesNothing", "12.5\r\n", {}},
                    ParseCase{"LeadingMinusKept", "-1.5,f2\r\n", {{-1.5, 2}}},
                    ParseCase{"InnerMinusIgnored", "1-5,f2\r\n", {{15.0, 2}}},
                    ParseCase{"MinusInCodeIgnored", "1,f-2\r\n", {{1.0, 2}}},
                    ParseCase{"CodeKeepsLowByte", "1,f300\r\n", {{1.0, 44}}},
                    ParseCase{"HugeCodeKeepsLowByte", "1,f99999999999999999999\r\n", {{1.0, 255}}},
                    ParseCase{"LastLineWithoutReturnTaken", "1,f1\r\n2,f2", {{1.0, 1}, {2.0, 2}}},
                    ParseCase{"LastLineWithoutCodeGivesNothing", "1,f1\r\n2", {{1.0, 1}}},
                    ParseCase{"LineFeedOnlyJoinsLines", "1,f1\n2,f2\r\n", {}},
                    ParseCase{"SeveralLines", "0.000,f1\r\n2.500,f1\r\n5.000,f2\r\n", {{0.0, 1}, {2.5, 1}, {5.0, 2}}},
                    ParseCase{"EmptyCodeIsZero", "4,\r\n", {{4.0, 0}}},
                    ParseCase{"Empty", "", {}}),
  [](const auto& info) { return std::string(info.param.name); });

class DualPaverInsertsFile : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(m_temp.Made());
    // The data folder is a process-wide setting. The old path is read before it is replaced, so
    // that TearDown can put it back for other tests.
    m_previousData = _halvexOrvanPath();
    _setHalvexOrvanPath(m_temp.Path().wstring().c_str());
  }
  void TearDown() override
  {
    _setHalvexOrvanPath(m_previousData.c_str());
  }
  fs::path Write(const char* name, const std::string& bytes)
  {
    const fs::path path = m_temp.Path() / name;
    // Binary mode keeps the carriage returns exactly as given. The unnamed stream closes at the
    // end of this statement, so the bytes are in the file before the path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::string Read(const fs::path& path)
  {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  fs::path Internal() const { return m_temp.Path() / "Inserts.txt"; }

  testsupport::TempFolder m_temp{"rigvane-inserts"};
  std::wstring m_previousData;
  MetreUnits m_units;
};

// An empty path and a missing file both return false and leave the earlier insert in place, so a
// caller can go on using its list after a failed load.
TEST_F(DualPaverInsertsFile, ReaderFailuresLeaveTheListAsItWas)
{
  std::vector<InserterPoint> points{{7.0, 5}};
  EXPECT_FALSE(CDualPaver::ReadInserterPointsFromFile(L"", points));
  EXPECT_FALSE(CDualPaver::ReadInserterPointsFromFile(CString((m_temp.Path() / "missing.csv").wstring().c_str()), points));
  ASSERT_EQ(points.size(), 1u);
  EXPECT_EQ(points[0].code, 5);
}

// The file's inserts replace the list instead of being added: three entries become two. An empty
// file counts as a success and empties the list, unlike a missing one.
TEST_F(DualPaverInsertsFile, ReaderReplacesTheListWithTheFile)
{
  const fs::path path = Write("a.csv", "1.0,f1\r\n2.0,f4\r\n");
  std::vector<InserterPoint> points{{7.0, 5}, {8.0, 5}, {9.0, 5}};
  ASSERT_TRUE(CDualPaver::ReadInserterPointsFromFile(CString(path.wstring().c_str()), points));
  ASSERT_EQ(points.size(), 2u);
  EXPECT_DOUBLE_EQ(points[1].station, 2.0);
  EXPECT_EQ(points[1].code, 4);

  const fs::path empty = Write("empty.csv", "");
  ASSERT_TRUE(CDualPaver::ReadInserterPointsFromFile(CString(empty.wstring().c_str()), points));
  EXPECT_TRUE(points.empty());
}

TEST_F(DualPaverInsertsFile, StationsAreInTheUsersDistanceUnit)
{
  // This overrides the metres set by the fixture, whose guard restores the original unit
  // afterwards. A foot is 0.3048 m, so 10 in the file becomes 3.048 in memory, and writing 3.048
  // gives 10.000 again.
  CQuantityUnits::Instance()->SetHorizontalDistance(hdist_IntFeet);
  const fs::path path = Write("feet.txt", "10,f1\r\n");
  std::vector<InserterPoint> points;
  ASSERT_TRUE(CDualPaver::ReadInserterPointsFromFile(CString(path.wstring().c_str()), points));
  ASSERT_EQ(points.size(), 1u);
  EXPECT_NEAR(points[0].station, 3.048, 1e-9);

  ASSERT_TRUE(CDualPaver::WriteInserterPointsToInternalFile({{3.048, 2}}));
  EXPECT_EQ(Read(Internal()), "10.000,f2\r\n");
  testsupport::LeaveFuzzSeed("inserterpoints", "written-feet", Read(Internal()));
}

// Three decimals are kept, so 100.0004 is written as 100.000 and comes back 0.0004 off. The
// tolerance of 0.0005 is half of the last decimal, the most that rounding can lose.
TEST_F(DualPaverInsertsFile, WriterGivesThreeDecimalsAndRoundTrips)
{
  Write("Inserts.txt", "old contents that must go\r\n");
  const std::vector<InserterPoint> points{{0.0, 1}, {12.5, 3}, {-1.25, 255}, {100.0004, 0}};
  ASSERT_TRUE(CDualPaver::WriteInserterPointsToInternalFile(points));
  EXPECT_EQ(Read(Internal()), "0.000,f1\r\n12.500,f3\r\n-1.250,f255\r\n100.000,f0\r\n");
  testsupport::LeaveFuzzSeed("inserterpoints", "written-signs-and-codes", Read(Internal()));

  std::vector<InserterPoint> back;
  ASSERT_TRUE(CDualPaver::ReadInserterPointsFromFile(CDualPaver::InternalInserterFilePath(), back));
  ASSERT_EQ(back.size(), points.size());
  for (std::size_t i = 0; i < back.size(); ++i) {
    EXPECT_NEAR(back[i].station, points[i].station, 0.0005) << i;
    EXPECT_EQ(back[i].code, points[i].code) << i;
  }
}

TEST_F(DualPaverInsertsFile, WriterReplacesTheFileInOneStep)
{
  // A second name of the earlier file keeps its bytes: the new list is a new file put in its
  // place, never the earlier one rewritten (a save cut short would leave half a list).
  Write("Inserts.txt", "1.000,f1\r\n");
  std::error_code error;
  fs::create_hard_link(Internal(), m_temp.Path() / "earlier", error);
  ASSERT_FALSE(error) << error.message();
  ASSERT_TRUE(CDualPaver::WriteInserterPointsToInternalFile({{2.0, 2}, {3.0, 3}}));
  EXPECT_EQ(Read(Internal()), "2.000,f2\r\n3.000,f3\r\n");
  EXPECT_EQ(Read(m_temp.Path() / "earlier"), "1.000,f1\r\n");
  // Nothing is left beside it.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(m_temp.Path()))
    names.push_back(entry.path().filename().string());
  // Directory iteration has no fixed order, so the names are sorted first. Capitals sort before
  // small letters, which puts "Inserts.txt" ahead of "earlier".
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Inserts.txt", "earlier"}));
  testsupport::LeaveFuzzSeed("inserterpoints", "written-two", Read(Internal()));

  // An empty list is an empty file.
  ASSERT_TRUE(CDualPaver::WriteInserterPointsToInternalFile({}));
  EXPECT_EQ(Read(Internal()), "");
}

TEST_F(DualPaverInsertsFile, WriterFailsWhenTheDataFolderIsMissing)
{
  // This folder was never created, and the writer is expected to report failure. TearDown puts the
  // path back.
  _setHalvexOrvanPath((m_temp.Path() / "gone").wstring().c_str());
  EXPECT_FALSE(CDualPaver::WriteInserterPointsToInternalFile({{1.0, 1}}));
}

TEST_F(DualPaverInsertsFile, ReaderStopsAtItsByteBound)
{
  std::string bytes;
  const std::string line = "1.000,f1\r\n";
  while (bytes.size() < CDualPaver::kMaxInserterFileBytes + 100)
    bytes += line;
  const fs::path path = Write("big.txt", bytes);
  std::vector<InserterPoint> points;
  ASSERT_TRUE(CDualPaver::ReadInserterPointsFromFile(CString(path.wstring().c_str()), points));
  // A line is 10 bytes, so the reader gives one insert for each whole line that fits in the bound
  // and ignores the rest. It still returns true for such a file.
  EXPECT_EQ(points.size(), CDualPaver::kMaxInserterFileBytes / line.size());
}

// A paver whose record gives the inserter settings.
pavertest::MadePaver InserterPaver(double start, double end, double interval, bool fromFile = false, int type = 258)
{
  // Every insert generated with the default type 258 has code 2, since 258 - 256 = 2. The
  // alignment is fixed to "Road 1", the name a caller must pass to SetupInserterPoints to get
  // inserts.
  pavertest::PaverFileSpec spec;
  spec.hasPaver = true;
  spec.paver.InsertAlignment = L"Road 1";
  spec.paver.InsertStart = start;
  spec.paver.InsertEnd = end;
  spec.paver.InsertInterval = interval;
  spec.paver.InsertType = type;
  spec.paver.UseInsertCSV = fromFile;
  return pavertest::MakePaverFromFile(spec);
}

TEST(DualPaverInserterSetup, GeneratesTheInsertsOfItsAlignment)
{
  // Marks a setting that was not given. Zero could not do this, because 0.0 is a valid start or
  // end.
  constexpr double U = 2e-308;
  const std::vector<InserterPoint> before = {{99.0, 9}};
  struct Case {
    const char* label;
    const wchar_t* road;
    double start, end, interval;
    std::vector<InserterPoint> expected;
  };
  // Stations always run upwards from the smaller end: 10 to 0 by 5 gives 0, 5, 10. With an end of
  // 11 the next step would be 15, so the last station is 10 and none is added at the end itself.
  // The interval has to be greater than 0.05, as exactly 0.05 is refused.
  const Case cases[] = {
      // The type's low byte is the code.
      {"start after end, ascending", L"Road 1", 10.0, 0.0, 5.0, {{0.0, 2}, {5.0, 2}, {10.0, 2}}},
      {"end not on a step", L"Road 1", 0.0, 11.0, 5.0, {{0.0, 2}, {5.0, 2}, {10.0, 2}}},
      {"another road", L"Road 2", 10.0, 0.0, 5.0, before},
      {"an interval of exactly 0.05", L"Road 1", 0.0, 1.0, 0.05, before},
      {"end at the start", L"Road 1", 3.0, 3.0, 1.0, before},
      {"no start", L"Road 1", U, 3.0, 1.0, before},
      {"no interval", L"Road 1", 0.0, 3.0, U, before},
      // A file's range that would make ten thousand million stations makes none.
      {"a range beyond any road", L"Road 1", 0.0, 1e9, 0.1, before},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto made = InserterPaver(c.start, c.end, c.interval);
    // The marker list makes a refusal visible: settings that are refused leave it untouched, where
    // an empty list would look the same as one that had been cleared.
    made.paver->SetInsertPoints(before);
    made.paver->SetupInserterPoints(c.road);
    const std::vector<InserterPoint>& points = made.paver->InsertPoints();
    ASSERT_EQ(points.size(), c.expected.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
      EXPECT_DOUBLE_EQ(points[i].station, c.expected[i].station);
      EXPECT_EQ(points[i].code, c.expected[i].code);
    }
  }
}

// The inserter dialog keeps a start, an end and an interval only when the paver makes inserts
// from them: a setting it keeps and the paver then ignores would leave the operator without bars
// and without a word.
TEST(DualPaverInserterSetup, TheDialogKeepsOnlyStationingThatMakesInserts)
{
  constexpr double U = inserter::kUnset;
  const struct {
    double start, end, interval;
  } cases[] = {
      {0.0, 10.0, 5.0}, {10.0, 0.0, 0.051}, {0.0, 1.0, 0.03},  {0.0, 1.0, 0.04},
      {0.0, 1.0, 0.05}, {0.0, U, 1.0},      {U, 10.0, 1.0},    {U, U, 1.0},
      {3.0, 3.0, 1.0},  {0.0, 3.0, U},      {0.0, 3.0, 0.029}, {0.0, 3.0, -1.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " " << c.end << " " << c.interval);
    // A new paver for each row starts without inserts, so a list with entries after the setup can
    // only come from that row's settings.
    auto made = InserterPaver(c.start, c.end, c.interval);
    made.paver->SetupInserterPoints(L"Road 1");
    // The dialog's answer is compared with what the paver really does, not with a value in the
    // table. If the limits of one side change, the other has to change with it.
    EXPECT_EQ(inserter::MeasurementsValid(c.start, c.end, c.interval), !made.paver->InsertPoints().empty());
  }
}

TEST_F(DualPaverInsertsFile, SetupTakesTheInsertsFromTheFileWithItsOption)
{
  Write("Inserts.txt", "1.000,f1\r\n4.500,f3\r\n");
  // The range 0 to 100 by 5 would give 21 inserts, so a list of two shows that the file option
  // overrides the stationing.
  auto made = InserterPaver(0.0, 100.0, 5.0, true);
  made.paver->SetupInserterPoints(L"Road 1");
  const std::vector<InserterPoint>& points = made.paver->InsertPoints();
  ASSERT_EQ(points.size(), 2u);
  EXPECT_DOUBLE_EQ(points[1].station, 4.5);
  EXPECT_EQ(points[1].code, 3);
}

// The first step on a list only finds its place and sends nothing. The step from 15 to 25 then
// passes the insert at 20 and sends its code 2. Setting a new list has to reset the place, as the
// old index could lie beyond the end of a shorter list.
TEST(DualPaverInserterSetup, ANewListStartsItsWalkOver)
{
  auto made = InserterPaver(0.0, 10.0, 5.0);
  made.paver->SetInsertPoints({{10.0, 1}, {20.0, 2}, {30.0, 3}});
  std::vector<int> sent;
  const auto step = [&](double station) {
    made.paver->InserterStep(station, false, [&](std::uint8_t code) { sent.push_back(code); });
  };
  step(15.0);
  step(25.0);
  EXPECT_EQ(sent, std::vector<int>{2});
  // A shorter list: the next step only finds its place in it, and sends nothing stale.
  made.paver->SetInsertPoints({{5.0, 7}});
  step(26.0);
  EXPECT_EQ(sent, std::vector<int>{2});
  EXPECT_EQ(made.paver->InsertIndex(), 0);
}

// The inserts taken from the file with no file there: the user is told on a message box that
// the script answers, and the list stays as it was.
class DualPaverInsertsMessage : public dlgtest::DialogFixture {
protected:
  void SetUp() override
  {
    // The base fixture is set up first and torn down last, so the path is changed and restored
    // while the dialog support is in place.
    DialogFixture::SetUp();
    ASSERT_TRUE(m_temp.Made());
    m_previousData = _halvexOrvanPath();
    _setHalvexOrvanPath(m_temp.Path().wstring().c_str());
  }
  void TearDown() override
  {
    _setHalvexOrvanPath(m_previousData.c_str());
    DialogFixture::TearDown();
  }
  testsupport::TempFolder m_temp{"rigvane-inserts-message"};
  std::wstring m_previousData;
  MetreUnits m_units;
};

BOOL CALLBACK CollectText(HWND window, LPARAM texts)
{
  wchar_t text[256] = {};
  ::GetWindowTextW(window, text, 256);
  reinterpret_cast<std::vector<std::wstring>*>(texts)->push_back(text);
  // Returning TRUE keeps the enumeration going, so the texts of all child windows are collected.
  // FALSE would stop it after the first.
  return TRUE;
}

TEST_F(DualPaverInsertsMessage, AMissingFileIsReportedAndKeepsTheList)
{
  auto made = InserterPaver(0.0, 10.0, 5.0, true);
  made.paver->SetInsertPoints({{7.0, 4}});
  std::vector<std::wstring> shown;
  testsupport::ModalScript script(100, testsupport::ModalScript::Start::Dialog);
  // The script has to be running before the setup call, because the message box holds that call
  // until it is answered. The texts are read before Return is pressed, since the box and its child
  // windows are gone afterwards.
  script.Run({[&] {
    HWND box = ::GetActiveWindow();
    ::EnumChildWindows(box, &CollectText, reinterpret_cast<LPARAM>(&shown));
    platform::gui::InjectKeyPress(VK_RETURN);
  }});
  made.paver->SetupInserterPoints(L"Road 1");
  script.Stop();
  EXPECT_TRUE(script.Done());
  EXPECT_FALSE(script.GaveUp()) << "the box needed cancelling";
  EXPECT_NE(std::find(shown.begin(), shown.end(), L"Failed to load"), shown.end());
  ASSERT_EQ(made.paver->InsertPoints().size(), 1u);
  EXPECT_EQ(made.paver->InsertPoints()[0].code, 4);

  // Another road's name asks nothing and shows nothing.
  shown.clear();
  // The script has stopped by now and nothing would answer a box, so this call has to come back by
  // itself.
  made.paver->SetupInserterPoints(L"Road 2");
  EXPECT_TRUE(shown.empty());
}

} // namespace

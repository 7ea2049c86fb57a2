// The grid comparison page's pairs, its cut and fill, and its spreadsheet report (template copy,
// XML data file, shell opening and every failure message).
#include "velmora/dialogs/GridSurfaceComparisonDlg.h"

#include "platform/mfc/WinApp.h"
#include "tessam/GeoZGrid.h"
#include "testsupport/WaitFor.h"
#include "zentha/Paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace grid_comparison_test {

// A grid of cell size 2 m and `cells` columns in one row, every cell at `elevation`.
std::unique_ptr<CGeoZGrid> FlatGrid(const wchar_t* name, float elevation, int cells = 1)
{
  auto grid = std::make_unique<CGeoZGrid>();
  grid->SetGrid(100.0, 200.0, 0.0, 2.0, cells, 1);
  grid->SetName(name);
  for (int c = 0; c < cells; ++c)
    grid->SetValue(c, 0, &elevation, nullptr, nullptr, nullptr, nullptr);
  return grid;
}

std::string ReadFile(const fs::path& path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class GridComparison : public ::testing::Test {
protected:
  void SetUp() override
  {
    folder = fs::temp_directory_path() / ("velmora-gridcmp-" + std::to_string(::getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder / "program");
    savedExe = _halvexExePath();
    _setHalvexExePath((folder / "program").wstring().c_str());
    platform::mfc::SetMessageBoxHook([this](HWND, LPCWSTR text, LPCWSTR, UINT type) {
      messages.emplace_back(text);
      return (type & MB_YESNO) == MB_YESNO ? answer : IDOK;
    });
  }
  void TearDown() override
  {
    platform::mfc::SetMessageBoxHook({});
    ::unsetenv("VELMORA_SHELL_OPENER");
    _setHalvexExePath(savedExe.c_str());
    fs::remove_all(folder);
  }
  // An opener that records what it was asked to open.
  fs::path RecordingOpener()
  {
    const fs::path opener = folder / "opener";
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" << (folder / "opened.txt").string() << "'\n";
    fs::permissions(opener, fs::perms::owner_all);
    ::setenv("VELMORA_SHELL_OPENER", opener.c_str(), 1);
    return folder / "opened.txt";
  }
  void WriteTemplate() { std::ofstream(folder / "program" / "GridComparisonsReport.xls") << "template"; }
  CString Wide(const fs::path& path) const { return CString(path.wstring().c_str()); }

  fs::path folder;
  std::wstring savedExe;
  std::vector<std::wstring> messages;
  int answer = IDYES;
  CGridSurfaceComparisonDlg page{nullptr};
};


// A pair is added once in either order; a new pair with a known grid keeps the grid it had;
// removing a grid removes every pair using it and leaves no row selected.
TEST_F(GridComparison, PairsAreAddedOnceAndGoWithTheirGrids)
{
  auto a = FlatGrid(L"A", 1.0f), b = FlatGrid(L"B", 1.0f), c = FlatGrid(L"C", 1.0f), other = FlatGrid(L"X", 1.0f);
  page.AddComparison(1, a.get(), 2, b.get());
  EXPECT_EQ(page.Selected(), 0);
  page.AddComparison(2, b.get(), 1, a.get());
  page.AddComparison(1, a.get(), 2, b.get());
  ASSERT_EQ(page.Comparisons().size(), 1u);
  page.AddComparison(1, other.get(), 3, c.get());
  ASSERT_EQ(page.Comparisons().size(), 2u);
  EXPECT_EQ(page.Grids().at(1), a.get());
  EXPECT_EQ(page.Comparisons()[1].firstSurfaceId, 1);
  EXPECT_EQ(page.Comparisons()[1].secondSurfaceId, 3);
  EXPECT_DOUBLE_EQ(page.Comparisons()[1].comparedArea, 0.0);
  page.AddComparison(3, c.get(), 2, b.get());
  ASSERT_EQ(page.Comparisons().size(), 3u);

  page.RemoveGrid(1);
  ASSERT_EQ(page.Comparisons().size(), 1u);
  EXPECT_EQ(page.Comparisons()[0].firstSurfaceId, 3);
  EXPECT_EQ(page.Selected(), -1);
  EXPECT_EQ(page.Grids().count(1), 0u);
  EXPECT_EQ(page.GridName(1), L"");
  EXPECT_EQ(page.GridName(3), L"C");

  page.RemoveGrid(CGridSurfaceComparisonDlg::kAllGrids);
  EXPECT_TRUE(page.Comparisons().empty());
  EXPECT_TRUE(page.Grids().empty());
}

// With swell 1.2, a From cell 0.5 m above the To cell (cell size 2 m) gives 4 m2 of common and
// fill area and 2.4 m3 of fill and net volume; 0.5 m below gives 4 m2 of cut area, 2 m3 of cut
// and -2 m3 net.
TEST_F(GridComparison, CalculateScalesOnlyTheFillBySwell)
{
  auto high = FlatGrid(L"High", 10.5f), low = FlatGrid(L"Low", 10.0f);
  page.AddComparison(1, high.get(), 2, low.get());
  page.AddComparison(3, low.get(), 4, high.get());
  page.m_swellEdit.m_value = 1.2;
  ASSERT_TRUE(page.Calculate(1.2));
  const CGeoSurfaceComparison& fill = page.Comparisons()[0];
  EXPECT_NEAR(fill.comparedArea, 4.0, 1e-9);
  EXPECT_NEAR(fill.areaAbove, 4.0, 1e-9);
  EXPECT_NEAR(fill.volumeAbove, 2.4, 1e-9);
  EXPECT_NEAR(fill.netVolume, 2.4, 1e-9);
  EXPECT_DOUBLE_EQ(fill.areaBelow, 0.0);
  const CGeoSurfaceComparison& cut = page.Comparisons()[1];
  EXPECT_NEAR(cut.comparedArea, 4.0, 1e-9);
  EXPECT_NEAR(cut.areaBelow, 4.0, 1e-9);
  EXPECT_NEAR(cut.volumeBelow, 2.0, 1e-9);
  EXPECT_NEAR(cut.netVolume, -2.0, 1e-9);
  EXPECT_DOUBLE_EQ(cut.volumeAbove, 0.0);
}

// The swell factor's limits are allowed; below, above or empty, Calculate leaves every record.
TEST_F(GridComparison, CalculateTakesOnlySwellFactorsWithinTheLimits)
{
  struct Case {
    double swell;
    bool taken;
  };
  const Case cases[] = {{0.5, true}, {1.5, true}, {0.499, false}, {1.501, false}, {2e-308, false}};
  for (const Case& c : cases) {
    auto high = FlatGrid(L"High", 11.0f), low = FlatGrid(L"Low", 10.0f);
    CGridSurfaceComparisonDlg fresh(nullptr);
    fresh.AddComparison(1, high.get(), 2, low.get());
    EXPECT_EQ(fresh.Calculate(c.swell), c.taken) << c.swell;
    EXPECT_NEAR(fresh.Comparisons()[0].volumeAbove, c.taken ? 4.0 * c.swell : 0.0, 1e-9) << c.swell;
  }
}

// Grids that do not lie on the same cells keep the values the record had.
TEST_F(GridComparison, IncomparableGridsKeepThePreviousValues)
{
  auto a = FlatGrid(L"A", 11.0f), b = FlatGrid(L"B", 10.0f, 3);
  page.AddComparison(1, a.get(), 2, b.get());
  ASSERT_TRUE(page.Calculate(1.0));
  EXPECT_DOUBLE_EQ(page.Comparisons()[0].comparedArea, 0.0);
}

// Swapping computes the row for its new direction (the swell moves to the new fill); swapping
// twice gives the row back exactly.
TEST_F(GridComparison, SwapComputesTheRowForTheNewDirection)
{
  auto high = FlatGrid(L"High", 10.5f), low = FlatGrid(L"Low", 10.0f);
  page.AddComparison(1, high.get(), 2, low.get());
  page.m_swellEdit.m_value = 1.2;
  ASSERT_TRUE(page.Calculate(1.2));
  const CGeoSurfaceComparison before = page.Comparisons()[0];
  page.SwapSelected();
  const CGeoSurfaceComparison& swapped = page.Comparisons()[0];
  EXPECT_EQ(swapped.firstSurfaceId, 2);
  EXPECT_EQ(swapped.secondSurfaceId, 1);
  EXPECT_NEAR(swapped.areaBelow, 4.0, 1e-9);
  EXPECT_NEAR(swapped.volumeBelow, 2.0, 1e-9);
  EXPECT_DOUBLE_EQ(swapped.volumeAbove, 0.0);
  EXPECT_NEAR(swapped.netVolume, -2.0, 1e-9);
  page.SwapSelected();
  const CGeoSurfaceComparison& back = page.Comparisons()[0];
  EXPECT_EQ(back.firstSurfaceId, before.firstSurfaceId);
  EXPECT_DOUBLE_EQ(back.volumeAbove, before.volumeAbove);
  EXPECT_DOUBLE_EQ(back.netVolume, before.netVolume);
  EXPECT_DOUBLE_EQ(back.comparedArea, before.comparedArea);
}

// Numbers are cut toward zero to three decimals and keep their whole part.
TEST_F(GridComparison, ReportNumbersAreCutToThreeDecimals)
{
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {{12.3459, "12.345"}, {-0.0004, "0"}, {-12.3459, "-12.345"}, {4.0, "4"},
                        {2.4, "2.4"},        {7654321.9876, "7654321.987"}, {1234567890.5, "1234567890.5"}};
  for (const Case& c : cases)
    EXPECT_EQ(CGridSurfaceComparisonDlg::ReportNumber(c.value), c.text) << c.value;
  EXPECT_EQ(CGridSurfaceComparisonDlg::DataFileOf(L"/a.b/report.xls"), L"/a.b/report.xml");
  EXPECT_EQ(CGridSurfaceComparisonDlg::DataFileOf(L"/a.b/report"), L"/a.b/report.xml");
}

// The report: the template copied onto the chosen file (its read-only attribute dropped), the data file
// beside it, well formed for names with quotes and ampersands, and the workbook opened.
TEST_F(GridComparison, ExportCopiesTheTemplateWritesTheDataAndOpensTheWorkbook)
{
  WriteTemplate();
  const fs::path opened = RecordingOpener();
  auto a = FlatGrid(L"Pad \"A\" & <north>", 10.5f), b = FlatGrid(L"Zone\u00e9", 10.0f);
  page.AddComparison(7, a.get(), 9, b.get());
  ASSERT_TRUE(page.Calculate(1.2));
  const fs::path workbook = folder / "out.xls";
  // A read-only template gives a read-only copy, which is made writable.
  ::chmod((folder / "program" / "GridComparisonsReport.xls").c_str(), 0444);
  const bool exported = page.ExportTo(Wide(workbook));
  ASSERT_TRUE(exported) << (messages.empty() ? std::string() : fs::path(messages[0]).string());
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(ReadFile(workbook), "template");
  EXPECT_TRUE((fs::status(workbook).permissions() & fs::perms::owner_write) != fs::perms::none);
  const std::string data = ReadFile(folder / "out.xml");
  EXPECT_EQ(data.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<GridComparisonsReport>\r\n    <Comparison ", 0), 0u)
      << data;
  EXPECT_NE(data.find("from=\"Pad &quot;A&quot; &amp; &lt;north>\" to=\"Zone\xc3\xa9\" commonArea=\"4\" cutArea=\"0\" "
                      "cutVolume=\"0\" fillArea=\"4\" fillVolume=\"2.4\" totalVolume=\"2.4\"/>"),
            std::string::npos)
      << data;
  EXPECT_NE(data.find("</GridComparisonsReport>"), std::string::npos);
  EXPECT_TRUE(testsupport::WaitFor([&] { return ReadFile(opened) == workbook.string() + "\n"; },
                                   std::chrono::seconds(10)));
}

// Every failure of the export is told, and what it leaves behind is as described.
TEST_F(GridComparison, ExportFailuresAreToldAndCleanedUp)
{
  auto a = FlatGrid(L"A", 1.0f), b = FlatGrid(L"B", 1.0f);
  page.AddComparison(1, a.get(), 2, b.get());
  const fs::path workbook = folder / "report.xls";
  const CString templatePath = Wide(folder / "program" / "GridComparisonsReport.xls");

  // No template.
  EXPECT_FALSE(page.ExportTo(Wide(workbook)));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], L"Failed to create report file: couldn't find source template:\n" +
                             std::wstring(templatePath.GetString()));

  // The data file exists and the user says No: the workbook stays, the data file is untouched.
  WriteTemplate();
  RecordingOpener();
  std::ofstream(folder / "report.xml") << "mine";
  messages.clear();
  answer = IDNO;
  EXPECT_FALSE(page.ExportTo(Wide(workbook)));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], L"Intermediate file 'report.xml' at target location exists; overwrite?");
  EXPECT_EQ(ReadFile(workbook), "template");
  EXPECT_EQ(ReadFile(folder / "report.xml"), "mine");

  // The data file cannot be created (a folder holds its name): the workbook stays.
  fs::remove(folder / "report.xml");
  fs::create_directories(folder / "report.xml" / "inside");
  messages.clear();
  answer = IDYES;
  EXPECT_FALSE(page.ExportTo(Wide(workbook)));
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[1], L"Failed to open intermediate file 'report.xml' at target location!");
  EXPECT_TRUE(fs::exists(workbook));
  fs::remove_all(folder / "report.xml");

  // The shell cannot open the workbook: both files are deleted.
  ::setenv("VELMORA_SHELL_OPENER", (folder / "no-such-opener").c_str(), 1);
  messages.clear();
  EXPECT_FALSE(page.ExportTo(Wide(workbook)));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], L"Failed to open target report file after writing:\n" + workbook.wstring());
  EXPECT_FALSE(fs::exists(workbook));
  EXPECT_FALSE(fs::exists(folder / "report.xml"));

  // The chosen folder does not exist: the copy fails.
  messages.clear();
  const fs::path nowhere = folder / "missing" / "r.xls";
  EXPECT_FALSE(page.ExportTo(Wide(nowhere)));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], L"Failed to create report file: source template copy error:\n" +
                             std::wstring(templatePath.GetString()) + L"\nto\n" + nowhere.wstring());
}

} // namespace grid_comparison_test

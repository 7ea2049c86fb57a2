// The dozer production's report workbook, filled through the spreadsheet automation stand-in and
// read back from the saved file: the copied template, the grid and dozer sheets with their
// period rows, totals, formats and units, the activity sheets from a timeline, and the failures
// that end a step or the whole report.
#include "velmora/production/ProductionReport.h"

#include "pemrin/QuantityUnits.h"
#include "platform/base/File.h"
#include "platform/com/OleDate.h"
#include "platform/mfc/Afx.h"
#include "platform/sheet/Workbook.h"
#include "testsupport/FileSizeLimit.h"
#include "testsupport/TempFolder.h"
#include "velmora/AppSettings.h"
#include "velmora/dialogs/MineInfo.h"
#include "velmora/dialogs/QueryAction.h"
#include "velmora/production/DozerData.h"
#include "velmora/production/DozerPushGrid.h"
#include "zentha/EpochTime.h"

#include "PushGridFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace productionreporttest {

namespace fs = std::filesystem;
using platform::sheet::Align;
using platform::sheet::ValueKind;

// Goes up two levels from the test data path and into the resources folder beside it. SetUp copies
// this file, so the tests open and alter only the copy.
const fs::path kTemplate =
    fs::path(VELMORA_TEST_DATA).parent_path().parent_path() / "resources" / "Dozer_Template.xls";

// Widens char by char with no decoding, so only ASCII text keeps its characters. The folder paths
// passed through here need to be ASCII.
std::wstring W(const std::string& s)
{
  return std::wstring(s.begin(), s.end());
}
// Turns a CString into a type that gtest can compare with a wide literal and print when the two
// differ.
std::wstring W(const CString& s)
{
  return std::wstring(static_cast<const wchar_t*>(s));
}

// Gives the time as an OLE date, a count of days held in a double. The tests add an hour as 1.0 /
// 24 and a minute as 1.0 / 1440 to this figure.
double DateOf(const SYSTEMTIME& time)
{
  DATE date = 0;
  SystemTimeToVariantTime(&time, &date);
  return date;
}

// The saved workbook, read back.
struct Book {
  platform::sheet::Workbook book;

  // Uses EXPECT because ASSERT returns from the function, which a constructor does not allow.
  // After a failed read the test goes on with whatever book holds, and a sheet that is not there
  // then makes at() throw.
  explicit Book(const fs::path& path)
  {
    std::wstring error;
    EXPECT_TRUE(platform::sheet::ReadWorkbook(W(path.string()), &book, &error))
        << std::string(error.begin(), error.end());
  }
  // The names come in the order of the sheets in the workbook, so a comparison with a literal
  // vector checks the order as well.
  std::vector<std::wstring> Names() const
  {
    std::vector<std::wstring> names;
    for (const auto& s : book.sheets)
      names.push_back(s->name);
    return names;
  }
  // Positions count from 1, as in the spreadsheet program. Position 0 wraps to the largest index,
  // so at() throws for it just as it does for a position past the last sheet.
  const platform::sheet::Sheet& Sheet(std::size_t position) const { return *book.sheets.at(position - 1); }
  // The cell at an address ("C5") of the sheet at a 1-based position; an empty cell when none.
  platform::sheet::Cell At(std::size_t position, const std::wstring& address) const
  {
    // An address parses to a list of areas, and a single cell is the first of them. Its top and
    // left make the key of the cell map, row first: C5 is looked up as row 5, column 3.
    std::vector<platform::sheet::Area> areas;
    EXPECT_TRUE(platform::sheet::ParseAddress(address, &areas));
    const auto& cells = Sheet(position).cells;
    const auto it = cells.find({areas.at(0).top, areas.at(0).left});
    return it == cells.end() ? platform::sheet::Cell{} : it->second;
  }
  // Takes dates as well as plain numbers, because a date cell keeps its day count in the same
  // field. A text or empty cell fails the check, but the number is still returned so that the
  // remaining checks of the test run.
  double Number(std::size_t position, const std::wstring& address) const
  {
    const auto cell = At(position, address);
    EXPECT_TRUE(cell.value.kind == ValueKind::Number || cell.value.kind == ValueKind::Date)
        << std::string(address.begin(), address.end());
    return cell.value.number;
  }
  // Does not check the kind of the cell, so comparing with an empty text also passes for a cell
  // that was not written. Tests that need a cell to be empty look at its kind through At.
  std::wstring Text(std::size_t position, const std::wstring& address) const
  {
    return At(position, address).value.text;
  }
};

// Joins a column and a row into an address, for rows worked out in a loop: column A with row 16
// gives A16.
std::wstring Cell(const wchar_t* column, int row)
{
  return std::wstring(column) + std::to_wstring(row);
}

// Gives each test a temporary folder with a "program" subfolder for the template, and the report
// path beside that subfolder. A test builds grids and dozers, calls Run to fill their records,
// writes a report, destroys the report object so that the file is saved, and then reads it with
// Book. Message boxes are caught and kept for the checks.
class ProductionReportTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(folder.Made());
    program = folder.Path() / "program";
    fs::create_directories(program);
    // With the error_code overload a failed copy does not throw, so the ASSERT can name the
    // template path. A failed ASSERT in SetUp also keeps the test body from running.
    std::error_code error;
    fs::copy_file(kTemplate, program / "Dozer_Template.xls", error);
    ASSERT_FALSE(error) << kTemplate;
    report = folder.Path() / "Report.xls";
    units = CQuantityUnits::LocalInstance();
    // Sets cubic metres and metres as the starting units of each test, which the expected captions
    // "bcm" and "metres" rely on.
    units->SetVolume(volume_CubicMeters);
    units->SetHorizontalDistance(static_cast<units_HorizontalDistance>(0));
    // The third field is the day of the week, so 12 is the day of the month and 6 the hour.
    query.m_startTime = SYSTEMTIME{2026, 3, 0, 12, 6, 0, 0, 0};
    query.m_timeInterval = 60;
    query.m_timeLength = 2;
    query.m_workDirectory = L"/site/models/";
    // Has to follow the start time and the length, from which the end is worked out: two hours
    // after the start, as the header checks of F5 expect.
    query.UpdateEndTime();
    // Answers each box with IDOK instead of showing it, and records its text and type. The lambda
    // holds this, so TearDown has to remove it before the fixture is gone.
    platform::mfc::SetMessageBoxHook([this](HWND, LPCWSTR text, LPCWSTR, UINT type) {
      boxes.push_back(text);
      boxTypes.push_back(type);
      return IDOK;
    });
  }
  // The hook goes first because it refers to this fixture. The grids are raw pointers owned by the
  // fixture and are deleted here. The units go last, after the reports built on them have been
  // destroyed at the end of the test body.
  void TearDown() override
  {
    platform::mfc::SetMessageBoxHook({});
    for (CDozerPushGrid* g : grids)
      delete g;
    CQuantityUnits::DestroyLocalInstance(units);
  }

  // Points the report at the fixture's program folder. Open is then given a bare template file
  // name, which is looked up there.
  std::unique_ptr<ProductionReport> NewReport()
  {
    auto r = std::make_unique<ProductionReport>(units);
    r->SetProgramFolder(W((program.string() + "/")).c_str());
    return r;
  }
  // Returns what Open returns. The file at the report path appears only once the report object is
  // destroyed.
  bool OpenReport(ProductionReport& r) { return r.Open(W(report.string()).c_str(), L"Dozer_Template.xls"); }

  // Registers a dozer in the settings, fills in its dimensions and stores them again before
  // CDozerData is made, because LoadDimensions reads them from the settings under the dozer's
  // number. The returned reference stays valid when more dozers are added, since the vector holds
  // pointers to them.
  CDozerData& AddDozer(const wchar_t* description)
  {
    DozerDimensions d;
    settings.AddDozer(d);
    d.description = description;
    d.dimensions = {1.0, 2.0, 2.0, 2.0, 2.0, 3.0}; // a 4 m blade on a 4 m long body
    settings.UpdateDozer(d);
    dozers.push_back(std::make_unique<CDozerData>(d.number));
    EXPECT_TRUE(dozers.back()->LoadDimensions(0.1, settings));
    return *dozers.back();
  }
  // Lends plain pointers in the order the dozers were added. They are valid until the dozers
  // vector is cleared or the fixture ends.
  std::vector<CDozerData*> Dozers() const
  {
    std::vector<CDozerData*> out;
    for (const auto& d : dozers)
      out.push_back(d.get());
    return out;
  }
  // Makes a flat grid of 8 by 8 nodes at height 100. The pivot flags are written into the flat
  // grid before the push grid is created from it. The fixture owns the result and deletes it.
  CDozerPushGrid& AddGrid(const wchar_t* name, bool pivot)
  {
    CGeoZGrid flat = pushgridtest::FlatGrid(8, 8, 1.0, 100.0f);
    flat.SetName(CString(name));
    if (pivot) {
      // Cells of the first half on the pivot side.
      for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j) {
          // Each cell carries the pivot line flag, but only i below 4 also carries the side flag.
          // Run works the nodes i = 2 to 6, so 2 and 3 fall on the pivot side and 4 to 6 on the
          // other, and both sides get volume.
          const std::uint32_t flags = kPushCellPivotLine | (i < 4 ? kPushCellPivotSide : 0u);
          WritePushCell(flat, i, j, 100.0f, &flags);
        }
    }
    grids.push_back(CDozerPushGrid::CreateFromGrid(flat, nullptr));
    return *grids.back();
  }

  // The run: two periods of one dozer over the grids, its blade cutting 0.5 m off a 4 m wide
  // strip of nodes in the first period and filling 0.25 m in the second; the dozer's own
  // records hold hand-set times, distances and volumes.
  void Run()
  {
    // The default query of 60 minutes over 2 hours gives N = 2. A test that changes the interval
    // or the length has to do so before Run.
    const int N = ProductionReport::PeriodCount(query.m_timeInterval, query.m_timeLength);
    // Sizes each dozer's records by grid and period. This has to come before Cell is called below,
    // and after the last grid was added, or a grid would have no record.
    for (auto& dozer : dozers)
      dozer->ResetCalcData(static_cast<int>(grids.size()), N);
    for (CDozerPushGrid* grid : grids)
      grid->PrepareRun(N);
    for (int period = 0; period < N; ++period) {
      for (std::size_t k = 0; k < grids.size(); ++k) {
        CDozerPushGrid& grid = *grids[k];
        // Opens the period before the heights change, so that ClosePeriod can measure the change
        // since this point. The first period takes the strip from 100 to 99.5, the second raises
        // it to 99.75. A third or later period writes 99.75 again and so moves no ground.
        grid.StartPeriod();
        for (int i = 2; i <= 6; ++i)
          for (int j = 1; j <= 5; ++j)
            WritePushCell(grid, i, j, period == 0 ? 99.5f : 99.75f);
        for (auto& dozer : dozers) {
          // Has to be a reference into the dozer's own record. Adding it to the grid scales its
          // volumes by the grid's swell, and the dozer sheet shows those scaled figures. The
          // members first and second are copied in and stay unscaled for the next grid or dozer.
          tCalcData& r = dozer->Cell(period, static_cast<int>(k));
          r = period == 0 ? first : second;
          grid.AddDozerPeriod(period, r);
        }
        // Comes after all dozers of the period have been added, so the grid's record of the period
        // holds their times together with the ground's change.
        grid.ClosePeriod(period);
      }
    }
    // Needs every period closed. The totals worked out here are what the tests compare with the
    // summary cells of the grid sheet.
    for (CDozerPushGrid* grid : grids)
      grid->ComputeTotals();
  }

  testsupport::TempFolder folder{"production-report"};
  fs::path program;
  fs::path report;
  CQuantityUnits* units = nullptr;
  CQueryAction query;
  CMineInfo mine;
  CAppSettings settings;
  std::vector<std::unique_ptr<CDozerData>> dozers;
  // Owning raw pointers. Whoever empties this vector early has to delete the grids first, and has
  // to clear it afterwards so that TearDown does not delete them again.
  std::vector<CDozerPushGrid*> grids;
  std::vector<std::wstring> boxes;
  // Matches boxes index by index only until a test clears boxes, as this vector is not cleared
  // with it. The tests that read boxTypes[0] do so before any clear.
  std::vector<UINT> boxTypes;
  // One hour of work (rate 1 an hour), then a period without any time (rate 0).
  tCalcData first{40, 1800, 600, 150.4, 50.0, 3, 6.0, 12.4, 2.0, 8.6, 1200};
  // Only the cut on the side away from the pivot is set, 5.0 with no seconds at all. The volume
  // has to reach the sheet while the hourly rate comes out as 0 instead of a division by zero.
  tCalcData second{0, 0, 0, 0.0, 0.0, 0, 0.0, 5.0, 0.0, 0.0, 0};
};

TEST(ProductionReportFigures, PeriodsUnitsAndRounding)
{
  // The count is rounded up so that a short last period gets its own row: 60 minutes in steps of
  // 25 make 2.4, so 3 periods, and steps of 7 make 8.6, so 9. An interval of 0 or a length of 0
  // gives no periods.
  struct Periods {
    int P, H, N;
  } periods[] = {{60, 8, 8}, {25, 1, 3}, {60, 24, 24}, {7, 1, 9}, {60, 0, 0}, {0, 8, 0}};
  for (const Periods& p : periods)
    EXPECT_EQ(ProductionReport::PeriodCount(p.P, p.H), p.N) << p.P << " " << p.H;
  EXPECT_EQ(W(ProductionReport::VolumeUnitText(0)), L"bcm");
  EXPECT_EQ(W(ProductionReport::VolumeUnitText(1)), L"bcy");
  // A code without a known unit gives question marks rather than an empty text or a wrong unit.
  EXPECT_EQ(W(ProductionReport::VolumeUnitText(2)), L"b??");
  EXPECT_EQ(W(ProductionReport::DistanceUnitText(0)), L"metres");
  EXPECT_EQ(W(ProductionReport::DistanceUnitText(1)), L"US feet");
  EXPECT_EQ(W(ProductionReport::DistanceUnitText(2)), L"feet");
  EXPECT_EQ(W(ProductionReport::DistanceUnitText(3)), L"???");
  // The expected values fit adding 0.5 and then cutting toward zero: 2.5 becomes 3.0 and gives 3,
  // while -3.8 becomes -3.3 and gives -3. Negative figures can so end one nearer to zero than the
  // nearest whole number, which matters for the net rates on pivot sheets.
  struct Round {
    double in, out;
  } rounds[] = {{2.4, 2}, {2.5, 3}, {-3.8, -3}, {-0.4, 0}, {-0.6, 0}, {-1.6, -1}};
  for (const Round& r : rounds)
    EXPECT_EQ(ProductionReport::RoundValue(r.in), r.out) << r.in;
}

// With one grid and one dozer no sheet has to be copied: the template's own two sheets take their
// names, and removing the activities sheet leaves just these.
TEST_F(ProductionReportTest, OneGridAndOneDozerNameTheTemplateSheets)
{
  AddGrid(L"North pad", false);
  AddDozer(L"D10 south");
  Run();
  {
    // The report lives in its own block because its destructor saves the file. Reading the book
    // before the block ends would find no report. The other tests use the same block or an
    // explicit reset.
    auto r = NewReport();
    ASSERT_TRUE(OpenReport(*r));
    EXPECT_TRUE(r->PrepareSheets(grids, Dozers()));
    EXPECT_TRUE(r->WriteGridSheets(grids, query));
    EXPECT_TRUE(r->WriteDozerSheets(grids, Dozers(), query));
    EXPECT_TRUE(r->DeleteActivitiesSheet());
  }
  EXPECT_TRUE(boxes.empty());
  Book book(report);
  EXPECT_EQ(book.Names(), (std::vector<std::wstring>{L"North pad", L"D10 south"}));
  // The report is a copy: the template is untouched.
  Book original(program / "Dozer_Template.xls");
  EXPECT_EQ(original.Names().front(), L"Grid");
}

TEST_F(ProductionReportTest, SheetsAreCopiedInGridThenDozerOrder)
{
  AddGrid(L"G0", false);
  AddGrid(L"G1", false);
  AddGrid(L"G2", false);
  AddDozer(L"D0");
  AddDozer(L"D1");
  Run();
  {
    auto r = NewReport();
    ASSERT_TRUE(OpenReport(*r));
    EXPECT_TRUE(r->PrepareSheets(grids, Dozers()));
    EXPECT_TRUE(r->WriteGridSheets(grids, query));
    EXPECT_TRUE(r->WriteDozerSheets(grids, Dozers(), query));
  }
  Book book(report);
  const auto names = book.Names();
  // Guards the range of five names taken below. The sixth sheet is the activities sheet, which
  // this test leaves in place.
  ASSERT_GE(names.size(), 6u);
  EXPECT_EQ(std::vector<std::wstring>(names.begin(), names.begin() + 5),
            (std::vector<std::wstring>{L"G0", L"G1", L"G2", L"D0", L"D1"}));
  EXPECT_EQ(names.back(), L"Activities");
  for (std::size_t a = 0; a < 3; ++a)
    EXPECT_EQ(book.Text(a + 1, L"C4"), L"G" + std::to_wstring(a));
  // The dozer sheets start at position 4, after the three grids. C4 holds the name, so this shows
  // that the contents went to the same sheet as the tab name.
  for (std::size_t d = 0; d < 2; ++d)
    EXPECT_EQ(book.Text(4 + d, L"C4"), L"D" + std::to_wstring(d));
}

TEST_F(ProductionReportTest, GridAndDozerSheetsCarryPeriodsTotalsAndFormats)
{
  for (bool pivot : {false, true}) {
    SCOPED_TRACE(pivot ? "pivot" : "plain");
    // The second pass uses the same fixture, so the dozers and grids of the first have to go.
    // Otherwise there would be two grids and the positions checked below would shift. The report
    // of the first pass is replaced.
    dozers.clear();
    for (CDozerPushGrid* g : grids)
      delete g;
    grids.clear();
    CDozerPushGrid& grid = AddGrid(L"Pad", pivot);
    // Set before Run, because the dozers' volumes are scaled when they are added to the grid.
    grid.SetSwellPercentage(12.5);
    AddDozer(L"D10");
    Run();
    {
      auto r = NewReport();
      ASSERT_TRUE(OpenReport(*r));
      EXPECT_TRUE(r->PrepareSheets(grids, Dozers()));
      EXPECT_TRUE(r->WriteGridSheets(grids, query));
      EXPECT_TRUE(r->WriteDozerSheets(grids, Dozers(), query));
    }
    Book book(report);
    const double start = DateOf(query.m_startTime);

    // The header of both sheets.
    for (auto [position, firstRow] : {std::pair<std::size_t, int>{1, 16}, {2, 10}}) {
      SCOPED_TRACE(position);
      // Column A shows the end of each period, not its start: the first row is one hour after the
      // start, the second two hours.
      EXPECT_NEAR(book.Number(position, Cell(L"A", firstRow)), start + 1.0 / 24, 1e-9);
      EXPECT_NEAR(book.Number(position, Cell(L"A", firstRow + 1)), start + 2.0 / 24, 1e-9);
      EXPECT_EQ(book.At(position, Cell(L"A", firstRow)).format.numberFormat, L"DD MMM hh:mm");
      EXPECT_EQ(book.At(position, Cell(L"A", firstRow)).format.align, Align::Center);
      EXPECT_NEAR(book.Number(position, L"C5"), start, 1e-9);
      EXPECT_NEAR(book.Number(position, L"F5"), start + 2.0 / 24, 1e-9);
      // The interval is written as a part of a day: 60 minutes of 1440.
      EXPECT_NEAR(book.Number(position, L"I5"), 60.0 / 1440, 1e-9);
      EXPECT_EQ(book.At(position, L"C5").format.numberFormat, L"hh:mm:ss DD MMM YY");
      EXPECT_EQ(book.At(position, L"I5").format.numberFormat, L"hh:mm:ss");
      EXPECT_EQ(book.At(position, L"C6").value.kind, ValueKind::Date);
      EXPECT_EQ(book.At(position, L"I6").format.align, Align::Center);
    }

    // The grid sheet.
    EXPECT_EQ(book.Text(1, L"C4"), L"Pad");
    EXPECT_DOUBLE_EQ(book.Number(1, L"I6"), 12.5);
    EXPECT_EQ(book.At(1, L"I6").format.numberFormat, L"0.00");
    // The path is the query's work directory, which already ends with a slash, followed by the
    // grid's name and the extension.
    EXPECT_EQ(book.Text(1, L"C7"), L"/site/models/Pad.gd3");
    EXPECT_EQ(book.Text(1, L"C10"), L"Model Comparison Volume(bcm)");
    EXPECT_EQ(book.Text(1, L"H15"), L"(metres)");
    EXPECT_EQ(book.Text(1, L"J15"), L"(bcm/hr)");
    EXPECT_EQ(book.Text(1, L"K15"), L"(bcm/hr)");
    const PushVolumes& totals = grid.Totals();
    // A grid with a pivot line gets four volume columns: cut and fill on the pivot side under
    // BEFORE, then cut and fill on the other side under AFTER. Without a pivot line, all volume is
    // in the other side's fields and the sheet has only the two columns C and D.
    if (pivot) {
      const wchar_t* captions[] = {L"CUT BEFORE", L"FILL BEFORE", L"CUT AFTER", L"FILL AFTER"};
      const wchar_t* columns[] = {L"C", L"D", L"E", L"F"};
      for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(book.Text(1, Cell(columns[c], 11)), captions[c]);
        EXPECT_EQ(book.Text(1, Cell(columns[c], 14)), captions[c]);
        EXPECT_EQ(book.Text(1, Cell(columns[c], 15)), L"(bcm)");
        EXPECT_EQ(book.At(1, Cell(columns[c], 12)).format.align, Align::Center);
      }
      // Makes sure there is real volume on both sides, so that the comparisons below cannot pass
      // by matching 0 with 0.
      EXPECT_GT(totals.cutPivotSide, 1.0);
      EXPECT_GT(totals.cutOtherSide, 1.0);
      EXPECT_EQ(book.Number(1, L"C12"), ProductionReport::RoundValue(totals.cutPivotSide));
      EXPECT_EQ(book.Number(1, L"D12"), ProductionReport::RoundValue(totals.fillPivotSide));
      EXPECT_EQ(book.Number(1, L"E12"), ProductionReport::RoundValue(totals.cutOtherSide));
      EXPECT_EQ(book.Number(1, L"F12"), ProductionReport::RoundValue(totals.fillOtherSide));
    } else {
      EXPECT_EQ(book.Text(1, L"C11"), L"CUT VOLUME");
      EXPECT_EQ(book.Text(1, L"D14"), L"FILL VOLUME");
      EXPECT_EQ(book.Text(1, L"D15"), L"(bcm)");
      EXPECT_EQ(book.At(1, L"E11").value.kind, ValueKind::Empty);
      EXPECT_GT(totals.cutOtherSide, 1.0);
      EXPECT_EQ(book.Number(1, L"C12"), ProductionReport::RoundValue(totals.cutOtherSide));
      EXPECT_EQ(book.Number(1, L"D12"), ProductionReport::RoundValue(totals.fillOtherSide));
      EXPECT_EQ(book.At(1, L"D12").format.align, Align::Center);
    }
    // The grid's rows take the second record of each period: the dozers' times with the grid's
    // own volume change of the period.
    const tCalcData& g0 = *GridCellAt(grid.PeriodRecords(), 0, 1);
    const tCalcData& g1 = *GridCellAt(grid.PeriodRecords(), 1, 1);
    // The hour is the sum of the three times in the first record, 1800 + 600 + 1200 seconds,
    // written as a part of a day.
    EXPECT_NEAR(book.Number(1, L"B16"), 3600.0 / 86400, 1e-12);
    // The brackets let the hours run past 24 instead of starting again at 0 each day.
    EXPECT_EQ(book.At(1, L"B16").format.numberFormat, L"[h]:mm:ss");
    const double gridCut0 = pivot ? g0.cutPivotSide : g0.cutOtherSide;
    EXPECT_GT(gridCut0, 1.0);
    EXPECT_EQ(book.Number(1, L"C16"), ProductionReport::RoundValue(gridCut0));
    EXPECT_EQ(book.Number(1, L"G16"), 3);
    // The two distances of the record are added before rounding: 150.4 + 50.0 = 200.4, shown as
    // 200.
    EXPECT_EQ(book.Number(1, L"H16"), 200);
    EXPECT_EQ(book.Number(1, L"I16"), 40);
    EXPECT_EQ(book.Number(1, L"J17"), 0); // no seconds: rate 0
    EXPECT_EQ(book.Number(1, L"K17"), 0);
    // One blank row parts the periods from the total. With two periods in rows 16 and 17, row 18
    // is blank and the total stands in row 19.
    EXPECT_EQ(book.At(1, L"A18").value.kind, ValueKind::Empty);
    EXPECT_EQ(book.Text(1, L"A19"), L"TOTAL");
    const double fill1 = pivot ? g1.fillPivotSide : g1.fillOtherSide;
    // The total is summed from the unrounded volumes and rounded once, so it can differ by one
    // from the sum of the figures shown above it.
    const double cutSum = gridCut0 + (pivot ? g1.cutPivotSide : g1.cutOtherSide);
    EXPECT_EQ(book.Number(1, L"C19"), ProductionReport::RoundValue(cutSum));
    EXPECT_EQ(book.Number(1, L"D19"),
              ProductionReport::RoundValue((pivot ? g0.fillPivotSide : g0.fillOtherSide) + fill1));

    // The dozer sheet: its own records summed over the grids, by hand.
    EXPECT_EQ(book.Text(2, L"C4"), L"D10");
    EXPECT_EQ(book.Text(2, L"H9"), L"(metres)");
    EXPECT_EQ(book.Text(2, L"K9"), L"(bcm/hr)");
    struct Expect {
      const wchar_t* address;
      double value;
    };
    // The grid's swell scales the dozer's volumes by 100 / 112.5 when they are added to it.
    const double f = 100.0 / 112.5;
    std::vector<Expect> rows;
    // With a pivot, J is the hourly cut less fill before the line and K the hourly fill less cut
    // after it. In the first period J is (6.0 - 2.0) * f = 3.56, shown as 4, and K is (8.6 - 12.4)
    // * f = -3.38, shown as -2. The total row divides by the same single hour, since the second
    // period adds volume but no time.
    if (pivot) {
      EXPECT_EQ(book.Text(2, L"E8"), L"CUT AFTER");
      EXPECT_EQ(book.Text(2, L"F9"), L"(bcm)");
      rows = {{L"C10", 5},
              {L"D10", 2},
              {L"E10", 11},
              {L"F10", 8},
              {L"J10", 4},
              {L"K10", ProductionReport::RoundValue((8.6 - 12.4) * f)},
              {L"C11", 0},
              {L"E11", 4},
              {L"J11", 0},
              {L"K11", 0},
              {L"C13", 5},
              {L"D13", 2},
              {L"E13", 15},
              {L"F13", 8},
              {L"J13", ProductionReport::RoundValue((6.0 - 2.0) * f)},
              {L"K13", ProductionReport::RoundValue((8.6 - 12.4 - 5.0) * f)}};
    } else {
      // Without a pivot, J and K are the plain cut and fill rates, and the record's pivot side
      // volumes of 6.0 and 2.0 do not appear. The total cut is (12.4 + 5.0) * f = 15.47, shown as
      // 15.
      EXPECT_EQ(book.Text(2, L"C8"), L"CUT VOLUME");
      EXPECT_EQ(book.Text(2, L"D9"), L"(bcm)");
      EXPECT_EQ(book.At(2, L"E8").value.kind, ValueKind::Empty);
      rows = {{L"C10", 11},
              {L"D10", 8},
              {L"J10", 11},
              {L"K10", 8},
              {L"C11", 4},
              {L"J11", 0},
              {L"C13", ProductionReport::RoundValue((12.4 + 5.0) * f)},
              {L"J13", ProductionReport::RoundValue((12.4 + 5.0) * f)},
              {L"K13", 8}};
    }
    // These columns do not depend on the pivot. The second period adds nothing to them, so the
    // total row repeats the first period's figures.
    rows.insert(rows.end(),
                {{L"G10", 3}, {L"H10", 200}, {L"I10", 40}, {L"G13", 3}, {L"H13", 200}, {L"I13", 40}});
    // The message takes exactly three characters of the address, so each address in the table has
    // to be one letter and two digits.
    for (const Expect& e : rows)
      EXPECT_EQ(book.Number(2, e.address), e.value) << std::string(e.address, e.address + 3);
    EXPECT_NEAR(book.Number(2, L"B13"), 3600.0 / 86400, 1e-12);
    EXPECT_EQ(book.Text(2, L"A13"), L"TOTAL");
    EXPECT_EQ(book.At(2, L"A13").format.align, Align::Center);
    for (const wchar_t* c : {L"A", L"F", L"K"}) {
      EXPECT_TRUE(book.At(2, Cell(c, 13)).format.bold);
      EXPECT_EQ(book.At(2, Cell(c, 13)).format.interior, std::optional<std::uint32_t>(16382374));
      // Row 12 is the blank row above the total; the bold type must not spread to it.
      EXPECT_FALSE(book.At(2, Cell(c, 12)).format.bold);
    }
  }
}

TEST_F(ProductionReportTest, UnitsOfTheUnitSystem)
{
  AddGrid(L"Pad", false);
  AddDozer(L"D10");
  Run();
  // Changed only after Run: the records stay in metres and cubic metres, and the conversion takes
  // place while the sheets are written.
  units->SetVolume(volume_CubicYards);
  units->SetHorizontalDistance(static_cast<units_HorizontalDistance>(1));
  {
    auto r = NewReport();
    ASSERT_TRUE(OpenReport(*r));
    EXPECT_TRUE(r->PrepareSheets(grids, Dozers()));
    EXPECT_TRUE(r->WriteGridSheets(grids, query));
    EXPECT_TRUE(r->WriteDozerSheets(grids, Dozers(), query));
  }
  Book book(report);
  EXPECT_EQ(book.Text(1, L"C10"), L"Model Comparison Volume(bcy)");
  EXPECT_EQ(book.Text(1, L"C15"), L"(bcy)");
  EXPECT_EQ(book.Text(1, L"H15"), L"(US feet)");
  EXPECT_EQ(book.Text(2, L"J9"), L"(bcy/hr)");
  const double cut = 12.4;
  EXPECT_EQ(book.Number(2, L"C10"), ProductionReport::RoundValue(units->CubicMetresToVolume(cut)));
  // Shows that a conversion really happened: 12.4 cubic metres are about 16.2 cubic yards, while
  // the unconverted figure would show as 12. The distance check below works the same way, 200.4
  // metres being about 657 feet.
  EXPECT_GT(book.Number(2, L"C10"), 13);
  EXPECT_EQ(book.Number(2, L"H10"), ProductionReport::RoundValue(units->MetresToHDistance(200.4)));
  EXPECT_GT(book.Number(2, L"H10"), 600);
}

TEST_F(ProductionReportTest, AShortLastPeriodEndsAtTheQueryLength)
{
  // One hour in steps of 25 minutes gives periods of 25, 25 and 10 minutes.
  query.m_timeInterval = 25;
  query.m_timeLength = 1;
  AddGrid(L"Pad", false);
  AddDozer(L"D10");
  Run();
  {
    auto r = NewReport();
    ASSERT_TRUE(OpenReport(*r));
    EXPECT_TRUE(r->PrepareSheets(grids, Dozers()));
    EXPECT_TRUE(r->WriteGridSheets(grids, query));
  }
  Book book(report);
  const double start = DateOf(query.m_startTime);
  EXPECT_NEAR(book.Number(1, L"A16"), start + 25.0 / 1440, 1e-9);
  EXPECT_NEAR(book.Number(1, L"A17"), start + 50.0 / 1440, 1e-9);
  // The third row ends at 60 minutes and not at 75, as the last period is cut at the length of the
  // query. The three rows push the blank row to 19 and the total to 20.
  EXPECT_NEAR(book.Number(1, L"A18"), start + 60.0 / 1440, 1e-9);
  EXPECT_EQ(book.At(1, L"A19").value.kind, ValueKind::Empty);
  EXPECT_EQ(book.Text(1, L"A20"), L"TOTAL");
}

TEST_F(ProductionReportTest, ActivitySheetsFollowTheTimeline)
{
  // The intervals are in milliseconds, so the start is converted to the same count and an hour is
  // 3,600,000.
  const std::int64_t S = static_cast<std::int64_t>(_systime2javatime(&query.m_startTime));
  const std::int64_t hour = 3'600'000;
  ASSERT_TRUE(mine.SetMineName(L"Ridge mine"));
  auto r = NewReport();
  // Listed out of order, while the sheets are expected as A, B, C, which is the order of both the
  // numbers and the names.
  r->MachineNames = {{9, L"C"}, {3, L"A"}, {5, L"B"}};
  r->ActivityNames = {{1, L"Pushing"}};
  r->DelayNames = {{4, L"Refuel"}};
  r->OperatorNames = {{7, L"Crew one"}};
  auto list = [](std::vector<ActivityInterval> spans) {
    return std::make_unique<ActivityIntervalList>(std::move(spans));
  };
  // Each interval gives activity, delay, operator, start, end and whether the time is unaccounted
  // for. That flag wins over a delay, and a delay other than 0 wins over the activity: the third
  // interval has activity 1 and delay 4 and shows as "Refuel", and the last shows as "Unaccounted
  // time" in spite of its activity and delay.
  r->MachineIntervals[L"A"] = list({{1, 0, 7, S, S + hour / 2, false},
                                    {2, 0, 8, S + hour / 2, S + hour, false},
                                    {1, 4, 7, S + hour, S + hour + 90'000, false},
                                    {1, 9, 7, S + hour + 90'000, S + 2 * hour, false},
                                    {1, 9, -1, S + 2 * hour, S + 27 * hour, true}});
  r->MachineIntervals[L"B"] = list({{1, 0, 7, S, S + 3 * hour, false}});
  r->MachineIntervals[L"C"] = list({{0, 0, -1, S, S + 8 * hour, true}});
  ASSERT_TRUE(OpenReport(*r));
  // Makes one sheet for each machine before the next call fills them.
  EXPECT_TRUE(r->CreateActivitySheets());
  EXPECT_TRUE(r->WriteActivitySheets(query, mine));
  r.reset();

  Book book(report);
  const auto names = book.Names();
  // The grid and dozer sheets of the template stay at positions 1 and 2, and the activities sheet
  // has given way to three machine sheets. An ASSERT, because the checks below read positions 3 to
  // 5.
  ASSERT_EQ(names.size(), 5u);
  EXPECT_EQ(std::vector<std::wstring>(names.begin() + 2, names.end()),
            (std::vector<std::wstring>{L"Dozer A Activities", L"Dozer B Activities", L"Dozer C Activities"}));
  // Sheet A (position 3).
  EXPECT_EQ(book.Text(3, L"C3"), L"Ridge mine");
  EXPECT_EQ(book.Text(3, L"C4"), L"A");
  EXPECT_NEAR(book.Number(3, L"C5"), DateOf(query.m_startTime), 1e-9);
  EXPECT_NEAR(book.Number(3, L"F5"), DateOf(query.m_endTime), 1e-9);
  for (const wchar_t* a : {L"C5", L"F5", L"C6"}) {
    EXPECT_EQ(book.At(3, a).format.numberFormat, L"hh:mm:ss DD MMM YY");
    EXPECT_EQ(book.At(3, a).format.align, Align::Left);
  }
  struct Row {
    const wchar_t* name;
    const wchar_t* op;
    double hours;
    const wchar_t* format;
  } rows[] = {
      {L"Pushing", L"Crew one", 0.5, L"hh:mm"},    {L"Activity 2", L"", 0.5, L"hh:mm"},
      {L"Refuel", L"Crew one", 0.025, L"hh:mm"},   {L"Delay 9", L"Crew one", 0.975, L"hh:mm"},
      {L"Unaccounted time", L"", 25, L"dd:hh:mm"},
  };
  // Carries the end of one row over as the start of the next, so the loop also checks that the
  // rows join without a gap.
  double startHours = 0;
  for (int n = 0; n < 5; ++n) {
    SCOPED_TRACE(n);
    const int row = 10 + n;
    EXPECT_EQ(book.Text(3, Cell(L"A", row)), rows[n].name);
    EXPECT_EQ(book.Text(3, Cell(L"C", row)), rows[n].op);
    EXPECT_EQ(book.At(3, Cell(L"C", row)).format.align, Align::Left);
    EXPECT_NEAR(book.Number(3, Cell(L"G", row)), DateOf(query.m_startTime) + startHours / 24, 1e-9);
    startHours += rows[n].hours;
    EXPECT_NEAR(book.Number(3, Cell(L"I", row)), DateOf(query.m_startTime) + startHours / 24, 1e-9);
    EXPECT_EQ(book.At(3, Cell(L"G", row)).format.numberFormat, L"hh:mm");
    EXPECT_EQ(book.At(3, Cell(L"I", row)).format.align, Align::Right);
    EXPECT_NEAR(book.Number(3, Cell(L"K", row)), rows[n].hours / 24, 1e-9);
    EXPECT_EQ(book.At(3, Cell(L"K", row)).format.numberFormat, rows[n].format);
  }
  EXPECT_EQ(book.At(3, L"A15").value.kind, ValueKind::Empty);
  EXPECT_EQ(book.Text(3, L"A16"), L"TOTAL");
  // 27 hours in all: the text of days, hours and minutes.
  EXPECT_EQ(book.Text(3, L"K16"), L"1D 03:00");
  EXPECT_TRUE(book.At(3, L"K16").format.bold);
  EXPECT_EQ(book.At(3, L"A16").format.interior, std::optional<std::uint32_t>(16382374));
  ASSERT_TRUE(book.Sheet(3).printArea.has_value());
  // The area runs from A1 to K16: top, left, bottom, right, with K as column 11 and the total as
  // its last row. It follows the number of intervals, so sheet B with a single interval ends at
  // row 12.
  EXPECT_EQ(*book.Sheet(3).printArea, (platform::sheet::Area{1, 1, 16, 11}));
  // Sheet B: a total under a day is a date value shown as hours and minutes.
  EXPECT_EQ(book.Text(4, L"A12"), L"TOTAL");
  EXPECT_NEAR(book.Number(4, L"K12"), 3.0 / 24, 1e-9);
  EXPECT_EQ(book.At(4, L"K12").format.numberFormat, L"hh:mm");
  EXPECT_EQ(*book.Sheet(4).printArea, (platform::sheet::Area{1, 1, 12, 11}));
  // Sheet C: the whole period unaccounted.
  EXPECT_EQ(book.Text(5, L"A10"), L"Unaccounted time");
  EXPECT_EQ(book.Text(5, L"C4"), L"C");
}

TEST_F(ProductionReportTest, ATotalOfTwentyFiveHoursIsWrittenAsText)
{
  const std::int64_t S = static_cast<std::int64_t>(_systime2javatime(&query.m_startTime));
  auto r = NewReport();
  r->MachineNames = {{3, L"A"}};
  // The second interval is one millisecond short of a minute. It shows that the total drops the
  // started minute: 25 hours and 59.999 seconds read 1D 01:00, not 1D 01:01.
  r->MachineIntervals[L"A"] = std::make_unique<ActivityIntervalList>(
      ActivityIntervalList{{1, 0, 7, S, S + 25 * 3'600'000, false},
                           {1, 0, 7, S + 25 * 3'600'000, S + 25 * 3'600'000 + 59'999, false}});
  ASSERT_TRUE(OpenReport(*r));
  EXPECT_TRUE(r->CreateActivitySheets());
  EXPECT_TRUE(r->WriteActivitySheets(query, mine));
  r.reset();
  Book book(report);
  EXPECT_EQ(book.Names().back(), L"Dozer A Activities");
  EXPECT_EQ(book.At(3, L"K10").format.numberFormat, L"dd:hh:mm");
  // The format is chosen for each row by its own length, so the short second row has no days
  // although the first row and the total pass a day.
  EXPECT_EQ(book.At(3, L"K11").format.numberFormat, L"hh:mm");
  EXPECT_EQ(book.Text(3, L"K13"), L"1D 01:00");
}

TEST_F(ProductionReportTest, OpenFailsWithoutTemplateOrApplication)
{
  {
    auto r = NewReport();
    EXPECT_FALSE(r->Open(W(report.string()).c_str(), L"Absent_Template.xls"));
    // After a failed open there is no workbook, and each later step returns false instead of
    // reaching for one.
    EXPECT_FALSE(r->PrepareSheets(grids, Dozers()));
    EXPECT_FALSE(r->CreateActivitySheets());
  }
  EXPECT_TRUE(boxes.empty());
  EXPECT_FALSE(fs::exists(report));
  {
    auto r = NewReport();
    // Here the template is in place but the program id matches no application, so the failure
    // comes after the copy was made. This is the case that shows a message.
    r->SetApplicationProgId(L"Absent.Application");
    EXPECT_FALSE(OpenReport(*r));
    EXPECT_FALSE(r->DeleteActivitiesSheet());
  }
  ASSERT_EQ(boxes, std::vector<std::wstring>{L"Unable to start Excel"});
  EXPECT_TRUE(boxTypes[0] & MB_ICONERROR);
  // The copy of the template goes: under the report's name it would read as a report of nothing.
  EXPECT_FALSE(fs::exists(report));

  // A template the application cannot read: the open fails without a message and its copy goes.
  boxes.clear();
  {
    std::FILE* f = std::fopen((program / "Broken.xls").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("not a workbook", f);
    std::fclose(f);
    auto r = NewReport();
    EXPECT_FALSE(r->Open(W(report.string()).c_str(), L"Broken.xls"));
    EXPECT_FALSE(r->WriteGridSheets(grids, query));
  }
  EXPECT_TRUE(boxes.empty());
  EXPECT_FALSE(fs::exists(report));
  // Counts all entries of the folder, so a working copy left under some other name would be found
  // as well.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 1)
      << "only the program's folder is left";
}

// A report of the same period made again replaces the earlier one only once the template's copy
// is in place: a copy that fails (no template, the disk full part way) keeps the earlier report.
TEST_F(ProductionReportTest, AFailedTemplateCopyKeepsTheEarlierReport)
{
  // Shorter than the 4096 byte limit used below, so that a whole earlier report fits under it.
  const std::string earlier(3000, 'e');
  const struct {
    const char* name;
    const wchar_t* templateName;
    rlim_t sizeLimit; // 0: none
  } cases[] = {{"no template", L"Absent_Template.xls", 0}, {"copy cut short", L"Dozer_Template.xls", 4096}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    {
      std::FILE* f = std::fopen(report.c_str(), "wb");
      ASSERT_NE(f, nullptr);
      std::fputs(earlier.c_str(), f);
      std::fclose(f);
    }
    // Without this the copy could finish under the limit and the case would not test a copy cut
    // short.
    ASSERT_LT(earlier.size(), fs::file_size(program / "Dozer_Template.xls"))
        << "the copy must pass the limit";
    {
      auto r = NewReport();
      // Declared after the report, so it is destroyed first: the limit covers Open and is lifted
      // before the report object goes.
      std::unique_ptr<testsupport::FileSizeLimit> full;
      if (c.sizeLimit)
        full = std::make_unique<testsupport::FileSizeLimit>(c.sizeLimit);
      EXPECT_FALSE(r->Open(W(report.string()).c_str(), c.templateName));
    }
    ASSERT_TRUE(fs::exists(report)) << "the earlier report was deleted";
    std::FILE* f = std::fopen(report.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // The buffer is larger than the earlier report, so extra bytes added to the file would show up
    // in the comparison too.
    std::string kept(4096, '\0');
    kept.resize(std::fread(kept.data(), 1, kept.size(), f));
    std::fclose(f);
    EXPECT_EQ(kept, earlier);
  }
  EXPECT_TRUE(boxes.empty());
}

// A report of the same period made again is filled in a copy of the template beside it, which
// replaces the earlier report only once it is saved whole: a run that fails after the copy (no
// application, a template it cannot read, a run its caller abandons, a save that fails) keeps the
// earlier report as it was and leaves no copy behind.
TEST_F(ProductionReportTest, OnlyAWholeSavedRunReplacesTheEarlierReport)
{
  {
    std::FILE* f = std::fopen((program / "Broken.xls").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("not a workbook", f);
    std::fclose(f);
  }
  // The abandoned run and the failed save are both expected to show this same message, which names
  // the final report path rather than that of the working copy.
  const std::wstring unsaved = L"Unable to save Report File: " + W(report.string());
  const struct {
    const char* name;
    const wchar_t* templateName;
    const wchar_t* progId; // null: the spreadsheet program
    bool opens;
    bool abandoned;
    rlim_t saveLimit;   // 0: none
    const wchar_t* box; // null: none
  } cases[] = {
      {"no application", L"Dozer_Template.xls", L"Absent.Application", false, false, 0,
       L"Unable to start Excel"},
      {"unreadable template", L"Broken.xls", nullptr, false, false, 0, nullptr},
      {"abandoned", L"Dozer_Template.xls", nullptr, true, true, 0, unsaved.c_str()},
      {"save fails", L"Dozer_Template.xls", nullptr, true, false, 16, unsaved.c_str()},
      {"whole run", L"Dozer_Template.xls", nullptr, true, false, 0, nullptr},
  };
  AddGrid(L"Pad", false);
  AddDozer(L"D10");
  // Runs once for all cases. Writing a report leaves the grid and dozer records usable, so each
  // case can write them again.
  Run();
  const std::string earlier(3000, 'e');
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    {
      std::FILE* f = std::fopen(report.c_str(), "wb");
      ASSERT_NE(f, nullptr);
      std::fputs(earlier.c_str(), f);
      std::fclose(f);
    }
    boxes.clear();
    {
      auto r = NewReport();
      if (c.progId)
        r->SetApplicationProgId(c.progId);
      ASSERT_EQ(r->Open(W(report.string()).c_str(), c.templateName), c.opens);
      if (c.opens) {
        EXPECT_TRUE(r->PrepareSheets(grids, Dozers()));
        EXPECT_TRUE(r->WriteGridSheets(grids, query));
        EXPECT_TRUE(r->WriteDozerSheets(grids, Dozers(), query));
        EXPECT_TRUE(r->DeleteActivitiesSheet());
      }
      // Called after the sheets were filled without failure, so it is this call alone that keeps
      // the run from replacing the report.
      if (c.abandoned)
        r->Abandon();
      std::unique_ptr<testsupport::FileSizeLimit> full;
      if (c.saveLimit)
        full = std::make_unique<testsupport::FileSizeLimit>(c.saveLimit);
      // Destroys the report while the size limit still holds. Left to the end of the block, the
      // limit would go first, being declared later, and the save would succeed.
      r.reset();
    }
    EXPECT_EQ(boxes, c.box ? std::vector<std::wstring>{c.box} : std::vector<std::wstring>{});
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder.Path()))
      left.push_back(entry.path().filename().string());
    // A directory is listed in no set order. Sorting by character code puts the capital R of the
    // report before "program".
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"Report.xls", "program"})) << "no copy is left beside it";
    // The template that cannot be read shows no box, so the failed open has to be tested as well
    // to find each case that keeps the earlier report.
    if (c.box || !c.opens) {
      std::FILE* f = std::fopen(report.c_str(), "rb");
      ASSERT_NE(f, nullptr);
      std::string kept(4096, '\0');
      kept.resize(std::fread(kept.data(), 1, kept.size(), f));
      std::fclose(f);
      // A plain truth check keeps gtest from printing thousands of characters; the message shows
      // only the first 40 bytes of what was found.
      EXPECT_TRUE(kept == earlier) << "the earlier report was replaced by: " << kept.substr(0, 40);
    } else {
      EXPECT_EQ(Book(report).Names(), (std::vector<std::wstring>{L"Pad", L"D10"}));
    }
  }
}

TEST_F(ProductionReportTest, AReadOnlyTemplateGivesAWritableReport)
{
  const std::wstring source = W((program / "Dozer_Template.xls").string());
  // A file copy can take over the read-only attribute of its source, and the report could then not
  // be written or replaced.
  ASSERT_TRUE(SetFileAttributesW(source.c_str(), FILE_ATTRIBUTE_READONLY));
  AddGrid(L"Pad", false);
  AddDozer(L"D10");
  Run();
  {
    auto r = NewReport();
    ASSERT_TRUE(OpenReport(*r));
    EXPECT_TRUE(r->PrepareSheets(grids, Dozers()));
  }
  // The report is made from the copy as the workbook closes.
  const DWORD attributes = GetFileAttributesW(W(report.string()).c_str());
  // The value for a missing file has all bits set, so without this check the next one would blame
  // the read-only bit.
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
  EXPECT_FALSE(attributes & FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(Book(report).Names().front(), L"Pad");
  // Makes the template copy writable again before the temporary folder is cleared away.
  SetFileAttributesW(source.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(ProductionReportTest, ARefusedSheetNameEndsOnlyItsStep)
{
  AddGrid(L"Pad", false);
  // A slash is not allowed in a sheet name, so naming this dozer's sheet is refused.
  AddDozer(L"D10/bad");
  Run();
  {
    auto r = NewReport();
    ASSERT_TRUE(OpenReport(*r));
    EXPECT_FALSE(r->PrepareSheets(grids, Dozers()));
    // The next steps run on and the workbook is still saved.
    EXPECT_TRUE(r->WriteGridSheets(grids, query));
    EXPECT_TRUE(r->DeleteActivitiesSheet());
  }
  Book book(report);
  // Both sheets keep the template's names, including the grid's, whose own name was valid. The
  // grid's figures still reach the first sheet, so the writing step does not depend on the tab
  // names.
  EXPECT_EQ(book.Names(), (std::vector<std::wstring>{L"Grid", L"Dozer"}));
  EXPECT_EQ(book.Text(1, L"C4"), L"Pad");
}

// A workbook that cannot be saved as it closes (the disk full) would leave the unfilled copy of
// the template under the report's name, read as a report of nothing: the copy goes and the user
// is told.
TEST_F(ProductionReportTest, AReportThatCannotBeSavedIsToldAndLeavesNoTemplateCopy)
{
  AddGrid(L"Pad", false);
  AddDozer(L"D10");
  Run();
  {
    auto r = NewReport();
    ASSERT_TRUE(OpenReport(*r));
    EXPECT_TRUE(r->PrepareSheets(grids, Dozers()));
    EXPECT_TRUE(r->WriteGridSheets(grids, query));
    // Set only after the sheets are filled, so that the limit strikes the save alone. The explicit
    // reset makes that save happen before the limit is lifted at the end of the block.
    testsupport::FileSizeLimit full(16);
    r.reset();
  }
  ASSERT_EQ(boxes, std::vector<std::wstring>{L"Unable to save Report File: " + W(report.string())});
  EXPECT_TRUE(boxTypes[0] & MB_ICONERROR);
  EXPECT_FALSE(fs::exists(report));
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 1)
      << "only the program's folder is left";
}

} // namespace productionreporttest

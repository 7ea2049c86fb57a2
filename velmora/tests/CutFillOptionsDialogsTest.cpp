// The cut/fill properties dialog and the cut/fill and TIN plan view option pages on the program's
// own templates, driven by real clicks and typed values: the figures a surface shows, the saved
// report and the printed page, what each page accepts and refuses, which controls each choice
// greys, and the legend's labels.
#include "velmora/dialogs/CutFillPropertiesDlg.h"
#include "velmora/dialogs/CutFillViewOptionsDlg.h"
#include "velmora/dialogs/PlanViewOptionsDlg.h"
#include "velmora/dialogs/ViewOptionsLegend.h"

#include "pemrin/QuantityUnits.h"
#include "platform/mfc/CommonDialogs.h"
#include "platform/mfc/PropertySheet.h"
#include "tessam/GeoCutFillTIN.h"
#include "testsupport/TempFolder.h"
#include "velmora/resources/CutFillOptionsResource.h"
#include "velmora/tests/PolylineDialogsFixture.h"
#include "velmora/tests/PrintPageSupport.h"
#include "zentha/GeoTypes.h"

#include <algorithm>
#include <array>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A cut/fill surface of separate right triangles of 50 m², each with the three values given.
CGeoCutFillTIN CutFillOptionsSurface(const std::vector<std::array<double, 3>>& triangles)
{
  std::vector<double> corners;
  std::vector<int> indices;
  for (std::size_t t = 0; t < triangles.size(); ++t) {
    const double x = 20.0 * t;
    const double at[3][2] = {{x, 0}, {x + 10, 0}, {x, 10}};
    for (int k = 0; k < 3; ++k) {
      corners.insert(corners.end(), {at[k][0], at[k][1], triangles[t][k]});
      indices.push_back(static_cast<int>(3 * t + k));
    }
  }
  CGeoCutFillTIN made;
  EXPECT_TRUE(made.SetBasicTINData(corners.data(), static_cast<std::uint32_t>(corners.size() / 3), indices.data(),
                                   static_cast<std::uint32_t>(triangles.size()), nullptr));
  made.CalcVolumes();
  // Read back from its file, as the cut/fill document has it: reading sets the area and ranges.
  testsupport::TempFolder folder("cutfillsurface");
  const std::wstring file = (folder.Path() / "surface.cf3").wstring();
  EXPECT_TRUE(made.Write(file.c_str(), nullptr));
  CGeoCutFillTIN tin;
  EXPECT_TRUE(tin.Read(file.c_str(), nullptr));
  return tin;
}

std::wstring CutFillOptionsWide(const CString& s)
{
  return std::wstring(s.GetString());
}

std::string CutFillOptionsFile(const fs::path& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The properties dialog with its save-file dialog answered by the test.
class AnsweredPropertiesDlg : public CCutFillPropertiesDlg {
public:
  using CCutFillPropertiesDlg::CCutFillPropertiesDlg;
  std::wstring answer; // empty: Cancel
  std::wstring filter, extension;
  int asked = 0;

protected:
  INT_PTR RunFileDialog(CFileDialog& dialog) override
  {
    ++asked;
    filter.clear();
    for (const wchar_t* p = dialog.m_ofn.lpstrFilter; p && *p; p += std::wcslen(p) + 1)
      filter += std::wstring(p) + L"|";
    extension = dialog.m_ofn.lpstrDefExt ? dialog.m_ofn.lpstrDefExt : L"";
    if (answer.empty())
      return IDCANCEL;
    std::wcscpy(dialog.m_ofn.lpstrFile, answer.c_str());
    return IDOK;
  }
};

class CutFillProperties : public velmora::test::PolylineDialogFixture {
protected:
  void SetUp() override
  {
    PolylineDialogFixture::SetUp();
    auto& u = *CQuantityUnits::Instance();
    volume = u.Volume();
    area = u.Area();
    u.SetVolume(volume_CubicMeters);
    u.SetArea(area_SquareMeters);
  }
  void TearDown() override
  {
    auto& u = *CQuantityUnits::Instance();
    u.SetVolume(volume);
    u.SetArea(area);
    PolylineDialogFixture::TearDown();
  }
  units_Volume volume{};
  units_Area area{};
  testsupport::TempFolder dir{"cutfillprops"};
};

} // namespace

// The six figures: balanced volume with its side, cut, fill, area, the extremes with their sides
// and the ratio, which is 0 without fill. A balance of exactly 0 is fill.
TEST_F(CutFillProperties, FiguresNameTheSidesAndTheRatio)
{
  const auto& u = *CQuantityUnits::Instance();
  wchar_t v50[64] = {}, v100[64] = {}, v0[64] = {}, a[64] = {}, d3[64] = {}, d1[64] = {}, d0[64] = {}, d2[64] = {};
  u.FormatVolume(50.0, 3, v50, 64);
  u.FormatVolume(100.0, 3, v100, 64);
  u.FormatVolume(0.0, 3, v0, 64);
  wchar_t v200[64] = {};
  u.FormatVolume(200.0, 3, v200, 64);
  const std::wstring V200 = v200;
  u.FormatArea(100.0, 3, a, 64);
  u.FormatVDistance(3.0, 3, d3, 64);
  u.FormatVDistance(1.0, 3, d1, 64);
  u.FormatVDistance(0.0, 3, d0, 64);
  u.FormatVDistance(2.0, 3, d2, 64);
  const std::wstring V50 = v50, V100 = v100, V0 = v0, D3 = d3, D1 = d1, D0 = d0, D2 = d2;
  ASSERT_EQ(V50.rfind(L"50.000", 0), 0u) << "three decimals";

  const struct {
    const char* what;
    std::vector<std::array<double, 3>> triangles;
    std::wstring balanced, cut, fill, extremes, ratio;
  } cases[] = {
      // +1 over 50 m² and -1 over 50 m²: the balance is exactly 0.
      {"balanced", {{1, 1, 1}, {-1, -1, -1}}, L"Total balanced volume : " + V0 + L" (Fill)",
       L"Total cut volume : " + V50, L"Total fill volume : " + V50,
       L"Cut/fill : " + D1 + L" (Cut) - " + D1 + L" (Fill)", L"Effective cut-fill ratio : 1.00"},
      // All cut: both extremes are cut and the ratio without fill is 0.
      {"all cut", {{3, 3, 3}, {1, 1, 1}}, L"Total balanced volume : " + V200 + L" (Cut)",
       L"Total cut volume : " + V200, L"Total fill volume : " + V0,
       L"Cut/fill : " + D3 + L" (Cut) - " + D1 + L" (Cut)", L"Effective cut-fill ratio : 0.00"},
      // More fill than cut.
      {"fill", {{1, 1, 1}, {-2, -2, -2}}, L"Total balanced volume : " + V50 + L" (Fill)", L"Total cut volume : " + V50,
       L"Total fill volume : " + V100, L"Cut/fill : " + D1 + L" (Cut) - " + D2 + L" (Fill)",
       L"Effective cut-fill ratio : 0.50"},
      // Flat at 0: nothing anywhere, both sides fill.
      {"flat", {{0, 0, 0}, {0, 0, 0}}, L"Total balanced volume : " + V0 + L" (Fill)", L"Total cut volume : " + V0,
       L"Total fill volume : " + V0, L"Cut/fill : " + D0 + L" (Fill) - " + D0 + L" (Fill)",
       L"Effective cut-fill ratio : 0.00"},
  };
  for (const auto& c : cases) {
    const CGeoCutFillTIN tin = CutFillOptionsSurface(c.triangles);
    const auto f = CCutFillPropertiesDlg::BuildFigures(tin, u);
    EXPECT_EQ(CutFillOptionsWide(f.balanced), c.balanced) << c.what;
    EXPECT_EQ(CutFillOptionsWide(f.cut), c.cut) << c.what;
    EXPECT_EQ(CutFillOptionsWide(f.fill), c.fill) << c.what;
    EXPECT_EQ(CutFillOptionsWide(f.extremes), c.extremes) << c.what;
    EXPECT_EQ(CutFillOptionsWide(f.ratio), c.ratio) << c.what;
    EXPECT_EQ(CutFillOptionsWide(f.area), L"Total area : " + std::wstring(a)) << c.what;
  }
}

// The dialog shows each figure in its own text and closes on Close.
TEST_F(CutFillProperties, TheDialogShowsTheFigures)
{
  const CGeoCutFillTIN tin = CutFillOptionsSurface({{1, 1, 1}, {-2, -2, -2}});
  const auto expected = CCutFillPropertiesDlg::BuildFigures(tin, *CQuantityUnits::Instance());
  AnsweredPropertiesDlg dialog(nullptr, CQuantityUnits::Instance(), &tin);
  std::vector<std::wstring> shown;
  std::wstring caption;
  const INT_PTR result = RunModal(dialog, {[&] {
                                             wchar_t text[64] = {};
                                             ::GetWindowTextW(::GetActiveWindow(), text, 64);
                                             caption = text;
                                             for (int id : {IDC_CFP_AREA, IDC_CFP_CUT, IDC_CFP_FILL, IDC_CFP_BALANCED,
                                                            IDC_CFP_EXTREMES, IDC_CFP_RATIO})
                                               shown.push_back(Text(id));
                                           },
                                           [] { Press(IDOK); }});
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(caption, L"Properties");
  const std::vector<std::wstring> want = {
      CutFillOptionsWide(expected.area),     CutFillOptionsWide(expected.cut),
      CutFillOptionsWide(expected.fill),     CutFillOptionsWide(expected.balanced),
      CutFillOptionsWide(expected.extremes), CutFillOptionsWide(expected.ratio)};
  EXPECT_EQ(shown, want);
}

// Save asks for a text file and writes runtime, file name, a blank line and the six figures in
// report order; Cancel writes nothing; a file that cannot be written leaves nothing behind and
// says so with the exclamation icon.
TEST_F(CutFillProperties, SaveWritesTheReportOrSaysWhyNot)
{
  const CGeoCutFillTIN tin = CutFillOptionsSurface({{1, 1, 1}, {-2, -2, -2}});
  const auto f = CCutFillPropertiesDlg::BuildFigures(tin, *CQuantityUnits::Instance());
  const fs::path report = dir.Path() / "report.txt";
  const fs::path unwritable = dir.Path() / "no such folder" / "report.txt";
  const struct {
    const char* what;
    fs::path answer;
    bool written;
    std::vector<UINT> icons;
  } cases[] = {
      {"cancel", {}, false, {}},
      {"written", report, true, {}},
      {"unwritable", unwritable, false, {MB_ICONEXCLAMATION}},
  };
  for (const auto& c : cases) {
    fs::remove(report);
    messages.clear();
    icons.clear();
    AnsweredPropertiesDlg dialog(nullptr, CQuantityUnits::Instance(), &tin);
    dialog.answer = c.answer.empty() ? L"" : c.answer.wstring();
    EXPECT_EQ(RunModal(dialog, {[] { Press(IDC_CFP_SAVE); }, [] { Press(IDOK); }}), IDOK) << c.what;
    EXPECT_EQ(dialog.asked, 1) << c.what;
    EXPECT_EQ(dialog.filter, L"Text file (*.txt)|*.txt|") << c.what;
    EXPECT_EQ(dialog.extension, L"txt") << c.what;
    EXPECT_EQ(icons, c.icons) << c.what;
    EXPECT_FALSE(fs::exists(unwritable)) << c.what;
    EXPECT_EQ(fs::exists(report), c.written) << c.what;
    if (!c.written)
      continue;
    const std::string text = CutFillOptionsFile(report);
    ASSERT_EQ(text.rfind("Runtime: ", 0), 0u) << text;
    const std::string tail = "File name: " + report.string() + "\r\n\r\n" + CStringA(f.balanced).GetString() +
                             "\r\n" + CStringA(f.cut).GetString() + "\r\n" + CStringA(f.fill).GetString() + "\r\n" +
                             CStringA(f.area).GetString() + "\r\n" + CStringA(f.extremes).GetString() + "\r\n" +
                             CStringA(f.ratio).GetString() + "\r\n";
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 9) << "two heading lines, a blank one, six figures";
  }
}

// Print asks with the print dialog, which offers the printer's output and no page range,
// selection or print to file. OK prints the page once a copy there; Cancel prints nothing.
TEST_F(CutFillProperties, PrintAsksFirstAndPrintsOnOkOnly)
{
  const CGeoCutFillTIN tin = CutFillOptionsSurface({{1, 1, 1}});
  const struct {
    const char* what;
    int answer;
    const wchar_t* copies;
    int pages; // 0: no file
  } cases[] = {{"cancel", IDCANCEL, L"2", 0}, {"one copy", IDOK, L"1", 1}, {"three copies", IDOK, L"3", 3}};
  for (const auto& c : cases) {
    AnsweredPropertiesDlg dialog(nullptr, CQuantityUnits::Instance(), &tin);
    const fs::path pdf = dir.Path() / (std::string(c.what) + ".pdf");
    dialog.m_printOutput = pdf.wstring().c_str();
    std::wstring where;
    bool pages = true, selection = true, toFile = true;
    EXPECT_EQ(RunModal(dialog, {[] { Press(IDC_CFP_PRINT); },
                                [&] {
                                  where = Text(platform::gui::kPrintWhereId);
                                  pages = ::IsWindowEnabled(Item(platform::gui::kPrintPagesId));
                                  selection = ::IsWindowEnabled(Item(platform::gui::kPrintSelectionId));
                                  toFile = ::IsWindowVisible(Item(platform::gui::kPrintToFileId));
                                  ::SetDlgItemTextW(::GetActiveWindow(), platform::gui::kPrintCopiesId,
                                                    c.copies);
                                  Press(c.answer);
                                },
                                [] { Press(IDOK); }}),
              IDOK)
        << c.what;
    EXPECT_EQ(where, pdf.wstring()) << c.what;
    EXPECT_FALSE(pages || selection || toFile) << c.what;
    EXPECT_EQ(fs::exists(pdf), c.pages > 0) << c.what;
    if (c.pages) {
      EXPECT_EQ(CutFillOptionsFile(pdf).rfind("%PDF", 0), 0u) << c.what;
      EXPECT_EQ(velmora::test::PdfPageCount(pdf), c.pages) << c.what;
    }
    EXPECT_TRUE(messages.empty()) << c.what;
  }
}

namespace {

// A page alone on a sheet, run modally with the steps; Cancel when OK left it up.
class ViewOptionsPages : public velmora::test::PolylineDialogFixture {
protected:
  template <class Page> bool RunThenOk(Page& page, std::vector<std::function<void()>> steps)
  {
    messages.clear();
    icons.clear();
    CPropertySheet sheet(L"View options");
    sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
    sheet.AddPage(&page);
    steps.push_back([&sheet] { sheet.PressButton(PSBTN_OK); });
    steps.push_back([this, &sheet] {
      if (!messages.empty())
        sheet.PressButton(PSBTN_CANCEL);
    });
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    script.Run(steps);
    const INT_PTR result = sheet.DoModal();
    return !script.GaveUp() && result == IDOK;
  }
  static HWND In(const CWnd& page, int id) { return ::GetDlgItem(page.m_hWnd, id); }
  static void Click(const CWnd& page, int id)
  {
    RECT r{};
    ::GetWindowRect(In(page, id), &r);
    platform::gui::InjectClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  static void TypeIn(const CWnd& page, int id, const wchar_t* text)
  {
    ::SetFocus(In(page, id));
    ::SendMessageW(In(page, id), EM_SETSEL, 0, -1);
    if (!*text)
      platform::gui::InjectKeyPress(VK_DELETE);
    for (const wchar_t* c = text; *c; ++c)
      platform::gui::InjectChar(*c);
  }
  static bool On(const CWnd& page, int id) { return ::SendMessageW(In(page, id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
  static bool Enabled(const CWnd& page, int id) { return ::IsWindowEnabled(In(page, id)) != FALSE; }
};

} // namespace

// Contours and solid colours exclude each other; both arriving set keep the contours. The colour
// interval follows either, the grid interval the grid.
TEST_F(ViewOptionsPages, CutFillContoursAndSolidColoursExcludeEachOther)
{
  CCutFillViewOptionsDlg page;
  page.m_showContours = 1;
  page.m_showSolid = 1;
  page.m_showGrid = 0;
  page.m_colourInterval.m_value = 1.0;
  page.m_gridInterval.m_value = 10.0;
  struct Seen {
    bool contours, solid, colourEnabled, gridEnabled;
  };
  std::vector<Seen> seen;
  auto look = [&] {
    seen.push_back({On(page, IDC_CFV_CONTOURS), On(page, IDC_CFV_SOLID), Enabled(page, IDC_CFV_COLOUR_INTERVAL),
                    Enabled(page, IDC_CFV_GRID_INTERVAL)});
    EXPECT_EQ(Enabled(page, IDC_CFV_COLOUR_LABEL), seen.back().colourEnabled);
    EXPECT_EQ(Enabled(page, IDC_CFV_GRID_LABEL), seen.back().gridEnabled);
  };
  ASSERT_TRUE(RunThenOk(page, {look, [&] { Click(page, IDC_CFV_SOLID); }, look,
                               [&] { Click(page, IDC_CFV_CONTOURS); }, look,
                               [&] { Click(page, IDC_CFV_CONTOURS); }, look,
                               [&] { Click(page, IDC_CFV_GRID); }, look, [&] { Click(page, IDC_CFV_SOLID); }, look}));
  const std::vector<std::array<bool, 4>> want = {
      {true, false, true, false},  // opened with both: contours stay
      {false, true, true, false},  // solid ticked: contours cleared
      {true, false, true, false},  // contours ticked: solid cleared
      {false, false, false, false}, // contours off: nothing uses the colour interval
      {false, false, false, true},  // the grid on
      {false, true, true, true},
  };
  ASSERT_EQ(seen.size(), want.size());
  for (std::size_t k = 0; k < want.size(); ++k) {
    const Seen& s = seen[k];
    EXPECT_EQ((std::array<bool, 4>{s.contours, s.solid, s.colourEnabled, s.gridEnabled}), want[k]) << k;
  }
  EXPECT_EQ(page.m_showContours, 0);
  EXPECT_EQ(page.m_showSolid, 1);
  EXPECT_EQ(page.m_showGrid, 1);
}

// Leaving the cut/fill page: an interval in use must be above 0 (empty fails); an interval not in
// use is not looked at. Refusals show with the stop icon and keep the page.
TEST_F(ViewOptionsPages, CutFillIntervalsInUseMustBeAboveZero)
{
  // An interval in use is typed over; one not in use arrives with the value given (its edit is
  // greyed and takes no typing).
  const struct {
    int contours, solid, grid;
    double colour, gridInterval;
    const wchar_t *typedColour, *typedGrid;
    const wchar_t* refusal; // nullptr: accepted
  } cases[] = {
      {0, 0, 0, 0.0, 0.0, nullptr, nullptr, nullptr},
      {0, 0, 0, GEO_UNSET, -1.0, nullptr, nullptr, nullptr},
      {1, 0, 0, 3.0, 0.0, L"0", nullptr, L"Contour interval must be greater than zero !"},
      {0, 1, 0, 3.0, 0.0, L"", nullptr, L"Contour interval must be greater than zero !"},
      {0, 1, 0, 3.0, 0.0, L"-1", nullptr, L"Contour interval must be greater than zero !"},
      {0, 1, 0, 3.0, 0.0, L"0.5", nullptr, nullptr},
      {0, 0, 1, 0.0, 30.0, nullptr, L"0", L"Grid interval must be greater than zero !"},
      {0, 0, 1, 0.0, 30.0, nullptr, L"", L"Grid interval must be greater than zero !"},
      {1, 0, 1, 3.0, 30.0, L"0.25", L"25", nullptr},
  };
  for (const auto& c : cases) {
    const std::string what = std::to_string(c.contours) + std::to_string(c.solid) + std::to_string(c.grid) + " " +
                             (c.typedColour ? CStringA(c.typedColour).GetString() : "-") + " / " +
                             (c.typedGrid ? CStringA(c.typedGrid).GetString() : "-");
    CCutFillViewOptionsDlg page;
    page.m_showContours = c.contours;
    page.m_showSolid = c.solid;
    page.m_showGrid = c.grid;
    page.m_colourInterval.m_value = c.colour;
    page.m_gridInterval.m_value = c.gridInterval;
    std::vector<std::function<void()>> steps;
    if (c.typedColour)
      steps.push_back([&] { TypeIn(page, IDC_CFV_COLOUR_INTERVAL, c.typedColour); });
    if (c.typedGrid)
      steps.push_back([&] { TypeIn(page, IDC_CFV_GRID_INTERVAL, c.typedGrid); });
    const bool closed = RunThenOk(page, steps);
    EXPECT_EQ(closed, c.refusal == nullptr) << what;
    if (c.refusal) {
      EXPECT_EQ(messages, std::vector<std::wstring>{c.refusal}) << what;
      EXPECT_EQ(icons, std::vector<UINT>{MB_ICONSTOP}) << what;
    } else {
      EXPECT_TRUE(messages.empty()) << what;
    }
    if (c.typedColour && c.typedGrid) {
      EXPECT_NEAR(page.m_colourInterval.m_value, 0.25, 1e-9) << what;
      EXPECT_NEAR(page.m_gridInterval.m_value, 25.0, 1e-9) << what;
    }
  }
}

// The plan page refuses an interval that is not above 0 even with contours off; the interval and
// "Use colors" follow "Show contours".
TEST_F(ViewOptionsPages, PlanIntervalIsAlwaysChecked)
{
  const struct {
    int contours;
    double interval;
    const wchar_t* typed; // typed over the interval while it is enabled; nullptr: left
    bool accepted;
  } cases[] = {
      {0, 0.0, nullptr, false}, {0, -0.5, nullptr, false}, {0, GEO_UNSET, nullptr, false}, {0, 0.5, nullptr, true},
      {1, 1.0, L"0", false},    {1, 1.0, L"", false},      {1, 1.0, L"2", true},
  };
  for (const auto& c : cases) {
    const std::string what = std::to_string(c.contours) + " " + std::to_string(c.interval) + " " +
                             (c.typed ? CStringA(c.typed).GetString() : "-");
    CPlanViewOptionsDlg page;
    page.m_showContours = c.contours;
    page.m_contourInterval.m_value = c.interval;
    bool intervalEnabled = false, coloursEnabled = false, labelEnabled = false;
    std::vector<std::function<void()>> steps = {[&] {
      intervalEnabled = Enabled(page, IDC_PVO_CONTOUR_INTERVAL);
      coloursEnabled = Enabled(page, IDC_PVO_COLOURS);
      labelEnabled = Enabled(page, IDC_PVO_CONTOUR_LABEL);
    }};
    if (c.typed)
      steps.push_back([&] { TypeIn(page, IDC_PVO_CONTOUR_INTERVAL, c.typed); });
    const bool closed = RunThenOk(page, steps);
    EXPECT_EQ(closed, c.accepted) << what;
    EXPECT_EQ(intervalEnabled, c.contours != 0) << what;
    EXPECT_EQ(coloursEnabled, c.contours != 0) << what;
    EXPECT_EQ(labelEnabled, c.contours != 0) << what;
    if (!c.accepted) {
      EXPECT_EQ(messages, std::vector<std::wstring>{L"Contour interval must be greater than zero !"}) << what;
      EXPECT_EQ(icons, std::vector<UINT>{MB_ICONSTOP}) << what;
    } else if (c.typed) {
      EXPECT_NEAR(page.m_contourInterval.m_value, 2.0, 1e-9) << what;
    }
  }
}

// Plan page check boxes go back to the opener; ticking contours on enables the interval.
TEST_F(ViewOptionsPages, PlanSwitchesGoBack)
{
  CPlanViewOptionsDlg page;
  page.m_showEdges = 1;
  page.m_showContours = 0;
  page.m_contourInterval.m_value = 0.5;
  bool enabledAfter = false;
  ASSERT_TRUE(RunThenOk(page, {[&] { Click(page, IDC_PVO_CONTOURS); },
                               [&] { enabledAfter = Enabled(page, IDC_PVO_CONTOUR_INTERVAL); },
                               [&] { Click(page, IDC_PVO_EDGES); }, [&] { Click(page, IDC_PVO_ELEVATIONS); },
                               [&] { Click(page, IDC_PVO_BOUNDARIES); }, [&] { Click(page, IDC_PVO_COLOURS); }}));
  EXPECT_TRUE(enabledAfter);
  EXPECT_EQ(page.m_showContours, 1);
  EXPECT_EQ(page.m_showEdges, 0);
  EXPECT_EQ(page.m_showElevations, 1);
  EXPECT_EQ(page.m_showBoundaries, 1);
  EXPECT_EQ(page.m_useColours, 1);
  EXPECT_NEAR(page.m_contourInterval.m_value, 0.5, 1e-12);
}

// Both legend pages draw the legend for the interval they opened with, and for the one typed once
// the edit has taken it back; an interval left empty is no interval.
TEST_F(ViewOptionsPages, LegendFollowsTheTypedInterval)
{
  const struct {
    const wchar_t* typed;
    double after; // GEO_UNSET: empty
  } cases[] = {{L"0.25", 0.25}, {L"", GEO_UNSET}};
  auto run = [this](auto& page, CVerticalDistanceEdit& edit, int editId, int otherId, const wchar_t* typed) {
    edit.m_value = 1.5;
    std::vector<double> seen;
    const bool closed = RunThenOk(page, {[&] { seen.push_back(page.LegendInterval()); },
                                         [&] { TypeIn(page, editId, typed); },
                                         [&] { ::SetFocus(In(page, otherId)); },
                                         [&] { seen.push_back(page.LegendInterval()); },
                                         // an interval OK takes, so that the page closes
                                         [&] { TypeIn(page, editId, L"2"); }});
    EXPECT_TRUE(closed);
    return seen;
  };
  for (const auto& c : cases) {
    const std::string what = CStringA(c.typed).GetString();
    CCutFillViewOptionsDlg cutFill;
    cutFill.m_showSolid = 1;
    EXPECT_EQ(run(cutFill, cutFill.m_colourInterval, IDC_CFV_COLOUR_INTERVAL, IDC_CFV_BOUNDARIES, c.typed),
              (std::vector<double>{1.5, c.after}))
        << "cut/fill " << what;
    CPlanViewOptionsDlg plan;
    plan.m_showContours = 1;
    EXPECT_EQ(run(plan, plan.m_contourInterval, IDC_PVO_CONTOUR_INTERVAL, IDC_PVO_EDGES, c.typed),
              (std::vector<double>{1.5, c.after}))
        << "plan " << what;
  }
}

// The legends: the cut/fill one runs from 4i of cut to 4i of fill; the plan one is centred on
// the TIN's middle, with the top value t × i for t = (4i + m) / i truncated.
TEST_F(ViewOptionsPages, LegendLabels)
{
  const auto& u = *CQuantityUnits::Instance();
  auto d = [&u](double v) {
    wchar_t text[64] = {};
    u.FormatVDistance(v, 2, text, 64);
    return std::wstring(text);
  };
  ASSERT_EQ(d(102.5).rfind(L"102.50", 0), 0u) << "two decimals";

  const auto cutFill = velmora::dialogs::CutFillLegendLabels(0.5, u);
  const std::vector<std::wstring> cutFillWant = {
      L">= " + d(2) + L" Cut", d(1.5) + L" Cut",  d(1) + L" Cut",    d(0.5) + L" Cut",      d(0),
      d(0.5) + L" Fill",      d(1) + L" Fill", d(1.5) + L" Fill", L"<= " + d(2) + L" Fill"};
  EXPECT_EQ(std::vector<std::wstring>(cutFill.begin(), cutFill.end()), cutFillWant);

  // A TIN from 100.2 to 101.0: m = 100.6, t = 205, b = 102.5.
  CGeoCutFillTIN tin = CutFillOptionsSurface({{100.2, 101.0, 100.6}});
  ASSERT_NEAR(tin.MinElevation(), 100.2, 1e-9);
  ASSERT_NEAR(tin.MaxElevation(), 101.0, 1e-9);
  CPlanViewOptionsDlg page(nullptr, &tin);
  EXPECT_NEAR(page.LegendMiddle(), 100.6, 1e-9);
  EXPECT_NEAR(velmora::dialogs::PlanLegendTop(0.5, page.LegendMiddle()), 102.5, 1e-9);
  const auto plan = velmora::dialogs::PlanLegendLabels(0.5, page.LegendMiddle(), u);
  std::vector<std::wstring> planWant = {L">= " + d(102.5)};
  for (int k = 1; k <= 7; ++k)
    planWant.push_back(d(102.5 - 0.5 * k));
  planWant.push_back(L"<= " + d(98.5));
  EXPECT_EQ(std::vector<std::wstring>(plan.begin(), plan.end()), planWant);

  // Truncation toward zero: a middle below zero rounds up; without a TIN the middle is 0.
  EXPECT_NEAR(velmora::dialogs::PlanLegendTop(1.0, -6.5), -2.0, 1e-12);
  EXPECT_NEAR(velmora::dialogs::PlanLegendTop(0.3, 0.0), 1.2, 1e-12);
  EXPECT_EQ(CPlanViewOptionsDlg().LegendMiddle(), 0.0);
  // An interval the page would refuse draws a legend of zeros rather than dividing by it.
  EXPECT_EQ(velmora::dialogs::PlanLegendTop(0.0, 100.6), 0.0);
}

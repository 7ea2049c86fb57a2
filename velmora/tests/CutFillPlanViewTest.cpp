// The cut/fill plot in the program's frame: the document read from the hand-over file or a CF3
// file, its frame, and the plan view's bands, settings, zoom, drawing and printed title lines.
#include "velmora/views/CutFillPlanView.h"
#include "pemrin/QuantityUnits.h"
#include "platform/gui/CommDlg.h"
#include "project/planwnd/CutFillTriShader.h"
#include "tessam/GeoCutFillTIN.h"
#include "tessam/GeoPlane.h"
#include "testsupport/ModalScript.h"
#include "velmora/AppSettings.h"
#include "velmora/QJ3Doc.h"
#include "velmora/VelmoraApp.h"
#include "velmora/commands/SurfaceCompare.h"
#include "velmora/resources/CutFillResource.h"
#include "velmora/resources/PlanViewLifecycleResource.h"
#include "velmora/resources/ProjectLinkResource.h"
#include "velmora/resources/UnitsPrintResource.h"
#include "velmora/tests/FrameTestSupport.h"
#include "velmora/tests/PrintDialogAnswer.h"
#include "velmora/views/CutFillDoc.h"
#include "velmora/views/CutFillPlanFrame.h"
#include "velmora/views/QJ3PlanView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <numbers>
#include <vector>

namespace fs = std::filesystem;
using velmora::test::PumpMessages;

namespace cutfillviewtest {

// A cut/fill TIN over a width × height rectangle from (0, 0), a triangulated grid of cells of
// `cell` metres, with the value of `value(north, east)` at each vertex.
void FillCutFill(CGeoCutFillTIN& tin, double width, double height, double cell,
                 const std::function<double(double, double)>& value)
{
  const int columns = std::max(1, static_cast<int>(std::lround(width / cell)));
  const int rows = std::max(1, static_cast<int>(std::lround(height / cell)));
  std::vector<double> coordinates;
  for (int r = 0; r <= rows; ++r)
    for (int c = 0; c <= columns; ++c) {
      const double east = width * c / columns, north = height * r / rows;
      coordinates.insert(coordinates.end(), {east, north, value(north, east)});
    }
  std::vector<int> triangles;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      const int a = r * (columns + 1) + c, b = a + 1, d = a + columns + 1, e = d + 1;
      triangles.insert(triangles.end(), {a, b, e, a, e, d});
    }
  geotin_Error error{};
  ASSERT_TRUE(tin.SetBasicTINData(coordinates.data(), static_cast<std::uint32_t>(coordinates.size() / 3),
                                  triangles.data(), static_cast<std::uint32_t>(triangles.size() / 3), &error));
  tin.CalcVolumes();
}

bool WriteCutFill(const fs::path& file, double width, double height, double cell,
                  const std::function<double(double, double)>& value, const wchar_t* name = nullptr)
{
  CGeoCutFillTIN tin;
  FillCutFill(tin, width, height, cell, value);
  if (name)
    tin.SetName(CString(name));
  geotin_Error error{};
  return tin.Write(file.wstring().c_str(), &error) != 0;
}

void WriteBinary(const wchar_t* name, const void* data, DWORD size)
{
  HKEY key = nullptr;
  ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, CQJ3Doc::SettingsKeyName(), 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                              nullptr),
            ERROR_SUCCESS);
  ::RegSetValueExW(key, name, 0, REG_BINARY, static_cast<const BYTE*>(data), size);
  ::RegCloseKey(key);
}

void DeleteValue(const wchar_t* name)
{
  HKEY key = nullptr;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, CQJ3Doc::SettingsKeyName(), 0, KEY_WRITE, &key) == ERROR_SUCCESS) {
    ::RegDeleteValueW(key, name);
    ::RegCloseKey(key);
  }
}

std::uint32_t Device(COLORREF colour, int bits)
{
  const unsigned r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
  if (bits == 16)
    return (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3);
  return r << 16 | g << 8 | b;
}

class CutFillPlot : public velmora::test::FrameFixture {
protected:
  class App : public CWinAppEx {
  public:
    App() : CWinAppEx(TRUE) {}
  };
  std::unique_ptr<CWinAppEx> MakeApp() override { return std::make_unique<App>(); }

  void SetUp() override
  {
    FrameFixture::SetUp();
    for (const wchar_t* name : {L"Cut/fill draw flags", L"Cut/fill contour interval", L"Cut/fill grid interval",
                                L"Cut/fill display scale bar?"})
      DeleteValue(name);
  }

  // Opens the CF3 file through the document manager; the plot's view or null.
  CCutFillPlanView* Open(const fs::path& file)
  {
    CDocument* doc = AfxGetDocManager()->OpenDocumentFile(Wide(file));
    PumpMessages();
    if (!dynamic_cast<C3DCutFillDoc*>(doc))
      return nullptr;
    POSITION pos = doc->GetFirstViewPosition();
    return dynamic_cast<CCutFillPlanView*>(doc->GetNextView(pos));
  }
  CCutFillPlanView* OpenPlot(double width, double height, double cell, const std::function<double(double, double)>& value)
  {
    const fs::path file = Folder() / "plot.cf3";
    if (!WriteCutFill(file, width, height, cell, value))
      return nullptr;
    return Open(file);
  }
  static bool Enabled(CCutFillPlanView* view, UINT id)
  {
    CCmdUI ui;
    ui.m_nID = id;
    struct Probe : CCmdUI {
      bool enabled = true;
      void Enable(BOOL on) override { enabled = on != FALSE; }
    } probe;
    probe.m_nID = id;
    probe.DoUpdate(view, FALSE);
    return probe.enabled;
  }
  static void Mouse(CCutFillPlanView* view, UINT message, WPARAM keys, int x, int y)
  {
    view->SendMessage(message, keys, MAKELPARAM(x, y));
  }
};

} // namespace cutfillviewtest

using namespace cutfillviewtest;

// ----- Colour bands ------------------------------------------------------------------------------

// Every band edge, with and without solid regions: the bands are bounded by the contour values,
// so 0 is green and a value just below it cyan either way (the shader's bands).
TEST(CutFillBands, EveryEdgeTakesTheBandAboveItWithAndWithoutSolidRegions)
{
  const COLORREF deepFill = RGB(0, 0, 175), blue = RGB(0, 0, 255), lightBlue = RGB(0, 143, 255),
                 cyan = RGB(0, 255, 255), green = RGB(0, 255, 0), yellow = RGB(255, 255, 0),
                 orange = RGB(255, 143, 0), red = RGB(255, 0, 0), deepCut = RGB(175, 0, 0);
  struct Case {
    double value; // in intervals
    COLORREF colour;
  };
  const double eps = 1e-6;
  const Case cases[] = {
      {9, deepCut},       {4, deepCut},      {4 - eps, red},       {3, red},          {3 - eps, orange},
      {2, orange},        {2 - eps, yellow}, {1, yellow},          {1 - eps, green},  {0.5, green},
      {0, green},         {-eps, cyan},      {-0.5, cyan},         {-1, cyan},        {-1 - eps, lightBlue},
      {-2, lightBlue},    {-2 - eps, blue},  {-3, blue},           {-3 - eps, deepFill}, {-9, deepFill},
  };
  for (double interval : {1.0, 3.048, 0.25})
    for (unsigned flags : {0u, 0x10u, 0x36u})
      for (const Case& c : cases)
        EXPECT_EQ(CCutFillPlanView::CutFillBandColour(c.value * interval, interval, flags), c.colour)
            << "value " << c.value << " intervals of " << interval << ", flags " << flags;
}

// The screen's shader, given the view's table and mapping, paints the band the print and the
// contours use, at the middle of each band and just inside both of its edges.
TEST(CutFillBands, TheShaderPaintsTheBandFunctionsColours)
{
  const double interval = 3.048;
  for (int bits : {16, 32}) {
    std::vector<unsigned char> pixels(64 * 64 * 4);
    std::vector<unsigned char*> rows;
    for (int y = 0; y < 64; ++y)
      rows.push_back(pixels.data() + y * 64 * 4);
    CutFillTriShader shader;
    shader.SetRenderTarget({bits, 64, 64, rows.data()});
    shader.SetGenericColourTable(CCutFillPlanView::ShaderTable(), 9, 4);
    shader.ConfigureMapping(static_cast<float>(-6 * interval), static_cast<float>(6 * interval),
                            static_cast<float>(interval), 0);
    for (int band = -5; band <= 5; ++band)
      for (double at : {0.001, 0.5, 0.999}) {
        const double value = (band + at) * interval;
        EXPECT_EQ(shader.DeviceValueOf(static_cast<float>(value)),
                  Device(CCutFillPlanView::CutFillBandColour(value, interval, 0x36), bits))
            << "value " << value << " at " << bits << " bits";
      }
  }
}

// ----- The document and its frame ----------------------------------------------------------------

// Without the hand-over file a new plot makes no document, no window and no message.
TEST_F(CutFillPlot, ANewPlotWithoutTheHandOverFileOpensNothingAndSaysNothing)
{
  fs::remove(Path(velmora::commands::CutFillHandOverPath()));
  const int framesBefore = frame->MDIGetActive() ? 1 : 0;
  EXPECT_FALSE(NewCutFillDocument());
  PumpMessages();
  EXPECT_EQ(frame->MDIGetActive() ? 1 : 0, framesBefore);
  EXPECT_TRUE(Messages().empty());
  CDocTemplate* t = FindDocTemplateOfRow(10);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->GetFirstDocPosition(), nullptr);
}

// With the hand-over file a new plot opens maximised (though the framework asks for a normal
// window), counts as the cut/fill kind and shows the cut/fill toolbar.
TEST_F(CutFillPlot, ANewPlotReadsTheHandOverFileAndShowsMaximised)
{
  ASSERT_TRUE(WriteCutFill(Path(velmora::commands::CutFillHandOverPath()), 100, 100, 25,
                           [](double, double east) { return -0.1 * east; }));
  ASSERT_TRUE(NewCutFillDocument());
  PumpMessages();
  auto* child = dynamic_cast<CCutFillPlanFrame*>(frame->MDIGetActive());
  ASSERT_NE(child, nullptr);
  EXPECT_TRUE(child->IsZoomed());
  auto* doc = dynamic_cast<C3DCutFillDoc*>(child->GetActiveDocument());
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->Tin()->NumberOfPoints(), 25u);
  frame->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
  EXPECT_EQ(frame->CurrentViewKind(), CMainFrame::kindCutFill);
  EXPECT_TRUE(Messages().empty());
}

TEST_F(CutFillPlot, TheFirstActivationMaximisesLaterOnesPassTheShowCommand)
{
  CCutFillPlanView* view = OpenPlot(100, 100, 50, [](double, double) { return 1.0; });
  ASSERT_NE(view, nullptr);
  auto* child = dynamic_cast<CCutFillPlanFrame*>(view->GetParentFrame());
  ASSERT_NE(child, nullptr);
  EXPECT_TRUE(child->ActivatedBefore());
  EXPECT_TRUE(child->IsZoomed());
  child->ShowWindow(SW_RESTORE);
  ASSERT_FALSE(child->IsZoomed());
  child->ActivateFrame(SW_SHOWNORMAL);
  PumpMessages();
  EXPECT_FALSE(child->IsZoomed()) << "a later activation passes its show command through";
}

// Saving an unnamed plot names its TIN after the file; a named one keeps its name.
TEST_F(CutFillPlot, SavingNamesAnUnnamedTinAfterTheFile)
{
  struct Case {
    const wchar_t* name;
    const char* target;
    const wchar_t* expected;
  };
  const Case cases[] = {{nullptr, "site.cf3", L"site"}, {L"Stage 2", "other.cf3", L"Stage 2"}};
  for (const Case& c : cases) {
    const fs::path source = Folder() / "source.cf3";
    ASSERT_TRUE(WriteCutFill(source, 10, 10, 10, [](double, double) { return 2.0; }, c.name));
    C3DCutFillDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(Wide(source)));
    doc.SetModifiedFlag(TRUE);
    const fs::path target = Folder() / c.target;
    ASSERT_TRUE(doc.OnSaveDocument(Wide(target)));
    EXPECT_FALSE(doc.IsModified());
    CString name;
    ASSERT_NE(geocutfill_GetInternalName(Wide(target), name), 0);
    EXPECT_EQ(name, CString(c.expected));
  }
}

TEST_F(CutFillPlot, AFileThatIsNoCutFillTinDoesNotOpenAndKeepsTheError)
{
  const fs::path file = Folder() / "broken.cf3";
  { std::ofstream(file) << "not a surface"; }
  C3DCutFillDoc doc;
  EXPECT_FALSE(doc.OnOpenDocument(Wide(file)));
  EXPECT_NE(doc.LastError(), geotin_NoError);
}

// ----- Settings ----------------------------------------------------------------------------------

// Intervals read from the settings that are not positive and finite take their defaults and the
// contour and grid builders get those; sound ones are taken.
TEST_F(CutFillPlot, IntervalsThatAreNotPositiveAndFiniteTakeTheirDefaults)
{
  struct Case {
    double contour, grid;
    double expectContour, expectGrid;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {0, 0, 3.048, 30.48},   {-1, -5, 3.048, 30.48}, {nan, nan, 3.048, 30.48},
      {inf, -inf, 3.048, 30.48}, {1.5, 12, 1.5, 12},
  };
  const std::uint32_t flags = 0x36 | 0x200 | 0x400 | 0x08;
  for (const Case& c : cases) {
    WriteBinary(L"Cut/fill contour interval", &c.contour, sizeof(c.contour));
    WriteBinary(L"Cut/fill grid interval", &c.grid, sizeof(c.grid));
    WriteBinary(L"Cut/fill draw flags", &flags, sizeof(flags));
    CCutFillPlanView* view = OpenPlot(100, 100, 25, [](double, double east) { return 0.05 * east; });
    ASSERT_NE(view, nullptr);
    SCOPED_TRACE(testing::Message() << "contour " << c.contour << ", grid " << c.grid);
    EXPECT_EQ(view->ContourInterval(), c.expectContour);
    EXPECT_EQ(view->GridInterval(), c.expectGrid);
    CGeoCutFillTIN* tin = view->GetDocument()->Tin();
    EXPECT_EQ(tin->ContourInterval(), c.expectContour) << "the contours were built with the sound interval";
    const int steps = static_cast<int>(100 / c.expectGrid) + 1;
    EXPECT_GT(tin->NumberOfGridPoints(), 0u);
    EXPECT_LE(tin->NumberOfGridPoints(), static_cast<std::uint32_t>(steps * steps))
        << "the grid was built with the sound interval";
    AfxGetDocManager()->CloseAllDocuments(TRUE);
    PumpMessages();
  }
}

// The destructor writes the four values back; a new view reads them.
TEST_F(CutFillPlot, TheScaleBarSwitchIsKeptForTheNextPlot)
{
  CCutFillPlanView* view = OpenPlot(100, 100, 50, [](double, double) { return 1.0; });
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->ShowsScaleBar());
  EXPECT_EQ(view->DrawFlags(), 0x36u);
  view->SendMessage(WM_COMMAND, ID_MENU_SCALE_BAR, 0);
  EXPECT_FALSE(view->ShowsScaleBar());
  AfxGetDocManager()->CloseAllDocuments(TRUE);
  PumpMessages();
  view = OpenPlot(100, 100, 50, [](double, double) { return 1.0; });
  ASSERT_NE(view, nullptr);
  EXPECT_FALSE(view->ShowsScaleBar());
  EXPECT_EQ(view->ContourInterval(), 3.048);
}

// ----- Zoom --------------------------------------------------------------------------------------

TEST_F(CutFillPlot, APlotUnderOneMetreZoomsToAHundredPixelsAMetreAtItsCentre)
{
  CCutFillPlanView* view = OpenPlot(0.8, 0.6, 0.4, [](double, double) { return 1.0; });
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->Scale(), 100);
  EXPECT_NEAR(view->Centre().east, 0.4, 1e-9);
  EXPECT_NEAR(view->Centre().north, 0.3, 1e-9);
}

// The extents fit 0.95 of the smaller ratio of window to plot.
TEST_F(CutFillPlot, ZoomExtentsFitsTheSmallerRatio)
{
  CCutFillPlanView* view = OpenPlot(200, 50, 25, [](double, double) { return 1.0; });
  ASSERT_NE(view, nullptr);
  ASSERT_GT(view->ViewWidth(), 0);
  view->SendMessage(WM_COMMAND, ID_ZOOM_EXTENTS, 0); // for the window's size now, maximised
  const double expected = 0.95 * std::min(view->ViewWidth() / 200.0, view->ViewHeight() / 50.0);
  EXPECT_NEAR(view->Scale(), expected, 1e-9);
  EXPECT_NEAR(view->Centre().east, 100, 1e-9);
  EXPECT_NEAR(view->Centre().north, 25, 1e-9);
}

// "Zoom previous" is disabled after the first extents; one zoom in enables it, and it brings the
// extents back and is disabled again.
TEST_F(CutFillPlot, ZoomPreviousFollowsTheHistory)
{
  CCutFillPlanView* view = OpenPlot(100, 100, 25, [](double, double) { return 1.0; });
  ASSERT_NE(view, nullptr);
  const double extents = view->Scale();
  EXPECT_FALSE(Enabled(view, ID_ZOOM_PREVIOUS));
  EXPECT_TRUE(Enabled(view, ID_ZOOM_IN));
  EXPECT_TRUE(Enabled(view, ID_ZOOM_WINDOW));
  EXPECT_FALSE(Enabled(view, ID_SELECT));
  EXPECT_FALSE(Enabled(view, ID_SELECT_POLYGON));
  view->SendMessage(WM_COMMAND, ID_ZOOM_IN, 0);
  EXPECT_EQ(view->Scale(), 2 * extents);
  EXPECT_TRUE(Enabled(view, ID_ZOOM_PREVIOUS));
  view->SendMessage(WM_COMMAND, ID_ZOOM_PREVIOUS, 0);
  EXPECT_EQ(view->Scale(), extents);
  EXPECT_FALSE(Enabled(view, ID_ZOOM_PREVIOUS));
}

// The history holds 21 entries: the 22nd zoom drops the oldest.
TEST_F(CutFillPlot, TheTwentySecondZoomDropsTheOldestEntry)
{
  CCutFillPlanView* view = OpenPlot(100, 100, 25, [](double, double) { return 1.0; });
  ASSERT_NE(view, nullptr);
  const double extents = view->Scale();
  ASSERT_EQ(view->ZoomHistorySize(), 1u); // the extents' push of the scale before them
  const double first = view->ZoomHistoryScale(0);
  for (int i = 0; i < 20; ++i)
    view->SendMessage(WM_COMMAND, i % 2 ? ID_ZOOM_IN : ID_MENU_ZOOM_IN, 0);
  ASSERT_EQ(view->ZoomHistorySize(), 21u);
  EXPECT_EQ(view->ZoomHistoryScale(0), first);
  view->SendMessage(WM_COMMAND, ID_ZOOM_OUT, 0); // the 22nd push
  ASSERT_EQ(view->ZoomHistorySize(), 21u);
  EXPECT_EQ(view->ZoomHistoryScale(0), extents) << "the oldest entry is gone";
  EXPECT_EQ(view->ZoomHistoryScale(20), extents * std::pow(2.0, 20));
}

// A zoom window narrower than 4 pixels does nothing and keeps the mode; a wider one zooms to it
// and gives back the mode before.
TEST_F(CutFillPlot, AZoomWindowUnderFourPixelsKeepsTheMode)
{
  CCutFillPlanView* view = OpenPlot(100, 100, 25, [](double, double) { return 1.0; });
  ASSERT_NE(view, nullptr);
  const double scale = view->Scale();
  view->SendMessage(WM_COMMAND, ID_ZOOM_WINDOW, 0);
  ASSERT_EQ(view->CursorMode(), planview_ZoomWindow);
  Mouse(view, WM_LBUTTONDOWN, MK_LBUTTON, 100, 100);
  Mouse(view, WM_MOUSEMOVE, MK_LBUTTON, 103, 180);
  Mouse(view, WM_LBUTTONUP, 0, 103, 180);
  EXPECT_EQ(view->CursorMode(), planview_ZoomWindow);
  EXPECT_EQ(view->Scale(), scale);
  EXPECT_EQ(view->ZoomHistorySize(), 1u);

  Mouse(view, WM_LBUTTONDOWN, MK_LBUTTON, 100, 100);
  Mouse(view, WM_MOUSEMOVE, MK_LBUTTON, 300, 150);
  Mouse(view, WM_LBUTTONUP, 0, 300, 150);
  EXPECT_EQ(view->CursorMode(), planview_Pan);
  EXPECT_EQ(view->ZoomHistorySize(), 2u);
  EXPECT_NEAR(view->Scale(), view->ViewWidth() / (200 / scale), 1e-6) << "the wider side decides";
}

// ----- Drawing -----------------------------------------------------------------------------------

// With solid regions the pixels of a column show the band of the value at its east; the flat TIN
// of one value in one band shows that band's colour.
TEST_F(CutFillPlot, SolidRegionsShowTheBandOfTheValueAtEachColumn)
{
  const std::uint32_t flags = 0x10;
  WriteBinary(L"Cut/fill draw flags", &flags, sizeof(flags));
  CCutFillPlanView* view = OpenPlot(100, 100, 25, [](double, double east) { return -0.1 * east; });
  ASSERT_NE(view, nullptr);
  const int bits = view->BufferBitsPerPixel();
  ASSERT_TRUE(bits == 16 || bits == 32);
  const int y = view->ViewHeight() / 2;
  for (double east : {1.0, 15.0, 29.0, 31.5, 45.0, 61.5, 75.0, 95.0}) {
    const int x = static_cast<int>(std::lround(view->ViewWidth() / 2.0 + (east - view->Centre().east) * view->Scale()));
    EXPECT_EQ(view->BufferPixel(x, y), Device(CCutFillPlanView::CutFillBandColour(-0.1 * east, 3.048, flags), bits))
        << "east " << east;
  }
}

// ----- Printing ----------------------------------------------------------------------------------

TEST(CutFillTitle, APlotWithoutFillReadsRatioZero)
{
  const CQuantityUnits& units = *CQuantityUnits::Instance();
  struct Case {
    std::function<double(double, double)> value;
    const wchar_t* ratio;
    const wchar_t* balanced;
  };
  const Case cases[] = {
      {[](double, double) { return 1.0; }, L", Ratio: 0.00", L"(Cut)"},
      {[](double, double east) { return east < 5 ? 1.0 : -1.0; }, L", Ratio: ", nullptr},
      {[](double, double) { return -2.0; }, L", Ratio: 0.00", L"(Fill)"},
  };
  for (const Case& c : cases) {
    CGeoCutFillTIN tin;
    FillCutFill(tin, 10, 10, 5, c.value);
    const CString line = CCutFillPlanView::TitleLine1(tin, units);
    EXPECT_EQ(line.Find(L"Balanced : "), 0) << CStringA(line).GetString();
    EXPECT_NE(line.Find(c.ratio), -1) << CStringA(line).GetString();
    if (c.balanced) {
      EXPECT_NE(line.Find(c.balanced), -1) << CStringA(line).GetString();
    }
    EXPECT_NE(line.Find(L", Cut: "), -1);
    EXPECT_NE(line.Find(L", Fill: "), -1);
    const CString second = CCutFillPlanView::TitleLine2(tin, units);
    EXPECT_EQ(second.Find(L"Total area : "), 0) << CStringA(second).GetString();
    EXPECT_NE(second.Find(L", Cut/fill : "), -1) << CStringA(second).GetString();
  }
  CGeoCutFillTIN mixed;
  FillCutFill(mixed, 10, 10, 5, [](double, double east) { return east < 5 ? 1.0 : -1.0; });
  ASSERT_GT(std::fabs(mixed.FillVolume()), 0.0001);
  CString expected;
  expected.Format(L"Ratio: %0.2f", mixed.CutVolume() / std::fabs(mixed.FillVolume()));
  EXPECT_NE(CCutFillPlanView::TitleLine1(mixed, units).Find(expected), -1);
}

// ----- The project's comparison with a surface file ----------------------------------------------

// The current TIN compared with an overlapping plane file opens a plot; a file elsewhere says
// the surfaces do not overlap and opens nothing.
TEST_F(CutFillPlot, TheTinComparisonWithAFileOpensAPlotOrSaysTheyDoNotOverlap)
{
  const fs::path project = WriteTinProject("site.qj3");
  CQJ3Doc* doc = dynamic_cast<CQJ3Doc*>(AfxGetDocManager()->OpenDocumentFile(Wide(project)));
  ASSERT_NE(doc, nullptr);
  PumpMessages();
  struct Case {
    double offset; // of the plane's boundary
    bool bounded, opens;
  };
  for (const Case& c : {Case{0, true, true}, Case{0, false, true}, Case{1000, true, false}}) {
    CGeoPlane plane;
    plane.SetFlatPlane(geo_nee{0, 0, 12});
    CGeoPolyLine boundary;
    for (const auto& [n, e] : {std::pair{0.0, 0.0}, {100.0, 0.0}, {100.0, 100.0}, {0.0, 100.0}})
      boundary.Add(CGeoPoint(n + c.offset, e + c.offset, 12));
    if (c.bounded)
      plane.SetPerimeter(boundary);
    SCOPED_TRACE(testing::Message() << "offset " << c.offset << (c.bounded ? ", bounded" : ", unbounded"));
    const fs::path file = Folder() / "flat.pl3";
    ASSERT_TRUE(plane.Write(Wide(file), nullptr));
    const size_t messages = Messages().size();
    testsupport::ModalScript script;
    const CString typed = Wide(file);
    script.Run({[typed] {
      HWND dialog = ::GetActiveWindow();
      ::SetDlgItemTextW(dialog, platform::gui::kFileNameEditId, typed.GetString());
      ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    }});
    doc->OnCmdMsg(ID_TIN_COMPARE_FILE, CN_COMMAND, nullptr, nullptr);
    PumpMessages();
    EXPECT_FALSE(script.GaveUp());
    CDocTemplate* t = FindDocTemplateOfRow(10);
    ASSERT_NE(t, nullptr);
    POSITION pos = t->GetFirstDocPosition();
    if (c.opens) {
      ASSERT_NE(pos, nullptr) << "no plot opened";
      auto* plot = dynamic_cast<C3DCutFillDoc*>(t->GetNextDoc(pos));
      ASSERT_NE(plot, nullptr);
      EXPECT_GT(plot->Tin()->NumberOfTriangles(), 0u);
      EXPECT_NEAR(plot->Tin()->MinElevation(), 2, 1e-6) << "the plane lies 2 m above the TIN";
      EXPECT_EQ(Messages().size(), messages);
      plot->OnCloseDocument();
      PumpMessages();
    } else {
      EXPECT_EQ(pos, nullptr);
      ASSERT_EQ(Messages().size(), messages + 1);
      EXPECT_EQ(Messages().back(), L"Surfaces do not overlap ! No comparison possible.");
    }
  }
}

// File > Print writes the plot to a PDF page; in the print preview a close of the plot's frame
// ends the preview and leaves the frame open.
TEST_F(CutFillPlot, ThePlotPrintsAndAFrameCloseEndsOnlyThePreview)
{
  const std::uint32_t flags = 0x36 | 0x08 | 0x200 | 0x400;
  WriteBinary(L"Cut/fill draw flags", &flags, sizeof(flags));
  CCutFillPlanView* view = OpenPlot(100, 100, 25, [](double, double east) { return 5 - 0.1 * east; });
  ASSERT_NE(view, nullptr);
  const double scale = view->Scale();
  const fs::path pdf = Folder() / "plot.pdf";
  ::setenv("VELMORA_PRINT_PDF", pdf.c_str(), 1);
  bool asked = false;
  testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
  script.Run({velmora::test::AnswerPrintDialog(IDOK, &asked)});
  view->SendMessage(WM_COMMAND, ID_FILE_PRINT, 0);
  script.Stop();
  ::unsetenv("VELMORA_PRINT_PDF");
  PumpMessages();
  EXPECT_TRUE(asked) << "the print dialog asks first";
  ASSERT_TRUE(fs::exists(pdf));
  EXPECT_GT(fs::file_size(pdf), 2000u) << "a page with a picture";
  EXPECT_EQ(view->Scale(), scale) << "the screen keeps its scale after printing";
  EXPECT_NE(view->BufferPixel(view->ViewWidth() / 2, view->ViewHeight() / 2), 0u) << "the screen plot was redrawn";

  view->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW, 0);
  PumpMessages();
  HWND preview = ::FindWindowW(nullptr, L"Print Preview");
  ASSERT_NE(preview, nullptr);
  CFrameWnd* child = view->GetParentFrame();
  child->SendMessage(WM_CLOSE, 0, 0);
  PumpMessages();
  EXPECT_FALSE(::IsWindow(preview)) << "the close ended the preview";
  ASSERT_TRUE(::IsWindow(child->GetSafeHwnd())) << "the frame stays";
  child->SendMessage(WM_CLOSE, 0, 0);
  PumpMessages();
  EXPECT_EQ(FindDocTemplateOfRow(10)->GetFirstDocPosition(), nullptr) << "a second close closes the plot";
}

// The status panes: the cursor's ordinates, the cut/fill value under it (empty off the TIN) and
// an empty fourth pane; the cursor resources of the modes.
TEST_F(CutFillPlot, TheStatusPanesShowTheValueUnderTheCursor)
{
  CCutFillPlanView* view = OpenPlot(100, 100, 25, [](double, double east) { return -0.1 * east; });
  ASSERT_NE(view, nullptr);
  // The window pixel of east 40, north 50: the centre of the plot is (50, 50).
  const int x = static_cast<int>(std::lround(view->ViewWidth() / 2.0 - 10 * view->Scale()));
  const int y = view->ViewHeight() / 2;
  Mouse(view, WM_MOUSEMOVE, 0, x, y);
  const CString value = view->PaneText(ID_INDICATOR_VIEW_3);
  EXPECT_FALSE(value.IsEmpty());
  // The value at the pixel's ground point, as the pane formats it.
  const double east = view->Centre().east + (x - view->ViewWidth() / 2) / view->Scale();
  geo_nee at{50, east, -0.1 * east};
  CString expected;
  CQuantityUnits::Instance()->FormatZOrdinate(at, expected, 1, 1);
  EXPECT_EQ(value, expected);
  EXPECT_FALSE(view->PaneText(ID_INDICATOR_VIEW_1).IsEmpty());
  EXPECT_FALSE(view->PaneText(ID_INDICATOR_VIEW_2).IsEmpty());
  EXPECT_TRUE(view->PaneText(ID_INDICATOR_VIEW_4).IsEmpty());
  // Off the TIN: no value.
  Mouse(view, WM_MOUSEMOVE, 0, 2, 2);
  EXPECT_TRUE(view->PaneText(ID_INDICATOR_VIEW_3).IsEmpty());

  EXPECT_STREQ(CCutFillPlanView::CursorNameFor(planview_Pan), L"PAN_CURSOR");
  for (planview_CursorMode mode : {planview_Select, planview_ZoomWindow, planview_Polygon})
    EXPECT_STREQ(CCutFillPlanView::CursorNameFor(mode), L"SEL_CURSOR");
  EXPECT_EQ(CCutFillPlanView::CursorNameFor(planview_RotatedRect), nullptr);
}

// The current plane compared with a plane file: with a boundary on the project's plane a plot
// opens; two planes without boundaries ask for one and open nothing.
TEST_F(CutFillPlot, ThePlaneComparisonWithAFileOpensAPlotOrAsksForABoundary)
{
  struct Case {
    bool bounded, opens;
  };
  for (const Case& c : {Case{true, true}, Case{false, false}}) {
    SCOPED_TRACE(c.bounded ? "bounded" : "unbounded");
    CQJ3File project;
    auto* current = new CGeoPlane;
    current->SetFlatPlane(geo_nee{0, 0, 10});
    if (c.bounded) {
      CGeoPolyLine boundary;
      for (const auto& [n, e] : {std::pair{0.0, 0.0}, {50.0, 0.0}, {50.0, 50.0}, {0.0, 50.0}})
        boundary.Add(CGeoPoint(n, e, 10));
      current->SetPerimeter(boundary);
    }
    project.AddPlane(current, 0xFFFF, 0x100, 0, 0);
    project.SetCurrentPlaneIndex(0);
    const fs::path projectFile = Folder() / (c.bounded ? "bounded.qj3" : "unbounded.qj3");
    ASSERT_TRUE(project.Write(Wide(projectFile), nullptr));
    CGeoPlane other;
    other.SetFlatPlane(geo_nee{0, 0, 13});
    const fs::path file = Folder() / "other.pl3";
    ASSERT_TRUE(other.Write(Wide(file), nullptr));

    CQJ3Doc* doc = dynamic_cast<CQJ3Doc*>(AfxGetDocManager()->OpenDocumentFile(Wide(projectFile)));
    ASSERT_NE(doc, nullptr);
    PumpMessages();
    const size_t messages = Messages().size();
    testsupport::ModalScript script;
    const CString typed = Wide(file);
    script.Run({[typed] {
      HWND dialog = ::GetActiveWindow();
      ::SetDlgItemTextW(dialog, platform::gui::kFileNameEditId, typed.GetString());
      ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    }});
    doc->OnCmdMsg(ID_PLANE_COMPARE_FILE, CN_COMMAND, nullptr, nullptr);
    PumpMessages();
    EXPECT_FALSE(script.GaveUp());
    POSITION pos = FindDocTemplateOfRow(10)->GetFirstDocPosition();
    if (c.opens) {
      ASSERT_NE(pos, nullptr) << "no plot opened";
      auto* plot = dynamic_cast<C3DCutFillDoc*>(FindDocTemplateOfRow(10)->GetNextDoc(pos));
      ASSERT_NE(plot, nullptr);
      EXPECT_NEAR(plot->Tin()->MaxElevation(), 3, 1e-6);
      EXPECT_EQ(Messages().size(), messages);
    } else {
      EXPECT_EQ(pos, nullptr);
      ASSERT_EQ(Messages().size(), messages + 1);
      EXPECT_EQ(Messages().back(),
                L"At least one of the plane surfaces must have a boundary before a comparison is possible !");
    }
    AfxGetDocManager()->CloseAllDocuments(TRUE);
    PumpMessages();
  }
}

// While no document is active the plot is not drawn; the next paint once one is draws it.
TEST_F(CutFillPlot, NothingIsDrawnWhileNoDocumentIsActive)
{
  const std::uint32_t flags = 0x10;
  WriteBinary(L"Cut/fill draw flags", &flags, sizeof(flags));
  CCutFillPlanView* view = OpenPlot(100, 100, 25, [](double, double east) { return -0.1 * east; });
  ASSERT_NE(view, nullptr);
  const int x = view->ViewWidth() / 2, y = view->ViewHeight() / 2;
  const std::uint32_t drawn = view->BufferPixel(x, y);
  ASSERT_NE(drawn, 0u);
  CWnd* main = app->m_pMainWnd;
  app->m_pMainWnd = nullptr; // no main window: no active frame, no active document
  view->SendMessage(WM_COMMAND, ID_ZOOM_IN, 0);
  EXPECT_EQ(view->BufferPixel(x, y), drawn) << "the plot was drawn again without an active document";
  app->m_pMainWnd = main;
  view->Invalidate(FALSE);
  view->UpdateWindow();
  PumpMessages();
  // Zoomed in twice about the centre (east 50): east 25 (value -2.5, cyan) lies where east 0 (the
  // plot's edge, green) was before.
  const int at = static_cast<int>(std::lround(x - 25 * view->Scale()));
  ASSERT_NE(drawn, Device(RGB(0, 255, 255), view->BufferBitsPerPixel()));
  EXPECT_EQ(view->BufferPixel(at, y), Device(RGB(0, 255, 255), view->BufferBitsPerPixel()))
      << "the paint drew the plot asked for while no document was active";
}

// The units chosen in a plot's project options are the program's one unit system: an open
// project turns its plan view south-up with the XYZ south-azimuth order, and its transformation
// takes the order's frame rotation, as it does when the order is chosen in its own options.
TEST_F(CutFillPlot, UnitsChosenInThePlotsOptionsReachTheOpenProjects)
{
  // The process's unit system goes back as it was when the test ends.
  struct KeptUnits {
    CQuantityUnits* units = CQuantityUnits::Instance();
    units_Coords coords = units->Coords();
    units_HorizontalDistance horizontal = units->HorizontalDistance();
    units_VerticalDistance vertical = units->VerticalDistance();
    units_Angles angles = units->Angles();
    ~KeptUnits()
    {
      units->SetCoords(coords);
      units->SetHorizontalDistance(horizontal);
      units->SetVerticalDistance(vertical);
      units->SetAngles(angles);
    }
  } kept;
  CQuantityUnits* units = kept.units;
  units->SetCoords(coords_NEE);
  CDocument* project = AfxGetDocManager()->OpenDocumentFile(Wide(WriteTinProject("site.qj3")));
  PumpMessages();
  ASSERT_NE(dynamic_cast<CQJ3Doc*>(project), nullptr);
  POSITION pos = project->GetFirstViewPosition();
  auto* plan = dynamic_cast<CQJ3PlanView*>(project->GetNextView(pos));
  ASSERT_NE(plan, nullptr);
  ASSERT_EQ(plan->Rotation(), 0.0);
  CCutFillPlanView* plot = OpenPlot(100, 100, 25, [](double, double east) { return -0.1 * east; });
  ASSERT_NE(plot, nullptr);

  testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
  script.Run({[] {
    const HWND page =
        reinterpret_cast<HWND>(::SendMessageW(::GetActiveWindow(), PSM_GETCURRENTPAGEHWND, 0, 0));
    const HWND combo = ::GetDlgItem(page, IDC_DU_COORDINATES);
    const int count = static_cast<int>(::SendMessageW(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i)
      if (static_cast<int>(::SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) ==
          coords_XYZSouthAzimuth)
        ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
    ::SendMessageW(::GetActiveWindow(), WM_COMMAND, IDOK, 0);
  }});
  plot->SendMessage(WM_COMMAND, ID_PROJECT_OPTIONS, 0);
  EXPECT_FALSE(script.GaveUp()) << "the plot's project options needed cancelling";
  PumpMessages();
  ASSERT_EQ(units->Coords(), coords_XYZSouthAzimuth);
  EXPECT_EQ(plan->Rotation(), std::numbers::pi) << "the project's plan view stayed north-up";
  EXPECT_EQ(static_cast<CQJ3Doc*>(project)->Project()->Transformation().ReferenceFrameRotation(),
            std::numbers::pi)
      << "the project kept the old order's frame rotation";
}

namespace cutfillviewtest {

// The plot under the program's application object, whose settings hold the print setup's font
// sizes the plot's grid labels are drawn in.
class CutFillPlotUnderProgram : public CutFillPlot {
protected:
  std::unique_ptr<CWinAppEx> MakeApp() override { return std::make_unique<CMyVelmoraApp>(false); }
  static std::vector<std::uint32_t> Buffer(CCutFillPlanView* view)
  {
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < view->ViewHeight(); ++y)
      for (int x = 0; x < view->ViewWidth(); ++x)
        pixels.push_back(view->BufferPixel(x, y));
    return pixels;
  }
};

} // namespace cutfillviewtest

// The text font size picked in the print setup of another document is the program's: an open
// plot draws its grid labels in it at once, as it would drawn afresh, not in the size it had
// before; from a project's print setup as from another plot's.
TEST_F(CutFillPlotUnderProgram, APrintFontPickedInAnotherDocumentsPrintSetupReachesAnOpenPlot)
{
  const std::uint32_t flags = cutfill_Grid | cutfill_GridLabels;
  WriteBinary(L"Cut/fill draw flags", &flags, sizeof(flags));
  CMyVelmoraApp* program = GetTheApp();
  ASSERT_TRUE(program && program->Settings());
  const int kept = program->Settings()->printFontSize;
  const auto value = [](double, double east) { return -0.1 * east; };
  for (const bool fromProject : {true, false}) {
    SCOPED_TRACE(fromProject ? "from a project" : "from another plot");
    program->Settings()->printFontSize = 10;
    CDocument* other = nullptr;
    if (fromProject) {
      other = AfxGetDocManager()->OpenDocumentFile(Wide(WriteTinProject("site.qj3")));
      ASSERT_NE(dynamic_cast<CQJ3Doc*>(other), nullptr);
    } else {
      ASSERT_TRUE(WriteCutFill(Folder() / "other.cf3", 50, 50, 10, value));
      other = AfxGetDocManager()->OpenDocumentFile(Wide(Folder() / "other.cf3"));
      ASSERT_NE(dynamic_cast<C3DCutFillDoc*>(other), nullptr);
    }
    PumpMessages();
    CCutFillPlanView* plot = OpenPlot(100, 100, 10, value);
    ASSERT_NE(plot, nullptr);
    const std::vector<std::uint32_t> before = Buffer(plot);

    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    script.Run({[] {
      // 14, the combo's last entry.
      ::SendMessageW(::GetDlgItem(::GetActiveWindow(), IDC_PS_TEXT_FONT), CB_SETCURSEL, 4, 0);
      ::SendMessageW(::GetActiveWindow(), WM_COMMAND, IDOK, 0);
    }});
    POSITION pos = other->GetFirstViewPosition();
    CView* otherView = other->GetNextView(pos);
    ASSERT_NE(otherView, nullptr);
    otherView->SendMessage(WM_COMMAND, ID_FILE_PRINT_SETUP, 0);
    EXPECT_FALSE(script.GaveUp()) << "the print setup needed cancelling";
    PumpMessages();
    ASSERT_EQ(program->Settings()->printFontSize, 14);
    const std::vector<std::uint32_t> shown = Buffer(plot);

    plot->SetView(plot->Centre(), plot->Scale(), 0);
    const std::vector<std::uint32_t> afresh = Buffer(plot);
    ASSERT_NE(afresh, before) << "the larger labels draw as the smaller ones did";
    std::size_t differing = 0;
    for (std::size_t i = 0; i < shown.size(); ++i)
      differing += shown[i] != afresh[i] ? 1 : 0;
    EXPECT_EQ(differing, 0u) << "the plot kept its labels in the old font size";
    AfxGetDocManager()->CloseAllDocuments(TRUE);
    PumpMessages();
  }
  program->Settings()->printFontSize = kept;
}

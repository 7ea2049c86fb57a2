// The program shell on the main frame with the program's application object and templates on a
// headless screen: files of no design-file type refused on every way in, full paths in the
// recent-file list, the no-document menu after the last project closes, a drawing opened as a new
// project whose texts and whole arcs show in the plan, printing the plan, and every menu command.
#include "platform/mfc/WinApp.h"
#include "project/QJ3File.h"
#include "tessam/GeoTIN.h"
#include "tessam/GeoCutFillTIN.h"
#include "testsupport/ModalScript.h"
#include "testsupport/WaitFor.h"
#include "velmora/DocTemplates.h"
#include "velmora/DrawingDocument.h"
#include "velmora/MainFrame.h"
#include "velmora/QJ3Doc.h"
#include "velmora/VelmoraApp.h"
#include "velmora/resources/CutFillResource.h"
#include "velmora/resources/DozerProductionResource.h"
#include "velmora/resources/PlanViewLifecycleResource.h"
#include "velmora/resources/PointDialogsResource.h"
#include "velmora/resources/RoadTemplatesResource.h"
#include "velmora/resources/TextTransfersResource.h"
#include "velmora/resources/GridTinDialogsResource.h"
#include "velmora/resources/TinFromRoadResource.h"
#include "velmora/resources/VelmoraResource.h"
#include "velmora/tests/FrameTestSupport.h"
#include "velmora/tests/PrintDialogAnswer.h"
#include "velmora/views/QJ3PlanView.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using velmora::test::PumpMessages;

// The DXF text of groups given as "code|value".
std::string Dxf(std::initializer_list<const char*> groups)
{
  std::string text;
  for (const char* g : groups) {
    const std::string s = g;
    const size_t bar = s.find('|');
    text += s.substr(0, bar) + "\n" + s.substr(bar + 1) + "\n";
  }
  return text;
}

void WriteText(const fs::path& file, const std::string& text)
{
  std::ofstream(file, std::ios::binary) << text;
}

// A drawing of the public kind: surveyed points with their number texts, two closed polylines
// whose arcs reach past their vertices (a 100 m square with a half circle on its north side, a
// small closed triangle with an arc), and a ground of 3D faces. The half circle's top lies 50 m
// north of every vertex.
std::string SurveyDrawing()
{
  return Dxf(
      {"0|SECTION", "2|TABLES", "0|TABLE", "2|LAYER", "0|LAYER", "2|Boundary", "62|1", "0|LAYER", "2|Numbers",
       "62|5", "0|LAYER", "2|Ground", "62|3", "0|ENDTAB", "0|ENDSEC", "0|SECTION", "2|ENTITIES",
       // points and their numbers
       "0|POINT", "8|Numbers", "10|10", "20|10", "30|100", "0|TEXT", "8|Numbers", "10|12", "20|12", "30|100",
       "40|8", "50|0", "1|1001", "0|POINT", "8|Numbers", "10|80", "20|20", "30|101", "0|TEXT", "8|Numbers",
       "10|60", "20|22", "30|101", "40|8", "50|0", "1|1002",
       // the square, its north side a half circle bulging north (drawn from east to west)
       "0|LWPOLYLINE", "8|Boundary", "90|4", "70|1", "10|0", "20|0", "10|100", "20|0", "10|100", "20|100",
       "42|1", "10|0", "20|100",
       // a small closed triangle with one arc
       "0|LWPOLYLINE", "8|Boundary", "90|3", "70|1", "10|40", "20|40", "42|0.5", "10|60", "20|40", "10|50",
       "20|60",
       // the ground: a quadrilateral face and a triangle
       "0|3DFACE", "8|Ground", "10|0", "20|0", "30|100", "11|100", "21|0", "31|101", "12|100", "22|100",
       "32|102", "13|0", "23|100", "33|101", "0|3DFACE", "8|Ground", "10|100", "20|0", "30|101", "11|130",
       "21|50", "31|101", "12|100", "22|100", "32|102", "13|100", "23|100", "33|102", "0|ENDSEC", "0|EOF"});
}

class ShellCommands : public velmora::test::FrameFixture {
protected:
  std::unique_ptr<CWinAppEx> MakeApp() override
  {
    auto program = std::make_unique<CMyVelmoraApp>(false);
    program->LoadStdProfileSettings(10);
    return program;
  }
  std::vector<std::wstring> Recent()
  {
    std::vector<std::wstring> names;
    for (int i = 0; app->m_pRecentFileList && i < app->m_pRecentFileList->GetSize(); ++i)
      if (!(*app->m_pRecentFileList)[i].IsEmpty())
        names.emplace_back((*app->m_pRecentFileList)[i].GetString());
    return names;
  }
  int Documents() { return AfxGetDocManager()->GetDocumentCount(); }
  bool Enabled(UINT id)
  {
    velmora::test::RecordingCmdUI ui;
    ui.m_nID = id;
    ui.DoUpdate(frame, TRUE);
    return ui.enabled;
  }
  void Command(UINT id)
  {
    frame->SendMessage(WM_COMMAND, id, 0);
    PumpMessages();
  }
};

} // namespace

// File > Open, the command line and a second copy's hand-over (the application's open), and the
// recent-file list refuse a file of no design-file type: a message names the types that open
// (and the import commands for a drawing), no document is made and the recent list does not
// take it; an entry of the recent list that is refused leaves it.
TEST_F(ShellCommands, FilesOfNoDesignTypeAreRefusedWithAMessageAndMakeNoDocument)
{
  const struct {
    const char* name;
    bool drawing;
  } cases[] = {
      {"plan.dxf", true}, {"PLAN.DWG", true}, {"road.xml", false}, {"notes.txt", false}, {"README", false}};
  for (const auto& c : cases) {
    const fs::path file = Folder() / c.name;
    WriteText(file, c.drawing ? SurveyDrawing() : std::string("<LandXML/>\n"));
    for (int way = 0; way < 3; ++way) {
      const size_t seen = Messages().size();
      CDocument* made = nullptr;
      if (way == 0)
        made = AfxGetDocManager()->OpenDocumentFile(Wide(file));
      else if (way == 1)
        made = app->OpenDocumentFile(Wide(file));
      else {
        app->m_pRecentFileList->Add(Wide(file));
        Command(ID_FILE_MRU_FILE1);
      }
      EXPECT_EQ(made, nullptr) << c.name << " " << way;
      EXPECT_EQ(Documents(), 0) << c.name << " " << way;
      ASSERT_EQ(Messages().size(), seen + 1) << c.name << " " << way;
      const std::wstring& text = Messages().back();
      EXPECT_NE(text.find(L"is not a design file"), std::wstring::npos) << c.name;
      EXPECT_NE(text.find(L"3D Project (*.qj3)"), std::wstring::npos) << c.name;
      EXPECT_NE(text.find(L"TIN surface (*.tn3)"), std::wstring::npos) << c.name;
      EXPECT_EQ(text.find(L"Open Autocad drawing file") != std::wstring::npos, c.drawing) << c.name;
      EXPECT_TRUE(Recent().empty()) << c.name << " " << way;
    }
  }
  EXPECT_FALSE(IsDesignFile(L"plan.dxf"));
  EXPECT_TRUE(IsDesignFile(L"/jobs/Site.QJ3"));
}

// A file named without its folder opens, is listed and is matched again under its full path.
TEST_F(ShellCommands, ARelativeNameIsOpenedAndListedUnderItsFullPath)
{
  const fs::path file = WriteTinProject("site.qj3");
  const fs::path before = fs::current_path();
  fs::current_path(Folder());
  CDocument* doc = app->OpenDocumentFile(L"site.qj3");
  fs::current_path(before);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(Path(doc->GetPathName()), file);
  EXPECT_EQ(Recent(), std::vector<std::wstring>{file.wstring()});
  EXPECT_EQ(app->OpenDocumentFile(Wide(file)), doc) << "the open document is not read twice";
  EXPECT_EQ(Documents(), 1);
}

// Closing the only project brings back the frame's own menu, which has no Window pop-up, and its
// commands work: the recent file opens again, File > Open and the drawing command are there.
TEST_F(ShellCommands, ClosingTheLastProjectBringsBackAWorkingNoDocumentMenu)
{
  const fs::path file = WriteTinProject("site.qj3");
  CDocument* doc = AfxGetDocManager()->OpenDocumentFile(Wide(file));
  ASSERT_NE(doc, nullptr);
  frame->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
  ASSERT_NE(::GetMenu(frame->m_hWnd), frame->m_hMenuDefault);
  Command(ID_FILE_CLOSE);
  frame->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
  PumpMessages();
  EXPECT_EQ(Documents(), 0);
  EXPECT_EQ(frame->MDIGetActive(), nullptr);
  EXPECT_EQ(::GetMenu(frame->m_hWnd), frame->m_hMenuDefault);
  EXPECT_EQ(frame->GetWindowMenuPopup(frame->m_hMenuDefault), nullptr);
  for (UINT id :
       {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_OPEN_DRAWING, ID_FILE_MRU_FILE1, ID_APP_EXIT, ID_APP_ABOUT})
    EXPECT_TRUE(Enabled(id)) << id;
  Command(ID_FILE_MRU_FILE1);
  EXPECT_EQ(Documents(), 1);
  EXPECT_NE(::GetMenu(frame->m_hWnd), frame->m_hMenuDefault);
}

// A drawing opened as a project: a new, modified document whose texts are labels drawn in their
// layer's colour and whose half circle, reaching 50 m past the vertices, is drawn whole because
// the view fits the arcs too.
TEST_F(ShellCommands, ADrawingOpensAsAProjectWhoseTextsAndWholeArcsShowInThePlan)
{
  const fs::path file = Folder() / "survey.dxf";
  WriteText(file, SurveyDrawing());
  auto* doc = dynamic_cast<CQJ3Doc*>(velmora::OpenDrawingAsNewProject(Wide(file), 1.0));
  ASSERT_NE(doc, nullptr);
  EXPECT_TRUE(doc->IsModified());
  EXPECT_TRUE(doc->GetPathName().IsEmpty());
  EXPECT_TRUE(Recent().empty());
  CQJ3File& project = doc->ProjectFile();
  std::uint16_t numbers = qjfile_None16, boundary = qjfile_None16;
  for (std::uint16_t l = 0; l < project.NumberOfLayers(); ++l) {
    if (std::wstring(project.LayerName(l)) == L"Numbers")
      numbers = l;
    if (std::wstring(project.LayerName(l)) == L"Boundary")
      boundary = l;
  }
  ASSERT_NE(numbers, qjfile_None16);
  ASSERT_NE(boundary, qjfile_None16);
  EXPECT_EQ(project.NumberOfLabels(numbers), 2);
  EXPECT_EQ(project.NumberOfPLines(boundary, 0), 2);
  EXPECT_EQ(project.NumberOfTins(), 1);

  frame->MDIGetActive()->MDIMaximize();
  PumpMessages();
  POSITION pos = doc->GetFirstViewPosition();
  auto* plan = dynamic_cast<CQJ3PlanView*>(doc->GetNextView(pos));
  ASSERT_NE(plan, nullptr);
  const COLORREF line = project.LayerColor(boundary), text = project.LayerColor(numbers);
  // Pixels of a colour around a world point (north and east), `size` pixels east and north of it,
  // on the screen as the plan window shows it now.
  auto count = [&](COLORREF colour, double east, double north, int eastPixels, int northPixels) {
    CRect area;
    plan->GetWindowRect(&area);
    int x0 = 0, y0 = 0;
    if (plan->WorldToWindow(east, north, x0, y0) != 1)
      return -1;
    platform::gui::ComposeScreen();
    HDC screen = ::GetDC(nullptr);
    int n = 0;
    for (int y = std::max(y0 - northPixels, 0); y <= std::min(y0 + 2, area.Height() - 1); ++y)
      for (int x = std::max(x0 - 2, 0); x <= std::min(x0 + eastPixels, area.Width() - 1); ++x)
        n += ::GetPixel(screen, area.left + x, area.top + y) == colour;
    ::ReleaseDC(nullptr, screen);
    return n;
  };
  // The top of the half circle (50 m north of every vertex) and the text "1001" (8 m high, four
  // characters east of its anchor), once the view has settled.
  int apex = 0, label = 0;
  testsupport::WaitFor(
      [&] {
        PumpMessages();
        const int metres8 = plan->MetersToPixels(8);
        apex = count(line, 50, 150, 2, 2);
        label = count(text, 12, 12, 4 * metres8, metres8);
        return apex > 0 && label > 10;
      },
      20s, 50ms);
  EXPECT_GE(apex, 0) << "the half circle's top lies outside the view";
  EXPECT_GT(apex, 0) << "the top of the half circle was not drawn";
  EXPECT_GT(label, 10) << "the text 1001 was not drawn";
}

// The drawing is where the new project's history starts: undoing the first edit after it brings
// the drawing back, not the empty project the document began with.
TEST_F(ShellCommands, UndoingTheFirstEditOfADrawingProjectBringsTheDrawingBack)
{
  const fs::path file = Folder() / "survey.dxf";
  WriteText(file, SurveyDrawing());
  auto* doc = dynamic_cast<CQJ3Doc*>(velmora::OpenDrawingAsNewProject(Wide(file), 1.0));
  ASSERT_NE(doc, nullptr);
  CQJ3File& project = doc->ProjectFile();
  const std::uint16_t layers = project.NumberOfLayers();
  ASSERT_GT(layers, 0);
  ASSERT_EQ(project.NumberOfTins(), 1);
  // An edit, with its checkpoint as every command takes one, then Edit > Undo.
  ASSERT_TRUE(project.RemoveTin(0));
  doc->PushUndoState(IDS_UNDO_DELETE_TRIANGLES, IDS_REDO_DELETE_TRIANGLES);
  doc->OnCmdMsg(ID_EDIT_UNDO, CN_COMMAND, nullptr, nullptr);
  EXPECT_EQ(project.NumberOfTins(), 1);
  EXPECT_EQ(project.NumberOfLayers(), layers);
  // Back at the start of the history: nothing earlier to undo to.
  velmora::test::RecordingCmdUI undo;
  undo.m_nID = ID_EDIT_UNDO;
  undo.DoUpdate(doc, TRUE);
  EXPECT_FALSE(undo.enabled);
}

// The drawing project was never saved: undoing back to the drawing leaves it modified, so that
// closing it still asks, as it did before the edit; Redo and Undo again change nothing there.
TEST_F(ShellCommands, UndoingBackToTheDrawingLeavesTheUnsavedProjectModified)
{
  const fs::path file = Folder() / "survey.dxf";
  WriteText(file, SurveyDrawing());
  auto* doc = dynamic_cast<CQJ3Doc*>(velmora::OpenDrawingAsNewProject(Wide(file), 1.0));
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(doc->IsModified());
  CQJ3File& project = doc->ProjectFile();
  ASSERT_TRUE(project.RemoveTin(0));
  doc->PushUndoState(IDS_UNDO_DELETE_TRIANGLES, IDS_REDO_DELETE_TRIANGLES);
  doc->OnCmdMsg(ID_EDIT_UNDO, CN_COMMAND, nullptr, nullptr);
  ASSERT_EQ(project.NumberOfTins(), 1);
  EXPECT_TRUE(doc->IsModified()) << "the unsaved drawing project would close without asking";
  doc->OnCmdMsg(ID_EDIT_REDO, CN_COMMAND, nullptr, nullptr);
  doc->OnCmdMsg(ID_EDIT_UNDO, CN_COMMAND, nullptr, nullptr);
  EXPECT_TRUE(doc->IsModified());
}

// File > Print asks with the print dialog: Cancel prints nothing, OK writes the plan as the
// window shows it to a PDF page; Print Preview opens its window.
TEST_F(ShellCommands, ThePlanPrintsToAPdfPageAndPreviews)
{
  const fs::path file = WriteTinProject("site.qj3");
  ASSERT_NE(AfxGetDocManager()->OpenDocumentFile(Wide(file)), nullptr);
  PumpMessages();
  const fs::path pdf = Folder() / "site.pdf";
  ::setenv("VELMORA_PRINT_PDF", pdf.c_str(), 1);
  EXPECT_TRUE(Enabled(ID_FILE_PRINT));
  EXPECT_TRUE(Enabled(ID_FILE_PRINT_PREVIEW));
  for (int answer : {IDCANCEL, IDOK}) {
    bool asked = false;
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    script.Run({velmora::test::AnswerPrintDialog(answer, &asked)});
    Command(ID_FILE_PRINT);
    script.Stop();
    EXPECT_TRUE(asked) << answer;
    EXPECT_EQ(fs::exists(pdf), answer == IDOK) << "Cancel prints nothing";
  }
  ::unsetenv("VELMORA_PRINT_PDF");
  ASSERT_TRUE(fs::exists(pdf));
  std::ifstream in(pdf, std::ios::binary);
  std::string head(5, '\0');
  in.read(head.data(), 5);
  EXPECT_EQ(head, "%PDF-");
  EXPECT_GT(fs::file_size(pdf), 2000u) << "a page with a picture";

  Command(ID_FILE_PRINT_PREVIEW);
  HWND preview = ::FindWindowW(nullptr, L"Print Preview");
  ASSERT_NE(preview, nullptr);
  ::DestroyWindow(preview);
  PumpMessages();
}

namespace {

// A command of a menu, with the texts of the pop-ups that lead to it.
struct MenuCommand {
  UINT id;
  std::wstring path;
};

void CollectCommands(HMENU menu, const std::wstring& prefix, std::vector<MenuCommand>& out)
{
  for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
    wchar_t text[128] = {};
    ::GetMenuStringW(menu, static_cast<UINT>(i), text, 128, MF_BYPOSITION);
    std::wstring name;
    for (const wchar_t* c = text; *c && *c != L'\t'; ++c)
      if (*c != L'&')
        name += *c;
    if (HMENU popup = ::GetSubMenu(menu, i)) {
      CollectCommands(popup, prefix + name + L" > ", out);
      continue;
    }
    const UINT id = ::GetMenuItemID(menu, i);
    if (id != 0 && id != static_cast<UINT>(-1))
      out.push_back({id, prefix + name});
  }
}

// The README's list of what the program does not do.
std::wstring NotDoneList()
{
  std::ifstream in(VELMORA_README);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t from = text.find("## What the system does not do");
  const std::string list = from == std::string::npos ? std::string() : text.substr(from);
  // One space for each run of spaces and line breaks, so that words broken over lines are found.
  std::wstring words;
  for (char c : list)
    if (!std::isspace(static_cast<unsigned char>(c)))
      words += static_cast<wchar_t>(c);
    else if (!words.empty() && words.back() != L' ')
      words += L' ';
  return words;
}

} // namespace

// Every command of the program's menus (the no-document menu and each design-file type's, in a
// project with a surface, points and linework, before and after selecting them) is either enabled
// in one of those states with a handler that takes it, or disabled in all of them; a disabled
// command with a handler waits for data the states lack (named here), one without a handler
// belongs to an area the README's list of what the program does not do names.
TEST_F(ShellCommands, EveryMenuCommandWorksOrIsDisabledAndNamedInTheReadme)
{
  // Commands with a handler that stay disabled without data the states do not hold. Each is run
  // with its data elsewhere: the exports in QJ3DocDataExportsTest, the triangle, plane and grid
  // edits in QJ3DocSurfaceCommandsTest, join and unclose in QJ3DocAlignmentLineworkTest, undo and
  // redo in QJ3DocTest, new polyline and polylines from alignments in QJ3PlanViewPolylinesTest and
  // QJ3DocPolylineDialogsTest.
  const std::map<UINT, const char*> needsData = {
      // The pivot line: DozerProductionCommandsTest runs it.
      {ID_APPLY_PIVOT_TO_GRID, "a grid and an alignment"},
      // Stop: DozerProductionTest runs it during a run.
      {ID_PRODUCTION_STOP, "a production run under way"},
      {ID_TIN_DELETE_SELECTED_TRIANGLES, "selected triangles of the current TIN"},
      {ID_TIN_FROM_SELECTED_TRIANGLES, "selected triangles of the current TIN"},
      {ID_EXPORT_CONTROL_POINTS_GC3, "control points in the calibration"},
      {ID_EXPORT_CONTROL_POINTS_HANDHELD, "control points in the calibration"},
      {ID_POINTS_EXPORT_PT3, "points in the main selection set"},
      {ID_POINTS_EXPORT_DWG, "selected points"},
      {ID_ALIGNMENT_EXPORT_RD3, "an alignment with a centreline"},
      // The alignment to the handheld: HandheldCommandsTest and HandheldXvfbTest run it.
      {ID_ALIGNMENT_EXPORT_HANDHELD, "an alignment with a centreline"},
      {ID_POLYLINE_FROM_CENTERLINE, "an alignment with a centreline"},
      {ID_POLYLINES_FROM_VISIBLE_CENTERLINES, "an alignment with a centreline"},
      {ID_POLYLINES_FROM_ALIGNMENT_FEATURES, "an alignment with a centreline"},
      {ID_POLYLINES_FROM_VISIBLE_FEATURES, "an alignment with a centreline"},
      {ID_PLANE_EXPORT_PL3, "a current plane"},
      // The design objects to the handheld: HandheldCommandsTest and HandheldXvfbTest run them.
      {ID_POINTS_EXPORT_HANDHELD, "points in the main selection set"},
      {ID_PLANE_EXPORT_HANDHELD, "a current plane"},
      {ID_PLANE_BEST_FIT, "selected points for a best fit"},
      {ID_GRID_EXPORT_GD3, "a current grid"},
      {ID_GRID_EXPORT_TEXT, "a current grid"},
      {ID_GRID_EXPORT_PT3, "a current grid"},
      {ID_GRID_REMOVE_ALL, "grid data"},
      // The text-file exports: TextTransfersTest and TextTransfersXvfbTest run them.
      {ID_POINTS_EXPORT_TEXT, "selected points"},
      {ID_EXPORT_CONTROL_POINTS_TEXT, "control points in the calibration"},
      {ID_LINEWORK_JOIN, "two selected polylines that meet"},
      {ID_LINEWORK_UNCLOSE, "a selected closed polyline"},
      {ID_EDIT_UNDO, "an edit to undo"},
      {ID_EDIT_REDO, "an undone edit"},
      // The road-part imports change the current alignment: QJ3DocRoadImportsTest runs them.
      {ID_IMPORT_CLIP_CENTERLINE, "a current alignment"},
      // The road profile window: RoadProfileViewTest and RoadProfileXvfbTest open it.
      {ID_VIEW_ROAD_PROFILE, "a current alignment with vertical elements"},
      // The vertical-elements window: ProfileTableViewTest and ProfileTableXvfbTest open it.
      {ID_VIEW_PROFILE_TABLE, "a current alignment"},
      {ID_IMPORT_CLIP_PROFILE, "a current alignment"},
      {ID_IMPORT_SBG_PROFILE, "a current alignment"},
      {ID_IMPORT_CARLSON_PROFILE, "a current alignment"},
      {ID_IMPORT_ISPOL_SECTIONS, "a current alignment"},
      {ID_IMPORT_CLIP_SECTIONS, "a current alignment"},
      {ID_IMPORT_INROADS_SECTIONS, "a current alignment"},
      {ID_IMPORT_SBG_SECTIONS, "a current alignment"},
      // The template sheet: QJ3DocAlignmentTemplatesTest runs it.
      {ID_ALIGNMENT_TEMPLATES, "a current alignment"},
      // TIN from the road: QJ3DocTinFromRoadTest runs it.
      {ID_ALIGNMENT_GENERATE_TIN, "a current alignment with centreline, templates and profile"},
      // The plan view's commands of the selection, its boundaries and the as-built client: their
      // own tests (QJ3PlanViewEditTest, QJ3PlanViewGridsTest, QJ3PlanViewLifecycleTest) run them.
      {ID_MENU_DELETE_POINTS, "selected points (the linework's select-all comes after the points')"},
      {ID_MENU_PLANE_BOUNDARY_POLYGON, "a current plane and a closed selection polygon"},
      {ID_MENU_NEW_POLYLINE, "a drawn polygon or more than one selected point"},
      {ID_MENU_PLANE_BOUNDARY_POLYLINE, "a current plane and a selected closed polyline"},
      {ID_MENU_PLANE_BOUNDARY_REMOVE, "a current plane with a boundary"},
      {ID_GRID_TRIM_OUTSIDE_POLYLINE, "a current grid and a selected closed polyline"},
      {ID_GRID_TRIM_OUTSIDE_POLYGON, "a current grid and a closed selection polygon"},
      {ID_GRID_SAME_AS_CURRENT, "a current grid"},
      {ID_RENDER_MODE_FIRST, "the program's as-built client view"},
      {ID_CONFIGURE_RENDER_MODES, "a render mode chosen"},
      {ID_ASBUILT_LAYER_FIRST, "the program's as-built client view"},
      {ID_EDIT_COPY, "the application's clipboard project"},
      {ID_EDIT_PASTE, "clipboard content from another project"},
      // The transforms of the selected points and the point edit: PointDialogsTest runs them.
      {ID_POINTS_ADJUST_ELEVATIONS, "selected points (the linework's select-all comes after the points')"},
      {ID_POINTS_FEET_METERS, "selected points (the linework's select-all comes after the points')"},
      {ID_SELECTION_TRANSLATE_XYZ, "selected points (the linework's select-all comes after the points')"},
      {ID_POINTS_EDIT, "exactly one selected point"},
      // Grid from TIN and the comparisons with project surfaces: GridTinDialogsTest runs them.
      {ID_GRID_LOAD_FROM_TIN, "a current grid and a TIN"},
      {ID_TIN_COMPARE_PROJECT, "a second surface besides the current TIN"},
      {ID_PLANE_COMPARE_PROJECT, "a current plane"},
      {ID_VIEW_ALIGNMENT_TABLE, "a current alignment"},
      // The 3D view of the current plane or alignment: the simulation tests open it on each.
      {ID_VIEW_3D_PLANE, "a current plane"},
      {ID_VIEW_3D_ALIGNMENT, "a current alignment"},
  };
  // Commands without a handler: the README's words for their area.
  const std::map<UINT, const wchar_t*> notDone = {
      {ID_PRODUCTION_VIEW_PLAN, L"\"Plan View\""},
      {ID_PRODUCTION_VIEW_3D, L"\"3D Simulation\""},
  };
  const std::wstring readme = NotDoneList();
  ASSERT_FALSE(readme.empty());

  const fs::path file = WriteTinProject("site.qj3");
  app->m_pRecentFileList->Add(Wide(file));
  struct Seen {
    std::wstring path;
    bool enabled = false;
    bool handled = false;
  };
  std::map<UINT, Seen> seen;
  auto look = [&](HMENU menu) {
    std::vector<MenuCommand> commands;
    CollectCommands(menu, L"", commands);
    for (const MenuCommand& c : commands) {
      if (c.id >= AFX_IDM_FIRST_MDICHILD)
        continue; // the Window menu's list of open windows, which the MDI client keeps
      Seen& s = seen[c.id];
      s.path = c.path;
      const bool enabled = Enabled(c.id);
      AFX_CMDHANDLERINFO info{};
      const bool handled = frame->OnCmdMsg(c.id, CN_COMMAND, nullptr, &info) != FALSE;
      EXPECT_TRUE(!enabled || handled)
          << c.id << " " << std::string(c.path.begin(), c.path.end()) << " is enabled and nothing takes it";
      s.enabled = s.enabled || enabled;
      s.handled = s.handled || handled;
    }
  };
  frame->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
  look(frame->m_hMenuDefault);
  CDocManager* manager = AfxGetDocManager();
  for (POSITION pos = manager->GetFirstDocTemplatePosition(); pos;) {
    CDocTemplate* t = manager->GetNextDocTemplate(pos);
    CString extension;
    t->GetDocString(extension, CDocTemplate::filterExt);
    if (extension.IsEmpty())
      continue; // a template that only opens a further view (the point list, walked below; the road profile)
    const fs::path copy = Folder() / ("site" + std::string(CStringA(extension).GetString()));
    if (extension == L".cf3") {
      // The cut/fill plot: its own document over a CF3 file, with its own menu.
      CGeoCutFillTIN plot;
      const double corners[] = {0, 0, 1, 100, 0, -1, 100, 100, 2, 0, 100, -2};
      const int triangles[] = {0, 1, 2, 0, 2, 3};
      ASSERT_TRUE(plot.SetBasicTINData(corners, 4, triangles, 2, nullptr));
      ASSERT_TRUE(plot.Write(Wide(copy), nullptr));
      ASSERT_NE(t->OpenDocumentFile(Wide(copy)), nullptr);
      PumpMessages();
      frame->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
      look(::GetMenu(frame->m_hWnd));
      manager->CloseAllDocuments(FALSE);
      PumpMessages();
      continue;
    }
    if (copy != file)
      fs::copy_file(file, copy, fs::copy_options::overwrite_existing);
    auto* doc = dynamic_cast<CQJ3Doc*>(t->OpenDocumentFile(Wide(extension == L".qj3" ? file : copy)));
    if (!doc) // a type whose reader takes no project file: a new document of the type
      doc = dynamic_cast<CQJ3Doc*>(t->OpenDocumentFile(nullptr));
    ASSERT_NE(doc, nullptr) << CStringA(extension).GetString();
    CQJ3File& project = doc->ProjectFile();
    const std::uint16_t layer = project.CreateNewLayer(CString(L"Data"), 1, nullptr, nullptr);
    for (int i = 0; i < 6; ++i) {
      CGeoPoint at(10.0 * i, 7.0 * (i % 3), 100 + i);
      project.AddPointBasic(L"", L"", at, layer, qjfile_PtGrid, 0, 6);
    }
    const std::uint16_t pline = project.CreateNewPLine(layer, 0, 0, 0);
    project.AddPLineVertex(layer, pline, geo_nee{0, 0, 0}, 0);
    project.AddPLineVertex(layer, pline, geo_nee{10, 0, 0}, 0);
    doc->UpdateAllViews(nullptr, 0);
    frame->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
    look(::GetMenu(frame->m_hWnd));
    frame->SendMessage(WM_COMMAND, ID_POINTS_SELECT_ALL, 0);
    frame->SendMessage(WM_COMMAND, ID_LINEWORK_SELECT_ALL, 0);
    look(::GetMenu(frame->m_hWnd));
    if (extension == L".qj3") {
      // The point list's window over the project, with its own menu.
      frame->SendMessage(WM_COMMAND, ID_VIEW_POINT_LIST, 0);
      PumpMessages();
      frame->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
      look(::GetMenu(frame->m_hWnd));
      frame->SendMessage(WM_COMMAND, ID_MENU_SELECT_ALL, 0);
      look(::GetMenu(frame->m_hWnd));
    }
    manager->CloseAllDocuments(FALSE);
    PumpMessages();
  }

  for (const auto& [id, s] : seen) {
    const std::string path(s.path.begin(), s.path.end());
    if (s.enabled)
      continue;
    if (s.handled) {
      EXPECT_TRUE(needsData.count(id)) << id << " " << path << " has a handler but was never enabled";
      continue;
    }
    const auto area = notDone.find(id);
    if (area == notDone.end()) {
      ADD_FAILURE() << id << " " << path << " is disabled and has no README area here";
      continue;
    }
    EXPECT_NE(readme.find(area->second), std::wstring::npos)
        << id << " " << path << ": the README's list does not name \"" << CStringA(area->second).GetString()
        << "\"";
  }
}

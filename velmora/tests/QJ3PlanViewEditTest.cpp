// The project plan view's editing commands through real command messages on a headless screen:
// which commands are enabled, cut, copy and paste through the clipboard project, deleting points,
// the TIN clipped to the selection boundary, the plane boundary and the information window;
// every change can be undone.
#include "velmora/tests/PlanViewEditFixture.h"

#include "tessam/GeoPlane.h"
#include "tessam/GeoTIN.h"
#include "testsupport/ModalScript.h"
#include "velmora/tests/PrintDialogAnswer.h"
#include "velmora/views/QJ3InfoView.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using velmora::test::PumpMessages;

constexpr UINT kCut = 57635, kCopy = 57634, kPaste = 57637, kSelectAll = 32865, kDeletePoints = 32914,
               kClip = 32917, kPlaneBySelection = 32937, kPlaneByPolyline = 32938, kPlaneRemove = 32939,
               kInfo = 32905;

class QJ3PlanViewEditTest : public velmora::test::PlanEditFixture {
protected:
  void SelectFirstPoint(CQJ3File& p) { p.SelectPoint(Layer(p, L"Survey"), 0, qjfile_MainSelection); }
  void SelectSquare(CQJ3File& p) { p.SelectPLine(Layer(p, L"Lines"), 1); }
  // A plane over the whole site made current.
  static void AddPlane(CQJ3File& p)
  {
    auto* plane = new CGeoPlane;
    plane->SetName(L"Design");
    p.AddPlane(plane, 0xFFFF, 0x100, 0, 0);
    p.SetCurrentPlaneIndex(0);
  }
};

// The enabling rules, each command against a selection made for it.
TEST_F(QJ3PlanViewEditTest, CommandsAreEnabledByTheSelection)
{
  CQJ3PlanView* view = Open(WriteSiteProject("site.qj3", L"Site"));
  ASSERT_NE(view, nullptr);
  struct Case {
    const char* what;
    std::function<void(CQJ3File&, CQJ3PlanView*)> select;
    bool cut, copy, deletePoints, info, planeByPolyline;
  };
  const Case cases[] = {
      {"nothing", [](CQJ3File&, CQJ3PlanView*) {}, false, false, false, false, false},
      {"a point", [this](CQJ3File& p, CQJ3PlanView*) { SelectFirstPoint(p); }, true, true, true, true, false},
      {"a label alone", [](CQJ3File& p, CQJ3PlanView*) { p.SelectLabel(Layer(p, L"Lines"), 0); }, true, true,
       false, false, false},
      {"a control point", [](CQJ3File& p, CQJ3PlanView*) { p.SelectControlPoint(0); }, true, true, false,
       true, false},
      {"a triangle", [](CQJ3File& p, CQJ3PlanView*) { p.CurrentTin()->SelectedTriangles().push_back(0); },
       true, false, false, true, false},
      {"the closed square, no plane", [this](CQJ3File& p, CQJ3PlanView*) { SelectSquare(p); }, true, true,
       false, true, false},
      {"the closed square and a plane",
       [this](CQJ3File& p, CQJ3PlanView*) {
         AddPlane(p);
         SelectSquare(p);
       },
       true, true, false, true, true},
      {"the open polyline and a plane",
       [](CQJ3File& p, CQJ3PlanView*) { p.SelectPLine(Layer(p, L"Lines"), 0); }, true, true, false, true,
       false},
  };
  for (const Case& c : cases) {
    CQJ3File& p = Project(view);
    p.ClearSelection(qjfile_AllLayers, qjfile_MainSelection);
    p.ClearControlPointSelection();
    p.CurrentTin()->ClearSelection();
    c.select(p, view);
    EXPECT_EQ(Enabled(view, kCut), c.cut) << c.what;
    EXPECT_EQ(Enabled(view, kCopy), c.copy) << c.what;
    EXPECT_EQ(Enabled(view, kDeletePoints), c.deletePoints) << c.what;
    EXPECT_EQ(Enabled(view, kInfo), c.info) << c.what;
    EXPECT_EQ(Enabled(view, kPlaneByPolyline), c.planeByPolyline) << c.what;
    EXPECT_TRUE(Enabled(view, kSelectAll)) << c.what;
    EXPECT_TRUE(Enabled(view, kClip)) << c.what;
  }
}

// A copy fills the clipboard under this project's name: pasting back into the same project is
// disabled; another project takes its points, linework and labels, and the clipboard is empty
// afterwards. Undo takes the pasted entities away again.
TEST_F(QJ3PlanViewEditTest, PasteIntoAnotherProjectCopiesEverythingAndEmptiesTheClipboard)
{
  CQJ3PlanView* source = Open(WriteSiteProject("site.qj3", L"Site"));
  ASSERT_NE(source, nullptr);
  EXPECT_FALSE(Enabled(source, kPaste)) << "an empty clipboard";
  Command(source, kSelectAll);
  CQJ3File& from = Project(source);
  EXPECT_EQ(from.TotalNumberSelectedPoints(), 3u);
  EXPECT_EQ(from.TotalNumberSelectedPLines(), 2u);
  EXPECT_EQ(from.TotalNumberSelectedLabels(), 1u);
  Command(source, kCopy);
  EXPECT_EQ(clipboard.NumberOfPoints(qjfile_AllLayers, 0), 3u);
  EXPECT_EQ(CString(clipboard.Name()), from.Name());
  EXPECT_FALSE(Enabled(source, kPaste)) << "the same project";

  CQJ3File empty;
  empty.SetName(CString(L"Other"));
  ASSERT_TRUE(empty.Write(Wide(Folder() / "other.qj3"), nullptr));
  CQJ3PlanView* target = Open(Folder() / "other.qj3");
  ASSERT_NE(target, nullptr);
  ASSERT_TRUE(Enabled(target, kPaste));
  Command(target, kPaste);
  CQJ3File& to = Project(target);
  EXPECT_EQ(to.NumberOfPoints(qjfile_AllLayers, 0), 3u);
  EXPECT_EQ(to.NumberOfPLines(qjfile_AllLayers, 0), 2u);
  EXPECT_EQ(to.NumberOfLabels(Layer(to, L"Lines")), 1u);
  EXPECT_EQ(clipboard.NumberOfPoints(qjfile_AllLayers, 0), 0u);
  EXPECT_EQ(clipboard.NumberOfPLines(qjfile_AllLayers, 0), 0u);
  EXPECT_FALSE(Enabled(target, kPaste));
  EXPECT_EQ(UndoText(target), L"&Undo adding points/linework\tCtrl+Z");
  Undo(target);
  EXPECT_EQ(Project(target).NumberOfPoints(qjfile_AllLayers, 0), 0u);
  // The source keeps what it had: a copy deletes nothing.
  EXPECT_EQ(from.NumberOfPoints(qjfile_AllLayers, 0), 3u);
}

// Pasted points on a layer labelled with its cut to the current TIN have that cut as soon as they
// are added, not the text of a point off the surface until something works the cuts out again.
TEST_F(QJ3PlanViewEditTest, PastedPointsHaveTheirCutToTheTinAtOnce)
{
  CQJ3PlanView* source = Open(WriteSiteProject("site.qj3", L"Site"));
  ASSERT_NE(source, nullptr);
  CQJ3File& from = Project(source);
  // Off the TIN's diagonal, inside one triangle.
  CGeoPoint position(geo_nee{30, 70, 5});
  from.AddPointBasic(L"P1", L"", position, Layer(from, L"Survey"), qjfile_PtGrid, 0, 0);
  from.SelectPoint(Layer(from, L"Survey"), 3, qjfile_MainSelection);
  Command(source, kCopy);
  ASSERT_EQ(clipboard.NumberOfPoints(qjfile_AllLayers, 0), 1u);

  CQJ3PlanView* target = Open(WriteSiteProject("other.qj3", L"Other"));
  ASSERT_NE(target, nullptr);
  CQJ3File& to = Project(target);
  const std::uint16_t survey = Layer(to, L"Survey");
  to.SetLayerState(survey, to.LayerState(survey) | qjfile_LayerTinCut);
  to.RecalcPointSurfaceCuts(nullptr);
  ASSERT_TRUE(Enabled(target, kPaste));
  Command(target, kPaste);
  ASSERT_EQ(to.NumberOfPoints(survey, 0), 4u);
  ASSERT_EQ(CString(to.PointName(survey, 3)), L"P1");
  // 5 m below the TIN at 10 m.
  EXPECT_DOUBLE_EQ(to.PointSurfaceCut(survey, 3), -5.0);
}

// A copy leaves the selection as it was: the copied label stays marked selected, so a second
// rectangle over it, with Ctrl held, does not take it into the selection again, and the next copy and paste
// bring one label, not two.
TEST_F(QJ3PlanViewEditTest, CopyKeepsTheCopiedLabelSelected)
{
  CQJ3PlanView* source = Open(WriteSiteProject("site.qj3", L"Site"));
  ASSERT_NE(source, nullptr);
  CQJ3File& from = Project(source);
  const std::uint16_t lines = Layer(from, L"Lines");
  Drag(source, 35, 35, 65, 65); // around the label and the open polyline
  ASSERT_EQ(from.TotalNumberSelectedLabels(), 1u);
  Command(source, kCopy);
  EXPECT_NE(from.LabelFlags(lines, 0) & qjfile_LbSelected, 0) << "still drawn selected";
  Drag(source, 35, 35, 65, 65, MK_CONTROL); // the same again, added to the selection
  EXPECT_EQ(from.TotalNumberSelectedLabels(), 1u);
  EXPECT_EQ(from.TotalNumberSelectedPLines(), 1u);
  Command(source, kCopy);
  EXPECT_EQ(clipboard.NumberOfLabels(qjfile_AllLayers), 1u);

  CQJ3File empty;
  empty.SetName(CString(L"Other"));
  ASSERT_TRUE(empty.Write(Wide(Folder() / "other.qj3"), nullptr));
  CQJ3PlanView* target = Open(Folder() / "other.qj3");
  ASSERT_NE(target, nullptr);
  ASSERT_TRUE(Enabled(target, kPaste)) << "the label came with the open polyline around it";
  Command(target, kPaste);
  EXPECT_EQ(Project(target).NumberOfLabels(qjfile_AllLayers), 1u);
}

// A cut with control points selected asks first: Cancel changes nothing, No deletes everything
// but the control points, Yes the control points too. Control points are never copied by a cut.
TEST_F(QJ3PlanViewEditTest, CutAsksBeforeDeletingControlPoints)
{
  const struct {
    int reply;
    bool deletes;
    int controlPointsLeft;
  } cases[] = {{IDCANCEL, false, 3}, {IDNO, true, 3}, {IDYES, true, 2}};
  for (const auto& c : cases) {
    CQJ3PlanView* view = Open(WriteSiteProject("site.qj3", L"Site"));
    ASSERT_NE(view, nullptr);
    CQJ3File& p = Project(view);
    SelectFirstPoint(p);
    SelectSquare(p);
    p.SelectLabel(Layer(p, L"Lines"), 0);
    p.SelectControlPoint(1);
    p.CurrentTin()->SelectedTriangles().push_back(1);
    clipboard.Reset();
    Answer(c.reply);
    asked.clear();
    Command(view, kCut);
    ASSERT_EQ(asked.size(), 1u) << c.reply;
    EXPECT_EQ(asked[0], L"Confirm deletion of control points ?");
    EXPECT_EQ(p.NumberOfPoints(qjfile_AllLayers, 0), c.deletes ? 2u : 3u) << c.reply;
    EXPECT_EQ(p.NumberOfPLines(qjfile_AllLayers, 0), c.deletes ? 1u : 2u) << c.reply;
    EXPECT_EQ(p.NumberOfLabels(Layer(p, L"Lines")), c.deletes ? 0u : 1u) << c.reply;
    EXPECT_EQ(p.Transformation().NumberOfPoints(), c.controlPointsLeft) << c.reply;
    EXPECT_EQ(clipboard.NumberOfPoints(qjfile_AllLayers, 0), c.deletes ? 1u : 0u) << c.reply;
    EXPECT_EQ(clipboard.Transformation().NumberOfPoints(), 0) << c.reply;
    if (c.deletes) {
      EXPECT_EQ(UndoText(view), L"&Undo delete entities\tCtrl+Z");
      Undo(view);
      EXPECT_EQ(Project(view).NumberOfPoints(qjfile_AllLayers, 0), 3u) << c.reply;
      EXPECT_EQ(Project(view).Transformation().NumberOfPoints(), 3) << c.reply;
    }
    AfxGetDocManager()->CloseAllDocuments(TRUE);
    PumpMessages();
  }
}

// Selected triangles alone: the cut deletes them and copies nothing.
TEST_F(QJ3PlanViewEditTest, CutOfTrianglesAloneDeletesThemAndCopiesNothing)
{
  CQJ3PlanView* view = Open(WriteSiteProject("site.qj3", L"Site"));
  ASSERT_NE(view, nullptr);
  CGeoTIN* tin = Project(view).CurrentTin();
  tin->SelectedTriangles().push_back(0);
  asked.clear();
  Answer(IDOK);
  Command(view, kCut);
  EXPECT_TRUE(asked.empty());
  EXPECT_TRUE(Project(view).CurrentTin()->SelectedTriangles().empty());
  EXPECT_EQ(Project(view).NumberOfSelectedTriIndices(), 0u);
  EXPECT_LT(Project(view).CurrentTin()->NumberOfTriangles(), 2u);
  EXPECT_EQ(clipboard.NumberOfPoints(qjfile_AllLayers, 0), 0u);
  EXPECT_EQ(clipboard.NumberOfPLines(qjfile_AllLayers, 0), 0u);
  EXPECT_EQ(Project(view).NumberOfPoints(qjfile_AllLayers, 0), 3u);
}

// The survey points labelled with their cuts to the TIN: once the cut has deleted the triangles
// under them they have no cut to it.
TEST_F(QJ3PlanViewEditTest, CutOfTheTrianglesUnderPointsTakesTheirCutsToTheTin)
{
  CQJ3PlanView* view = Open(WriteSiteProject("site.qj3", L"Site"));
  ASSERT_NE(view, nullptr);
  CQJ3File& p = Project(view);
  const std::uint16_t survey = Layer(p, L"Survey");
  p.SetLayerState(survey, p.LayerState(survey) | qjfile_LayerTinCut);
  // Off the TIN's diagonal, inside one triangle and then inside the other.
  for (const geo_nee& at : {geo_nee{30, 70, 5}, geo_nee{70, 30, 5}}) {
    CGeoPoint position(at);
    p.AddPointBasic(L"", L"", position, survey, qjfile_PtGrid, 0, 0);
  }
  const std::uint32_t inside[] = {3, 4};
  p.RecalcPointSurfaceCuts(nullptr);
  for (std::uint32_t point : inside)
    ASSERT_DOUBLE_EQ(p.PointSurfaceCut(survey, point), -5.0) << point;
  p.CurrentTin()->SelectedTriangles().push_back(0);
  p.CurrentTin()->SelectedTriangles().push_back(1);
  Answer(IDOK);
  Command(view, kCut);
  for (std::uint32_t t = 0; t < Project(view).CurrentTin()->NumberOfTriangles(); ++t)
    ASSERT_TRUE(Project(view).CurrentTin()->NthTriangle(t)->flags & GEOTIN_TRI_DELETED) << t;
  for (std::uint32_t point : inside)
    EXPECT_EQ(Project(view).PointSurfaceCut(survey, point), GEO_UNSET) << point;
}

// Delete points removes the selected points only, and clears the drawn rectangle.
TEST_F(QJ3PlanViewEditTest, DeletePointsRemovesTheSelectedPoints)
{
  CQJ3PlanView* view = Open(WriteSiteProject("site.qj3", L"Site"));
  ASSERT_NE(view, nullptr);
  Drag(view, 85, 5, 95, 15); // over nothing
  CQJ3File& p = Project(view);
  SelectFirstPoint(p);
  p.SelectPoint(Layer(p, L"Survey"), 2, qjfile_MainSelection);
  ASSERT_TRUE(Enabled(view, kDeletePoints));
  Command(view, kDeletePoints);
  EXPECT_EQ(p.NumberOfPoints(qjfile_AllLayers, 0), 1u);
  EXPECT_EQ(CString(p.PointName(Layer(p, L"Survey"), 0)), L"S2");
  EXPECT_EQ(p.NumberOfPLines(qjfile_AllLayers, 0), 2u);
  EXPECT_TRUE(view->SelectionBoundary().empty()) << "the rectangle is cleared";
  EXPECT_EQ(UndoText(view), L"&Undo delete entities\tCtrl+Z");
}

// The clip in pan mode has no boundary: nothing changes and nothing is said. A rectangle over
// the TIN adds a TIN named by the date and time, makes it current and renews the TIN caches.
TEST_F(QJ3PlanViewEditTest, ClipToTheSelectionRectangleAddsACurrentTin)
{
  CQJ3PlanView* view = Open(WriteSiteProject("site.qj3", L"Site"));
  ASSERT_NE(view, nullptr);
  view->SetCursorMode(planview_Pan);
  asked.clear();
  Answer(IDOK);
  Command(view, kClip);
  EXPECT_EQ(Project(view).NumberOfTins(), 1u);
  EXPECT_TRUE(asked.empty());

  view->SetCursorMode(planview_Select);
  Drag(view, 20, 20, 60, 50);
  const std::vector<geo_nee> boundary = view->SelectionBoundary();
  ASSERT_EQ(boundary.size(), 4u);
  const std::uint64_t rebuilds = view->IteratorRebuilds();
  Command(view, kClip);
  CQJ3File& p = Project(view);
  ASSERT_EQ(p.NumberOfTins(), 2u) << (asked.empty() ? std::wstring() : asked[0]);
  EXPECT_EQ(p.CurrentTinIndex(), 1u);
  EXPECT_FALSE(p.CurrentTin()->Name().IsEmpty());
  EXPECT_GT(p.CurrentTin()->NumberOfTriangles(), 0u);
  EXPECT_GT(view->IteratorRebuilds(), rebuilds) << "hint 0x10000 renews the surfaces";
  EXPECT_EQ(UndoText(view), L"&Undo TIN generation\tCtrl+Z");
  Undo(view);
  EXPECT_EQ(Project(view).NumberOfTins(), 1u);
}

// The plane boundary from the drawn polygon, from the selected closed polyline, and removed.
TEST_F(QJ3PlanViewEditTest, PlaneBoundaryFollowsThePolygonOrThePolyline)
{
  CQJ3PlanView* view = Open(WriteSiteProject("site.qj3", L"Site"));
  ASSERT_NE(view, nullptr);
  AddPlane(Project(view));
  EXPECT_FALSE(Enabled(view, kPlaneBySelection)) << "select mode";
  EXPECT_FALSE(Enabled(view, kPlaneRemove)) << "no perimeter yet";
  view->SetCursorMode(planview_Polygon);
  for (const auto& [e, n] : {std::pair{10.0, 10.0}, {50.0, 10.0}, {50.0, 40.0}, {10.0, 10.0}}) {
    int x = 0, y = 0;
    view->WorldToWindow(e, n, x, y);
    view->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  }
  ASSERT_TRUE(Enabled(view, kPlaneBySelection));
  Command(view, kPlaneBySelection);
  CGeoPlane* plane = Project(view).CurrentPlane();
  ASSERT_EQ(plane->Perimeter().size(), 3u) << "the closing vertex is left out";
  EXPECT_EQ(UndoText(view), L"&Undo plane boundary\tCtrl+Z");

  // The closed polygon selected what lies inside it; the square alone is selected now.
  Project(view).ClearSelection(0xFFFE, qjfile_MainSelection);
  SelectSquare(Project(view));
  ASSERT_TRUE(Enabled(view, kPlaneByPolyline));
  Command(view, kPlaneByPolyline);
  plane = Project(view).CurrentPlane();
  ASSERT_EQ(plane->Perimeter().size(), 4u);
  geo_nee first{};
  plane->Perimeter()[0].GetGrid(first);
  EXPECT_DOUBLE_EQ(first.north, 70.0);
  EXPECT_DOUBLE_EQ(first.elev, 1.0);

  ASSERT_TRUE(Enabled(view, kPlaneRemove));
  Command(view, kPlaneRemove);
  EXPECT_TRUE(Project(view).CurrentPlane()->Perimeter().empty());
  Undo(view);
  EXPECT_EQ(Project(view).CurrentPlane()->Perimeter().size(), 4u);
}

// Entity information opens the information frame on this document, the report shown.
TEST_F(QJ3PlanViewEditTest, EntityInfoOpensTheInformationWindow)
{
  CQJ3PlanView* view = Open(WriteSiteProject("site.qj3", L"Site"));
  ASSERT_NE(view, nullptr);
  SelectFirstPoint(Project(view));
  Command(view, kInfo);
  CQJ3InfoView* info = nullptr;
  CDocument* doc = view->GetDocument();
  for (POSITION pos = doc->GetFirstViewPosition(); pos;)
    if (auto* v = dynamic_cast<CQJ3InfoView*>(doc->GetNextView(pos)))
      info = v;
  ASSERT_NE(info, nullptr);
  CString text;
  info->GetWindowText(text);
  EXPECT_NE(text.Find(L"S1"), -1) << text.GetString();
  info->GetParentFrame()->DestroyWindow();
}

// Printing prepares one page and asks with the print dialog (the preview does not ask); a
// preparation that fails in print preview says why, one that fails or is cancelled when
// printing leaves that to the print dialog.
TEST_F(QJ3PlanViewEditTest, PrintingPreparesOnePageAndReportsAFailedPreview)
{
  CQJ3PlanView* view = Open(WriteSiteProject("site.qj3", L"Site"));
  ASSERT_NE(view, nullptr);
  const struct {
    bool preview, printer;
    int answer; // the print dialog's answer; 0: no print dialog
    bool prepared, message;
  } cases[] = {{false, true, IDOK, true, false},
               {false, true, IDCANCEL, false, false},
               {true, true, 0, true, false},
               {true, false, 0, false, true},
               {false, false, 0, false, false}};
  for (const auto& c : cases) {
    CPrintInfo info;
    info.m_bPreview = c.preview;
    if (!c.printer)
      info.m_pPD.reset();
    asked.clear();
    Answer(IDOK);
    bool dialogShown = false;
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    if (c.answer)
      script.Run({velmora::test::AnswerPrintDialog(c.answer, &dialogShown)});
    EXPECT_EQ(view->OnPreparePrinting(&info) != FALSE, c.prepared) << c.preview << c.printer << c.answer;
    script.Stop();
    EXPECT_EQ(dialogShown, c.answer != 0) << c.preview << c.printer << c.answer;
    EXPECT_EQ(info.GetMaxPage(), 1u);
    EXPECT_EQ(info.m_nNumPreviewPages, 1u);
    ASSERT_EQ(asked.size(), c.message ? 1u : 0u) << c.preview << c.printer;
    if (c.message) {
      EXPECT_EQ(asked[0],
                L"Windows cannot print due to a problem with the current printer setup.\nTry one or more of "
                L"the following:\n* Check the printer by printing a test page from Windows.\n* Make sure "
                L"the printer is turned on and online.");
    }
  }
}

// Select all selects everything visible and ends the rotated-grid tool first.
TEST_F(QJ3PlanViewEditTest, SelectAllEndsTheRotatedGridTool)
{
  CQJ3PlanView* view = Open(WriteSiteProject("site.qj3", L"Site"));
  ASSERT_NE(view, nullptr);
  view->SetCursorMode(planview_RotatedRect);
  view->m_mouseState = toolGridRotated;
  Command(view, kSelectAll);
  EXPECT_FALSE(view->RotatedGridActive());
  EXPECT_EQ(view->m_mouseState, 0);
  EXPECT_EQ(Project(view).TotalNumberSelectedPoints(), 3u);
  EXPECT_EQ(Project(view).TotalNumberSelectedPLines(), 2u);
}

} // namespace

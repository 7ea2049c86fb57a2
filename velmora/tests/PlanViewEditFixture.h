// The project plan view in the program's main frame on a headless screen, on the test clock, with
// a clipboard project of the test's own and message boxes answered as the test says; a site
// project with points, linework, a label, control points and a TIN.
#pragma once

#include "velmora/QJ3Doc.h"
#include "velmora/tests/ControlPointFixture.h"
#include "velmora/tests/PlanViewFixture.h"
#include "velmora/views/QJ3PlanView.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace velmora::test {

class PlanEditFixture : public PlanViewFixture {
protected:
  void SetUp() override
  {
    PlanViewFixture::SetUp();
    CQJ3PlanView::s_clipboardForTests = &clipboard;
  }
  void TearDown() override
  {
    PlanViewFixture::TearDown();
    CQJ3PlanView::s_clipboardForTests = nullptr;
  }
  // Opens the project file and answers its plan view, showing the 100 m square of the site at
  // 5 pixels per metre (the control points far away leave the extents too wide to aim at).
  CQJ3PlanView* Open(const std::filesystem::path& file)
  {
    CDocument* doc = AfxGetDocManager()->OpenDocumentFile(Wide(file));
    if (!doc)
      return nullptr;
    PumpMessages();
    POSITION pos = doc->GetFirstViewPosition();
    auto* view = dynamic_cast<CQJ3PlanView*>(doc->GetNextView(pos));
    if (view)
      view->SetView(geo_nee{50, 50, 0}, 5.0, 0);
    return view;
  }
  static CQJ3File& Project(CQJ3PlanView* view) { return view->GetDocument()->ProjectFile(); }
  // Message boxes from now on answer `reply`; their texts are kept in asked.
  void Answer(int reply)
  {
    platform::mfc::SetMessageBoxHook([this, reply](HWND, LPCWSTR text, LPCWSTR, UINT) {
      asked.emplace_back(text ? text : L"");
      return reply;
    });
  }
  static bool Enabled(CQJ3PlanView* view, UINT id)
  {
    RecordingCmdUI ui;
    ui.m_nID = id;
    ui.DoUpdate(view, TRUE);
    return ui.enabled;
  }
  static void Command(CQJ3PlanView* view, UINT id)
  {
    view->SendMessage(WM_COMMAND, id, 0);
    PumpMessages();
  }
  // The text of the document's Undo item now.
  static CString UndoText(CQJ3PlanView* view)
  {
    RecordingCmdUI ui;
    ui.m_nID = ID_EDIT_UNDO;
    ui.DoUpdate(view->GetDocument(), TRUE);
    return ui.text;
  }
  static void Undo(CQJ3PlanView* view)
  {
    view->GetDocument()->OnCmdMsg(ID_EDIT_UNDO, CN_COMMAND, nullptr, nullptr);
    PumpMessages();
  }
  // The mouse at a world position (east, north) of the view.
  static void MoveTo(CQJ3PlanView* view, double east, double north, WPARAM keys = 0)
  {
    int x = 0, y = 0;
    view->WorldToWindow(east, north, x, y);
    view->SendMessage(WM_MOUSEMOVE, keys, MAKELPARAM(x, y));
  }
  // A left-button press at one world position and its release at another, with `keys` held
  // (MK_CONTROL adds to the selection).
  static void Drag(CQJ3PlanView* view, double e1, double n1, double e2, double n2, WPARAM keys = 0)
  {
    MoveTo(view, e1, n1, keys);
    int x = 0, y = 0;
    view->WorldToWindow(e1, n1, x, y);
    view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | keys, MAKELPARAM(x, y));
    MoveTo(view, e2, n2, MK_LBUTTON | keys);
    view->WorldToWindow(e2, n2, x, y);
    view->SendMessage(WM_LBUTTONUP, keys, MAKELPARAM(x, y));
  }

  // The project "name": layer "Survey" with points S1-S3 at (10, 10), (20, 20), (30, 30);
  // layer "Lines" with an open polyline of three vertices (polyline 0), a closed 10 m square
  // (polyline 1) and a label; the 100 m square TIN (current, visible); three control points.
  std::filesystem::path WriteSiteProject(const char* file, const wchar_t* name)
  {
    CQJ3File project;
    project.SetName(CString(name));
    const std::uint16_t survey = project.CreateNewLayer(L"Survey", 1, L"S1", L"");
    for (int i = 1; i <= 3; ++i) {
      CGeoPoint at(geo_nee{10.0 * i, 10.0 * i, 5});
      project.AddPointBasic((L"S" + std::to_wstring(i)).c_str(), L"", at, survey, 0, 0, 0);
    }
    const std::uint16_t lines = project.CreateNewLayer(L"Lines", 2, L"L1", L"");
    const std::uint16_t open = project.CreateNewPLine(lines, 0, 0, 0);
    for (const geo_nee& v : {geo_nee{40, 40, 1}, geo_nee{40, 60, 1}, geo_nee{60, 60, 1}})
      project.AddPLineVertex(lines, open, v, 0);
    const std::uint16_t square = project.CreateNewPLine(lines, 0, 0, 0);
    for (const geo_nee& v : {geo_nee{70, 70, 1}, geo_nee{70, 80, 1}, geo_nee{80, 80, 1}, geo_nee{80, 70, 1}})
      project.AddPLineVertex(lines, square, v, 0);
    project.ClosePLine(lines, square);
    project.AddLabel(L"Gate", lines, geo_nee{50, 50, 0}, 1.0, 0.0, 0, 0);
    CalibrateAround52North(project.Transformation(), L"C");
    auto* tin = new CGeoTIN;
    const double corners[] = {0, 0, 10, 100, 0, 10, 100, 100, 10, 0, 100, 10};
    const int triangles[] = {0, 1, 2, 0, 2, 3};
    tin->SetBasicTINData(corners, 4, triangles, 2, nullptr);
    tin->SetName(L"Ground");
    project.AddTin(tin, 0xFFFF, 0x100, 0, 0);
    project.SetCurrentTinIndex(0);
    const std::filesystem::path path = Folder() / file;
    EXPECT_TRUE(project.Write(Wide(path), nullptr));
    return path;
  }
  static std::uint16_t Layer(const CQJ3File& project, const wchar_t* name)
  {
    for (std::uint16_t i = 0; i < project.NumberOfLayers(); ++i)
      if (CString(project.LayerName(i)) == name)
        return i;
    ADD_FAILURE() << "no layer";
    return 0;
  }

  CQJ3File clipboard;
  std::vector<std::wstring> asked;

private:
};

} // namespace velmora::test

// The information view's report of the selected entities, and the plan frame that closes a
// print preview of its view instead of itself.
#include "velmora/views/QJ3InfoView.h"

#include "pemrin/QuantityUnits.h"
#include "platform/gui/CommDlg.h"
#include "project/QJ3File.h"
#include "testsupport/ModalScript.h"
#include "testsupport/WaitFor.h"
#include "velmora/DocTemplates.h"
#include "velmora/MainFrame.h"
#include "velmora/QJ3Doc.h"
#include "velmora/tests/FrameTestSupport.h"
#include "velmora/views/QJ3PlanFrame.h"
#include "velmora/views/QJ3PlanView.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

using velmora::test::PumpMessages;

class InfoApp : public CWinAppEx {
public:
  InfoApp() : CWinAppEx(TRUE) {}
};

// The report needs the program's string table, which the frame fixture's resources hold.
class QJ3InfoViewTest : public velmora::test::FrameFixture {
protected:
  std::unique_ptr<CWinAppEx> MakeApp() override { return std::make_unique<InfoApp>(); }
  CQuantityUnits& Units() { return *CQuantityUnits::Instance(); }
  // The information window over the document, as the program opens it; its view.
  CQJ3InfoView* OpenInfoView(CDocument* doc, CFrameWnd*& infoFrame)
  {
    infoFrame = new CQJ3InfoFrame;
    CCreateContext context;
    context.m_pCurrentDoc = doc;
    context.m_pNewViewClass = RUNTIME_CLASS(CQJ3InfoView);
    if (!infoFrame->Create(nullptr, L"Info", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300), nullptr, nullptr, 0,
                           &context))
      return nullptr;
    infoFrame->InitialUpdateFrame(doc, TRUE);
    return dynamic_cast<CQJ3InfoView*>(infoFrame->GetActiveView());
  }
};

TEST_F(QJ3InfoViewTest, WithNothingSelectedTheReportIsOneLine)
{
  CQJ3File project;
  EXPECT_EQ(CQJ3InfoView::BuildReport(project, Units()), L"Selected entities\r\n\t");
}

// A polyline's line gives its layer and vertex count; a straight vertex ends after its three
// coordinates, a bulged one with its radius and "Right" (negative bulge) or "Left".
TEST_F(QJ3InfoViewTest, BulgedVerticesEndWithTheirCurveDirection)
{
  CQJ3File project;
  const std::uint16_t layer = project.CreateNewLayer(L"Kerb", 1, L"1", L"");
  const std::uint16_t pline = project.CreateNewPLine(layer, 0, 0, 0);
  project.AddPLineVertex(layer, pline, geo_nee{100, 200, 5}, 0.0);
  project.AddPLineVertex(layer, pline, geo_nee{100, 210, 5}, -0.5);
  project.AddPLineVertex(layer, pline, geo_nee{110, 210, 5}, 0.5);
  project.AddPLineVertex(layer, pline, geo_nee{120, 210, 5}, 0.0);
  project.SelectPLine(layer, pline);
  const std::wstring report(CQJ3InfoView::BuildReport(project, Units()));
  const std::wstring head = L"Selected entities\r\n\tPolylines (layer, # vertices)\r\n\tKerb, 4\r\n\t\t"
                            L"Vertices (coords, curve radius, curve direction)\r\n\t\t";
  ASSERT_EQ(report.substr(0, head.size()), head) << report;
  std::vector<std::wstring> lines;
  for (size_t from = head.size(); from < report.size();) {
    const size_t end = report.find(L"\r\n\t\t", from);
    if (end == std::wstring::npos)
      break;
    lines.push_back(report.substr(from, end - from));
    from = end + 4;
  }
  ASSERT_EQ(lines.size(), 4u) << report;
  auto commas = [](const std::wstring& s) { return std::count(s.begin(), s.end(), L','); };
  EXPECT_EQ(commas(lines[0]), 2) << lines[0];
  EXPECT_EQ(lines[1].substr(lines[1].size() - 7), L", Right") << lines[1];
  EXPECT_EQ(commas(lines[1]), 4) << lines[1];
  EXPECT_EQ(lines[2].substr(lines[2].size() - 6), L", Left") << lines[2];
  EXPECT_EQ(commas(lines[3]), 2) << lines[3];
  EXPECT_EQ(report.substr(report.size() - 5), L"\t\t\r\n\t");
}

// The report saved as a text file holds the window's text.
TEST_F(QJ3InfoViewTest, TheReportSavesAsText)
{
  CDocument* doc = AfxGetDocManager()->OpenDocumentFile(Wide(WriteTinProject("site.qj3")));
  ASSERT_NE(doc, nullptr);
  CFrameWnd* infoFrame = nullptr;
  CQJ3InfoView* view = OpenInfoView(doc, infoFrame);
  ASSERT_NE(view, nullptr);
  CString text;
  view->GetWindowText(text);
  EXPECT_EQ(text, L"Selected entities\r\n\t");
  const auto file = Folder() / "report.txt";
  ASSERT_TRUE(view->SaveReport(Wide(file)));
  std::ifstream in(file, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()),
            "Selected entities\r\n\t");
  infoFrame->DestroyWindow();
}

// A project whose folder and name hold letters beyond ASCII: Save As offers the project's name,
// and the report is written to the chosen file.
TEST_F(QJ3InfoViewTest, TheReportOfAProjectNamedBeyondASCIISavesAsText)
{
  ASSERT_TRUE(std::filesystem::create_directory(Folder() / "Baustelle M\u00fcller"));
  CDocument* doc =
      AfxGetDocManager()->OpenDocumentFile(Wide(WriteTinProject("Baustelle M\u00fcller/Stra\u00dfe.qj3")));
  ASSERT_NE(doc, nullptr);
  CFrameWnd* infoFrame = nullptr;
  CQJ3InfoView* view = OpenInfoView(doc, infoFrame);
  ASSERT_NE(view, nullptr);
  const auto target = Folder() / "report.txt";
  std::wstring offered;
  testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
  script.Run({[&offered, typed = Wide(target)] {
    HWND dialog = ::GetActiveWindow();
    wchar_t name[MAX_PATH] = {};
    ::GetDlgItemTextW(dialog, platform::gui::kFileNameEditId, name, MAX_PATH);
    offered = name;
    ::SetDlgItemTextW(dialog, platform::gui::kFileNameEditId, typed);
    ::SendMessageW(dialog, WM_COMMAND, IDOK, 0);
  }});
  EXPECT_NO_THROW(view->SendMessage(WM_COMMAND, ID_FILE_SAVE_AS, 0));
  EXPECT_TRUE(script.Done() && !script.GaveUp());
  script.Stop();
  PumpMessages();
  EXPECT_EQ(offered, L"Stra\u00dfe");
  std::ifstream in(target, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()),
            "Selected entities\r\n\t");
  infoFrame->DestroyWindow();
}

// Close while the plan view shows its print preview ends the preview; the frame stays. A second
// Close closes the frame.
TEST_F(QJ3InfoViewTest, CloseInPrintPreviewEndsOnlyThePreview)
{
  CDocument* doc = AfxGetDocManager()->OpenDocumentFile(Wide(WriteTinProject("site.qj3")));
  ASSERT_NE(doc, nullptr);
  PumpMessages();
  auto* child = dynamic_cast<CQJ3PlanFrame*>(frame->MDIGetActive());
  ASSERT_NE(child, nullptr);
  CView* view = child->GetActiveView();
  ASSERT_NE(dynamic_cast<CQJ3PlanView*>(view), nullptr);
  ::setenv("VELMORA_PRINT_PDF", (Folder() / "preview.pdf").c_str(), 1);
  view->OnFilePrintPreview();
  ::unsetenv("VELMORA_PRINT_PDF");
  HWND preview = platform::mfc::PrintPreviewWindowOf(view);
  ASSERT_NE(preview, nullptr);
  const HWND childWindow = child->m_hWnd;
  child->SendMessage(WM_CLOSE);
  PumpMessages();
  EXPECT_FALSE(::IsWindow(preview));
  EXPECT_TRUE(::IsWindow(childWindow));
  child->SendMessage(WM_CLOSE);
  PumpMessages();
  EXPECT_FALSE(::IsWindow(childWindow));
}

} // namespace

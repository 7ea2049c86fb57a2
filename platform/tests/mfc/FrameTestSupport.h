// Shared pieces of the frame, document and view tests: an application with an MDI main
// frame, two document types (".dmo" and ".txt") whose documents keep their file's text, and
// views that count what reaches them.
#pragma once

#include "platform/gui/Input.h"
#include "platform/mfc/Afx.h"
#include "platform/mfc/FrameClasses.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace frametest {

constexpr UINT kDemoTemplateId = 3001;
constexpr UINT kTextTemplateId = 3002;
constexpr UINT ID_VIEW_CMD = 41001;
constexpr UINT ID_DOC_CMD = 41002;
constexpr UINT ID_CHILD_CMD = 41003;
constexpr UINT ID_MAIN_CMD = 41004;
constexpr UINT ID_SHARED_CMD = 41005;
constexpr UINT ID_UNHANDLED_CMD = 41006;

// Who received the commands, in order.
std::vector<std::string>& Received();
int& LiveDocuments();

class CTextDoc : public CDocument {
  DECLARE_DYNCREATE(CTextDoc)
public:
  CTextDoc() { ++LiveDocuments(); }
  ~CTextDoc() override { --LiveDocuments(); }
  BOOL OnOpenDocument(LPCTSTR path) override;
  BOOL OnSaveDocument(LPCTSTR path) override;
  std::string text;

protected:
  void OnDocCmd() { Received().push_back("doc"); }
  void OnSharedCmd() { Received().push_back("doc-shared"); }
  DECLARE_MESSAGE_MAP()
};

class CDemoDoc : public CTextDoc {
  DECLARE_DYNCREATE(CDemoDoc)
};

class CCountingView : public CView {
  DECLARE_DYNCREATE(CCountingView)
public:
  void OnDraw(CDC* pDC) override;
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
  void OnInitialUpdate() override;
  int updates = 0;
  int initialUpdates = 0;
  int draws = 0;

protected:
  void OnViewCmd() { Received().push_back("view"); }
  void OnSharedCmd() { Received().push_back("view-shared"); }
  void OnUpdateViewCmd(CCmdUI* pCmdUI) { pCmdUI->SetCheck(1); }
  DECLARE_MESSAGE_MAP()
};

class CChildFrame : public CMDIChildWnd {
  DECLARE_DYNCREATE(CChildFrame)
protected:
  void OnChildCmd() { Received().push_back("child"); }
  DECLARE_MESSAGE_MAP()
};

class CMainFrame : public CMDIFrameWnd {
  DECLARE_DYNCREATE(CMainFrame)
protected:
  void OnMainCmd() { Received().push_back("main"); }
  DECLARE_MESSAGE_MAP()
};

// Delivers every queued message the way the application's loop does.
void Pump();
std::wstring WriteFile(const std::filesystem::path& path, const std::string& text);
std::string ReadFile(const std::filesystem::path& path);

// An application with an MDI main frame (menu with File and Window pop-ups) and the two
// templates, in a fresh temporary folder. Message boxes answer `answer` and are recorded.
class AppFixture : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;
  CDocument* Open(const std::string& name, const std::string& text = "content");
  std::vector<HWND> Children() const;

  std::unique_ptr<CWinApp> app;
  CMainFrame* main = nullptr;
  HMENU menuBar = nullptr; // the frame's menu bar, made by SetUp
  CMultiDocTemplate* demoTemplate = nullptr;
  CMultiDocTemplate* textTemplate = nullptr;
  std::filesystem::path dir;
  std::vector<std::wstring> prompts;
  int answer = IDNO;
};

} // namespace frametest

// The main frame of the program loaded from its resources on a headless screen, with an
// application object, the design-file templates registered and the project fixture's private
// registry, temporary folder and message boxes; and a project file whose current TIN is a 100 m
// square split in two.
#pragma once

#include "project/QJ3File.h"
#include "tessam/GeoTIN.h"
#include "velmora/DocTemplates.h"
#include "velmora/MainFrame.h"
#include "velmora/resources/VelmoraResource.h"
#include "velmora/tests/QJ3DocTestSupport.h"

#include <filesystem>
#include <memory>

namespace platform::gui {
void UseHeadlessDisplay(int width, int height);
void ComposeScreen();
} // namespace platform::gui

namespace velmora::test {

// Serves the thread's queue until it is empty.
inline void PumpMessages()
{
  MSG m;
  while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&m);
    ::DispatchMessageW(&m);
  }
}

class FrameFixture : public DocFixture {
protected:
  // The application object of the test.
  virtual std::unique_ptr<CWinAppEx> MakeApp() = 0;

  void SetUp() override
  {
    DocFixture::SetUp();
    platform::gui::UseHeadlessDisplay(1200, 900);
    app = MakeApp();
    frame = new CMainFrame;
    ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE));
    app->m_pMainWnd = frame;
    frame->MoveWindow(0, 0, 1200, 900);
    frame->ShowWindow(SW_SHOW);
    RegisterDocTemplates();
    PumpMessages();
  }
  void TearDown() override
  {
    AfxGetDocManager()->CloseAllDocuments(TRUE);
    PumpMessages();
    if (::IsWindow(frame->m_hWnd))
      frame->DestroyWindow();
    app->m_pMainWnd = nullptr;
    AfxDeleteDocManager();
    app.reset();
    PumpMessages();
    DocFixture::TearDown();
  }
  // A project file whose current TIN is a 100 m square split in two.
  std::filesystem::path WriteTinProject(const char* name)
  {
    CQJ3File project;
    auto* tin = new CGeoTIN;
    const double corners[] = {0, 0, 10, 100, 0, 10, 100, 100, 10, 0, 100, 10};
    const int triangles[] = {0, 1, 2, 0, 2, 3};
    tin->SetBasicTINData(corners, 4, triangles, 2, nullptr);
    project.AddTin(tin, 0xFFFF, 0x100, 0, 0);
    project.SetCurrentTinIndex(0);
    const std::filesystem::path file = Folder() / name;
    EXPECT_TRUE(project.Write(Wide(file), nullptr));
    return file;
  }

  std::unique_ptr<CWinAppEx> app;
  CMainFrame* frame = nullptr;
};

} // namespace velmora::test

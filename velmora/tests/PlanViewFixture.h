// The project plan view in the program's main frame on a headless screen, on the test clock (the
// redraw timer's period is an hour: the tests deliver its ticks with Tick), with the helpers the
// plan view's command tests share: opening a project, sending a command, reading an update handler.
#pragma once

#include "project/QJ3File.h"
#include "tessam/GeoTIN.h"
#include "velmora/tests/FrameTestSupport.h"
#include "velmora/views/QJ3PlanView.h"

#include <filesystem>
#include <memory>

namespace velmora::test {

// What a command's update handler leaves.
struct RecordedCmdUI : CCmdUI {
  BOOL enabled = FALSE;
  int checked = -1;
  void Enable(BOOL on) override { enabled = on; }
  void SetCheck(int check) override { checked = check; }
};

// A TIN over the square from (east, north) with side `side`, flat at elevation z: two triangles.
inline CGeoTIN* SquareTin(double east, double north, double side, double z)
{
  auto* tin = new CGeoTIN;
  const double corners[] = {east,        north,        z, east + side, north,        z,
                            east + side, north + side, z, east,        north + side, z};
  const int triangles[] = {0, 1, 2, 0, 2, 3};
  tin->SetBasicTINData(corners, 4, triangles, 2, nullptr);
  return tin;
}

class PlanViewFixture : public FrameFixture {
protected:
  class App : public CWinAppEx {
  public:
    App() : CWinAppEx(TRUE) {}
  };
  std::unique_ptr<CWinAppEx> MakeApp() override { return std::make_unique<App>(); }
  void SetUp() override
  {
    m_period = CQJ3PlanView::s_redrawPeriodMs;
    CQJ3PlanView::s_redrawPeriodMs = 3600 * 1000;
    FrameFixture::SetUp();
  }
  void TearDown() override
  {
    FrameFixture::TearDown();
    CQJ3PlanView::s_redrawPeriodMs = m_period;
  }
  // Opens the project file and answers its plan view.
  CQJ3PlanView* Open(const std::filesystem::path& file)
  {
    CDocument* doc = AfxGetDocManager()->OpenDocumentFile(Wide(file));
    if (!doc)
      return nullptr;
    PumpMessages();
    POSITION pos = doc->GetFirstViewPosition();
    return dynamic_cast<CQJ3PlanView*>(doc->GetNextView(pos));
  }
  // Writes the project under the name in the test folder and opens it.
  CQJ3PlanView* Open(CQJ3File& project, const char* name)
  {
    const std::filesystem::path file = Folder() / name;
    EXPECT_TRUE(project.Write(Wide(file), nullptr));
    return Open(file);
  }
  static void Tick(CQJ3PlanView* view) { view->SendMessage(WM_TIMER, 1, 0); }
  static RecordedCmdUI Update(CQJ3PlanView* view, UINT id)
  {
    RecordedCmdUI ui;
    ui.m_nID = id;
    ui.DoUpdate(view, FALSE);
    return ui;
  }
  static void Command(CQJ3PlanView* view, UINT id)
  {
    view->SendMessage(WM_COMMAND, id, 0);
    PumpMessages();
  }

private:
  UINT m_period = 33;
};

} // namespace velmora::test

// The project plan view of a project opened in the program's main frame on a headless screen, on
// the test clock: the redraw timer never ticks by itself (its period is an hour); a test draws
// with Tick.
#pragma once

#include "velmora/tests/FrameTestSupport.h"
#include "velmora/views/QJ3PlanView.h"

#include <filesystem>
#include <memory>

namespace velmora::test {

class PlanViewApp : public CWinAppEx {
public:
  PlanViewApp() : CWinAppEx(TRUE) {}
};

class PlanViewFixture : public FrameFixture {
protected:
  std::unique_ptr<CWinAppEx> MakeApp() override { return std::make_unique<PlanViewApp>(); }
  void SetUp() override
  {
    m_period = CQJ3PlanView::s_redrawPeriodMs;
    CQJ3PlanView::s_redrawPeriodMs = 3600 * 1000; // ticks come from the test only
    FrameFixture::SetUp();
  }
  void TearDown() override
  {
    FrameFixture::TearDown();
    CQJ3PlanView::s_redrawPeriodMs = m_period;
  }
  // Opens the project file and answers its plan view (null when it does not open).
  CQJ3PlanView* OpenPlanView(const std::filesystem::path& file)
  {
    CDocument* doc = AfxGetDocManager()->OpenDocumentFile(Wide(file));
    if (!doc)
      return nullptr;
    PumpMessages();
    POSITION pos = doc->GetFirstViewPosition();
    return dynamic_cast<CQJ3PlanView*>(doc->GetNextView(pos));
  }
  static void Tick(CQJ3PlanView* view) { view->SendMessage(WM_TIMER, 1, 0); }

private:
  UINT m_period = 33;
};

} // namespace velmora::test

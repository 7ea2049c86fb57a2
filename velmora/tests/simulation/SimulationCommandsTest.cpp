// The program's commands that open the 3D view, through the application: TIN and Plane > "View
// 3D simulation" open the project's one view on the current surface of their kind (a second
// command activates that view and gives it the new surface), and the alignment's waits for a
// current alignment.
#include "SimulationViewFixture.h"

#include "velmora/VelmoraApp.h"
#include "velmora/resources/SimulationResource.h"
#include "velmora/resources/VelmoraResource.h"

#include "rigvane/machine/VirtualMachine.h"
#include "tessam/GeoSurface.h"

#include <gtest/gtest.h>

namespace simulation_test {

class SimulationCommandsTest : public SimulationViewFixture {
protected:
  std::unique_ptr<CWinAppEx> MakeApp() override { return std::make_unique<CMyVelmoraApp>(false); }
  void SetUp() override
  {
    SimulationViewFixture::SetUp();
    OpenProject();
  }
  // The simulation views of the active project.
  std::vector<CSimulationView*> Views()
  {
    std::vector<CSimulationView*> views;
    CDocument* document = frame->ActiveChildDocument();
    for (POSITION pos = document ? document->GetFirstViewPosition() : nullptr; pos;)
      if (auto* view = dynamic_cast<CSimulationView*>(document->GetNextView(pos)))
        views.push_back(view);
    return views;
  }
};

TEST_F(SimulationCommandsTest, ViewCommandsOpenTheProjectsOneViewOnTheCurrentSurfaceOfTheirKind)
{
  EXPECT_TRUE(Enabled(frame, ID_VIEW_3D_TIN));
  EXPECT_TRUE(Enabled(frame, ID_VIEW_3D_PLANE));
  EXPECT_FALSE(Enabled(frame, ID_VIEW_3D_ALIGNMENT)) << "the project has no alignment";

  frame->SendMessage(WM_COMMAND, ID_VIEW_3D_TIN, 0);
  velmora::test::PumpMessages();
  std::vector<CSimulationView*> views = Views();
  ASSERT_EQ(views.size(), 1u);
  CSimulationView* view = views[0];
  frameWnd = view->GetParentFrame()->GetSafeHwnd();
  EXPECT_EQ(view->Target().surfaceIndex, 0);
  ASSERT_NE(view->Surface(), nullptr);
  EXPECT_EQ(view->Surface()->Type(), geosurf_TIN);

  // The plane's command: the same view, activated, on the plane with a new bulldozer.
  view->SendMessage(WM_COMMAND, ID_SIM_MACHINE_EXCAVATOR, 0);
  frame->SendMessage(WM_COMMAND, ID_VIEW_3D_PLANE, 0);
  velmora::test::PumpMessages();
  views = Views();
  ASSERT_EQ(views.size(), 1u);
  EXPECT_EQ(views[0], view);
  EXPECT_EQ(frame->MDIGetActive(), view->GetParentFrame());
  EXPECT_EQ(view->Target().surfaceIndex, 1);
  EXPECT_EQ(view->Surface()->Type(), geosurf_Plane);
  EXPECT_EQ(view->LocalMachine()->Identifier(), CString(L"BullDozer"));
  EXPECT_FALSE(FrameClosed());
}

} // namespace simulation_test

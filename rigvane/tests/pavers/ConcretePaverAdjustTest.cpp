// The concrete paver's sensor adjust dialogs: while its pzLPS set is complete they also show the
// right station's status, beside whatever status the sensor or the dual paver put there; the
// paver frees that view when the adjustment ends, when the next dialog replaces it and with
// itself.
#include "rigvane/tests/pavers/ConcretePaverTestSupport.h"

#include "dovrel/dialogs/2DElevationAdjustDlg.h"
#include "dovrel/elevation2d/SonicSensor.h"
#include "dovrel/gnss/GPSElevationAdjustDlg.h"
#include "dovrel/gnss/GPSStatusDlg.h"
#include "dovrel/totalstation/HalvexRoboticTS.h"
#include "dovrel/totalstation/LPSStatusDlg.h"
#include "pemrin/BitmapButton.h"
#include "pemvis/SensorButton.h"
#include "rigvane/tests/dialogs/CabDialogsTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace concrete_paver_adjust_test {

using namespace concretetest;

// A cab button for a sensor (no window): the 2D sensor at a mount, or a position sensor by what
// it is mounted on.
class AdjustButton : public CSensorButton {
public:
  AdjustButton(const CString& identifier, SensorMountPoint mount) : CSensorButton(nullptr, 0)
  {
    SetIdentifier(identifier);
    SetMountPoint(mount);
  }
  bool IsElevation() override { return true; }
  bool IsSlope() override { return false; }
};

// The rig with a 2D sensor on the screed's left (its adjust dialog starts with no status view),
// and, when asked, a robotic station as the right station in place of the rig's receiver.
struct AdjustRig : AssistRig {
  explicit AdjustRig(const PaverFileSpec& choices = ConcreteChoices()) : AssistRig(choices)
  {
    paver->Add2DSensor(&sonic);
  }
  void UseRoboticStation()
  {
    robot = std::make_unique<CHalvexRoboticTS>(L"Implement Middle", *file, nullptr);
    paver->UseStation(robot.get());
  }
  ~AdjustRig()
  {
    // The paver goes before the sensors it points at.
    paver.reset();
  }
  CSonicSensor sonic{L"Sonic", SMP_IMPLEMENT_LEFT};
  AdjustButton twoD{L"2DSensor", SMP_IMPLEMENT_LEFT};
  std::unique_ptr<CHalvexRoboticTS> robot;
};

TEST(ConcretePaverAdjust, TheAdjustDialogShowsTheRightStationsStatusOnItsInfoButton)
{
  for (const bool robotic : {true, false}) {
    SCOPED_TRACE(robotic ? "robotic station" : "a station that is no robot");
    AdjustRig rig;
    if (robotic)
      rig.UseRoboticStation();
    ASSERT_TRUE(rig.paver->HasCompletepzLPSSet());
    CSensorAdjustDlg* dialog = nullptr;
    ASSERT_TRUE(rig.paver->GetSensorAdjustDialog(&rig.twoD, &dialog, nullptr, 0));
    auto* adjust = dynamic_cast<C2DElevationAdjustDlg*>(dialog);
    ASSERT_NE(adjust, nullptr);
    CLPSStatusDlg* status = rig.paver->RightLPSStatusDialog();
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(adjust->StatusDlg(), static_cast<CSensorStatusDlg*>(status));
    EXPECT_EQ(adjust->AuxStatusDlg(), nullptr);
    EXPECT_EQ(status->Station(), rig.robot.get()) << "the right station, or a null robot";
    EXPECT_EQ(status->Implement(), static_cast<CImplement*>(rig.screed));
    EXPECT_EQ(status->m_pParentWnd, static_cast<CWnd*>(adjust));
    rig.paver->EndSensorAdjust(&rig.twoD, dialog);
    EXPECT_EQ(rig.paver->RightLPSStatusDialog(), nullptr);
  }
}

TEST(ConcretePaverAdjust, WithoutACompletepzLPSSetTheDialogHasNoStationStatus)
{
  for (const bool noStation : {true, false}) {
    SCOPED_TRACE(noStation ? "no right station" : "no right receiver");
    AdjustRig rig;
    if (noStation)
      rig.paver->UseStation(nullptr);
    else
      rig.paver->DropRightReceiver();
    ASSERT_FALSE(rig.paver->HasCompletepzLPSSet());
    CSensorAdjustDlg* dialog = nullptr;
    ASSERT_TRUE(rig.paver->GetSensorAdjustDialog(&rig.twoD, &dialog, nullptr, 0)) << "the sensor's dialog is given";
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->StatusDlg(), nullptr);
    EXPECT_EQ(dialog->AuxStatusDlg(), nullptr);
    EXPECT_EQ(rig.paver->RightLPSStatusDialog(), nullptr);
    rig.paver->EndSensorAdjust(&rig.twoD, dialog);
  }
}

// A dialog that comes with a status view of its own keeps it on its info button; the station's
// takes the second one. Both the receiver's own adjust dialog and the 2D dialog of a
// thickness-capable paver (the dual paver's receiver status) are such dialogs.
TEST(ConcretePaverAdjust, AStatusTheDialogAlreadyShowsStaysAndTheStationsTakesTheSecondButton)
{
  {
    SCOPED_TRACE("the left receiver's own dialog");
    AdjustRig rig;
    rig.UseRoboticStation();
    AdjustButton receiverButton(rig.paver->left->MountedOn(), SMP_IMPLEMENT_LEFT);
    CSensorAdjustDlg* dialog = nullptr;
    ASSERT_TRUE(rig.paver->GetSensorAdjustDialog(&receiverButton, &dialog, nullptr, 0));
    ASSERT_NE(dynamic_cast<CGPSElevationAdjustDlg*>(dialog), nullptr);
    auto* own = dynamic_cast<CGPSStatusMainDlg*>(dialog->StatusDlg());
    ASSERT_NE(own, nullptr) << "the receiver's status stays on the info button";
    ASSERT_NE(rig.paver->RightLPSStatusDialog(), nullptr);
    EXPECT_EQ(dialog->AuxStatusDlg(), static_cast<CSensorStatusDlg*>(rig.paver->RightLPSStatusDialog()));
    EXPECT_EQ(rig.paver->RightLPSStatusDialog()->Station(), rig.robot.get());
    rig.paver->EndSensorAdjust(&receiverButton, dialog);
    EXPECT_EQ(rig.paver->RightLPSStatusDialog(), nullptr);
  }
  {
    SCOPED_TRACE("a thickness-capable paver's 2D dialog");
    AdjustRig rig;
    rig.paver->thicknessControl = true;
    rig.UseRoboticStation();
    CSensorAdjustDlg* dialog = nullptr;
    ASSERT_TRUE(rig.paver->GetSensorAdjustDialog(&rig.twoD, &dialog, nullptr, 0));
    ASSERT_NE(rig.paver->AdjustStatusDialog(), nullptr);
    EXPECT_EQ(dialog->StatusDlg(), static_cast<CSensorStatusDlg*>(rig.paver->AdjustStatusDialog()));
    EXPECT_EQ(dialog->AuxStatusDlg(), static_cast<CSensorStatusDlg*>(rig.paver->RightLPSStatusDialog()));
    rig.paver->EndSensorAdjust(&rig.twoD, dialog);
    EXPECT_EQ(rig.paver->AdjustStatusDialog(), nullptr);
    EXPECT_EQ(rig.paver->RightLPSStatusDialog(), nullptr);
  }
}

// A 2D sensor that hands out one dialog object again and again and keeps it past the adjustment.
class KeepingSonic : public CSonicSensor {
public:
  using CSonicSensor::CSonicSensor;
  CSensorAdjustDlg* GetAdjustmentDlg(CImplement* implement, CWnd* parent, UINT id) override
  {
    if (!kept)
      kept = std::make_unique<C2DElevationAdjustDlg>(this, implement, parent, id);
    return kept.get();
  }
  void EndSensorAdjust() override {}
  std::unique_ptr<C2DElevationAdjustDlg> kept;
};

// Two dialogs in a row keep one view (ASan sees each replaced view freed once); a dialog handed
// out again holds only the new view, and one kept past its adjustment holds none.
TEST(ConcretePaverAdjust, ASecondDialogReplacesTheFirstViewAndNoDialogKeepsAFreedOne)
{
  KeepingSonic keeping(L"Sonic right", SMP_IMPLEMENT_RIGHT); // outlives the paver
  AdjustRig rig;
  rig.UseRoboticStation();
  rig.paver->Add2DSensor(&keeping);
  AdjustButton right(L"2DSensor", SMP_IMPLEMENT_RIGHT);
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    CSensorAdjustDlg* dialog = nullptr;
    ASSERT_TRUE(rig.paver->GetSensorAdjustDialog(&right, &dialog, nullptr, 0));
    ASSERT_EQ(dialog, keeping.kept.get());
    ASSERT_NE(rig.paver->RightLPSStatusDialog(), nullptr);
    EXPECT_EQ(dialog->StatusDlg(), static_cast<CSensorStatusDlg*>(rig.paver->RightLPSStatusDialog()));
    EXPECT_EQ(dialog->AuxStatusDlg(), nullptr);
  }
  rig.paver->EndSensorAdjust(&right, keeping.kept.get());
  EXPECT_EQ(rig.paver->RightLPSStatusDialog(), nullptr);
  EXPECT_EQ(keeping.kept->StatusDlg(), nullptr) << "the kept dialog drops the view that went";
  EXPECT_EQ(keeping.kept->AuxStatusDlg(), nullptr);
}

// A dialog whose two buttons already open a status keeps both; the paver makes no view for it.
TEST(ConcretePaverAdjust, ADialogWithBothStatusButtonsTakenKeepsThem)
{
  KeepingSonic keeping(L"Sonic right", SMP_IMPLEMENT_RIGHT); // outlives the paver
  AdjustRig rig;
  rig.UseRoboticStation();
  rig.paver->Add2DSensor(&keeping);
  AdjustButton right(L"2DSensor", SMP_IMPLEMENT_RIGHT);
  CSensorAdjustDlg* dialog = nullptr;
  ASSERT_TRUE(rig.paver->GetSensorAdjustDialog(&right, &dialog, nullptr, 0));
  ASSERT_NE(rig.paver->RightLPSStatusDialog(), nullptr);
  CSensorStatusDlg first, second;
  keeping.kept->SetStatusDlg(&first);
  keeping.kept->SetAuxStatusDlg(&second);
  ASSERT_TRUE(rig.paver->GetSensorAdjustDialog(&right, &dialog, nullptr, 0));
  EXPECT_EQ(dialog->StatusDlg(), &first);
  EXPECT_EQ(dialog->AuxStatusDlg(), &second);
  EXPECT_EQ(rig.paver->RightLPSStatusDialog(), nullptr) << "the earlier view went with no new one";
  rig.paver->EndSensorAdjust(&right, dialog);
  EXPECT_EQ(dialog->StatusDlg(), &first);
  EXPECT_EQ(dialog->AuxStatusDlg(), &second);
}

// The view goes with the dialog that shows it: ending another dialog leaves it where it is, and
// the paver frees a view whose adjustment never ended.
TEST(ConcretePaverAdjust, EndingAnotherDialogKeepsTheViewAndThePaverFreesTheLast)
{
  AdjustRig rig;
  rig.UseRoboticStation();
  AdjustButton receiverButton(rig.paver->left->MountedOn(), SMP_IMPLEMENT_LEFT);
  CSensorAdjustDlg* first = nullptr;
  ASSERT_TRUE(rig.paver->GetSensorAdjustDialog(&receiverButton, &first, nullptr, 0));
  ASSERT_NE(rig.paver->RightLPSStatusDialog(), nullptr);
  // The 2D sensor's dialog, the receiver's not ended: one view, on the 2D dialog.
  CSensorAdjustDlg* second = nullptr;
  ASSERT_TRUE(rig.paver->GetSensorAdjustDialog(&rig.twoD, &second, nullptr, 0));
  CLPSStatusDlg* view = rig.paver->RightLPSStatusDialog();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(second->StatusDlg(), static_cast<CSensorStatusDlg*>(view));
  rig.paver->EndSensorAdjust(&receiverButton, first);
  EXPECT_EQ(rig.paver->RightLPSStatusDialog(), view);
  EXPECT_EQ(second->StatusDlg(), static_cast<CSensorStatusDlg*>(view));
  rig.paver->EndSensorAdjust(&rig.twoD, second);
  EXPECT_EQ(rig.paver->RightLPSStatusDialog(), nullptr);
  // A last dialog never ended: the rig's end deletes the paver, which frees its view.
  CSensorAdjustDlg* last = nullptr;
  ASSERT_TRUE(rig.paver->GetSensorAdjustDialog(&rig.twoD, &last, nullptr, 0));
  ASSERT_NE(rig.paver->RightLPSStatusDialog(), nullptr);
}

class ConcretePaverCabDialogsTest : public cabdlgtest::CabDialogsFixture {};

// The 2D adjust dialog run modally: its info button is up and names the station's status.
TEST_F(ConcretePaverCabDialogsTest, TheAdjustDialogsInfoButtonOffersTheStationsStatus)
{
  AdjustRig rig;
  rig.UseRoboticStation();
  CSensorAdjustDlg* dialog = nullptr;
  ASSERT_TRUE(rig.paver->GetSensorAdjustDialog(&rig.twoD, &dialog, nullptr, 0));
  auto* adjust = dynamic_cast<C2DElevationAdjustDlg*>(dialog);
  ASSERT_NE(adjust, nullptr);
  ASSERT_NE(rig.paver->RightLPSStatusDialog(), nullptr);
  const CString expected = rig.paver->RightLPSStatusDialog()->InfoButtonString();
  ASSERT_FALSE(expected.IsEmpty());
  bool shown = false;
  CString text;
  RunModal(*adjust, [&] {
    VU21BitmapButton* info = adjust->Button(C2DSensorAdjustDlgBase::kInfo);
    shown = info && ::IsWindowVisible(info->m_hWnd);
    if (info)
      info->GetWindowText(text);
    ClickOk(*adjust);
  });
  EXPECT_TRUE(shown);
  EXPECT_EQ(text, expected);
  rig.paver->EndSensorAdjust(&rig.twoD, dialog);
  EXPECT_EQ(rig.paver->RightLPSStatusDialog(), nullptr);
}

} // namespace concrete_paver_adjust_test

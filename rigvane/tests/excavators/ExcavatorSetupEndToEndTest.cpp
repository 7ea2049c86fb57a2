// The excavator's setup from end to end in the machine setup wizard on the headless screen: the
// pages CExcavator::GetSetupPages hands out for dual GNSS antennas on the body, over a fixture
// machine file on disk, with the test hub serving the body, boom, stick and bucket
// inclinometers. The antenna distances and heights and the boom length are typed, the frame and
// hitch pages choose hub sensors, the inertial unit's offsets are typed and the centre of rotation
// and stick pages passed, an attachment is defined through the attachments page's New and
// the bucket wizard calibrates it from the hub's pitches; Finish (the file written as the
// program's machine commands write it) leaves the typed and calibrated values in the file, and an
// excavator made of the file, directly and as the office's virtual machine, puts the cutting edge
// where the closed form of those values and the served pitches puts it. Cancel leaves the file on
// disk byte for byte.
#include "pemrin/QuantityUnits.h"
#include "rigvane/excavators/ExcavatorAntennaPages.h"
#include "rigvane/excavators/ExcavatorBoomAndSensorsDlg.h"
#include "rigvane/excavators/ExcavatorBucketSensorMountingDlg.h"
#include "rigvane/excavators/ExcavatorBucketWizard.h"
#include "rigvane/excavators/ExcavatorBucketsDlg.h"
#include "rigvane/excavators/ExcavatorMeasurePages.h"
#include "rigvane/excavators/ExcavatorStickPages.h"
#include "rigvane/tests/excavators/ExcavatorSetupChecks.h"
#include "rigvane/tests/setup/SetupTestSupport.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/ModalScript.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace excavator_setup_end_to_end_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using excavatorsetup::kAttachmentName;
using excavatorsetup::kBasePitch;
using excavatorsetup::kVerticalPitch;
using excavatorsetup::kBody;
using excavatorsetup::kBoomLength;
using excavatorsetup::kBoom;
using excavatorsetup::kBucket;
using excavatorsetup::kStick;
using excavatorsetup::kStickPitchAtCalibration;
using excavatorsetup::ExpectTheExcavatorsOfTheFile;
using excavatorsetup::ExpectTypedAndCalibrated;

class ExcavatorSetupEndToEnd : public setuptest::SetupWizardFixture {
protected:
  void SetUp() override
  {
    SetupWizardFixture::SetUp();
    CQuantityUnits::Instance()->SetLength(length_Meters);
    CQuantityUnits::Instance()->SetHorizontalDistance(hdist_Meters);
    CQuantityUnits::Instance()->SetVerticalDistance(vdist_Meters);
    ASSERT_TRUE(hub.Start()) << "the hub's sensors were not listed";
    machinePath = dataFolder / "Digger.mx3";
    ASSERT_TRUE(hub.WriteFixture(CString(machinePath.wstring().c_str())));
  }
  void TearDown() override
  {
    CloseWizard();
    made.clear();
    SetupWizardFixture::TearDown();
  }

  void Serve(const excavatorsetup::HubNode& n, float pitch) { ASSERT_TRUE(hub.Serve(n, pitch)) << int(n.node); }

  // The wizard as the program's Edit machine setup... runs it: the file read from disk, the pages
  // the excavator hands out for dual antennas on the body in place of the first page; modeless on
  // the headless screen.
  void OpenWizard()
  {
    file = std::make_unique<CXMLMachineFile>();
    ASSERT_TRUE(file->ReadFromFile(CString(machinePath.wstring().c_str())));
    StartWizard(L"Digger", false);
    excavatorsetup::UseExcavatorPages(*file, made);
    OpenModeless();
    ASSERT_EQ(ActiveIndex(), 0);
  }
  template <class Page> Page* Active()
  {
    auto* page = dynamic_cast<Page*>(ActivePage());
    EXPECT_NE(page, nullptr) << "the active page is index " << ActiveIndex();
    return page;
  }
  // Next until the page of type `Page` is up (at most `limit` presses).
  template <class Page> Page* NextUntil(int limit = 4)
  {
    for (int i = 0; i < limit && !dynamic_cast<Page*>(ActivePage()); ++i)
      PressNext();
    return Active<Page>();
  }
  // A click into the edit, its text selected and replaced by keys; the edit takes the value while
  // it has the focus.
  static void Retype(HWND page, UINT id, const wchar_t* text)
  {
    HWND edit = ::GetDlgItem(page, static_cast<int>(id));
    ASSERT_NE(edit, nullptr) << id;
    ClickWindow(edit);
    ::SendMessageW(edit, EM_SETSEL, 0, -1);
    Type(text);
    dlgtest::Pump();
  }
  static void Choose(CWnd& page, VU21ComboBox& combo, UINT comboId, DWORD data)
  {
    int found = -1;
    for (int i = 0; i < combo.GetCount(); ++i)
      if (combo.GetItemData(i) == data)
        found = i;
    ASSERT_GE(found, 0) << "no entry " << data << " in combo " << comboId;
    combo.SetCurSel(found);
    ::SendMessageW(page.m_hWnd, WM_COMMAND, MAKEWPARAM(comboId, CBN_SELENDOK), reinterpret_cast<LPARAM>(combo.m_hWnd));
    dlgtest::Pump();
  }

  // Every page of the setup typed and chosen, up to the attachments page, where New defines and
  // calibrates the attachment "Ditch" in the bucket wizard; the wizard is left on the
  // attachments page.
  void TypeEverything()
  {
    answer = IDOK; // the calibrations' questions
    PressNext();   // the receiver's comms page: its defaults
    auto* mounts = NextUntil<CExcavatorAntennaMounts>();
    ASSERT_NE(mounts, nullptr);
    Retype(mounts->m_hWnd, CExcavatorAntennaMounts::kMainAhead, L"1.25");
    Retype(mounts->m_hWnd, CExcavatorAntennaMounts::kMainRight, L"0.5");
    Retype(mounts->m_hWnd, CExcavatorAntennaMounts::kAuxAhead, L"-0.75");
    Retype(mounts->m_hWnd, CExcavatorAntennaMounts::kAuxRight, L"0.375");
    PressNext();
    auto* heights = Active<CExcavatorAntennaHeights>();
    ASSERT_NE(heights, nullptr);
    Retype(heights->m_hWnd, CExcavatorAntennaHeights::kMainAbove, L"1.875");
    Retype(heights->m_hWnd, CExcavatorAntennaHeights::kAuxAbove, L"1.75");
    Retype(heights->m_hWnd, CExcavatorAntennaHeights::kBoomPivot, L"1.625");
    vOffset = heights->AntennaVOffset();
    PressNext();
    auto* imu = Active<CExcavatorIMUMounts>();
    ASSERT_NE(imu, nullptr);
    Retype(imu->m_hWnd, CExcavatorIMUMounts::kAhead, L"0.25");
    Retype(imu->m_hWnd, CExcavatorIMUMounts::kRight, L"-0.125");
    PressNext();
    auto* centre = Active<CExcavatorLPSAntennaOffsets>();
    ASSERT_NE(centre, nullptr);
    centreShown = {centre->Ahead().m_value, centre->Right().m_value};
    PressNext();
    auto* frame = Active<CExcavatorBoomAndSensorsDlg>();
    ASSERT_NE(frame, nullptr);
    Retype(frame->m_hWnd, CExcavatorBoomAndSensorsDlg::kBoomLength, L"5.5");
    Choose(*frame, frame->Combo(CExcavatorBoomAndSensorsDlg::kBodyCombo), CExcavatorBoomAndSensorsDlg::kBodyCombo,
           kBody.node);
    Choose(*frame, frame->Combo(CExcavatorBoomAndSensorsDlg::kBoomCombo), CExcavatorBoomAndSensorsDlg::kBoomCombo,
           kBoom.node);
    PressNext();
    auto* stick = Active<CExcavatorStickDlg>();
    ASSERT_NE(stick, nullptr);
    stickShown = stick->LengthEdit().m_value;
    PressNext();
    auto* hitch = Active<CExcavatorBucketSensorMountingDlg>();
    ASSERT_NE(hitch, nullptr);
    Choose(*hitch, hitch->MountingCombo(), CExcavatorBucketSensorMountingDlg::kMounting,
           CExcavatorBucketSensorMountingDlg::kOnHitch);
    Choose(*hitch, hitch->SensorCombo(), CExcavatorBucketSensorMountingDlg::kSensor, kBucket.node);
    PressNext();
    auto* attachments = Active<CExcavatorBucketsDlg>();
    ASSERT_NE(attachments, nullptr);
    EXPECT_EQ(attachments->List().GetItemCount(), 0);

    // The bucket wizard: a standard bucket typed on its dimensions page, its deviation from the
    // vertical calibrated with the bucket hanging straight down, its base calibrated level.
    Serve(kStick, kStickPitchAtCalibration);
    Serve(kBucket, kVerticalPitch);
    HWND sheet = nullptr;
    bool calibrateShown = false;
    const auto page = [&] { return reinterpret_cast<HWND>(::SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)); };
    const auto press = [&](int id) { sorviktxtest::ClickCentre(::GetDlgItem(sheet, id)); };
    const auto calibrate = [&] {
      HWND button = ::GetDlgItem(page(), static_cast<int>(bucket_wizard::kCalibrate));
      calibrateShown = button && ::IsWindowVisible(button);
      if (calibrateShown)
        sorviktxtest::ClickCentre(button);
    };
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    script.Run({[&] {
                  sheet = ::GetActiveWindow();
                  ::SetWindowTextW(::GetDlgItem(page(), static_cast<int>(CExcavatorBucketDimensionsDlg::kName)),
                                   kAttachmentName);
                },
                [&] { Retype(page(), CExcavatorBucketDimensionsDlg::kWidth, L"1.25"); },
                [&] { Retype(page(), CExcavatorBucketDimensionsDlg::kLength, L"1.375"); },
                [&] { press(ID_WIZNEXT); }, // to the vertical page (a standard bucket has no rotator)
                calibrate,
                [&] {
                  EXPECT_TRUE(calibrateShown) << "no Calibrate on the vertical page";
                  Serve(kBucket, kBasePitch);
                  press(ID_WIZNEXT);
                },
                calibrate,
                [&] {
                  EXPECT_TRUE(calibrateShown) << "no Calibrate on the base page";
                  press(ID_WIZFINISH);
                }});
    Click(*attachments, CExcavatorBucketsDlg::kNew);
    EXPECT_FALSE(script.GaveUp()) << "the bucket wizard was left open";
    ASSERT_EQ(attachments->List().GetItemCount(), 1) << "the new attachment is listed";
  }
  static void Click(CWnd& page, UINT id)
  {
    HWND control = ::GetDlgItem(page.m_hWnd, static_cast<int>(id));
    ASSERT_NE(control, nullptr) << "no control " << id;
    sorviktxtest::ClickCentre(control);
    dlgtest::Pump();
  }
  // Next through the remaining pages to the completed page, and Finish there.
  void Finish()
  {
    for (int i = 0; i < 8 && ActivePage() != CRigvanePage::m_completedDlg; ++i)
      PressNext();
    ASSERT_EQ(ActivePage(), CRigvanePage::m_completedDlg) << "the wizard did not reach its last page";
    PressFinish();
  }
  // The program's rule: the file is written only when the wizard finished. Whether it finished
  // (and the file was written).
  bool KeepWhenFinished()
  {
    const bool finished = ::SendMessageW(SheetWindow(), PSM_GETRESULT, 0, 0) > 0;
    const bool written = finished && file->WriteToFile(CString(machinePath.wstring().c_str()), true);
    CloseWizard();
    made.clear();
    return written;
  }

  // Made before the fixture's base and gone after it: the process's hub factory outlives the wizard.
  excavatorsetup::SetupHub hub;
  fs::path machinePath;
  double vOffset = 0.0;
  // What the centre-of-rotation and stick pages showed (and were left with).
  std::pair<double, double> centreShown;
  double stickShown = 0.0;
  std::vector<std::unique_ptr<CRigvanePage>> made;
};

TEST_F(ExcavatorSetupEndToEnd, FinishKeepsTheTypedAndCalibratedValuesAndTheExcavatorUsesThem)
{
  OpenWizard();
  ASSERT_FALSE(HasFatalFailure());
  TypeEverything();
  ASSERT_FALSE(HasFatalFailure());
  Finish();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(KeepWhenFinished()) << "Finish did not finish the wizard";

  CXMLMachineFile written;
  ASSERT_TRUE(written.ReadFromFile(CString(machinePath.wstring().c_str())));
  double writtenVOffset = 0.0;
  const XMLExcavator record = ExpectTypedAndCalibrated(written, writtenVOffset);
  EXPECT_EQ(writtenVOffset, vOffset) << "the antenna the heights page showed";
  EXPECT_DOUBLE_EQ(record.IMUOffsetAhead, -0.25) << "the IMU mounting page stores the opposite sign";
  EXPECT_DOUBLE_EQ(record.IMUOffsetRight, 0.125);
  EXPECT_DOUBLE_EQ(record.BoomPivotAheadOfCenterOfRotation, centreShown.first);
  EXPECT_DOUBLE_EQ(record.BoomPivotRightOfCenterOfRotation, centreShown.second);
  EXPECT_DOUBLE_EQ(record.StickLength, stickShown);
  ExpectTheExcavatorsOfTheFile(written, record, writtenVOffset, hub, dataFolder);
}

TEST_F(ExcavatorSetupEndToEnd, CancelLeavesTheFileByteForByte)
{
  const std::string before = testsupport::ReadAll(machinePath);
  ASSERT_FALSE(before.empty());
  OpenWizard();
  ASSERT_FALSE(HasFatalFailure());
  TypeEverything();
  ASSERT_FALSE(HasFatalFailure());
  PressNext(); // the new attachment becomes the current one
  XMLExcavator edited;
  ASSERT_TRUE(file->ExtractRecord(edited));
  EXPECT_EQ(edited.Attachments.size(), 1u) << "the pages did change the open document";
  EXPECT_EQ(edited.BoomLength, kBoomLength);
  PressCancel();
  EXPECT_FALSE(KeepWhenFinished()) << "Cancel finished the wizard";
  EXPECT_EQ(testsupport::ReadAll(machinePath), before);
}

} // namespace excavator_setup_end_to_end_test

// The excavator bucket wizard's sheet on the headless screen, driven through its buttons against
// the stick and bucket inclinometers of the test hub: the page paths by attachment type and Back
// along them, the type shown for stored flags, a new attachment's duplicate name refused, the
// vertical and base calibrations from the hub's pitches, and Calibrate hidden while the bucket
// sensor is offline.
#include "rigvane/excavators/ExcavatorBucketWizard.h"

#include "dovrel/implement/ExcavatorBucket.h"
#include "dovrel/tests/dialogs/DialogsTestSupport.h"
#include "dovrel/tests/dialogs/WizardSheetDriver.h"
#include "dovrel/tests/support/hub/TestHub.h"
#include "dovrel/tests/vendrak/HubBytes.h"
#include "dovrel/vendrak/HubSensors.h"
#include "dovrel/vendrak/SensorFactory.h"
#include "pemrin/XMLMachineFile.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace excavator_bucket_wizard_test {

using namespace std::chrono_literals;
constexpr double kPi = 3.14159265358979323846;
constexpr double kHalfPi = kPi / 2;

// The hub's sensors by role: UID; node ids are UID + 10.
enum Role : std::uint8_t { kBucket = 3, kStick = 4 };
std::uint8_t NodeOf(Role role) { return static_cast<std::uint8_t>(role + 10); }

XMLExcavatorAttachment Attachment(const wchar_t* name, WORD flags)
{
  XMLExcavatorAttachment a;
  a.Name = name;
  a.Flags = flags;
  return a;
}

class BucketWizardTest : public dialogtest::DialogsFixture {
protected:
  void SetUp() override
  {
    DialogsFixture::SetUp();
    for (Role role : {kBucket, kStick})
      List(role, true);
    dataPort = vendraktest::FreeUdpPort();
    vendrak::CSensorFactory::Settings settings;
    settings.tickMs = 1;
    settings.dataSelectMs = 10;
    settings.dataIdleMs = 5;
    settings.connectRetryMs = 5;
    factory = std::make_unique<vendrak::CSensorFactory>(settings);
    ASSERT_TRUE(factory->UpdateParameters(vendraktest::TestHub::Address(), hub.ControlPort(), dataPort));
    ASSERT_TRUE(testsupport::WaitForQuickly([&] { return factory->BoundDataPort() == dataPort; }, 20s));
    factory->ForceRefreshSensorList();
    for (Role role : {kBucket, kStick})
      ASSERT_TRUE(testsupport::WaitForQuickly([&] { return Sensor(role) && Sensor(role)->IsOnline(); }, 20s));
    excavator.BucketSensor.NodeID = NodeOf(kBucket);
    excavator.StickSensor.NodeID = NodeOf(kStick);
    excavator.Attachments = {Attachment(L"Ditching", 0x0000), Attachment(L"Tilter", 0x0003)};
  }
  void TearDown() override
  {
    Close();
    factory.reset();
    DialogsFixture::TearDown();
  }
  void List(Role role, bool online)
  {
    hub.SetSensor(vendrak::SensorInfo(role, true, vendrak::kCapAttitude, "incl", "acs80", online, NodeOf(role)));
  }
  vendrak::CInclinometerSensor* Sensor(Role role) { return factory->GetInclinometerSensor(role, false); }
  // The hub lists the sensor of `role` online or offline, and the factory has seen it.
  void SetOnline(Role role, bool online)
  {
    List(role, online);
    factory->ForceRefreshSensorList();
    ASSERT_TRUE(
        testsupport::WaitForQuickly([&] { return Sensor(role) && Sensor(role)->IsOnline() == online; }, 20s));
  }
  void Attitude(Role role, double pitch)
  {
    const std::uint64_t stamp = ++time;
    hub.SendData(dataPort, vendraktest::DataFrame(1001, stamp, role,
                                                  vendraktest::Le().f32(0).f32(static_cast<float>(pitch)).f32(0).u32(0x3000).bytes));
    ASSERT_TRUE(testsupport::WaitForQuickly([&] { return Sensor(role)->GetLastTimestamp() == stamp; }, 20s));
  }
  // A machine file of one machine on the hub input with the fixture's excavator record, and the
  // wizard over it shown modeless.
  void Open(const wchar_t* name, const wchar_t* sensorInput = L"Vendrak")
  {
    Close();
    file = std::make_unique<CXMLMachineFile>();
    ASSERT_TRUE(file->NewDocument());
    XMLMachine header;
    header.Name = L"Digger";
    header.CurrentSensorInput = sensorInput;
    ASSERT_TRUE(file->CreateHeader(header));
    ASSERT_TRUE(file->ModifyRecord(excavator, true));
    wizard = std::make_unique<CBucketWizard>(*file, name);
    wizard->SetSensorFactory(factory.get());
    wizard->SetTimerPeriod(0x7FFFFFFF); // the test sends the ticks
    ASSERT_TRUE(wizard->Sheet().Create());
    wizard->Sheet().ShowWindow(SW_SHOW);
    dlgtest::Pump();
  }
  void Close()
  {
    if (wizard && wizard->Sheet().GetSafeHwnd())
      wizard->Sheet().DestroyWindow();
    dlgtest::Pump();
    wizard.reset();
  }
  HWND SheetButton(int id) const { return ::GetDlgItem(wizard->Sheet().m_hWnd, id); }
  bool Usable(int id) const
  {
    HWND button = SheetButton(id);
    return button && ::IsWindowVisible(button) && ::IsWindowEnabled(button);
  }
  DWORD Offered() const
  {
    return (Usable(ID_WIZBACK) ? PSWIZB_BACK : 0u) | (Usable(ID_WIZNEXT) ? PSWIZB_NEXT : 0u) |
           (Usable(ID_WIZFINISH) ? PSWIZB_FINISH : 0u);
  }
  void Press(int id)
  {
    ASSERT_TRUE(Usable(id)) << "sheet button " << id;
    dialogtest::ClickCentre(SheetButton(id));
    dlgtest::Pump();
  }
  int Active() const { return wizard->Sheet().GetActiveIndex(); }
  std::wstring Title() const
  {
    wchar_t text[128] = {};
    ::GetWindowTextW(wizard->Sheet().m_hWnd, text, 128);
    return text;
  }
  LRESULT Result() const { return ::SendMessageW(wizard->Sheet().m_hWnd, PSM_GETRESULT, 0, 0); }
  void Name(const wchar_t* text)
  {
    ::SetWindowTextW(::GetDlgItem(wizard->Dimensions().m_hWnd, CExcavatorBucketDimensionsDlg::kName), text);
  }
  void ChooseType(WORD bits)
  {
    VU21ComboBox& combo = wizard->Dimensions().TypeCombo();
    for (int i = 0; i < combo.GetCount(); ++i)
      if (combo.GetItemData(i) == bits)
        combo.SetCurSel(i);
    ::SendMessageW(wizard->Dimensions().m_hWnd, WM_COMMAND,
                   MAKEWPARAM(CExcavatorBucketDimensionsDlg::kType, CBN_SELENDOK), reinterpret_cast<LPARAM>(combo.m_hWnd));
    dlgtest::Pump();
  }
  static bool Shown(CWnd& page, UINT id) { return ::IsWindowVisible(::GetDlgItem(page.m_hWnd, static_cast<int>(id))) != FALSE; }
  // A click on the page's Calibrate button; the click on the page's corner before it keeps two
  // calibrations in a row from being one double click.
  void ClickCalibrate(CWnd& page)
  {
    dlgtest::Click(page.m_hWnd, 1, 1);
    dlgtest::Pump();
    HWND button = ::GetDlgItem(page.m_hWnd, bucket_wizard::kCalibrate);
    ASSERT_TRUE(::IsWindowVisible(button));
    dialogtest::ClickCentre(button);
    dlgtest::Pump();
  }
  void TickVertical()
  {
    ::SendMessageW(wizard->Vertical().m_hWnd, WM_TIMER, bucket_wizard::kTimer, 0);
    dlgtest::Pump();
  }
  // Next from the Dimensions page of a new attachment of `type` to the page where Finish is
  // offered; the pages passed through.
  std::vector<int> WalkToFinish(WORD type)
  {
    Name(L"New one");
    ChooseType(type);
    std::vector<int> pages{Active()};
    while (!(Offered() & PSWIZB_FINISH) && pages.size() < 6) {
      Press(ID_WIZNEXT);
      pages.push_back(Active());
    }
    return pages;
  }

  vendraktest::TestHub hub;
  std::uint16_t dataPort = 0;
  std::unique_ptr<vendrak::CSensorFactory> factory;
  std::uint64_t time = 0;
  XMLExcavator excavator;
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<CBucketWizard> wizard;
};

TEST_F(BucketWizardTest, EachTypeTakesItsPathAndFinishesWhereItEnds)
{
  const struct {
    WORD type;
    std::vector<int> pages;
    WORD flags;
  } cases[] = {
      {0x0005, {0, 1, 2, 3}, 0x0007}, // tilting/rotating: its own tilt sensor bit too
      {0x0000, {0, 2, 3}, 0x0000},
      {0x0080, {0, 2}, 0x0080},
      {0x0010, {0}, 0x0010},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    Open(L"");
    EXPECT_EQ(wizard->Sheet().GetPageCount(), 4);
    EXPECT_EQ(Title(), L"Excavator Attachment Setup");
    EXPECT_EQ(WalkToFinish(c.type), c.pages);
    Press(ID_WIZFINISH);
    EXPECT_EQ(Result(), 1) << "finished";
    EXPECT_EQ(wizard->m_attachment.Name, L"New one");
    EXPECT_EQ(wizard->m_attachment.Flags, c.flags);
  }
}

TEST_F(BucketWizardTest, BackReturnsAlongThePathThatLedThere)
{
  const struct {
    WORD type;
    std::vector<int> back; // from Base
  } cases[] = {{0x0005, {2, 1, 0}}, {0x0000, {2, 0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    Open(L"");
    ASSERT_EQ(WalkToFinish(c.type).back(), CBucketWizard::kBase);
    EXPECT_EQ(Offered(), static_cast<DWORD>(PSWIZB_BACK | PSWIZB_FINISH));
    std::vector<int> visited;
    while (Active() != CBucketWizard::kDimensions && visited.size() < 4) {
      Press(ID_WIZBACK);
      visited.push_back(Active());
    }
    EXPECT_EQ(visited, c.back);
    EXPECT_EQ(Offered(), static_cast<DWORD>(PSWIZB_NEXT)) << "no Back on the first page";
  }
}

TEST_F(BucketWizardTest, StoredFlagsShowTheirTypeAndANewAttachmentNeedsItsOwnName)
{
  Open(L"Tilter");
  VU21ComboBox& combo = wizard->Dimensions().TypeCombo();
  CString shown;
  combo.GetLBText(combo.GetCurSel(), shown);
  EXPECT_EQ(shown, L"Tilting bucket");
  EXPECT_TRUE(Shown(wizard->Dimensions(), CExcavatorBucketDimensionsDlg::kSensor));
  Press(ID_WIZNEXT);
  EXPECT_EQ(Active(), CBucketWizard::kVertical) << "editing keeps its own name";
  EXPECT_TRUE(boxes.empty());

  Open(L"");
  Name(L"Ditching");
  Press(ID_WIZNEXT);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Duplicate Attachment names not allowed.");
  EXPECT_EQ(Active(), CBucketWizard::kDimensions);
  EXPECT_EQ(wizard->m_attachment, XMLExcavatorAttachment()) << "the copy is untouched";
  Name(L"");
  Press(ID_WIZNEXT);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].text, L"Null value not allowed");
  EXPECT_EQ(Active(), CBucketWizard::kDimensions);
}

TEST_F(BucketWizardTest, VerticalCalibrationTakesTheShownDeviationOffTheRotationOffset)
{
  excavator.Attachments[0].SensorRotationOffset = 0.2;
  Attitude(kBucket, 0.05 - kHalfPi - 0.2); // a standard bucket on the hitch: deviation 0.05
  Open(L"Ditching");
  Press(ID_WIZNEXT);
  ASSERT_EQ(Active(), CBucketWizard::kVertical);
  TickVertical();
  EXPECT_NEAR(wizard->Vertical().ShownDeviation(), 0.05, 1e-6);

  answer = IDCANCEL;
  ClickCalibrate(wizard->Vertical());
  EXPECT_EQ(wizard->m_attachment.SensorRotationOffset, 0.2) << "Cancel changes nothing";
  answer = IDOK;
  ClickCalibrate(wizard->Vertical());
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].text, L"Use plumb-line to ensure cutting edge of bucket is directly below pivot pin. Then "
                           L"press OK to measure deviation.");
  EXPECT_NEAR(wizard->m_attachment.SensorRotationOffset, 0.15, 1e-6);
  EXPECT_NEAR(wizard->Vertical().ShownDeviation(), 0.0, 1e-6);
}

TEST_F(BucketWizardTest, BaseCalibrationMeasuresTheBaseAngleAndMirrorsItForAnInvertedBucket)
{
  const struct {
    WORD flags;
    double expected;
  } cases[] = {{0x0008, kPi - 2.9}, {0x0000, 2.9}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    excavator.Attachments[0].Flags = c.flags;
    Attitude(kBucket, 2.9 - kPi); // t = a + pi = 2.9
    Open(L"Ditching");
    Press(ID_WIZNEXT);
    Press(ID_WIZNEXT);
    ASSERT_EQ(Active(), CBucketWizard::kBase);
    answer = IDOK;
    ClickCalibrate(wizard->Base());
    EXPECT_NEAR(wizard->m_attachment.BaseAngle, c.expected, 1e-6);
    EXPECT_NEAR(wizard->Base().ShownAngle(), c.expected, 1e-6);
    Press(ID_WIZFINISH);
    EXPECT_NEAR(wizard->m_attachment.BaseAngle, c.expected, 1e-6);
  }
}

// A pitch from the hub that is no number or infinite (a damaged frame) measures nothing: the
// vertical and base calibrations keep the offsets they had rather than store such a value.
TEST_F(BucketWizardTest, CalibrationsFromAPitchThatIsNoNumberKeepTheOffsets)
{
  for (const double pitch :
       {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    SCOPED_TRACE(pitch);
    excavator.Attachments[0].SensorRotationOffset = 0.2;
    excavator.Attachments[0].BaseAngle = 1.0;
    Attitude(kBucket, pitch);
    Open(L"Ditching");
    Press(ID_WIZNEXT);
    ASSERT_EQ(Active(), CBucketWizard::kVertical);
    answer = IDOK;
    ClickCalibrate(wizard->Vertical());
    EXPECT_EQ(wizard->m_attachment.SensorRotationOffset, 0.2);
    Press(ID_WIZNEXT);
    ASSERT_EQ(Active(), CBucketWizard::kBase);
    ClickCalibrate(wizard->Base());
    EXPECT_EQ(wizard->m_attachment.BaseAngle, 1.0);
  }
}

TEST_F(BucketWizardTest, ATypedBaseAngleIsNotKept)
{
  excavator.Attachments[0].BaseAngle = 1.0;
  Open(L"Ditching");
  Press(ID_WIZNEXT);
  Press(ID_WIZNEXT);
  ASSERT_EQ(Active(), CBucketWizard::kBase);
  EXPECT_EQ(Title(), L"Calibrate Bucket Base");
  ::SetWindowTextW(::GetDlgItem(wizard->Base().m_hWnd, CExcavatorBucketCalBaseDlg::kAngle), L"10");
  Press(ID_WIZFINISH);
  EXPECT_EQ(Result(), 1);
  EXPECT_EQ(wizard->m_attachment.BaseAngle, 1.0);
}

TEST_F(BucketWizardTest, CalibrateIsHiddenWhileTheBucketSensorIsOffline)
{
  const struct {
    bool online;
    const wchar_t* input;
    bool vertical, base;
  } cases[] = {{true, L"Vendrak", true, true},
               {false, L"Vendrak", false, false},
               {true, L"", false, false},
               {true, L"Pindlow", true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.online << " " << std::wstring(c.input).size());
    List(kBucket, c.online);
    factory->ForceRefreshSensorList();
    ASSERT_TRUE(testsupport::WaitForQuickly([&] { return Sensor(kBucket) && Sensor(kBucket)->IsOnline() == c.online; }, 20s));
    Open(L"Ditching", c.input);
    Press(ID_WIZNEXT);
    EXPECT_EQ(Shown(wizard->Vertical(), bucket_wizard::kCalibrate), c.vertical);
    EXPECT_EQ(wizard->Vertical().TimerRunning(), c.vertical);
    Press(ID_WIZNEXT);
    EXPECT_EQ(Shown(wizard->Base(), bucket_wizard::kCalibrate), c.base);
  }
}

// The attachment's angle is measured with the excavator's bucket sensor, and with its stick
// sensor when a dogbone linkage closes through the stick (not for a bucket with its own tilt
// sensor): Calibrate is offered when those are online, whatever the attachment's tilt sensor does.
TEST_F(BucketWizardTest, CalibrateFollowsTheSensorsTheAngleIsMeasuredWith)
{
  const struct {
    const wchar_t* attachment;
    DWORD tiltNode;
    bool dogbone, bucketOnline, stickOnline, shown;
  } cases[] = {
      {L"Tilter", NodeOf(kStick), false, false, true, false}, // only the tilt sensor online
      {L"Tilter", 77, false, true, true, true},               // the tilt sensor not on the hub
      {L"Tilter", 77, true, true, false, true},               // its own angle needs no stick
      {L"Ditching", 0, true, true, false, false},             // the linkage needs the stick
      {L"Ditching", 0, true, true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::wstring(c.attachment).size() << " " << c.tiltNode << " "
                                    << c.dogbone << c.bucketOnline << c.stickOnline);
    SetOnline(kBucket, c.bucketOnline);
    SetOnline(kStick, c.stickOnline);
    excavator.Flags = c.dogbone ? 0x0001 : 0x0000;
    excavator.Attachments[1].TiltSensor.NodeID = c.tiltNode;
    Open(c.attachment);
    Press(ID_WIZNEXT);
    ASSERT_EQ(Active(), CBucketWizard::kVertical);
    EXPECT_EQ(Shown(wizard->Vertical(), bucket_wizard::kCalibrate), c.shown);
    EXPECT_EQ(wizard->Vertical().TimerRunning(), c.shown);
    Press(ID_WIZNEXT);
    ASSERT_EQ(Active(), CBucketWizard::kBase);
    EXPECT_EQ(Shown(wizard->Base(), bucket_wizard::kCalibrate), c.shown);
  }
}

// The calibration pages are made once, on their first showing; coming back to them after Back
// they offer Calibrate, and run the live deviation, for the bucket sensor as it is now.
TEST_F(BucketWizardTest, AfterBackCalibrateFollowsTheBucketSensorAsItIsNow)
{
  Open(L"Ditching");
  const auto walk = [&](bool shown) {
    Press(ID_WIZNEXT);
    ASSERT_EQ(Active(), CBucketWizard::kVertical);
    EXPECT_EQ(Shown(wizard->Vertical(), bucket_wizard::kCalibrate), shown);
    EXPECT_EQ(wizard->Vertical().TimerRunning(), shown);
    Press(ID_WIZNEXT);
    ASSERT_EQ(Active(), CBucketWizard::kBase);
    EXPECT_EQ(Shown(wizard->Base(), bucket_wizard::kCalibrate), shown);
    Press(ID_WIZBACK);
    Press(ID_WIZBACK);
    ASSERT_EQ(Active(), CBucketWizard::kDimensions);
  };
  {
    SCOPED_TRACE("online");
    walk(true);
  }
  SetOnline(kBucket, false);
  {
    SCOPED_TRACE("gone offline");
    walk(false);
  }
  SetOnline(kBucket, true);
  {
    SCOPED_TRACE("back online");
    walk(true);
  }
}

// The tilt sensor chosen for a tilting bucket: a hub sensor fills the record from the hub; a
// stored node the hub does not list now is kept with its record rather than cleared.
TEST_F(BucketWizardTest, TheChosenTiltSensorIsStoredFromTheHubOrKeptWhenNotListed)
{
  XMLExcavatorAttachment stored = Attachment(L"Tilter", 0x0003);
  stored.TiltSensor.NodeID = 77;
  stored.TiltSensor.Name = L"old";
  excavator.Attachments[1] = stored;
  Open(L"Tilter");
  VU21ComboBox& combo = wizard->Dimensions().SensorCombo();
  CString text;
  combo.GetLBText(combo.GetCurSel(), text);
  EXPECT_EQ(text.Left(2), L"77") << "the stored node is shown and chosen";
  EXPECT_TRUE(Shown(wizard->Dimensions(), CExcavatorBucketDimensionsDlg::kConfigure));
  Press(ID_WIZNEXT);
  ASSERT_EQ(Active(), CBucketWizard::kVertical);
  EXPECT_EQ(wizard->m_attachment.TiltSensor.NodeID, 77u);
  EXPECT_EQ(wizard->m_attachment.TiltSensor.Name, L"old");

  Open(L"Tilter");
  VU21ComboBox& fresh = wizard->Dimensions().SensorCombo();
  for (int i = 0; i < fresh.GetCount(); ++i)
    if (fresh.GetItemData(i) == NodeOf(kStick))
      fresh.SetCurSel(i);
  Press(ID_WIZNEXT);
  ASSERT_EQ(Active(), CBucketWizard::kVertical);
  EXPECT_EQ(wizard->m_attachment.TiltSensor.NodeID, NodeOf(kStick));
  EXPECT_EQ(wizard->m_attachment.TiltSensor.Name, L"incl");
  EXPECT_EQ(wizard->m_attachment.TiltSensor.Type, L"acs80");
  EXPECT_EQ(wizard->m_attachment.Flags, 0x0003);
}

// The stored tilt sensor is listed but disabled on the hub, so the program has not read its
// configuration: the record keeps the hub's serial number, filter level and orientation, not the
// zeros of a sensor never read.
TEST_F(BucketWizardTest, AStoredTiltSensorNotYetReadKeepsTheHubsConfiguration)
{
  constexpr std::uint8_t kTiltUid = 5, kTiltNode = 15;
  vendrak::InclinometerConfig record;
  record.nodeId = kTiltNode;
  record.serialNumber = 4242;
  record.filterLevel = 3.0f;
  record.orientation = 9;
  hub.SetInclinometerConfig(kTiltUid, record);
  hub.SetSensor(
      vendrak::SensorInfo(kTiltUid, false, vendrak::kCapAttitude, "tilt", "acs80", true, kTiltNode));
  factory->ForceRefreshSensorList();
  ASSERT_TRUE(testsupport::WaitForQuickly(
      [&] { return factory->GetInclinometerSensorByNodeID(kTiltNode) != nullptr; }, 20s));
  XMLExcavatorAttachment stored = Attachment(L"Tilter", 0x0003);
  stored.TiltSensor.NodeID = kTiltNode;
  stored.TiltSensor.SerialNumber = 4242;
  stored.TiltSensor.FilterLevel = 3.0;
  stored.TiltSensor.Orientation = 9;
  excavator.Attachments[1] = stored;
  Open(L"Tilter");
  VU21ComboBox& combo = wizard->Dimensions().SensorCombo();
  ASSERT_EQ(combo.GetItemData(combo.GetCurSel()), kTiltNode);
  Press(ID_WIZNEXT);
  ASSERT_EQ(Active(), CBucketWizard::kVertical);
  const XMLInclinometer& sensor = wizard->m_attachment.TiltSensor;
  EXPECT_EQ(sensor.NodeID, kTiltNode);
  EXPECT_EQ(sensor.Name, L"tilt") << "taken from the hub's sensor";
  EXPECT_EQ(sensor.SerialNumber, 4242u);
  EXPECT_EQ(sensor.FilterLevel, 3.0);
  EXPECT_EQ(sensor.Orientation, 9u);
}

// A tilting or tilt-rotating bucket edited into a grinding wheel keeps its sensor bits (own tilt
// sensor, rotator sensor inverted); the machine still guides it as the wheel a new one is.
TEST_F(BucketWizardTest, ABucketEditedIntoAGrindingWheelIsGuidedAsAWheel)
{
  const struct {
    WORD stored;
    WORD finished;
  } cases[] = {{0x0003, 0x0082}, {0x0807, 0x0882}, {0x0000, 0x0080}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    excavator.Attachments[1] = Attachment(L"Tilter", c.stored);
    Open(L"Tilter");
    ChooseType(bucket_wizard::kGrindingWheel);
    Press(ID_WIZNEXT);
    ASSERT_EQ(Active(), CBucketWizard::kVertical);
    Press(ID_WIZFINISH);
    ASSERT_EQ(Result(), 1) << "finished";
    EXPECT_EQ(wizard->m_attachment.Flags, c.finished);
    std::unique_ptr<CExcavatorAttachment> made(
        ExcavatorAttachmentFactory::CreateAttachment(wizard->m_attachment));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Identifier(), L"CuttingWheel");
    EXPECT_NE(dynamic_cast<CExcavatorCuttingWheel*>(made.get()), nullptr);
  }
}

TEST(BucketWizardRules, TheBucketSensorIsTheAttachmentsOwnOnlyWithItsFlag)
{
  XMLExcavator excavator;
  excavator.BucketSensor.NodeID = 12;
  XMLExcavatorAttachment attachment;
  attachment.TiltSensor.NodeID = 30;
  attachment.Flags = 0x0001;
  EXPECT_EQ(CBucketWizard::BucketSensorNodeId(excavator, attachment), 12u);
  attachment.Flags = 0x0003;
  EXPECT_EQ(CBucketWizard::BucketSensorNodeId(excavator, attachment), 30u);
  EXPECT_NEAR(bucket_wizard::NormalizeAngle(4.0), 4.0 - 2 * kPi, 1e-12);
  EXPECT_NEAR(bucket_wizard::NormalizeAngle(-4.0), -4.0 + 2 * kPi, 1e-12);
  EXPECT_EQ(bucket_wizard::NormalizeAngle(1.0), 1.0);
}

} // namespace excavator_bucket_wizard_test

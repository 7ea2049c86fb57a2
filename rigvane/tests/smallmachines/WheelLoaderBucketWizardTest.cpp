// The wheel loader's bucket wizard on the headless screen, driven through its sheet's buttons
// against the bucket inclinometer and a bucket tilt sensor of the test hub: which bucket it
// copies, the sheet's buttons and page order, the dimensions page's refusals and what it writes,
// the vertical calibration that makes the shown deviation 0, and the base angle (measured or
// typed) that Finish stores.
#include "rigvane/smallmachines/WLBucketWizard.h"
#include "rigvane/tests/smallmachines/WheelLoaderTestSupport.h"

#include "dovrel/tests/dialogs/DialogsTestSupport.h"
#include "dovrel/tests/dialogs/WizardSheetDriver.h"
#include "dovrel/tests/support/hub/TestHub.h"
#include "dovrel/tests/vendrak/HubBytes.h"
#include "dovrel/vendrak/HubSensors.h"
#include "dovrel/vendrak/SensorFactory.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace wheelloader_bucket_wizard_test {

using namespace std::chrono_literals;

// The hub's sensors by role: UID; node ids are UID + 10.
enum Role : std::uint8_t { kBucketSensor = 3, kTiltSensor = 4 };
// The cases below lean on these values: the bucket inclinometer, UID 3, is node 13, and the tilt
// sensor, UID 4, is node 14. UIDs address the factory and the data frames, node ids go into the
// loader and bucket records, so the two must not be mixed up.
std::uint8_t NodeOf(Role role)
{
  // The addition is done in int, so the result is cast back to the byte that the hub's sensor
  // record takes.
  return static_cast<std::uint8_t>(role + 10);
}

// A bucket 1.0 m long.
XMLWheelLoaderBucket Bucket(const wchar_t* name, double width, WORD flags = 0)
{
  return loadertest::Bucket(name, 1.0, width, 0.0, flags);
}

// SetUp fills `loader` with a working default, a test changes what it needs, and Open then writes
// the record to a new machine file and starts the wizard on it. A change to `loader` therefore
// belongs before Open. Attitude feeds readings through the real UDP path, while ticks and clicks
// are sent by the test.
class WheelLoaderBucketWizard : public dialogtest::DialogsFixture {
protected:
  void SetUp() override
  {
    DialogsFixture::SetUp();
    // The unit setting is a process-wide singleton, so the previous value is kept here and put
    // back in TearDown; otherwise the metres would leak into other tests.
    m_previousLength = CQuantityUnits::Instance()->Length();
    // With metres set, a typed "2.6" can be compared directly with a stored width of 2.6.
    CQuantityUnits::Instance()->SetLength(length_Meters);
    hub.SetSensor(vendrak::SensorInfo(kBucketSensor, true, vendrak::kCapAttitude, "incl", "acs80", true,
                                      NodeOf(kBucketSensor)));
    hub.SetSensor(vendrak::SensorInfo(kTiltSensor, true, vendrak::kCapAttitude, "tilt", "acs80", true,
                                      NodeOf(kTiltSensor)));
    dataPort = vendraktest::FreeUdpPort();
    vendrak::CSensorFactory::Settings settings;
    // Short periods keep the waits below brief; the 20 s limits are reached only when something
    // fails.
    settings.tickMs = 1;
    settings.dataSelectMs = 10;
    settings.dataIdleMs = 5;
    settings.connectRetryMs = 5;
    factory = std::make_unique<vendrak::CSensorFactory>(settings);
    ASSERT_TRUE(factory->UpdateParameters(vendraktest::TestHub::Address(), hub.ControlPort(), dataPort));
    // The port is bound some time after UpdateParameters returns. A datagram sent before that
    // would be lost, so the set-up waits for the binding.
    ASSERT_TRUE(testsupport::WaitForQuickly([&] { return factory->BoundDataPort() == dataPort; }, 20s));
    factory->ForceRefreshSensorList();
    // A sensor can be absent from the factory until the refresh has gone through, hence the null
    // test before IsOnline. Once this loop has passed, Attitude can use the pointer without
    // testing it.
    for (Role role : {kBucketSensor, kTiltSensor})
      ASSERT_TRUE(testsupport::WaitForQuickly([&] { return Sensor(role) && Sensor(role)->IsOnline(); }, 20s));
    loader.BucketSensor.NodeID = NodeOf(kBucketSensor);
    // Two buckets share the name "Rock" and differ in width, 2.0 and 2.8, so the width shows which
    // of them the wizard copied.
    loader.Buckets = {Bucket(L"Bucket", 2.5), Bucket(L"Rock", 2.0), Bucket(L"Rock", 2.8)};
  }
  void TearDown() override
  {
    // The wizard was given a plain pointer to the factory, so it is closed before the factory is
    // destroyed.
    Close();
    factory.reset();
    CQuantityUnits::Instance()->SetLength(m_previousLength);
    DialogsFixture::TearDown();
  }
  vendrak::CInclinometerSensor* Sensor(Role role) { return factory->GetInclinometerSensor(role, false); }
  // Sends one attitude frame with the given pitch and returns once the factory's sensor has taken
  // it over, so a page opened or ticked afterwards reads the new value. The pitch travels as a
  // 32-bit float, which is why later checks allow 1e-6 instead of comparing exactly.
  void Attitude(Role role, double pitch)
  {
    // Each frame gets a new stamp, counted on through the whole test: the first is 1, the next 2,
    // whichever sensor it is for. The wait below recognises its own frame by that stamp, even when
    // the pitch is the same as before.
    const std::uint64_t stamp = ++time;
    hub.SendData(dataPort,
                 vendraktest::DataFrame(
                     1001, stamp, role,
                     vendraktest::Le().f32(0).f32(static_cast<float>(pitch)).f32(0).u32(0x3000).bytes));
    ASSERT_TRUE(testsupport::WaitForQuickly([&] { return Sensor(role)->GetLastTimestamp() == stamp; }, 20s));
  }
  // A machine file with the fixture's wheel loader record, and the wizard over it, modeless.
  void Open(const wchar_t* name, const wchar_t* sensorInput = L"Vendrak")
  {
    // The old wizard works on the old file through a plain pointer, so it has to go before `file`
    // is replaced. This also lets a test call Open again in a loop.
    Close();
    file = std::make_unique<CXMLMachineFile>();
    ASSERT_TRUE(file->NewDocument());
    XMLMachine header;
    header.Name = L"Loader";
    header.CurrentSensorInput = sensorInput;
    ASSERT_TRUE(file->CreateHeader(header));
    ASSERT_TRUE(file->ModifyRecord(loader, true));
    wizard = std::make_unique<CWLBucketWizard>(file.get(), name);
    // Factory and timer period are set before the sheet is created, so the pages find them in
    // place when they initialise.
    wizard->SetSensorFactory(factory.get());
    wizard->SetTimerPeriod(0x7FFFFFFF); // the test sends the ticks
    // Create makes the sheet modeless: the call returns and the test itself pumps the messages,
    // where a modal sheet would block here.
    ASSERT_TRUE(wizard->Sheet()->Create());
    wizard->Sheet()->ShowWindow(SW_SHOW);
    dlgtest::Pump();
  }
  void Close()
  {
    // There is nothing to destroy before the first Open, or when the sheet has no window. The
    // window goes first and its pending messages are pumped while the wizard object still exists.
    if (wizard && wizard->Sheet()->GetSafeHwnd())
      wizard->Sheet()->DestroyWindow();
    dlgtest::Pump();
    wizard.reset();
  }
  HWND SheetButton(int id) const { return ::GetDlgItem(wizard->Sheet()->m_hWnd, id); }
  // A button counts when it exists, is visible and is enabled; a missing one gives false, so the
  // same check serves for buttons the sheet does not have at all.
  bool Usable(int id) const
  {
    HWND button = SheetButton(id);
    return button && ::IsWindowVisible(button) && ::IsWindowEnabled(button);
  }
  // Translates the sheet's real button states into the PSWIZB bits, so that one comparison covers
  // all three. On the middle page Back and Next give 1 | 2 = 3.
  DWORD Offered() const
  {
    return (Usable(ID_WIZBACK) ? PSWIZB_BACK : 0u) | (Usable(ID_WIZNEXT) ? PSWIZB_NEXT : 0u) |
           (Usable(ID_WIZFINISH) ? PSWIZB_FINISH : 0u);
  }
  // A failed ASSERT here leaves just this helper and the test goes on, so callers check the active
  // page or the boxes afterwards.
  void Press(int id)
  {
    ASSERT_TRUE(Usable(id)) << "sheet button " << id;
    dialogtest::ClickCentre(SheetButton(id));
    dlgtest::Pump();
  }
  int Active() const { return wizard->Sheet()->GetActiveIndex(); }
  std::wstring Title() const
  {
    wchar_t text[128] = {};
    ::GetWindowTextW(wizard->Sheet()->m_hWnd, text, 128);
    return text;
  }
  // PSM_GETRESULT gives a modeless sheet's outcome, the value a modal one would return. It needs
  // the sheet's window, so ask before Close; the tests expect 1 after Finish.
  LRESULT Result() const { return ::SendMessageW(wizard->Sheet()->m_hWnd, PSM_GETRESULT, 0, 0); }
  HWND DimensionsControl(UINT id) const
  {
    return ::GetDlgItem(wizard->m_dimensions->m_hWnd, static_cast<int>(id));
  }
  // Typed as the user types: into the focused edit.
  void Type(UINT id, const wchar_t* text)
  {
    ::SetFocus(DimensionsControl(id));
    ::SetWindowTextW(DimensionsControl(id), text);
    dlgtest::Pump();
  }
  // A click toggles the box, so the effect depends on its state before: on a bucket that already
  // tilts, this unticks it.
  void TickTiltBox()
  {
    dialogtest::ClickCentre(DimensionsControl(CWheelLoaderBucketDimensionsDlg::kTilt));
    dlgtest::Pump();
  }
  // IsWindowVisible also demands visible parents, so a control on an inactive page counts as not
  // shown. Ask while the page is the active one.
  static bool Shown(CWnd& page, UINT id)
  {
    return ::IsWindowVisible(::GetDlgItem(page.m_hWnd, static_cast<int>(id))) != FALSE;
  }
  // A click on the page's Calibrate button; the click on the page's corner before it keeps two
  // calibrations in a row from being one double click.
  void ClickCalibrate(CWnd& page)
  {
    dlgtest::Click(page.m_hWnd, 1, 1);
    dlgtest::Pump();
    HWND button = ::GetDlgItem(page.m_hWnd, wl_bucket::kCalibrate);
    ASSERT_TRUE(::IsWindowVisible(button));
    // The click raises the prompt, which the base fixture records in `boxes` and answers with
    // `answer`. Set `answer` before calling this; the measurement is finished or cancelled on
    // return.
    dialogtest::ClickCentre(button);
    dlgtest::Pump();
  }
  void TickVertical()
  {
    ::SendMessageW(wizard->m_vertical->m_hWnd, WM_TIMER, wl_bucket::kTimer, 0);
    // The WM_TIMER above was sent, not posted, so the page has already handled it; pumping lets
    // any follow-up messages through.
    dlgtest::Pump();
  }

  // Members are destroyed from the bottom up, so the wizard goes before the file, the factory and
  // the hub it depends on, even if TearDown was cut short.
  vendraktest::TestHub hub;
  std::uint16_t dataPort = 0;
  std::unique_ptr<vendrak::CSensorFactory> factory;
  std::uint64_t time = 0;
  XMLWheelLoader loader;
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<CWLBucketWizard> wizard;

private:
  units_Length m_previousLength{};
};

TEST_F(WheelLoaderBucketWizard, ItCopiesTheFirstBucketNamedExactlyOrStartsFromTheDefault)
{
  // The width identifies the outcome: 2.0 is the first "Rock", 2.8 would be the second, and 3.0 is
  // the width of a default bucket.
  const struct {
    const wchar_t* name;
    double width;
    const wchar_t* source;
  } cases[] = {
      {L"Rock", 2.0, L"Rock"}, // the first of two
      {L"rock", 3.0, L""},     // names compare exactly
      {L"", 3.0, L""},
      {L"Missing", 3.0, L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(CStringA(c.name).GetString());
    Open(c.name);
    EXPECT_EQ(wizard->m_bucket.Width, c.width);
    EXPECT_EQ(wizard->m_sourceName, CString(c.source));
    // An empty source name marks a wizard that found no bucket to copy; the whole record must then
    // equal a default one, not just its width.
    if (wizard->m_sourceName.IsEmpty()) {
      EXPECT_EQ(wizard->m_bucket, XMLWheelLoaderBucket());
    }
  }
}

TEST_F(WheelLoaderBucketWizard, TheSheetRunsAsAWizardWithoutApplyOrHelpThroughItsPagesInOrder)
{
  Open(L"Bucket");
  const PROPSHEETHEADER& header = wizard->Sheet()->m_psh;
  EXPECT_NE(header.dwFlags & PSH_NOAPPLYNOW, 0u);
  EXPECT_NE(header.dwFlags & PSH_WIZARD, 0u);
  EXPECT_EQ(header.dwFlags & PSH_HASHELP, 0u);
  ASSERT_EQ(wizard->Sheet()->GetPageCount(), 3);
  for (CPropertyPage* page :
       std::vector<CPropertyPage*>{wizard->m_dimensions, wizard->m_vertical, wizard->m_base})
    EXPECT_EQ(page->m_psp.dwFlags & PSP_HASHELP, 0u);
  EXPECT_EQ(wizard->Sheet()->GetPage(0), wizard->m_dimensions);
  EXPECT_EQ(wizard->Sheet()->GetPage(1), wizard->m_vertical);
  EXPECT_EQ(wizard->Sheet()->GetPage(2), wizard->m_base);
  EXPECT_FALSE(Usable(ID_APPLY_NOW));
  EXPECT_FALSE(Usable(IDHELP));

  // Each row is checked on arrival and Next leads to the following one. The last page offers
  // Finish in place of Next, so the loop does not press Next there, and the two Back presses after
  // it start from the base page.
  const struct {
    int page;
    const wchar_t* title;
    DWORD buttons;
  } walk[] = {
      {CWLBucketWizard::kDimensionsPage, L"WheelLoader Bucket Setup", PSWIZB_NEXT},
      {CWLBucketWizard::kVerticalPage, L"Calibrate Attachment Angle", PSWIZB_BACK | PSWIZB_NEXT},
      {CWLBucketWizard::kBasePage, L"Calibrate Bucket Base", PSWIZB_BACK | PSWIZB_FINISH},
  };
  for (const auto& step : walk) {
    SCOPED_TRACE(step.page);
    EXPECT_EQ(Active(), step.page);
    EXPECT_EQ(Title(), step.title);
    EXPECT_EQ(Offered(), step.buttons);
    if (step.page != CWLBucketWizard::kBasePage)
      Press(ID_WIZNEXT);
  }
  Press(ID_WIZBACK);
  EXPECT_EQ(Active(), CWLBucketWizard::kVerticalPage);
  Press(ID_WIZBACK);
  EXPECT_EQ(Active(), CWLBucketWizard::kDimensionsPage);
}

TEST_F(WheelLoaderBucketWizard, TheDimensionsPageRefusesEmptyValuesAndWritesTheBucket)
{
  Open(L"Rock");
  // Each row blanks one field and leaves the others valid, so the message can be put down to that
  // field.
  const struct {
    const wchar_t *name, *width, *length;
    bool tilt;
    const wchar_t* message;
  } refused[] = {
      {L"", L"2", L"1", false, L"Null value not allowed"},
      {L"Rock", L"", L"1", false, L"Measurement information is not complete !"},
      {L"Rock", L"2", L"", false, L"Measurement information is not complete !"},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(CStringA(r.message).GetString());
    // All three fields are retyped and the boxes cleared in each round, because the refused page
    // keeps the blank left by the round before.
    boxes.clear();
    Type(CWheelLoaderBucketDimensionsDlg::kName, r.name);
    Type(CWheelLoaderBucketDimensionsDlg::kWidth, r.width);
    Type(CWheelLoaderBucketDimensionsDlg::kLength, r.length);
    Press(ID_WIZNEXT);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, r.message);
    EXPECT_EQ(Active(), CWLBucketWizard::kDimensionsPage);
  }
  EXPECT_EQ(wizard->m_bucket.Width, 2.0) << "the copy is untouched while refused";

  // A tilting bucket on the hub's tilt sensor: its record and the roll bit.
  boxes.clear();
  Type(CWheelLoaderBucketDimensionsDlg::kName, L"Tilter");
  Type(CWheelLoaderBucketDimensionsDlg::kWidth, L"2.6");
  Type(CWheelLoaderBucketDimensionsDlg::kLength, L"1.1");
  TickTiltBox();
  EXPECT_EQ(wizard->m_dimensions->ShownBitmap(), CWheelLoaderBucketDimensionsDlg::kTiltingBitmap);
  VU21ComboBox& list = wizard->m_dimensions->SensorList();
  int tiltEntry = -1;
  // Entry 0 is the "?" entry that stands for no sensor, so the search starts at 1. It matches the
  // low byte of the item data, 14 for the tilt sensor.
  for (int i = 1; i < list.GetCount(); ++i)
    if ((list.GetItemData(i) & 0xFF) == NodeOf(kTiltSensor))
      tiltEntry = i;
  ASSERT_GT(tiltEntry, 0);
  // SetCurSel sends no selection notification, so what is checked below comes from the page
  // reading the list when Next is pressed.
  list.SetCurSel(tiltEntry);
  Type(CWheelLoaderBucketDimensionsDlg::kTiltLength, L"0.4");
  Press(ID_WIZNEXT);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(Active(), CWLBucketWizard::kVerticalPage);
  const XMLWheelLoaderBucket& b = wizard->m_bucket;
  EXPECT_EQ(b.Name, CString(L"Tilter"));
  EXPECT_NEAR(b.Width, 2.6, 1e-9);
  EXPECT_NEAR(b.Length, 1.1, 1e-9);
  EXPECT_NEAR(b.TiltPivotOffset, 0.4, 1e-9);
  EXPECT_EQ(b.TiltSensor.NodeID, NodeOf(kTiltSensor));
  // The test operates no control for the dual-axis bit; it is set along with the tilt box and the
  // chosen hub sensor.
  EXPECT_EQ(b.Flags & (wl_bucket::kTilting | wl_bucket::kTiltSensorDualAxis),
            wl_bucket::kTilting | wl_bucket::kTiltSensorDualAxis);

  // Back and untick: the bits and the tilt sensor go.
  Press(ID_WIZBACK);
  // The second click unticks the box. The tilt length of 0.4 was not cleared by the test, yet the
  // stored offset must return to 0.
  TickTiltBox();
  EXPECT_EQ(wizard->m_dimensions->ShownBitmap(), CWheelLoaderBucketDimensionsDlg::kStandardBitmap);
  Press(ID_WIZNEXT);
  EXPECT_EQ(wizard->m_bucket.Flags & (wl_bucket::kTilting | wl_bucket::kTiltSensorDualAxis), 0);
  EXPECT_EQ(wizard->m_bucket.TiltSensor.NodeID, 0u);
  EXPECT_EQ(wizard->m_bucket.TiltPivotOffset, 0.0);
}

TEST_F(WheelLoaderBucketWizard, TheVerticalMeasureMakesTheShownDeviationZero)
{
  // The shown deviation is pitch + sensor offset + rotation offset. Without tilt that is 0.1 +
  // 0.03 + 0.2 = 0.33, and calibrating stores -0.13. With tilt it is -0.25 - 0.02 + 0.2 = -0.07,
  // and calibrating stores 0.27. Either way the sum becomes 0.
  const struct {
    WORD flags;
    Role measuring;
  } cases[] = {{0, kBucketSensor}, {wl_bucket::kTilting | wl_bucket::kTiltSensorDualAxis, kTiltSensor}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    loader.BucketSensorPitchOffset = 0.03;
    loader.Buckets[0] = Bucket(L"Bucket", 2.5, c.flags);
    // The tilt sensor's node is stored in both cases, so it is the flags, not the presence of a
    // node, that decide which sensor measures.
    loader.Buckets[0].TiltSensor.NodeID = NodeOf(kTiltSensor);
    loader.Buckets[0].TiltBucketSensorPitchOffset = -0.02;
    loader.Buckets[0].SensorRotationOffset = 0.2;
    loader.Buckets[0].TiltPivotOffset = 0.3;
    const double offset = c.measuring == kTiltSensor ? -0.02 : 0.03;
    // Both sensors report, with different pitches, so reading the wrong one would give a wrong
    // deviation instead of none.
    Attitude(kBucketSensor, 0.1);
    Attitude(kTiltSensor, -0.25);
    const double pitch = c.measuring == kTiltSensor ? -0.25 : 0.1;
    Open(L"Bucket");
    Press(ID_WIZNEXT);
    ASSERT_EQ(Active(), CWLBucketWizard::kVerticalPage);
    EXPECT_TRUE(wizard->m_vertical->TimerRunning());
    TickVertical();
    EXPECT_NEAR(wizard->m_vertical->ShownDeviation(), pitch + offset + 0.2, 1e-6);

    boxes.clear();
    answer = IDCANCEL;
    ClickCalibrate(*wizard->m_vertical);
    EXPECT_EQ(wizard->m_bucket.SensorRotationOffset, 0.2) << "Cancel changes nothing";
    answer = IDOK;
    ClickCalibrate(*wizard->m_vertical);
    // One box from the cancelled attempt and one from the accepted one: a successful calibration
    // shows no further message.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text,
              L"Ensure bucket edge is level with bucket pivot pin. Then press OK to measure deviation.");
    EXPECT_NEAR(wizard->m_bucket.SensorRotationOffset, -(pitch + offset), 1e-6);
    EXPECT_NEAR(wizard->m_vertical->ShownDeviation(), 0.0, 1e-6);
    // Another tick computes the deviation anew from the sensor, which shows that the 0 follows
    // from the stored offset and is not merely the text left by the calibration.
    TickVertical();
    EXPECT_NEAR(wizard->m_vertical->ShownDeviation(), 0.0, 1e-6);
  }
}

TEST_F(WheelLoaderBucketWizard, FinishStoresTheBaseAngleMeasuredOrTyped)
{
  // A starting angle unlike the measured 0.35 shows at which step the stored value changes.
  loader.Buckets[0].BaseAngle = 1.0;
  Attitude(kBucketSensor, 0.35);
  Open(L"Bucket");
  Press(ID_WIZNEXT);
  Press(ID_WIZNEXT);
  ASSERT_EQ(Active(), CWLBucketWizard::kBasePage);
  EXPECT_NEAR(wizard->m_base->ShownAngle(), 1.0, 1e-9) << "the field shows the bucket's angle";
  answer = IDOK;
  ClickCalibrate(*wizard->m_base);
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back().text, L"Ensure base of bucket is level. Then press OK to measure angle.");
  EXPECT_NEAR(wizard->m_base->ShownAngle(), 0.35, 1e-6);
  EXPECT_NEAR(wizard->m_bucket.BaseAngle, 1.0, 1e-9) << "only Finish stores it";
  Press(ID_WIZFINISH);
  EXPECT_EQ(Result(), 1);
  // The measured angle comes back within 1e-3 rad, about 0.06 degrees, a wider margin than for the
  // value shown on the page.
  EXPECT_NEAR(wizard->m_bucket.BaseAngle, 0.35, 1e-3);

  // The fixture's `loader` still holds the angle 1.0, so the second wizard starts afresh, not from
  // the 0.35 just finished.
  Open(L"Bucket");
  Press(ID_WIZNEXT);
  Press(ID_WIZNEXT);
  ::SetWindowTextW(::GetDlgItem(wizard->m_base->m_hWnd, CWheelLoaderBucketCalBaseDlg::kAngle), L"12.5");
  Press(ID_WIZFINISH);
  // The field takes degrees and the bucket keeps radians: 12.5 degrees are stored as about 0.2182.
  EXPECT_NEAR(wizard->m_bucket.BaseAngle, 12.5 * 3.14159265358979323846 / 180.0, 1e-6);
}

TEST_F(WheelLoaderBucketWizard, TheTiltSensorListOffersTheHubsSensorsAndTheStoredNode)
{
  // With the hub input, a stored node the hub does not report stays selectable as "(55)"; with the
  // other input it reads plain "55". Without a stored node the choice is "?" with data 0, and
  // there is nothing to configure.
  const struct {
    const wchar_t* input;
    DWORD stored;
    const wchar_t* chosenText; // the start of the chosen entry's text
    DWORD chosenData;
    bool hubListed, configure;
  } cases[] = {
      {L"Vendrak", NodeOf(kTiltSensor), L"14", NodeOf(kTiltSensor), true, true},
      {L"Vendrak", 55, L"(55)", 55, true, true}, // not on the hub now
      {L"DO1", 55, L"55", 55, false, true},
      {L"DO1", 0, L"?", 0, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.stored << " " << CStringA(c.input).GetString());
    loader.Buckets[0] = Bucket(L"Bucket", 2.5, wl_bucket::kTilting);
    loader.Buckets[0].TiltSensor.NodeID = c.stored;
    Open(L"Bucket", c.input);
    VU21ComboBox& list = wizard->m_dimensions->SensorList();
    ASSERT_GE(list.GetCurSel(), 0);
    CString chosen;
    list.GetLBText(list.GetCurSel(), chosen);
    // rfind with position 0 tests for a prefix, so whatever follows the node number in the entry
    // is left open.
    EXPECT_EQ(std::wstring(chosen.GetString()).rfind(c.chosenText, 0), 0u) << CStringA(chosen).GetString();
    EXPECT_EQ(list.GetItemData(list.GetCurSel()), c.chosenData);
    bool bucketSensorListed = false;
    // The bucket inclinometer, node 13, is not the stored tilt sensor in any row, so finding it
    // means that the hub's own sensors were listed.
    for (int i = 1; i < list.GetCount(); ++i)
      bucketSensorListed = bucketSensorListed || list.GetItemData(i) == NodeOf(kBucketSensor);
    EXPECT_EQ(bucketSensorListed, c.hubListed);
    EXPECT_EQ(Shown(*wizard->m_dimensions, CWheelLoaderBucketDimensionsDlg::kConfigure), c.configure);
  }
}

TEST_F(WheelLoaderBucketWizard, CalibrateIsOfferedOnlyWithTheHubInputAndAnOnlineSensor)
{
  // The buckets here do not tilt, so the loader's bucket sensor is the measuring one. Each row
  // after the first takes away one condition: the hub input, a stored node, or a sensor behind
  // that node.
  const struct {
    const wchar_t* input;
    DWORD node;
    bool shown;
  } cases[] = {
      {L"Vendrak", NodeOf(kBucketSensor), true},
      {L"DO1", NodeOf(kBucketSensor), false},
      {L"Vendrak", 0, false},
      {L"Vendrak", 99, false}, // no sensor of that node
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.node);
    loader.BucketSensor.NodeID = c.node;
    Open(L"Bucket", c.input);
    Press(ID_WIZNEXT);
    EXPECT_EQ(Shown(*wizard->m_vertical, wl_bucket::kCalibrate), c.shown);
    // The vertical page runs its timer exactly when it offers Calibrate; without a readable sensor
    // there is no deviation to refresh.
    EXPECT_EQ(wizard->m_vertical->TimerRunning(), c.shown);
    Press(ID_WIZNEXT);
    EXPECT_EQ(Shown(*wizard->m_base, wl_bucket::kCalibrate), c.shown);
  }
}

// The measuring sensor follows the dimensions page: after Back and a change there, the
// calibration pages offer Calibrate for the sensor that now measures, and the vertical page
// leaves the old sensor's deviation behind when the new one cannot be read.
TEST_F(WheelLoaderBucketWizard, TheCalibrationPagesFollowTheMeasuringSensorChosenAfterBack)
{
  // Node 99 belongs to no sensor. In the first row measuring moves from tilt node 14 to the
  // missing 99, in the second from 99 to 14, in the third from 14 to the online 13.
  const struct {
    bool tiltFirst;     // the bucket starts as a tilting bucket on the hub's tilt sensor
    DWORD bucketSensor; // the loader's bucket inclinometer
    bool offeredFirst, offeredAfter;
  } cases[] = {
      {true, 99, true, false},                   // to the loader's missing inclinometer
      {false, 99, false, true},                  // from it to the tilt sensor
      {true, NodeOf(kBucketSensor), true, true}, // both online
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tiltFirst << " " << c.bucketSensor);
    loader.BucketSensor.NodeID = c.bucketSensor;
    loader.Buckets[0] =
        Bucket(L"Bucket", 2.5, c.tiltFirst ? wl_bucket::kTilting | wl_bucket::kTiltSensorDualAxis : 0);
    loader.Buckets[0].TiltSensor.NodeID = c.tiltFirst ? NodeOf(kTiltSensor) : 0;
    loader.Buckets[0].TiltPivotOffset = 0.3;
    loader.Buckets[0].SensorRotationOffset = 0.2;
    Attitude(kBucketSensor, 0.1);
    Attitude(kTiltSensor, -0.25);
    Open(L"Bucket");
    Press(ID_WIZNEXT);
    ASSERT_EQ(Active(), CWLBucketWizard::kVerticalPage);
    EXPECT_EQ(Shown(*wizard->m_vertical, wl_bucket::kCalibrate), c.offeredFirst);
    // This tick puts a deviation into the field, so that the empty text expected after the change
    // proves that it was cleared.
    if (c.offeredFirst)
      TickVertical();
    Press(ID_WIZNEXT);
    ASSERT_EQ(Active(), CWLBucketWizard::kBasePage);
    EXPECT_EQ(Shown(*wizard->m_base, wl_bucket::kCalibrate), c.offeredFirst);

    Press(ID_WIZBACK);
    Press(ID_WIZBACK);
    ASSERT_EQ(Active(), CWLBucketWizard::kDimensionsPage);
    // One click reverses the starting state: a tilting bucket becomes a fixed one and the other
    // way round. Only the latter then needs a tilt sensor and a tilt length.
    TickTiltBox();
    if (!c.tiltFirst) {
      VU21ComboBox& list = wizard->m_dimensions->SensorList();
      for (int i = 1; i < list.GetCount(); ++i)
        if ((list.GetItemData(i) & 0xFF) == NodeOf(kTiltSensor))
          list.SetCurSel(i);
      Type(CWheelLoaderBucketDimensionsDlg::kTiltLength, L"0.3");
    }
    Press(ID_WIZNEXT);
    ASSERT_EQ(Active(), CWLBucketWizard::kVerticalPage);
    EXPECT_EQ(Shown(*wizard->m_vertical, wl_bucket::kCalibrate), c.offeredAfter);
    EXPECT_EQ(wizard->m_vertical->TimerRunning(), c.offeredAfter);
    if (!c.offeredAfter) {
      wchar_t text[32] = {};
      ::GetDlgItemTextW(wizard->m_vertical->m_hWnd, CWheelLoaderBucketCalVerticalDlg::kDeviation, text, 32);
      EXPECT_EQ(std::wstring(text), L"") << "no deviation of the sensor no longer measuring";
    }
    Press(ID_WIZNEXT);
    EXPECT_EQ(Shown(*wizard->m_base, wl_bucket::kCalibrate), c.offeredAfter);
    Press(ID_WIZFINISH);
    EXPECT_EQ(Result(), 1);
    // No calibration was run, so the change of measuring sensor alone must leave the stored
    // rotation offset as it was; no arithmetic touches it, hence the exact comparison.
    EXPECT_EQ(wizard->m_bucket.SensorRotationOffset, 0.2);
  }
}

} // namespace wheelloader_bucket_wizard_test

// The frame, alignment and heading pages of the mastless calibration sheet on the headless screen:
// live slopes by tick (the timer is out of reach), the "Set" toggle and the knob emulator clicked
// for real, the frame slope offset the operator's slope gives, the yaw offsets sent to the
// receiver simulator while editing, the settling rule on the test's clock, and the end-of-
// calibration test with its "Redo" question.
#include "rigvane/tests/dozers/MastlessPagesTestSupport.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/implement/KnobEmuButtonDlg.h"
#include "pemrin/BitmapButton.h"
#include "rigvane/dozers/MastlessFramePages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace mastless_frame_pages_test {

using namespace mastlesspagestest;

constexpr double kQuarterPi = 0.7853981633974483;
constexpr const wchar_t* kNotSettled =
    L" Ensure that at least 10 seconds has passed since last entry and ensure Slope reading still matches smart "
    L"level.";

// ---- Frame alignment ----

class MastlessFrameAlignmentTest : public MastlessPagesFixture {
protected:
  void SetUp() override
  {
    MastlessPagesFixture::SetUp();
    NewSheet(5);
    page = &Add<CMastlessFrameAlignmentDlg>(&sensors[0], &sensors[1], &sensors[2], &sensors[3], L"Frame Sensor Alignment",
                                            L"Line the blade up", 0, false);
    Add<CMastlessFrameAlignmentDlg>(nullptr, nullptr, nullptr, nullptr, L"Next", L"", 1, true);
    Show();
  }
  std::wstring Shown(int i) { return Text(Item(*page, CMastlessFrameAlignmentDlg::kEdits[static_cast<size_t>(i)])); }

  PlugSlopeSensor sensors[4];
  CMastlessFrameAlignmentDlg* page = nullptr;
};

TEST_F(MastlessFrameAlignmentTest, ShowsTheFourSlopesReadOnlyUnderTheirLabels)
{
  const wchar_t* labels[] = {L"Blade Slope", L"Mainfall slope", L"Body Cross Slope", L"Body Main Slope"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(Text(Item(*page, CMastlessFrameAlignmentDlg::kLabels[static_cast<size_t>(i)])), labels[i]);
    EXPECT_TRUE(ReadOnly(Item(*page, CMastlessFrameAlignmentDlg::kEdits[static_cast<size_t>(i)])));
    EXPECT_EQ(Shown(i), L"") << i;
  }
  EXPECT_EQ(Caption(), L"Frame Sensor Alignment");
  const double slopes[] = {0.01, -0.02, 0.03, 0.045};
  for (int i = 0; i < 4; ++i)
    sensors[i].NewSlope(slopes[i]);
  Tick(*page);
  for (int i = 0; i < 4; ++i)
    EXPECT_DOUBLE_EQ(page->Edit(i).m_value, slopes[i]) << i;
  EXPECT_NE(Shown(0), Shown(1));
}

// An unplugged body main-slope sensor leaves its edit empty; the other three keep updating.
TEST_F(MastlessFrameAlignmentTest, AnUnpluggedSensorLeavesItsEditEmptyAndTheOthersUpdate)
{
  for (auto& sensor : sensors)
    sensor.NewSlope(0.02);
  Tick(*page);
  ASSERT_NE(Shown(3), L"");
  sensors[3].plugged = false;
  for (auto& sensor : sensors)
    sensor.NewSlope(0.05);
  Tick(*page);
  EXPECT_EQ(Shown(3), L"");
  EXPECT_EQ(page->Edit(3).m_value, kUnset);
  for (int i = 0; i < 3; ++i)
    EXPECT_DOUBLE_EQ(page->Edit(i).m_value, 0.05) << i;
}

// The receiver's own slope sensors (the blade's from its blade records, the body's from its body
// records) on the alignment page: what the receiver simulator sends shows at the next tick; when
// the blade system reports its sensor not connected, the blade edits go empty and the body's keep
// updating.
TEST_F(MastlessPagesFixture, FrameAlignmentShowsTheReceiversSlopes)
{
  CGPS& gps = Receiver();
  gps.SetRazorivMode(true);
  std::vector<CSlopeSensor*> own;
  gps.GetSlopeSensors(own);
  ASSERT_GE(own.size(), 5u);
  // Blade main, blade cross, body main, body cross, frame main.
  NewSheet(5);
  auto& page = Add<CMastlessFrameAlignmentDlg>(own[1], own[0], own[3], own[2], L"Frame Sensor Alignment", L"Text", 0,
                                               true);
  Show();
  gnsstest::SimDozerNav blade;
  blade.X = 4000000.0;
  blade.Y = 500000.0;
  blade.Z = 4900000.0;
  blade.First = 4;
  blade.Second = 2; // the blade system ready
  gnsstest::SimDozerNav body = blade;
  auto send = [&](float bladeCross, float bladeFall, float bodyCross, float bodyFall) {
    blade.Cross = bladeCross;
    blade.Fall = bladeFall;
    body.Cross = bodyCross;
    body.Fall = bodyFall;
    // The simulator's stream, when it runs, carries the same records.
    link->sim->SetBladeNav(blade, body);
    link->sim->Send(gnsstest::DozerNavMessage("DN", blade));
    link->sim->Send(gnsstest::DozerNavMessage("Dn", body));
    // The body record comes last: once its fall is in, the blade record is too.
    ASSERT_TRUE(testsupport::WaitForQuickly(
        [&] {
          double slope = 0.0;
          return own[2]->GetSlope(slope) && std::fabs(slope - bodyFall) < 1e-6;
        },
        gnsstest::kPatience));
    Tick(page);
  };
  send(0.01f, 0.02f, 0.03f, 0.04f);
  // The cross slopes come negated from the records.
  const double shown[] = {-0.01, 0.02, -0.03, 0.04};
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(page.Edit(i).m_value, shown[i], 1e-6) << i;

  blade.Second = 5; // "IMU Not Connected"
  send(0.05f, 0.06f, 0.07f, 0.08f);
  EXPECT_EQ(page.Edit(0).m_value, kUnset);
  EXPECT_EQ(page.Edit(1).m_value, kUnset);
  EXPECT_EQ(Text(Item(page, CMastlessFrameAlignmentDlg::kEdits[0])), L"");
  EXPECT_NEAR(page.Edit(2).m_value, -0.07, 1e-6);
  EXPECT_NEAR(page.Edit(3).m_value, 0.08, 1e-6);
}

// ---- Frame calibration ----

class MastlessFrameCalibrationTest : public MastlessPagesFixture {
protected:
  void Open(double frameSlopeOffset)
  {
    NewSheet(5);
    sheet->m_dFrameSlopeOffset = frameSlopeOffset;
    page = &Add<CMastlessFrameCalibrationDlg>(&sensor, L"Frame Sensor Alignment", L"Measure the frame",
                                              L"3. Enter the measured slope value below.", L"Frame mainfall slope", 0,
                                              0, false);
    Add<CMastlessFrameAlignmentDlg>(nullptr, nullptr, nullptr, nullptr, L"Next", L"", 1, true);
    Show();
  }
  HWND Value() { return Item(*page, CMastlessFrameCalibrationDlg::kValue); }
  void Set() { Press(page->SetButton()); }

  PlugSlopeSensor sensor{std::atan(0.015)};
  CMastlessFrameCalibrationDlg* page = nullptr;
};

// The operator's 2 % over a sensor reading 1.5 % is the difference of the two slope angles; with
// "Set" off again the display is sensor plus offset, 2 % while the sensor is unchanged.
TEST_F(MastlessFrameCalibrationTest, TheMeasuredSlopeSetsTheFrameSlopeOffset)
{
  Open(kUnset);
  EXPECT_EQ(Text(Item(*page, CMastlessFrameCalibrationDlg::kLabel)), L"Frame mainfall slope");
  Tick(*page);
  // An unset offset: the raw sensor slope.
  EXPECT_DOUBLE_EQ(page->ValueControl().m_value, std::atan(0.015));
  const std::wstring raw = Text(Value());
  EXPECT_TRUE(ReadOnly(Value()));

  Set();
  ASSERT_TRUE(page->Editing());
  EXPECT_FALSE(ReadOnly(Value()));
  EXPECT_EQ(page->SetButton()->FaceColor(), CMastlessCalibrationPage::kEditingFace);
  Enter(Value(), L"2.0");
  EXPECT_DOUBLE_EQ(sheet->m_dFrameSlopeOffset, std::atan(0.02) - std::atan(0.015));
  // The live reading leaves the operator's value alone while editing.
  Tick(*page);
  EXPECT_EQ(Text(Value()), L"2.0");

  Set();
  EXPECT_FALSE(page->Editing());
  EXPECT_TRUE(ReadOnly(Value()));
  EXPECT_NE(page->SetButton()->FaceColor(), CMastlessCalibrationPage::kEditingFace);
  Tick(*page);
  EXPECT_NEAR(page->ValueControl().m_value, std::atan(0.02), 1e-15);
  EXPECT_NE(Text(Value()), raw);
  EXPECT_DOUBLE_EQ(sheet->m_dFrameSlopeOffset, std::atan(0.02) - std::atan(0.015));
}

// Editing while the sensor cannot report makes the offset the shown value itself; its display
// is then empty at every tick.
TEST_F(MastlessFrameCalibrationTest, WithoutASensorReadingTheOffsetIsTheShownValue)
{
  Open(0.01);
  sensor.plugged = false;
  Tick(*page);
  EXPECT_EQ(Text(Value()), L"");
  Set();
  Enter(Value(), L"3.0");
  EXPECT_DOUBLE_EQ(sheet->m_dFrameSlopeOffset, std::atan(0.03));
}

// The knob clicked for real: the first count is only remembered, a repeated count changes nothing,
// ten clicks up add atan(0.01) and reach the sheet through the change notification; steps past
// 45 degrees stop there exactly; with "Set" off clicks change nothing.
TEST_F(MastlessFrameCalibrationTest, TheKnobStepsTheValueByAThousandthPerClick)
{
  sensor.NewSlope(0.0);
  Open(kUnset);
  Tick(*page);
  ASSERT_EQ(page->ValueControl().m_value, 0.0);
  ASSERT_NE(page->Knob(), nullptr);
  EXPECT_EQ(page->KnobCount(), CMastlessCalibrationPage::kNoKnobCount);

  // Editing off: the count is remembered, the value stays.
  TurnKnob(*page, 3);
  EXPECT_EQ(page->KnobCount(), page->Knob()->Count());
  TurnKnob(*page, 2);
  EXPECT_EQ(page->ValueControl().m_value, 0.0);

  Set();
  EXPECT_TRUE(Visible(page->Knob()));
  const int at = page->Knob()->Count();
  Knob(*page, at);
  EXPECT_EQ(page->ValueControl().m_value, 0.0);
  TurnKnob(*page, 10);
  EXPECT_DOUBLE_EQ(page->ValueControl().m_value, std::atan(0.01));
  EXPECT_DOUBLE_EQ(sheet->m_dFrameSlopeOffset, std::atan(0.01));
  // The same count again: nothing changes.
  Knob(*page, page->Knob()->Count());
  EXPECT_DOUBLE_EQ(page->ValueControl().m_value, std::atan(0.01));

  // Far past 45 degrees either way.
  Knob(*page, page->Knob()->Count() + 5000);
  EXPECT_EQ(page->ValueControl().m_value, kQuarterPi);
  Knob(*page, page->KnobCount() + 1);
  EXPECT_EQ(page->ValueControl().m_value, kQuarterPi);
  // One step is less than a quarter turn: two from the top reach the bottom.
  Knob(*page, page->KnobCount() - 20000);
  EXPECT_GT(page->ValueControl().m_value, -kQuarterPi);
  Knob(*page, page->KnobCount() - 20000);
  EXPECT_EQ(page->ValueControl().m_value, -kQuarterPi);

  // "Set" off forgets the count and hides the knob; the first count after it only records.
  Set();
  EXPECT_EQ(page->KnobCount(), CMastlessCalibrationPage::kNoKnobCount);
  EXPECT_FALSE(Visible(page->Knob()));
  Set();
  Tick(*page);
  const double before = page->ValueControl().m_value;
  Knob(*page, 7);
  EXPECT_EQ(page->ValueControl().m_value, before);
  EXPECT_EQ(page->KnobCount(), 7);
}

// Leaving ends the sensor's calibration and hides the knob.
TEST_F(MastlessFrameCalibrationTest, LeavingEndsTheSensorsCalibrationAndHidesTheKnob)
{
  Open(kUnset);
  Set();
  ASSERT_TRUE(Visible(page->Knob()));
  Press(ID_WIZNEXT);
  EXPECT_EQ(Active(), 1);
  EXPECT_EQ(sensor.stops, 1);
  EXPECT_FALSE(Visible(page->Knob()));
  EXPECT_FALSE(page->LiveRunning());
}

// ---- Frame/body and heading pages ----

class MastlessOffsetPagesTest : public MastlessPagesFixture {
protected:
  HWND Offset(CWnd& page) { return Item(page, CMastlessOffsetPage::kOffset); }
  HWND Slope(CWnd& page) { return Item(page, CMastlessOffsetPage::kSlope); }
  // The receiver's wire form of an offset command.
  static std::string Sent(const char* path, double radians)
  {
    char text[96];
    std::snprintf(text, sizeof text, "set,/par/mc/dozer/%syaw/offs/val,%.3f", path, radians);
    return text;
  }
  size_t StopBoxes() const
  {
    size_t n = 0;
    for (const dialogtest::ShownBox& box : boxes)
      n += box.text == kNotSettled && (box.type & 0xF0) == MB_ICONHAND ? 1 : 0;
    return n;
  }

  PlugSlopeSensor sensor{0.02};
};

// A reference of 0.1 rad and a frame yaw offset of 0.12 rad show 0.02 rad, 1.1 degrees; typing
// 0.5 degrees while editing sends 0.1 rad plus 0.5 degrees to the receiver; Finish stores it.
TEST_F(MastlessOffsetPagesTest, FrameBodyPageShowsAndSendsTheOffsetFromTheReference)
{
  CGPS& gps = Receiver();
  NewSheet(5, 0.1);
  sheet->m_dFrameYawOffset = 0.12;
  sheet->m_dFrameSlopeOffset = 0.01;
  auto& page = Add<CMastlessFrameBodyCalibrationDlg>(&gps, &sensor, 0.1, L"Frame Sensor Alignment", L"Level the frame",
                                                     L"Level the frame", L"unused", 0, 0, true);
  Show();
  EXPECT_EQ(Text(Offset(page)), L"1.1°");
  EXPECT_NEAR(page.OffsetControl().m_value, 0.02, 1e-12);
  EXPECT_EQ(Text(Item(page, CMastlessOffsetPage::kSlopeLabel)), L"Slope");
  EXPECT_EQ(Text(Item(page, CMastlessOffsetPage::kOffsetLabel)), L"Heading Offset");
  EXPECT_TRUE(ReadOnly(Offset(page)));
  EXPECT_TRUE(ReadOnly(Slope(page)));
  // The slope shown is the frame sensor's plus the frame slope offset.
  Tick(page);
  EXPECT_DOUBLE_EQ(page.SlopeControl().m_value, 0.03);

  Mark();
  Press(page.SetButton());
  ASSERT_TRUE(page.Editing());
  EXPECT_FALSE(ReadOnly(Offset(page)));
  Enter(Offset(page), L"0.5");
  EXPECT_TRUE(Heard(Sent("frame/", 0.1 + 0.5 * kDegree)));
  clock += 10000;
  Press(ID_WIZFINISH);
  EXPECT_EQ(Result(), 1);
  EXPECT_NEAR(sheet->m_dFrameYawOffset, 0.1 + 0.5 * kDegree, 1e-12);
}

// Without a receiver the page hides its editing controls and finishes without a test or a wait.
TEST_F(MastlessOffsetPagesTest, WithoutAReceiverTheEditingControlsHideAndFinishCloses)
{
  NewSheet(5, 0.1);
  auto& page = Add<CMastlessFrameBodyCalibrationDlg>(nullptr, &sensor, 0.1, L"Frame", L"Text", L"Text", L"", 0, 0, true);
  Show();
  EXPECT_FALSE(Visible(page.SetButton()));
  for (UINT id : {CMastlessOffsetPage::kSlope, CMastlessOffsetPage::kOffset, CMastlessOffsetPage::kSlopeLabel,
                  CMastlessOffsetPage::kOffsetLabel})
    EXPECT_FALSE(::IsWindowVisible(Item(page, id))) << id;
  EXPECT_FALSE(page.LiveRunning());
  Press(ID_WIZFINISH);
  EXPECT_EQ(Result(), 1);
  EXPECT_EQ(StopBoxes(), 0u);
}

// Leaving less than 10 s after the last change of the offset is refused with the stop message;
// at 10 s it is allowed. Back always waits; Next and Finish with a receiver and a sensor.
TEST_F(MastlessOffsetPagesTest, LeavingWaitsTenSecondsAfterTheLastChange)
{
  CGPS& gps = Receiver();
  struct Case {
    const char* name;
    int button;
    int from;
    int to; // the active page after leaving (-1: the sheet closed)
  };
  for (const Case& c : {Case{"Back", ID_WIZBACK, 1, 0}, Case{"Next", ID_WIZNEXT, 1, 2},
                        Case{"Finish", ID_WIZFINISH, 2, -1}}) {
    SCOPED_TRACE(c.name);
    boxes.clear();
    NewSheet(2, 0.0);
    Add<CMastlessFrameAlignmentDlg>(nullptr, nullptr, nullptr, nullptr, L"First", L"", 0, false);
    auto& middle = Add<CMastlessHeadingCalibrationDlg>(&gps, CMastlessHeadingCalibrationDlg::kBlade, &sensor, 0.0,
                                                       L"Blade Sensor Alignment", L"Text", L"", L"", 0, 1, false);
    auto& last = Add<CMastlessHeadingCalibrationDlg>(&gps, CMastlessHeadingCalibrationDlg::kBlade, &sensor, 0.0,
                                                     L"Blade Sensor Alignment", L"Text", L"", L"", 0, 2, true);
    Show();
    clock += 20000;
    Press(ID_WIZNEXT);
    if (c.from == 2) {
      clock += 20000;
      Press(ID_WIZNEXT);
    }
    CMastlessOffsetPage& page = c.from == 1 ? static_cast<CMastlessOffsetPage&>(middle) : last;
    ASSERT_EQ(Active(), c.from);
    // The activation's redisplay showed the offset: a change.
    EXPECT_EQ(page.LastChange(), clock);
    Press(page.SetButton());
    Enter(Offset(page), L"0.4");
    const unsigned changed = clock;
    EXPECT_EQ(page.LastChange(), changed);
    // A tick redisplays without changing the text: no change.
    clock += 3000;
    Tick(page);
    EXPECT_EQ(page.LastChange(), changed);

    clock = changed + 9999;
    Press(c.button);
    EXPECT_EQ(StopBoxes(), 1u);
    EXPECT_EQ(Active(), c.from);
    EXPECT_LT(Result(), 0);

    clock = changed + 10000;
    Press(c.button);
    EXPECT_EQ(StopBoxes(), 1u);
    if (c.to < 0) {
      EXPECT_EQ(Result(), 1);
    } else {
      EXPECT_EQ(Active(), c.to);
    }
    EXPECT_NEAR(sheet->m_dBladeYawOffset, 0.4 * kDegree, 1e-12);
  }
}

// Kind 2's blade offset: exactly 1 degree finishes; 1.0001 degrees asks "Redo", which starts
// again at the first page; Cancel keeps the result and closes.
TEST_F(MastlessOffsetPagesTest, BladeAlignmentBeyondOneDegreeAsksRedo)
{
  CGPS& gps = Receiver();
  const std::wstring question = L"Blade Sensor Alignment|Attention: Calibrated Values do not meet specification.\r\n"
                                L"Press Cancel to keep results and return to calibration.|Redo|Cancel";
  struct Case {
    double degrees;
    bool redoAnswer; // true: Redo, false: Cancel
    bool asked;
    LRESULT result;
  };
  for (const Case& c : {Case{1.0, true, false, 1}, Case{-1.0, true, false, 1}, Case{1.0001, true, true, -1},
                        Case{1.0001, false, true, 1}}) {
    SCOPED_TRACE(testing::Message() << c.degrees << " " << c.redoAnswer);
    NewSheet(2, 0.0);
    // The offset the page shows is what it stores: the sheet's, at the case's angle.
    sheet->m_dBladeYawOffset = c.degrees * kDegree;
    Add<CMastlessFrameAlignmentDlg>(nullptr, nullptr, nullptr, nullptr, L"First", L"", 0, false);
    Add<CMastlessHeadingCalibrationDlg>(&gps, CMastlessHeadingCalibrationDlg::kBlade, &sensor, 0.0,
                                        L"Blade Sensor Alignment", L"Text", L"", L"", 0, 1, true);
    Show();
    Press(ID_WIZNEXT);
    clock += 20000;
    const std::vector<std::wstring> seen = AnswerBoxes([&] { Press(ID_WIZFINISH); }, c.redoAnswer);
    ASSERT_EQ(seen.size(), c.asked ? 1u : 0u);
    if (c.asked) {
      EXPECT_EQ(seen[0], question);
    }
    if (c.result < 0) {
      EXPECT_LT(Result(), 0);
      EXPECT_EQ(Active(), 0);
    } else {
      EXPECT_EQ(Result(), c.result);
    }
    EXPECT_NEAR(sheet->m_dBladeYawOffset, c.degrees * kDegree, 1e-9);
  }
}

// Kind 5's body offset with an unset result finishes without a question, and at once: an
// offset never shown or changed has nothing to settle, even with the tick count just started.
TEST_F(MastlessOffsetPagesTest, BodyAlignmentWithAnUnsetOffsetFinishes)
{
  CGPS& gps = Receiver();
  clock = 3;
  NewSheet(5, 1.0);
  sheet->m_dBodyYawOffset = kUnset;
  auto& page = Add<CMastlessHeadingCalibrationDlg>(&gps, CMastlessHeadingCalibrationDlg::kBody, &sensor, 1.0,
                                                   L"Body Sensor Alignment", L"Text", L"", L"", 0, 0, true);
  Show();
  EXPECT_EQ(Text(Offset(page)), L"");
  const std::vector<std::wstring> seen = AnswerBoxes([&] { Press(ID_WIZFINISH); }, true);
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(Result(), 1);
}

// Each type edits its own sheet field and sends it with its own receiver command; the slope
// display is the sensor's own.
TEST_F(MastlessOffsetPagesTest, EachHeadingTypeEditsAndSendsItsOwnOffset)
{
  CGPS& gps = Receiver();
  struct Case {
    int type;
    const char* path;
    double CMastlessCalibrationWizard::*field;
  };
  for (const Case& c : {Case{CMastlessHeadingCalibrationDlg::kBlade, "", &CMastlessCalibrationWizard::m_dBladeYawOffset},
                        Case{CMastlessHeadingCalibrationDlg::kBody, "body/", &CMastlessCalibrationWizard::m_dBodyYawOffset},
                        Case{CMastlessHeadingCalibrationDlg::kFrame, "frame/",
                             &CMastlessCalibrationWizard::m_dFrameYawOffset}}) {
    SCOPED_TRACE(c.type);
    // A kind without an end-of-calibration test: Finish closes whatever the offset.
    NewSheet(1, 0.3);
    (*sheet).*c.field = 0.25;
    sheet->m_dFrameSlopeOffset = 0.5;
    auto& page = Add<CMastlessHeadingCalibrationDlg>(&gps, c.type, &sensor, 0.3, L"Heading", L"Text", L"", L"", 0, 0,
                                                     true);
    Show();
    EXPECT_NEAR(page.OffsetControl().m_value, 0.25, 1e-12);
    Tick(page);
    EXPECT_DOUBLE_EQ(page.SlopeControl().m_value, 0.02);
    Mark();
    Press(page.SetButton());
    Enter(Offset(page), L"-2.5");
    EXPECT_TRUE(Heard(Sent(c.path, -2.5 * kDegree)));
    clock += 10000;
    Press(ID_WIZFINISH);
    EXPECT_NEAR((*sheet).*c.field, -2.5 * kDegree, 1e-12);
  }
}

// The square-blade confirmation: answered Cancel the page stays out of editing and sends
// nothing; answered OK it sets the blade's zero on the receiver and edits.
TEST_F(MastlessOffsetPagesTest, TheSquareBladeConfirmationGuardsEditing)
{
  CGPS& gps = Receiver();
  NewSheet(2, 0.0);
  auto& page = Add<CMastlessHeadingCalibrationDlg>(&gps, CMastlessHeadingCalibrationDlg::kBlade, &sensor, 0.0,
                                                   L"Blade Sensor Alignment", L"Text", L"", L"", 0, 0, true);
  page.m_bSquareBladeConfirmation = true;
  Show();
  Mark();
  answer = IDCANCEL;
  Press(page.SetButton());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Attention: Ensure that the blade is square to the machine");
  EXPECT_EQ(boxes[0].type & 0x0F, static_cast<UINT>(MB_OKCANCEL));
  EXPECT_FALSE(page.Editing());
  EXPECT_TRUE(ReadOnly(Offset(page)));

  answer = IDOK;
  Press(page.SetButton());
  EXPECT_TRUE(page.Editing());
  EXPECT_TRUE(Heard("set,/par/mc/dozer/blade_angle_zero,on"));
  // The refused toggle sent nothing: the zero went out once, after OK.
  EXPECT_EQ(Count("blade_angle_zero"), 1u);
}

TEST_F(MastlessOffsetPagesTest, TheSquareBladeConfirmationWithoutAReceiverRefuses)
{
  NewSheet(2, 0.0);
  auto& page = Add<CMastlessHeadingCalibrationDlg>(nullptr, CMastlessHeadingCalibrationDlg::kBlade, &sensor, 0.0,
                                                   L"Blade Sensor Alignment", L"Text", L"", L"", 0, 0, true);
  page.m_bSquareBladeConfirmation = true;
  Show();
  // Without a receiver the button is hidden; the handler itself refuses too.
  EXPECT_FALSE(Visible(page.SetButton()));
  page.OnSetButton();
  EXPECT_FALSE(page.Editing());
  EXPECT_TRUE(boxes.empty());
}

} // namespace mastless_frame_pages_test

// The tractor-integrated dozer's options page in a wizard sheet, with real clicks and keys: the
// model read from the file and the one shown, the switches, the warnings on Next and what each
// answer writes, the configuration written on leaving either way, and the factory dimensions of
// every model checked field by field against the dimension sheet.
#include "rigvane/tests/setup/SetupTestSupport.h"

#include "pemrin/BitmapButton.h"
#include "rigvane/setup/JDIDOptionsDlg.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace setuptest;

// Sheet values have at most five decimals (3.70837), so the six that the file keeps lose nothing
// and a read-back value must match almost to the bit.
constexpr double kExact = 1e-12;
// For values that do not end within six decimals: pi comes back as 3.141593, about 3.5e-7 off,
// which kExact would reject.
constexpr double kStored = 1e-6; // the file keeps six decimals

// The dimension sheet as its rows read, Q1 to Q30 (kept apart from the page's own table).
struct SheetRow {
  // The text must match the page's combo entry, inch mark included, since PickModel looks the
  // entry up by it.
  const wchar_t* model;
  // Thirty numbers parted by blanks. The literal is joined from several pieces, so each piece but
  // the last must end in a blank, or two numbers would run together.
  const char* values;
};
// The order matters: tests name rows by index, with kSheet[0] as the entry a new file shows and
// kSheet[1] as the 158" model. Rows differ in more than the blade width: the 168" row has its own
// Q18, Q24 and Q26, so a value can't be carried over from a neighbouring row.
const SheetRow kSheet[] = {
    {L"850L 146\"", "0.4777 -3.2793 0.7903 4.2709 -1.4239 1.0539 -1.8542 0.3286 -0.5147 0.5865 -2.9944 "
                    "3.2992 1.9476 0 0.0058 -2.3396 3.2791 -3.2879 -1.7482 2.6444 2.6359 1.151 1.1538 "
                    "3.3602 3.70837 0.7112 2.286 0.1075 0.0676 0.127"},
    {L"850L 158\"", "0.4777 -3.4317 0.7903 4.2709 -1.5763 1.0539 -2.0065 0.3286 -0.5147 0.5865 -2.9944 "
                    "3.2992 1.9476 0 0.0058 -2.3396 3.2791 -3.2879 -1.9006 2.6444 2.6359 1.151 1.1538 "
                    "3.3602 4.01317 0.7112 2.5908 0.1075 0.0676 0.127"},
    {L"850L 168\"", "0.4777 -3.5587 0.7903 4.2709 -1.7033 1.0539 -2.1336 0.3286 -0.5147 0.5865 -2.9944 "
                    "3.2992 1.9476 0 0.0058 -2.3396 3.2791 -3.2878 -2.0276 2.6444 2.6359 1.151 1.1538 "
                    "3.36 4.2672 0.6858 2.8956 0.1075 0.0676 0.127"},
    {L"850L 172\"", "0.4777 -3.6048 0.7903 4.2709 -1.7494 1.0539 -2.1797 0.3286 -0.5147 0.5865 -2.9944 "
                    "3.2992 1.9476 0 0.0058 -2.3396 3.2791 -3.2879 -2.0737 2.6444 2.6359 1.151 1.1538 "
                    "3.3602 4.3593 0.7112 2.9369 0.1075 0.0676 0.127"},
};

// Slot 0 stays unused so that the checks can be read against the sheet's own numbering: for the
// 146" row q[1] is 0.4777 and q[30] is 0.127. A row with too few numbers leaves zeros at its end,
// which then show up as failed comparisons.
std::array<double, 31> Row(const SheetRow& row) // index n is Qn
{
  std::array<double, 31> q{};
  std::istringstream in(row.values);
  for (int n = 1; n <= 30; ++n)
    in >> q[static_cast<size_t>(n)];
  return q;
}

// Joins the texts of the recorded boxes for a failure message, so that a wrong box count also
// tells which boxes came up.
std::wstring Lines(const std::vector<dialogtest::ShownBox>& boxes)
{
  std::wstring all;
  for (const auto& b : boxes)
    all += b.text + L" | ";
  return all;
}

// The fixture puts the page under test between the wizard's start page and one plain page. The
// wizard gets both through the TestPages hooks, which also leave their addresses in `page` and
// `next`. Tests then click and type in the real windows and check the result by reading records
// back from `file`.
class JDIDOptionsDlgTest : public SetupWizardFixture {
protected:
  // The base set-up and the registration of the test machine type come first; the hooks and the
  // file made afterwards are for a machine of that type.
  void SetUp() override
  {
    SetupWizardFixture::SetUp();
    RegisterTestType();
    // Called when the wizard wants its options page. Besides handing the page over it notes the
    // address in `page`, the only way the tests reach the page's switches and controls.
    TestPages().optionsPage = [this](const CString&, SensorMountPoint) {
      page = new CJDIDOptionsDlg();
      return page;
    };
    // Adds a single page after the options page, so "Next was accepted" can be tested as
    // ActivePage() == next.
    TestPages().setupPages = [this](std::vector<CRigvanePage*>& pages, const CString&, SensorMountPoint,
                                    CMachineOptionsDlg*) {
      next = new TestSetupPage(L"after");
      pages.push_back(next);
    };
    file = MachineFile(CSetupTestMachine::kType, L"Dozer 1");
  }
  // Next leads from the start page to the options page, which is made on the way; a `page` that is
  // still null means the hook was never called. Boxes recorded up to here are dropped, so later
  // counts cover only what the test itself sets off. `newMachine` decides whether leaving the page
  // sets up the receiver.
  void OpenOnPage(bool newMachine)
  {
    StartWizard(L"Dozer 1", newMachine);
    OpenModeless();
    PressNext();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(ActivePage(), page);
    boxes.clear();
  }
  // Picks by text, not by index, so a reordered list doesn't break the tests. The search covers
  // the whole list (-1) and gives a negative result when the model isn't offered, which is caught
  // before the pick.
  void PickModel(const wchar_t* model)
  {
    auto* combo = static_cast<CComboBox*>(
        CWnd::FromHandle(::GetDlgItem(page->m_hWnd, static_cast<int>(CJDIDOptionsDlg::kModelCombo))));
    const int item = combo->FindStringExact(-1, model);
    ASSERT_GE(item, 0) << "no model entry";
    sorviktxtest::Pick(page->m_hWnd, CJDIDOptionsDlg::kModelCombo, item);
  }
  std::wstring Shown(UINT combo) { return sorviktxtest::Chosen(page->m_hWnd, combo); }
  // A mouse click at the button's centre rather than a call of its handler, so a covered or
  // disabled button would be noticed. The pump lets the messages that follow run before the switch
  // is read.
  static void Press(VU21BitmapButton* button)
  {
    ASSERT_NE(button, nullptr);
    sorviktxtest::ClickCentre(button->m_hWnd);
    dlgtest::Pump();
  }
  // The switches show their state as the button's caption, "Enabled" or "Disabled".
  static std::wstring Face(VU21BitmapButton* button)
  {
    CString text;
    button->GetWindowText(text);
    return text.GetString();
  }
  bool HasModelRecord()
  {
    XMLJDID jdid;
    return file->ExtractRecord(jdid, 0);
  }
  // Compares the file, not the page, with one sheet row. Between them the checks use all of Q1 to
  // Q30, spread over the razoriv, propulsion, dozer and implement records. `sheet` must be an
  // element of kSheet itself and not a copy, because the row number in the trace is worked out
  // from its address.
  void ExpectDimensions(const SheetRow& sheet)
  {
    const std::array<double, 31> q = Row(sheet);
    SCOPED_TRACE(testing::Message() << "model row " << (&sheet - kSheet));
    XMLRazoriv r;
    ASSERT_TRUE(file->ExtractRecord(r, 0));
    EXPECT_NEAR(r.IMUTrackDistance, q[13], kExact);
    EXPECT_NEAR(r.BodyYawOffset, std::numbers::pi, kStored) << "every offered model is an 850L";
    // Takes the coordinates as ahead, right, above, whatever order the sheet lists them in.
    const auto point = [&](int i, double ahead, double right, double above) {
      EXPECT_NEAR(r.PointsOfInterest[i].Ahead, ahead, kExact) << "point " << i;
      EXPECT_NEAR(r.PointsOfInterest[i].Right, right, kExact) << "point " << i;
      EXPECT_NEAR(r.PointsOfInterest[i].Above, above, kExact) << "point " << i;
    };
    point(0, q[1], q[2], q[3]);
    point(1, q[4], q[5], q[6]);
    // The sheet gives this point as right, above, ahead (Q7, Q8, Q9), unlike the two before it.
    // For the 146" row that is ahead -0.5147, right -1.8542, above 0.3286.
    point(3, q[9], q[7], q[8]);
    EXPECT_NEAR(r.PointsOfInterest[4].Above, q[10], kExact);
    EXPECT_NEAR(r.PointsOfInterest[4].Ahead, q[11], kExact);
    // Compared with a default record, so this holds only for callers that put no razoriv record of
    // their own into the file first.
    EXPECT_EQ(r.PointsOfInterest[2], XMLRazoriv().PointsOfInterest[2]) << "the third point is not touched";

    XMLPropulsion p;
    ASSERT_TRUE(file->ExtractRecord(p, 0));
    EXPECT_NEAR(p.TrackLength, q[12], kExact);

    XMLMastlessDozer d;
    ASSERT_TRUE(file->ExtractRecord(d, 0));
    // One sheet value can fill several fields. Q18 is stored as it is in Ahead and with its sign
    // turned in both blade offsets: -3.2879 gives offsets of 3.2879. Q28 to Q30 each serve the
    // left and the right side alike.
    const std::pair<double, double> pairs[] = {
        {d.RearRight, q[14]},          {d.RearAbove, q[15]},           {d.RearAhead, q[16]},
        {d.Above, q[17]},              {d.Ahead, q[18]},               {d.LeftBladeOffset, -q[18]},
        {d.RightBladeOffset, -q[18]},  {d.Right, q[19]},               {d.RightSlantHeight, q[20]},
        {d.LeftSlantHeight, q[21]},    {d.TrackHeightRight, q[22]},    {d.TrackHeightLeft, q[23]},
        {d.TrackToTrack, q[24]},       {d.BladeBoltEdgeDistance, q[26]}, {d.BladeBoltDistance, q[27]},
        {d.LeftBladeWearAbove, q[28]}, {d.RightBladeWearAbove, q[28]}, {d.LeftBladeWearBehind, q[29]},
        {d.RightBladeWearBehind, q[29]}, {d.LeftBladeWearSlant, q[30]}, {d.RightBladeWearSlant, q[30]},
    };
    for (size_t i = 0; i < std::size(pairs); ++i)
      EXPECT_NEAR(pairs[i].first, pairs[i].second, kExact) << "dozer value " << i;
    EXPECT_EQ(d.DynamicPerformance, 0);

    XMLImplement m;
    m.Name = L"Blade";
    ASSERT_TRUE(file->ExtractRecord(m, 0));
    // Clearing the name makes the lookup go by index, so index 0 and 1 stand for the first and
    // second implement whatever they are called.
    XMLImplement first;
    first.Name.Empty();
    ASSERT_TRUE(file->ExtractRecord(first, 0));
    EXPECT_EQ(first.Name, CString(L"Blade")) << "the implement was renamed, not joined by a second";
    XMLImplement second;
    second.Name.Empty();
    EXPECT_FALSE(file->ExtractRecord(second, 1));
    EXPECT_EQ(m.Name, CString(L"Blade"));
    EXPECT_EQ(m.Type, CString(L"Rotating Blade"));
    EXPECT_NEAR(m.Width, q[25], kExact);
  }

  CJDIDOptionsDlg* page = nullptr;
  TestSetupPage* next = nullptr;
};

// The model assumed without a record, 700K 132", is not among the four entries, so the combo falls
// back to its first one. Stored and shown model then differ although nobody touched the combo, and
// that is why Next asks about a changed model.
TEST_F(JDIDOptionsDlgTest, ANewFileShowsTheFirstModelAndNextAsksWhetherToReset)
{
  OpenOnPage(true);
  EXPECT_EQ(page->StoredModel(), CString(L"700K 132\"")) << "the model read without a model record";
  EXPECT_EQ(Shown(CJDIDOptionsDlg::kModelCombo), L"850L 146\"");
  EXPECT_EQ(dlgtest::ComboItems(*static_cast<CComboBox*>(page->GetDlgItem(CJDIDOptionsDlg::kModelCombo))),
            (std::vector<std::wstring>{L"850L 146\"", L"850L 158\"", L"850L 168\"", L"850L 172\""}));
  EXPECT_EQ(Shown(CJDIDOptionsDlg::kMeasureMethodCombo), L"Tape Measure") << "a new dozer record measures slant";
  EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(page->m_hWnd, CJDIDOptionsDlg::kPowerPitchCombo)));
  EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(page->m_hWnd, CJDIDOptionsDlg::kPowerPitchLabel)));
  wchar_t title[64] = {};
  ::GetWindowTextW(SheetWindow(), title, 64);
  EXPECT_EQ(std::wstring(title), L"Tractor-Integrated Dozer Options");

  // Set before Next is pressed, because the box is answered while PressNext is still running.
  answer = IDYES;
  PressNext();
  ASSERT_EQ(boxes.size(), 1u) << Lines(boxes);
  EXPECT_EQ(boxes[0].text, L"The Bulldozer model has changed. Do you want to reset all measurements to default?");
  // The low four bits of a message box type hold its buttons; the icon bits are left out of the
  // comparison.
  EXPECT_EQ(boxes[0].type & 0x0F, static_cast<UINT>(MB_YESNO));
  EXPECT_EQ(ActivePage(), next);
  XMLJDID jdid;
  ASSERT_TRUE(file->ExtractRecord(jdid, 0));
  EXPECT_EQ(jdid.Model, CString(L"850L 146\""));
  ExpectDimensions(kSheet[0]);
}

TEST_F(JDIDOptionsDlgTest, EveryModelWritesItsOwnDimensionRow)
{
  for (const SheetRow& sheet : kSheet) {
    SCOPED_TRACE(testing::Message() << "model row " << (&sheet - kSheet));
    file = MachineFile(CSetupTestMachine::kType, L"Dozer 1");
    XMLImplement implement;
    // Two points share the name "Body Rear" to show that only the first is rewritten. Its seed
    // values are all nonzero, so the 0 of Q14 can be told from a point that was left alone.
    implement.PointsOfInterest = {{L"Front", 0, 1, 2, 3}, {L"Body Rear", 0, 4, 5, 6}, {L"Body Rear", 0, 7, 8, 9}};
    ASSERT_TRUE(file->CreateRecord(implement));
    OpenOnPage(false);
    PickModel(sheet.model);
    answer = IDYES; // the changed model asks for a reset (the first entry is the file's model)
    PressNext();
    EXPECT_EQ(ActivePage(), next);
    ExpectDimensions(sheet);
    XMLImplement written;
    written.Name = L"Blade";
    ASSERT_TRUE(file->ExtractRecord(written, 0));
    ASSERT_EQ(written.PointsOfInterest.size(), 3u);
    const std::array<double, 31> q = Row(sheet);
    EXPECT_EQ(written.PointsOfInterest[0], implement.PointsOfInterest[0]);
    EXPECT_NEAR(written.PointsOfInterest[1].Ahead, q[16], kExact);
    EXPECT_NEAR(written.PointsOfInterest[1].Right, q[14], kExact);
    EXPECT_NEAR(written.PointsOfInterest[1].Above, q[15], kExact);
    EXPECT_EQ(written.PointsOfInterest[2], implement.PointsOfInterest[2]) << "only the first of its name";
    // The page belongs to the closed window. Clearing the pointer lets the check in OpenOnPage
    // prove that the next pass made a page of its own.
    CloseWizard();
    page = nullptr;
  }
}

// Each press flips one switch and leaves the others alone; two presses bring it back to off.
// Caption, colour and the page's own flag are checked together, as they must not drift apart.
TEST_F(JDIDOptionsDlgTest, SwitchesShowTheirStateAndStartOffWithEachWindow)
{
  OpenOnPage(false);
  for (VU21BitmapButton* button : {page->EditDimensionsButton(), page->ResetButton(), page->EditCalibrationsButton()}) {
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(Face(button), L"Disabled");
    EXPECT_EQ(button->FaceColor(), CJDIDOptionsDlg::kOff);
  }
  Press(page->ResetButton());
  EXPECT_TRUE(page->ResetToDefaults());
  EXPECT_FALSE(page->EditDimensions());
  EXPECT_EQ(Face(page->ResetButton()), L"Enabled");
  EXPECT_EQ(page->ResetButton()->FaceColor(), CJDIDOptionsDlg::kOn);
  Screenshot("JDIDOptionsPageWithReset"); // kept when VELMORA_SAVE_SCREENSHOTS names a folder
  Press(page->EditCalibrationsButton());
  Press(page->EditCalibrationsButton());
  EXPECT_FALSE(page->EditCalibrations());
  EXPECT_EQ(Face(page->EditCalibrationsButton()), L"Disabled");
  EXPECT_EQ(page->EditCalibrationsButton()->FaceColor(), CJDIDOptionsDlg::kOff);

  CloseWizard();
  page = nullptr;
  OpenOnPage(false);
  EXPECT_FALSE(page->ResetToDefaults()) << "a new window starts with every switch off";
  EXPECT_EQ(Face(page->ResetButton()), L"Disabled");
}

// The file already holds the model that the combo shows, so the changed-model question stays out
// of the way. With both switches on only the reset warning appears: reset goes before edit. No
// keeps the wizard on the page with nothing written.
TEST_F(JDIDOptionsDlgTest, WarningsOnNextAndWhatTheirAnswersWrite)
{
  struct Case {
    const char* name;
    bool reset, edit;
    int answer;
    std::vector<std::wstring> boxes;
    bool moved;
  };
  const std::wstring resetText =
      L"Attention: You are about to reset all dimensions to factory default. This action will require the "
      L"calibration process to be performed.\r\nDo you wish to continue?";
  const std::wstring editText =
      L"Attention: Any change to machine measurements will require the calibration process to be "
      L"performed.\r\nDo you wish to continue?";
  const Case cases[] = {
      {"reset and edit, No", true, true, IDNO, {resetText}, false},
      {"reset and edit, Yes", true, true, IDYES, {resetText}, true},
      {"edit, No", false, true, IDNO, {editText}, false},
      {"edit, Yes, same model", false, true, IDYES, {editText}, true},
      {"neither, same model", false, false, IDYES, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    file = MachineFile(CSetupTestMachine::kType, L"Dozer 1");
    XMLJDID jdid;
    jdid.Model = L"850L 158\"";
    ASSERT_TRUE(file->CreateRecord(jdid));
    OpenOnPage(false);
    EXPECT_EQ(Shown(CJDIDOptionsDlg::kModelCombo), L"850L 158\"");
    if (c.reset)
      Press(page->ResetButton());
    if (c.edit)
      Press(page->EditDimensionsButton());
    answer = c.answer;
    PressNext();
    std::vector<std::wstring> shown;
    for (const auto& b : boxes)
      shown.push_back(b.text);
    EXPECT_EQ(shown, c.boxes);
    // The low byte covers buttons and icon, here 0x04 | 0x20 = 0x24.
    for (const auto& b : boxes)
      EXPECT_EQ(b.type & 0xFF, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(ActivePage() == next, c.moved);
    XMLMastlessDozer dozer;
    const bool hasDozer = file->ExtractRecord(dozer, 0);
    // A propulsion record tells whether dimensions were written: the file starts without one,
    // while the dozer record is also written when the dimensions are kept.
    XMLPropulsion propulsion;
    const bool hasPropulsion = file->ExtractRecord(propulsion, 0);
    if (!c.moved) {
      EXPECT_FALSE(hasDozer) << "No writes nothing";
      EXPECT_FALSE(hasPropulsion);
      EXPECT_EQ(ActivePage(), page);
    } else if (c.reset) {
      // Row 1 is the 850L 158", the model stored in the file above.
      ExpectDimensions(kSheet[1]);
    } else {
      EXPECT_TRUE(hasDozer);
      EXPECT_FALSE(hasPropulsion) << "an existing machine without a reset keeps its dimensions";
      EXPECT_EQ(dozer.LeftBladeOffset, XMLMastlessDozer().LeftBladeOffset);
    }
    CloseWizard();
    page = nullptr;
  }
}

// Unlike No to the two warnings, No to this question doesn't hold the wizard back. It only skips
// the dimensions: the new model is stored, no propulsion record appears and the blade offset keeps
// its default.
TEST_F(JDIDOptionsDlgTest, AChangedModelAnsweredNoKeepsTheDimensionsButStoresTheModel)
{
  OpenOnPage(false);
  PickModel(L"850L 172\"");
  answer = IDNO;
  PressNext();
  ASSERT_EQ(boxes.size(), 1u) << Lines(boxes);
  EXPECT_EQ(ActivePage(), next);
  XMLJDID jdid;
  ASSERT_TRUE(file->ExtractRecord(jdid, 0));
  EXPECT_EQ(jdid.Model, CString(L"850L 172\""));
  XMLPropulsion propulsion;
  EXPECT_FALSE(file->ExtractRecord(propulsion, 0));
  XMLMastlessDozer dozer;
  ASSERT_TRUE(file->ExtractRecord(dozer, 0));
  EXPECT_EQ(dozer.LeftBladeOffset, XMLMastlessDozer().LeftBladeOffset);
}

// Each control is fed from a different record: the model from XMLJDID, the measuring method from
// the dozer's MeasureSlant, power pitch from the razoriv record's Use3IMU. The second window reads
// the same file with the model spelled exactly, which shows that the letter case alone caused the
// fallback to the first entry.
TEST_F(JDIDOptionsDlgTest, TheFileChoosesModelMethodAndPowerPitch)
{
  XMLJDID jdid;
  jdid.Model = L"850l 168\""; // a case-blind match is no match
  ASSERT_TRUE(file->CreateRecord(jdid));
  XMLMastlessDozer dozer;
  dozer.MeasureSlant = false;
  ASSERT_TRUE(file->CreateRecord(dozer));
  XMLRazoriv razoriv;
  razoriv.Use3IMU = true;
  ASSERT_TRUE(file->CreateRecord(razoriv));
  OpenOnPage(false);
  EXPECT_EQ(Shown(CJDIDOptionsDlg::kModelCombo), L"850L 146\"");
  EXPECT_EQ(Shown(CJDIDOptionsDlg::kMeasureMethodCombo), L"Direct (Instrument)");
  EXPECT_EQ(Shown(CJDIDOptionsDlg::kPowerPitchCombo), L"Enabled");
  CloseWizard();
  page = nullptr;

  jdid.Model = L"850L 168\"";
  ASSERT_TRUE(file->ModifyRecord(jdid, false));
  OpenOnPage(false);
  EXPECT_EQ(Shown(CJDIDOptionsDlg::kModelCombo), L"850L 168\"");
}

// Opened as a new machine, since only then is the receiver set up. Model and dimensions belong to
// Next, so neither a model nor a propulsion record may exist after Back.
TEST_F(JDIDOptionsDlgTest, LeavingByBackWritesTheConfigurationButNoDimensions)
{
  OpenOnPage(true);
  // Item 1 is the direct method, which is stored as MeasureSlant false.
  sorviktxtest::Pick(page->m_hWnd, CJDIDOptionsDlg::kMeasureMethodCombo, 1);
  Press(page->EditCalibrationsButton());
  PressBack();
  EXPECT_EQ(ActiveIndex(), 0);

  XMLMachine parameters;
  ASSERT_TRUE(file->ExtractMachineParameters(parameters));
  EXPECT_EQ(parameters.Type, CString(L"MastlessDozer"));
  EXPECT_EQ(parameters.CurrentPositionInput, CString(L"Kordel"));
  EXPECT_EQ(parameters.CurrentControlType, CString(L"Kordel"));
  EXPECT_EQ(parameters.CurrentSensorInput, CString(L"Orvan Squared"));
  // The same three choices must also reach the options dialog's shared values, not just the file.
  EXPECT_EQ(TestOptionsDlg::PositionInput(), CString(L"Kordel"));
  EXPECT_EQ(TestOptionsDlg::ControlType(), CString(L"Kordel"));
  EXPECT_EQ(TestOptionsDlg::SensorInput(), CString(L"Orvan Squared"));

  XMLGPS gps;
  gps.Name = L"Body Front and Rear";
  ASSERT_TRUE(file->ExtractRecord(gps, 0));
  EXPECT_TRUE(gps.RazorivMode);
  EXPECT_EQ(gps.Antenna.Name, CString(L"Body"));
  EXPECT_EQ(gps.Antenna.Type, CString(L"Halvex Brundel"));
  EXPECT_EQ(gps.SecondAntenna.Name, CString(L"Body Rear"));
  EXPECT_EQ(gps.SecondAntenna.Type, CString(L"Halvex Brundel"));
  EXPECT_EQ(gps.Comms.ConnectionType, CString(L"UDP")) << "a new receiver takes the Kordel input's connections";

  XMLMastlessDozer dozer;
  ASSERT_TRUE(file->ExtractRecord(dozer, 0));
  EXPECT_FALSE(dozer.MeasureSlant) << "direct measuring";
  EXPECT_TRUE(dozer.CalibrateRequested);
  EXPECT_EQ(dozer.LeftBladeOffset, XMLMastlessDozer().LeftBladeOffset) << "Back writes no dimensions";
  XMLRazoriv written;
  ASSERT_TRUE(file->ExtractRecord(written, 0));
  EXPECT_EQ(written.BladeType, 1);
  EXPECT_FALSE(written.Use3IMU);
  XMLPropulsion propulsion;
  EXPECT_FALSE(file->ExtractRecord(propulsion, 0));
  XMLJDID jdid;
  EXPECT_FALSE(file->ExtractRecord(jdid, 0));
}

// The seed differs from what leaving writes in BladeType (4 to 1) and Use3IMU (true to false),
// while IMUTrackDistance has to survive. The page must therefore read the record, change it and
// write it back; writing a fresh one would lose the 0.7. Use3IMU ends up false even though the
// combo read "Enabled".
TEST_F(JDIDOptionsDlgTest, LeavingSetsTheBladeTypeAndKeepsTheRestOfTheRazorivRecord)
{
  XMLRazoriv razoriv;
  razoriv.BladeType = 4;
  razoriv.Use3IMU = true;
  razoriv.IMUTrackDistance = 0.7;
  ASSERT_TRUE(file->CreateRecord(razoriv));
  OpenOnPage(false);
  EXPECT_EQ(Shown(CJDIDOptionsDlg::kPowerPitchCombo), L"Enabled");
  PressBack();
  XMLRazoriv written;
  ASSERT_TRUE(file->ExtractRecord(written, 0));
  EXPECT_EQ(written.BladeType, 1);
  EXPECT_FALSE(written.Use3IMU);
  EXPECT_EQ(written.IMUTrackDistance, 0.7);
  XMLRazoriv another;
  EXPECT_FALSE(file->ExtractRecord(another, 1)) << "rewritten, not added";
}

// Leaving by Back is enough, because the receiver is part of the configuration and not of the
// dimensions. Both conditions are needed: a new machine, and the edit switch off.
TEST_F(JDIDOptionsDlgTest, TheReceiverIsSetUpOnlyForANewMachineWithoutEditedDimensions)
{
  struct Case {
    const char* name;
    bool newMachine, edit, written;
  } const cases[] = {
      {"new", true, false, true},
      {"new, edit dimensions", true, true, false},
      {"existing", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    file = MachineFile(CSetupTestMachine::kType, L"Dozer 1");
    OpenOnPage(c.newMachine);
    if (c.edit)
      Press(page->EditDimensionsButton());
    PressBack();
    XMLGPS gps;
    gps.Name = L"Body Front and Rear";
    EXPECT_EQ(file->ExtractRecord(gps, 0), c.written);
    CloseWizard();
    page = nullptr;
  }
}

// The whole name has to match: "850L 172" without its inch mark gets 0, just as an empty name
// does. The 850L value of pi is the one ExpectDimensions looks for in BodyYawOffset.
TEST(JDIDOptionsDlgModels, HeadingOffsetsByModel)
{
  const struct {
    const wchar_t* model;
    double offset;
  } cases[] = {
      {L"650K 115\"", std::numbers::pi / 2}, {L"700K 132\"", std::numbers::pi / 2},
      {L"700K 144\"", std::numbers::pi / 2}, {L"850L 146\"", std::numbers::pi},
      {L"850L 172\"", std::numbers::pi},     {L"850L 172", 0.0},
      {L"", 0.0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CJDIDOptionsDlg::HeadingOffset(c.model), c.offset);
  EXPECT_NE(CRuntimeClass::FromName("CJDIDOptionsDlg"), nullptr) << "the page is made by its run-time class";
}

} // namespace

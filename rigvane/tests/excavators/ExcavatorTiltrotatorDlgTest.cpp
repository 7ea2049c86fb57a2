// The tilt-rotator control dialog on the headless screen: the opening values shown, the "Set"
// buttons choosing the value the knob dials, knob steps in the stored unit written only after a
// pause of more than a second on the test's clock, typed values clamped and written at once, the
// heading-mode combo, and Cancel's question putting the opening values back.
#include "rigvane/excavators/ExcavatorTiltrotatorDlg.h"

#include "dovrel/implement/KnobEmuButtonDlg.h"
#include "dovrel/machine_controllers/EngconSarvinX.h"
#include "dovrel/tests/mc/RuntimeFixture.h"
#include "pemrin/XMLMachineFile.h"
#include "dovrel/implement/TiltrotatorControlInterface.h"
#include "dovrel/tests/dialogs/DialogsTestSupport.h"
#include "pemrin/BitmapButton.h"
#include "platform/mfc/Controls.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace excavatortiltrotatortest {

using Dlg = CExcavatorTiltrotatorControlDlg;

// A tilt-rotator control that keeps its settings and every write, as "row:value" in order.
class KeptTiltrotator : public CTiltrotatorControlInterface {
public:
  bool OpenComms() override { return true; }
  bool CloseComms() override { return true; }
  CString Identifier() const override { return L"Kept Tilt-Rotator"; }
  UINT StringID() const override { return 0; }
  void BuildXML(CXMLMachineFile&) override {}
  void UpdateParametersFromXML(CXMLMachineFile&) override {}

  // The window, the dead bands, the gains and the mode come from fields. The other getters return
  // constants and their setters drop the value, so a call to one of those leaves no entry in
  // written.
  double CutfillWorkingWindow() const override { return window; }
  double AzimuthWorkingWindow() const override { return 0.0; }
  double AzimuthOffset() const override { return 0.0; }
  double TiltDeadBand() const override { return tiltBand; }
  double TiltGain() const override { return tiltGain; }
  double RotationDeadBand() const override { return rotationBand; }
  double RotationGain() const override { return rotationGain; }
  HeadingModes HeadingMode() const override { return mode; }
  bool IsTiltControlActive() const override { return false; }
  bool IsTiltControlInverted() const override { return false; }
  bool IsRotationControlActive() const override { return false; }
  bool IsRotationControlInverted() const override { return false; }
  bool UseSlopeControl() const override { return false; }
  // The assignment inside the call stores the value and passes it on, so the field and the log
  // entry always agree. The literal row numbers 0 to 4 must match the dialog's row constants,
  // because the tests compare an entry's row with values such as Dlg::kTiltGain.
  void SetCutfillWorkingWindow(double v) override { Write(0, window = v); }
  void SetAzimuthWorkingWindow(double) override {}
  void SetAzimuthOffset(double) override {}
  void SetTiltDeadBand(double v) override { Write(1, tiltBand = v); }
  void SetTiltGain(double v) override { Write(2, tiltGain = v); }
  void SetRotationDeadBand(double v) override { Write(3, rotationBand = v); }
  void SetRotationGain(double v) override { Write(4, rotationGain = v); }
  // Logged as row 5, one past the edit rows, with the mode converted to a double; the tests cast
  // it back to int before comparing.
  void SetHeadingMode(HeadingModes m) override { Write(5, mode = m); }
  void SetTiltControlActive(bool) override {}
  void SetTiltControlInverted(bool) override {}
  void SetRotationControlActive(bool) override {}
  void SetRotationControlInverted(bool) override {}
  void SetUseSlopeControl(bool) override {}
  void SetTiltFlowRate(double) override {}
  void SetRotationFlowRate(double) override {}

  // Gains are plain factors here while the dialog holds them as whole hundredths: 0.5 opens as 50
  // and 1.25 as 125. Assigning a new KeptTiltrotator brings these values back and empties the log
  // between cases.
  double window = 0.1, tiltBand = 0.02, tiltGain = 0.5, rotationBand = 0.03, rotationGain = 1.25;
  HeadingModes mode = kAlongCentreline;
  struct Written {
    int row;
    double value;
  };
  std::vector<Written> written;

private:
  void Write(int row, double v) { written.push_back({row, v}); }
};

class TiltrotatorDlgTest : public dialogtest::DialogsFixture {
protected:
  // The window is closed before the dialog object goes, and both before the base fixture is torn
  // down. dlg is null here when a test has reset it itself; where a test only closed it, Close
  // runs on it a second time.
  void TearDown() override
  {
    if (dlg)
      Close(*dlg);
    dlg.reset();
    DialogsFixture::TearDown();
  }
  // Control and clock are set before Open, since opening fills the edits and the combo from the
  // control. The dialog is handed a bare pointer, so the caller must keep the control alive as
  // long as the dialog. Tests that loop close the previous dialog before calling this again, as
  // the assignment destroys it.
  Dlg& Make(CTiltrotatorControlInterface* control)
  {
    dlg = std::make_unique<Dlg>();
    dlg->SetControlInterface(control);
    // Reads now at the time of each call, so a test passes time by adding to the member and needs
    // no real waiting.
    dlg->m_clock = [this] { return now; };
    Open(*dlg);
    return *dlg;
  }
  void PressSet(int row) { ClickWindow(dlg->SetButton(row)); }
  // The text in the edit, as opposed to dlg->Value(row), which is the number the dialog holds; the
  // tests check both because one could change without the other.
  std::wstring Shown(int row) { return Text(Item(*dlg, Dlg::kEdits[static_cast<std::size_t>(row)])); }
  CComboBox* Combo() { return static_cast<CComboBox*>(dlg->GetDlgItem(static_cast<int>(Dlg::kHeadingMode))); }
  // The row must have been chosen with PressSet first, because the edits are read-only until then.
  // All the old text is selected before typing, so "250" replaces "125" and is not inserted into
  // it.
  void TypeInto(int row, const wchar_t* text)
  {
    HWND edit = Item(*dlg, Dlg::kEdits[static_cast<std::size_t>(row)]);
    ClickWindow(edit);
    ::SendMessageW(edit, EM_SETSEL, 0, -1);
    Type(text);
    dlgtest::Pump();
  }

  // Declared before dlg and therefore destroyed after it, so the dialog's pointer to it does not
  // outlive it.
  KeptTiltrotator control;
  std::uint64_t now = 50'000;
  std::unique_ptr<Dlg> dlg;
};

TEST_F(TiltrotatorDlgTest, OpensWithTheInterfaceValuesReadOnlyAndTheHeadingModeItem)
{
  // The combo order is not the numeric order of the modes: kCapturedAzimuth has value 3 but is
  // item 1, while kAlongCentreline has value 1 but is item 2. Each pair is therefore spelled out.
  const struct {
    CTiltrotatorControlInterface::HeadingModes mode;
    int item;
  } cases[] = {{CTiltrotatorControlInterface::kNoHeadingControl, 0},
               {CTiltrotatorControlInterface::kCapturedAzimuth, 1},
               {CTiltrotatorControlInterface::kAlongCentreline, 2},
               {CTiltrotatorControlInterface::kAcrossCentreline, 3},
               {CTiltrotatorControlInterface::kTiltPlaneNormal, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    control.mode = c.mode;
    Make(&control);
    EXPECT_EQ(Text(dlg->m_hWnd), L"Tilt-Rotator Control");
    EXPECT_EQ(Combo()->GetCount(), 5);
    EXPECT_EQ(Combo()->GetCurSel(), c.item);
    EXPECT_DOUBLE_EQ(dlg->Value(Dlg::kWindow), 0.1);
    EXPECT_DOUBLE_EQ(dlg->Value(Dlg::kTiltDeadBand), 0.02);
    EXPECT_EQ(dlg->Value(Dlg::kTiltGain), 50);
    EXPECT_EQ(dlg->Value(Dlg::kRotationGain), 125);
    EXPECT_EQ(Shown(Dlg::kTiltGain), L"50");
    for (int row = 0; row < Dlg::kRows; ++row)
      EXPECT_TRUE(ReadOnly(Item(*dlg, Dlg::kEdits[static_cast<std::size_t>(row)]))) << row;
    EXPECT_EQ(dlg->Selected(), Dlg::kNone);
    ASSERT_NE(dlg->Knob(), nullptr);
    EXPECT_FALSE(Visible(dlg->Knob()));
    EXPECT_TRUE(control.written.empty()) << "opening writes nothing";
    Close(*dlg);
  }
}

// Gains the dialog wrote as whole hundredths open as the same whole numbers, though times 100 they
// fall a hair below them in floating point (0.29 × 100 is 28.999...).
TEST_F(TiltrotatorDlgTest, GainsJustBelowAWholeHundredthOpenAsThatNumber)
{
  // Cutting off the fraction would lose one here: 0.57 × 100 comes out just under 57 and would
  // open as 56.
  for (const int gain : {29, 57, 58, 113, 201, 999}) {
    SCOPED_TRACE(gain);
    control.tiltGain = gain / 100.0;
    Make(&control);
    EXPECT_EQ(dlg->Value(Dlg::kTiltGain), gain);
    Close(*dlg);
  }
}

TEST_F(TiltrotatorDlgTest, SetSelectsARowAndTheSameButtonAgainSelectsNone)
{
  Make(&control);
  PressSet(Dlg::kTiltGain);
  EXPECT_EQ(dlg->Selected(), Dlg::kTiltGain);
  EXPECT_FALSE(ReadOnly(Item(*dlg, Dlg::kEdits[Dlg::kTiltGain])));
  EXPECT_EQ(dlg->SetButton(Dlg::kTiltGain)->FaceColor(), Dlg::kSelectedFace);
  ASSERT_TRUE(Visible(dlg->Knob()));
  CRect edit, knob;
  ::GetWindowRect(Item(*dlg, Dlg::kEdits[Dlg::kTiltGain]), &edit);
  dlg->Knob()->GetWindowRect(&knob);
  // Both rectangles are in screen coordinates, so the offsets place the knob relative to the
  // selected row's edit: 55 pixels to the left of its corner and 27 above it.
  EXPECT_EQ(knob.left, edit.left - 55);
  EXPECT_EQ(knob.top, edit.top - 27);

  // Choosing another row while one is selected moves the selection directly: the old edit turns
  // read-only again and its button loses the selected colour.
  PressSet(Dlg::kWindow);
  EXPECT_EQ(dlg->Selected(), Dlg::kWindow);
  EXPECT_TRUE(ReadOnly(Item(*dlg, Dlg::kEdits[Dlg::kTiltGain])));
  EXPECT_NE(dlg->SetButton(Dlg::kTiltGain)->FaceColor(), Dlg::kSelectedFace);

  PressSet(Dlg::kWindow);
  EXPECT_EQ(dlg->Selected(), Dlg::kNone);
  EXPECT_FALSE(Visible(dlg->Knob()));
  for (int row = 0; row < Dlg::kRows; ++row)
    EXPECT_TRUE(ReadOnly(Item(*dlg, Dlg::kEdits[static_cast<std::size_t>(row)]))) << row;
  EXPECT_TRUE(control.written.empty());
}

TEST_F(TiltrotatorDlgTest, KnobStepsAddInTheStoredUnitAndWriteOnlyAfterAPause)
{
  // A knob step is one hundredth for a gain but a whole stored unit for the other rows: 50 + 3
  // gives 53, written as 0.53, while 0.03 + 2 gives 2.03. Results are held within limits: 50 - 80
  // stops at 0, 125 + 2000 at 999 and 0.02 - 1 at 0.
  const struct {
    int row;
    int step;
    std::uint64_t pauseMs; // since the first knob message, which only takes the position
    double held;           // metres, radians or hundredths
    bool written;
    double writtenValue;
  } cases[] = {
      {Dlg::kTiltGain, 3, 1001, 53, true, 0.53},           {Dlg::kTiltGain, -80, 2000, 0, true, 0.0},
      {Dlg::kRotationGain, 2000, 2000, 999, true, 9.99},   {Dlg::kTiltDeadBand, -1, 2000, 0.0, true, 0.0},
      {Dlg::kRotationDeadBand, 2, 5000, 2.03, true, 2.03}, {Dlg::kWindow, 1, 1500, 1.1, true, 1.1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << c.row << " by " << c.step << " after " << c.pauseMs);
    // A fresh control restores the opening values and clears the log, so the single write expected
    // below belongs to this case alone.
    control = KeptTiltrotator();
    Make(&control);
    PressSet(c.row);
    // 40 is just a reference position. What counts is the difference between messages, so going on
    // to 43 is three steps.
    Knob(*dlg, 40);
    EXPECT_TRUE(control.written.empty()) << "the first message only takes the position";
    now += c.pauseMs;
    Knob(*dlg, 40 + c.step);
    EXPECT_NEAR(dlg->Value(c.row), c.held, 1e-12);
    if (c.written) {
      ASSERT_EQ(control.written.size(), 1u);
      EXPECT_EQ(control.written[0].row, c.row);
      EXPECT_NEAR(control.written[0].value, c.writtenValue, 1e-12);
    } else {
      EXPECT_TRUE(control.written.empty());
    }
    if (c.row == Dlg::kTiltGain) {
      EXPECT_EQ(Shown(c.row), std::to_wstring(static_cast<int>(c.held)));
    }
    Close(*dlg);
  }
}

// Each knob step restarts the pause, even one that writes nothing. The third step comes 1400 ms
// after the last write but exactly 1000 ms after the step before, so it is not written. The next,
// after 1001 ms, writes 0.54, which also carries the two steps that were only shown.
TEST_F(TiltrotatorDlgTest, ContinuousTurningWritesOnlyTheFirstStepAfterAPause)
{
  Make(&control);
  PressSet(Dlg::kTiltGain);
  Knob(*dlg, 0);
  now += 2000;
  Knob(*dlg, 1); // written: 51
  now += 400;
  Knob(*dlg, 2); // shown only
  now += 1000;
  Knob(*dlg, 3); // exactly a second after the one before: shown only
  ASSERT_EQ(control.written.size(), 1u);
  EXPECT_DOUBLE_EQ(control.written[0].value, 0.51);
  EXPECT_EQ(Shown(Dlg::kTiltGain), L"53");
  now += 1001;
  Knob(*dlg, 4);
  ASSERT_EQ(control.written.size(), 2u);
  EXPECT_DOUBLE_EQ(control.written[1].value, 0.54);
  Knob(*dlg, 4); // no movement: nothing
  EXPECT_EQ(control.written.size(), 2u);
}

TEST_F(TiltrotatorDlgTest, KnobWithNothingSelectedChangesNothing)
{
  Make(&control);
  Knob(*dlg, 0);
  // Long enough for a write, so the empty log comes from having no row selected and not from the
  // pause rule.
  now += 5000;
  Knob(*dlg, 30);
  EXPECT_EQ(dlg->Value(Dlg::kTiltGain), 50);
  EXPECT_DOUBLE_EQ(dlg->Value(Dlg::kWindow), 0.1);
  EXPECT_TRUE(control.written.empty());
}

TEST_F(TiltrotatorDlgTest, TypedGainsAreClampedAndWrittenAtOnce)
{
  // The clock stands still throughout, so these writes cannot depend on the knob's pause. "1500"
  // is cut to 999 and reaches the control as 9.99.
  const struct {
    const wchar_t* typed;
    int kept;
  } cases[] = {{L"1500", 999}, {L"250", 250}, {L"0", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    control = KeptTiltrotator();
    Make(&control);
    PressSet(Dlg::kRotationGain);
    TypeInto(Dlg::kRotationGain, c.typed);
    EXPECT_EQ(dlg->Value(Dlg::kRotationGain), c.kept);
    EXPECT_EQ(Shown(Dlg::kRotationGain), std::to_wstring(c.kept));
    // The number of writes is left open, since typing several characters may cause several. The
    // last one must carry the final value, and the loop below checks that no earlier one went over
    // the limit.
    ASSERT_FALSE(control.written.empty());
    EXPECT_EQ(control.written.back().row, Dlg::kRotationGain);
    EXPECT_DOUBLE_EQ(control.written.back().value, c.kept / 100.0);
    for (const auto& w : control.written)
      EXPECT_LE(w.value, 9.99);
    Close(*dlg);
  }
}

TEST_F(TiltrotatorDlgTest, HeadingModeItemsWriteTheirModeValues)
{
  // Mode value by combo item; items 1 to 3 stand for modes 3, 1 and 2, so the item index cannot be
  // written as the mode.
  const int modes[] = {0, 3, 1, 2, 4};
  Make(&control);
  for (int item = 0; item < 5; ++item) {
    // SetCurSel does not notify the parent window, so the selection-change message that a user's
    // choice would cause is sent by hand.
    Combo()->SetCurSel(item);
    ::SendMessageW(dlg->m_hWnd, WM_COMMAND, MAKEWPARAM(Dlg::kHeadingMode, CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(Combo()->m_hWnd));
    ASSERT_FALSE(control.written.empty());
    EXPECT_EQ(control.written.back().row, 5);
    EXPECT_EQ(static_cast<int>(control.written.back().value), modes[item]) << item;
  }
}

TEST_F(TiltrotatorDlgTest, CancelAsksOnlyAfterAChangeAndNoPutsTheOpeningValuesBack)
{
  // Without a change the prepared answer is not used, as no question comes. After ten steps from
  // 50, Yes keeps 0.6 and mode 4, while No goes back to 0.5 and mode 1.
  const struct {
    bool change;
    int answer;
    bool asked;
    double tiltGainAfter;
    int modeAfter;
  } cases[] = {{false, IDNO, false, 0.5, 1}, {true, IDNO, true, 0.5, 1}, {true, IDYES, true, 0.6, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.change << " " << c.answer);
    control = KeptTiltrotator();
    // Boxes are counted per case, and the answer has to be in place before Cancel is clicked,
    // because the question is raised during that click.
    boxes.clear();
    answer = c.answer;
    Make(&control);
    if (c.change) {
      PressSet(Dlg::kTiltGain);
      Knob(*dlg, 0);
      now += 2000;
      Knob(*dlg, 10);
      Combo()->SetCurSel(4);
      ::SendMessageW(dlg->m_hWnd, WM_COMMAND, MAKEWPARAM(Dlg::kHeadingMode, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(Combo()->m_hWnd));
    }
    ClickWindow(Item(*dlg, Dlg::kCancel));
    EXPECT_FALSE(::IsWindowVisible(dlg->m_hWnd));
    ASSERT_EQ(boxes.size(), c.asked ? 1u : 0u);
    if (c.asked) {
      EXPECT_EQ(boxes[0].text, L"Save Changes ?");
      // The low four bits of a message box type hold its button set and the next four its icon, so
      // each is masked out and compared separately.
      EXPECT_EQ(boxes[0].type & 0x0Fu, static_cast<UINT>(MB_YESNO));
      EXPECT_EQ(boxes[0].type & 0xF0u, static_cast<UINT>(MB_ICONQUESTION));
    }
    EXPECT_DOUBLE_EQ(control.tiltGain, c.tiltGainAfter);
    EXPECT_EQ(static_cast<int>(control.mode), c.modeAfter);
    // The values that were not touched must come through Cancel unchanged, whichever answer was
    // given.
    EXPECT_DOUBLE_EQ(control.window, 0.1);
    EXPECT_DOUBLE_EQ(control.rotationBand, 0.03);
    EXPECT_DOUBLE_EQ(control.rotationGain, 1.25);
    Close(*dlg);
  }
}

TEST_F(TiltrotatorDlgTest, WithoutAnInterfaceEditsAreEmptyAndTheKnobIsInert)
{
  // With no control the integer rows hold the kNoInteger marker and show empty text, and the combo
  // falls back to item 0. Knob steps must not do arithmetic on that marker, and Cancel has nothing
  // to ask about.
  Make(nullptr);
  for (int row = 0; row < Dlg::kRows; ++row)
    EXPECT_EQ(Shown(row), L"") << row;
  EXPECT_EQ(Combo()->GetCurSel(), 0);
  PressSet(Dlg::kTiltGain);
  Knob(*dlg, 0);
  now += 5000;
  Knob(*dlg, 5);
  EXPECT_EQ(dlg->Value(Dlg::kTiltGain), Dlg::kNoInteger);
  EXPECT_EQ(Shown(Dlg::kTiltGain), L"");
  ClickWindow(Item(*dlg, Dlg::kCancel));
  EXPECT_TRUE(boxes.empty());
  EXPECT_FALSE(::IsWindowVisible(dlg->m_hWnd));
}

// The box's "engcon" component behind the dialog: its settings open the dialog and what the
// operator changes is what the component's control uses; No puts its settings back.
TEST_F(TiltrotatorDlgTest, TheEngconComponentTakesTheChangesAndCancelsNoRestoresIt)
{
  rctest::FakeRuntime runtime;
  auto manager = mctest::ConnectedManager(runtime);
  ASSERT_NE(manager, nullptr);
  CXMLMachineFile file;
  CEngconSarvinX engcon(file, *manager);
  // Read before the dialog exists, so the values are the component's own and serve as the
  // reference for what No has to restore.
  const double openingTiltGain = engcon.TiltGain();
  const double openingWindow = engcon.CutfillWorkingWindow();
  Make(&engcon);
  EXPECT_EQ(dlg->Value(Dlg::kTiltGain), static_cast<int>(openingTiltGain * 100));
  EXPECT_DOUBLE_EQ(dlg->Value(Dlg::kWindow), openingWindow);
  PressSet(Dlg::kTiltGain);
  TypeInto(Dlg::kTiltGain, L"1500");
  // 1500 is cut to 999 hundredths, and the component already uses 9.99 while the dialog is still
  // open; this is why No must write the old value back.
  EXPECT_DOUBLE_EQ(engcon.TiltGain(), 9.99);
  Combo()->SetCurSel(1);
  ::SendMessageW(dlg->m_hWnd, WM_COMMAND, MAKEWPARAM(Dlg::kHeadingMode, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(Combo()->m_hWnd));
  EXPECT_EQ(engcon.HeadingMode(), CTiltrotatorControlInterface::kCapturedAzimuth);
  answer = IDNO;
  ClickWindow(Item(*dlg, Dlg::kCancel));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_DOUBLE_EQ(engcon.TiltGain(), openingTiltGain);
  EXPECT_EQ(engcon.HeadingMode(), CTiltrotatorControlInterface::kNoHeadingControl);
  Close(*dlg);
  // engcon is a local and is gone before TearDown runs, so the dialog that points to it is
  // destroyed here, and TearDown then finds dlg null.
  dlg.reset();
}

} // namespace excavatortiltrotatortest

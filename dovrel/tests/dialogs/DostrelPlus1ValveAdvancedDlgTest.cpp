// The Dostrel Plus1 box's advanced valve dialog on a headless screen against the box's own
// valve interface: the first output shown (its tenths value as a real), the rows each valve
// type shows, OK confirming a change before the box keeps it (the valve offset kept, the typed
// tenths rounded), Cancel at the confirmation keeping the dialog open, and Cancel changing
// nothing.
#include "dovrel/dialogs/DostrelPlus1ValveAdvancedDlg.h"
#include "ValveDialogsTestSupport.h"
#include "testsupport/ModalScript.h"

#include <gtest/gtest.h>

using namespace valvedlgtest;
using PlusDlg = CDostrelPlus1ValveAdvancedDlg;
using PlusValve = CDostrelPlus1::CValveControlInterface;
using PlusOutput = XMLDostrelPlus1::ValveParameters;

namespace {

// MinCurrent counts tenths, so 7 reads as 0.7 in the dialog, while the frequencies, the dither
// amplitude and MaxCurrent show as stored.
PlusOutput Sample()
{
  PlusOutput o;
  o.Mode = PlusValve::MODE_PROPORTIONAL_DITHER;
  o.PwmFreq = 250;
  o.MinCurrent = 7;
  o.DitherFreq = 30;
  o.DitherAmp = 800;
  o.MaxCurrent = 900;
  o.ValveOffset = 11;
  return o;
}

// Holds a machine file, a box built on it and, in the modeless tests, a dialog on the box's valve
// interface. Each later object is given the earlier one, so they go up in that order and come down
// in reverse.
class DostrelPlus1ValveAdvancedDlgTest : public ValveDialogsFixture {
protected:
  void SetUp() override
  {
    ValveDialogsFixture::SetUp();
    file_ = std::make_unique<CXMLMachineFile>();
    box_ = std::make_unique<CDostrelPlus1>(*file_);
  }
  void TearDown() override
  {
    // Empty in the tests that run their own dialog with DoModal. The dialog holds a pointer to the
    // valve interface, so it closes and goes before the box does.
    if (dlg_)
      Close(*dlg_);
    dlg_.reset();
    box_.reset();
    ValveDialogsFixture::TearDown();
  }
  PlusValve& valve() { return *box_->GetValveControlInterface(); }
  PlusDlg& OpenDialog()
  {
    dlg_.emplace(&valve());
    Open(*dlg_);
    return *dlg_;
  }
  // Reads output 0 back from the box rather than from the dialog, so a test sees what was really
  // kept.
  PlusOutput Stored()
  {
    PlusOutput o;
    EXPECT_TRUE(valve().GetValveParameters(0, o));
    return o;
  }
  // Chooses a valve type with the keyboard, as the operator does.
  static void ChooseType(PlusDlg& dlg, int mode)
  {
    ::SetFocus(Item(dlg, PlusDlg::kValveType));
    dlgtest::Pump();
    // Home goes to the first entry and each Down moves one on, so the mode number is also the
    // count of Down keys: mode 2 is Home, Down, Down. This relies on the list being in mode order.
    dlgtest::Key(VK_HOME);
    for (int i = 0; i < mode; ++i)
      dlgtest::Key(VK_DOWN);
    dlgtest::Pump();
  }
  static bool Shown(PlusDlg& dlg, UINT id) { return ::IsWindowVisible(Item(dlg, id)) != 0; }
  // Replaces the text of edit `id` by `text`, typed.
  static void Retype(PlusDlg& dlg, UINT id, const wchar_t* text)
  {
    ::SetWindowTextW(Item(dlg, id), L"");
    // The third argument must name an edit other than `id`. The PWM frequency and the minimum
    // current can serve for each other because both rows stay visible for every valve type.
    TypeInto(dlg, id, id == PlusDlg::kPwmFrequency ? PlusDlg::kMinCurrent : PlusDlg::kPwmFrequency, text);
  }

  std::unique_ptr<CXMLMachineFile> file_;
  std::unique_ptr<CDostrelPlus1> box_;
  std::optional<PlusDlg> dlg_;
};

} // namespace

TEST_F(DostrelPlus1ValveAdvancedDlgTest, OpensWithTheFirstOutputAndItsTenthsAsAReal)
{
  ASSERT_TRUE(valve().SetValveParameters(0, Sample()));
  PlusDlg& dlg = OpenDialog();
  EXPECT_EQ(Text(dlg.m_hWnd), L"Advanced Valve Settings");
  EXPECT_NE(dlg.TitleButton(), nullptr);
  EXPECT_EQ(Text(Item(dlg, PlusDlg::kValveType)), L"Proportional valve with dither");
  EXPECT_EQ(Text(Item(dlg, PlusDlg::kPwmFrequency)), L"250");
  EXPECT_EQ(Text(Item(dlg, PlusDlg::kMinCurrent)), L"0.7");
  EXPECT_EQ(Text(Item(dlg, PlusDlg::kDitherFrequency)), L"30");
  EXPECT_EQ(Text(Item(dlg, PlusDlg::kDitherAmplitude)), L"800");
  EXPECT_EQ(Text(Item(dlg, PlusDlg::kMaxCurrent)), L"900");
  EXPECT_EQ(dlg.Shown(), Sample());
}

TEST_F(DostrelPlus1ValveAdvancedDlgTest, ANewBoxShowsTheDefaultsOfAProportionalValve)
{
  PlusDlg& dlg = OpenDialog();
  EXPECT_EQ(Text(Item(dlg, PlusDlg::kValveType)), L"Proportional valve");
  EXPECT_EQ(Text(Item(dlg, PlusDlg::kMinCurrent)), L"0.5");
  EXPECT_EQ(dlg.Shown(), PlusValve::DefaultValve());
  EXPECT_FALSE(Shown(dlg, PlusDlg::kDitherFrequency));
  EXPECT_TRUE(Shown(dlg, PlusDlg::kMaxCurrent));
}

TEST_F(DostrelPlus1ValveAdvancedDlgTest, EachValveTypeShowsItsRows)
{
  struct Case {
    int mode;
    const wchar_t* text;
    bool dither, maxCurrent;
  };
  // A new box starts as proportional (1), so the run is 1, 0, 2, 1, 0 and each step changes the
  // type. On/off comes round twice to prove that rows shown in between are hidden again.
  const std::vector<Case> cases{
      {0, L"On/off valve", false, false},
      {2, L"Proportional valve with dither", true, true},
      {1, L"Proportional valve", false, true},
      {0, L"On/off valve", false, false},
  };
  PlusDlg& dlg = OpenDialog();
  for (const Case& c : cases) {
    ChooseType(dlg, c.mode);
    EXPECT_EQ(Text(Item(dlg, PlusDlg::kValveType)), c.text);
    for (UINT id : {PlusDlg::kDitherFrequency, PlusDlg::kDitherAmplitude, PlusDlg::kDitherFrequencyLabel,
                    PlusDlg::kDitherAmplitudeLabel})
      EXPECT_EQ(Shown(dlg, id), c.dither) << c.mode << " " << id;
    for (UINT id : {PlusDlg::kMaxCurrent, PlusDlg::kMaxCurrentLabel})
      EXPECT_EQ(Shown(dlg, id), c.maxCurrent) << c.mode << " " << id;
    for (UINT id :
         {PlusDlg::kPwmFrequency, PlusDlg::kPwmLabel, PlusDlg::kMinCurrent, PlusDlg::kMinCurrentLabel})
      EXPECT_TRUE(Shown(dlg, id)) << c.mode << " " << id;
  }
}

TEST_F(DostrelPlus1ValveAdvancedDlgTest, OkAsksBeforeTheBoxKeepsAChangeAndCancelThereKeepsItOpen)
{
  ASSERT_TRUE(valve().SetValveParameters(0, Sample()));
  PlusDlg dlg(&valve());
  testsupport::ModalScript script(50, testsupport::ModalScript::Start::Dialog);
  // The steps are handed over before DoModal, which blocks until the dialog ends; they need its
  // window, so they run while it is up.
  script.Run({
      [&] {
        ChooseType(dlg, PlusValve::MODE_PROPORTIONAL);
        Retype(dlg, PlusDlg::kMinCurrent, L"2.3");
        Retype(dlg, PlusDlg::kPwmFrequency, L"120");
        // Set before the press, because the message box hook returns `answer` while OK is being
        // handled.
        answer = IDCANCEL;
        Press(dlg, PlusDlg::kOk);
      },
      [&] {
        // A failed ASSERT leaves just this step, which also guards the boxes[0] reads below.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, L"Valve settings have been changed. Press OK to confirm these changes.");
        // The low four bits of the type hold the button set; icon and default button flags are
        // ignored.
        EXPECT_EQ(boxes[0].type & 0xF, static_cast<UINT>(MB_OKCANCEL));
        EXPECT_TRUE(::IsWindowVisible(dlg.m_hWnd)); // still open
        EXPECT_EQ(Stored(), Sample());
        answer = IDOK;
        Press(dlg, PlusDlg::kOk);
      },
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  script.Stop();
  EXPECT_FALSE(script.GaveUp());
  // Starts from the sample so that the dither values, 30 and 800, must survive too, although their
  // rows are hidden once the type is plain proportional.
  PlusOutput expected = Sample();
  expected.Mode = PlusValve::MODE_PROPORTIONAL;
  expected.PwmFreq = 120;
  expected.MinCurrent = 23; // 2.3 in tenths, not the 22 that 2.3 x 10 truncates to
  // One box for the refused OK and one for the confirmed OK.
  EXPECT_EQ(boxes.size(), 2u);
  EXPECT_EQ(Stored(), expected); // the valve offset the dialog does not show is kept
}

TEST_F(DostrelPlus1ValveAdvancedDlgTest, OkWithoutAChangeAsksNothingAndCancelChangesNothing)
{
  ASSERT_TRUE(valve().SetValveParameters(0, Sample()));
  struct Case {
    UINT button;
    bool edit;
    int result;
  };
  for (const Case& c : {Case{PlusDlg::kOk, false, IDOK}, Case{PlusDlg::kCancel, true, IDCANCEL}}) {
    PlusDlg dlg(&valve());
    testsupport::ModalScript script(50, testsupport::ModalScript::Start::Dialog);
    script.Run({[&] {
      // Both edits differ from the sample (dither to on/off, 250 to 60), so a Cancel that wrote
      // anything would show in Stored().
      if (c.edit) {
        ChooseType(dlg, PlusValve::MODE_ON_OFF);
        Retype(dlg, PlusDlg::kPwmFrequency, L"60");
      }
      Press(dlg, c.button);
    }});
    EXPECT_EQ(dlg.DoModal(), c.result) << c.button;
    script.Stop();
    EXPECT_FALSE(script.GaveUp()) << c.button;
    EXPECT_TRUE(boxes.empty()) << c.button;
    EXPECT_EQ(Stored(), Sample()) << c.button;
  }
}

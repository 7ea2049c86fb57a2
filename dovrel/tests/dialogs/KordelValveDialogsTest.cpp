// The control box's paver averaging and valve boost dialogs on a headless screen against the
// emulated box: the values dialled with the knob or typed, limited to their ranges and sent as
// they change (the averaging knob paced by its clock seam), Cancel taking back what changed, and
// the valve offsets dialog's extra button opening the one that fits the box.
#include "dovrel/dialogs/AsphaltPaverValveDlg.h"
#include "dovrel/dialogs/KomatsuBoostDlg.h"
#include "dovrel/dialogs/ValveOffsetsDlg.h"
#include "KordelDialogsTestSupport.h"

#include "testsupport/ModalScript.h"

#include <gtest/gtest.h>

using namespace kordeldlgtest;
using Values = std::vector<int>;

namespace {

constexpr std::uint8_t kLeft = 0, kRight = 1;

class AsphaltPaverValveDlgTest : public KordelDialogsFixture {
protected:
  CAsphaltPaverValveDlg& Make(int left = 95, int right = 40)
  {
    peer.SetValue(kAverage, {kLeft}, static_cast<std::uint16_t>(left));
    peer.SetValue(kAverage, {kRight}, static_cast<std::uint16_t>(right));
    OpenBox();
    dlg_.emplace(&box);
    dlg_->SetTickSource(Clock());
    Open(*dlg_);
    peer.ClearCommands();
    return *dlg_;
  }
  void TearDown() override
  {
    if (dlg_)
      Close(*dlg_);
    dlg_.reset();
    KordelDialogsFixture::TearDown();
  }
  std::optional<CAsphaltPaverValveDlg> dlg_;
};

} // namespace

TEST_F(AsphaltPaverValveDlgTest, OpensWithTheBoxAveragesAndNoAveragingSwitch)
{
  CAsphaltPaverValveDlg& dlg = Make(95, 0xFFFF);
  EXPECT_EQ(Text(Item(dlg, CAsphaltPaverValveDlg::kLeft)), L"95");
  EXPECT_EQ(Text(Item(dlg, CAsphaltPaverValveDlg::kRight)), L""); // the box gave none
  EXPECT_EQ(Text(Item(dlg, CAsphaltPaverValveDlg::kLeftLabel)), L"Left Average");
  EXPECT_EQ(Text(Item(dlg, CAsphaltPaverValveDlg::kRightLabel)), L"Right Average");
  EXPECT_FALSE(::IsWindowVisible(Item(dlg, CAsphaltPaverValveDlg::kEnable)));
  EXPECT_TRUE(ReadOnly(Item(dlg, CAsphaltPaverValveDlg::kLeft)));
  EXPECT_TRUE(ReadOnly(Item(dlg, CAsphaltPaverValveDlg::kRight)));
  EXPECT_TRUE(peer.Commands().empty());
}

TEST_F(AsphaltPaverValveDlgTest, TenKnobStepsFrom95SendUpTo100AndStopThere)
{
  CAsphaltPaverValveDlg& dlg = Make(95);
  Press(dlg, CAsphaltPaverValveDlg::kLeftSet);
  EXPECT_TRUE(dlg.Highlighted(CAsphaltPaverValveDlg::kLeftSet));
  EXPECT_FALSE(ReadOnly(Item(dlg, CAsphaltPaverValveDlg::kLeft)));
  Knob(dlg, 0); // the first message only synchronises
  for (int step = 1; step <= 10; ++step) {
    now += 600;
    Knob(dlg, step);
  }
  const Values sent = Sent(kAverage, kLeft);
  EXPECT_EQ(sent, (Values{96, 97, 98, 99, 100, 100, 100, 100, 100, 100}));
  EXPECT_EQ(Text(Item(dlg, CAsphaltPaverValveDlg::kLeft)), L"100");
  EXPECT_TRUE(Sent(kAverage, kRight).empty());
}

TEST_F(AsphaltPaverValveDlgTest, StepsWithinTheSendIntervalSendOnceAndTheShownValueWhenTheSideIsLeft)
{
  CAsphaltPaverValveDlg& dlg = Make(50, 40);
  Press(dlg, CAsphaltPaverValveDlg::kRightSet);
  Knob(dlg, 0);
  Knob(dlg, 1);
  now += 200;
  Knob(dlg, 2);
  now += 200;
  Knob(dlg, 3);
  EXPECT_EQ(Sent(kAverage, kRight), (Values{41}));
  EXPECT_EQ(Text(Item(dlg, CAsphaltPaverValveDlg::kRight)), L"43");
  // Leaving the side sends what it shows, which the paced steps held back.
  Press(dlg, CAsphaltPaverValveDlg::kRightSet);
  EXPECT_EQ(Sent(kAverage, kRight), (Values{41, 43}));
  EXPECT_FALSE(dlg.Highlighted(CAsphaltPaverValveDlg::kRightSet));
  EXPECT_TRUE(ReadOnly(Item(dlg, CAsphaltPaverValveDlg::kRight)));
}

TEST_F(AsphaltPaverValveDlgTest, TypedValuesAreLimitedTo1To100)
{
  CAsphaltPaverValveDlg& dlg = Make(30);
  Press(dlg, CAsphaltPaverValveDlg::kLeftSet);
  TypeInto(dlg, CAsphaltPaverValveDlg::kLeft, CAsphaltPaverValveDlg::kRight, L"0");
  EXPECT_EQ(Sent(kAverage, kLeft).back(), 1);
  EXPECT_EQ(Text(Item(dlg, CAsphaltPaverValveDlg::kLeft)), L"1");
  TypeInto(dlg, CAsphaltPaverValveDlg::kLeft, CAsphaltPaverValveDlg::kRight, L"250");
  EXPECT_EQ(Sent(kAverage, kLeft).back(), 100);
  EXPECT_TRUE(dlg.Changed());
}

TEST_F(AsphaltPaverValveDlgTest, CancelAfterChangingBackClosesWithoutAsking)
{
  CAsphaltPaverValveDlg& dlg = Make(60);
  Press(dlg, CAsphaltPaverValveDlg::kLeftSet);
  Knob(dlg, 0);
  Knob(dlg, 2);
  now += 600;
  Knob(dlg, 0);
  ASSERT_EQ(Sent(kAverage, kLeft), (Values{62, 60}));
  Press(dlg, CAsphaltPaverValveDlg::kCancel);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(AsphaltPaverValveDlgTest, CancelAnsweredNoRestoresTheOpeningAveragesButNeverAMissingOne)
{
  CAsphaltPaverValveDlg& dlg = Make(60, 0xFFFF);
  Press(dlg, CAsphaltPaverValveDlg::kLeftSet);
  TypeInto(dlg, CAsphaltPaverValveDlg::kLeft, CAsphaltPaverValveDlg::kRight, L"70");
  Press(dlg, CAsphaltPaverValveDlg::kRightSet);
  TypeInto(dlg, CAsphaltPaverValveDlg::kRight, CAsphaltPaverValveDlg::kLeft, L"20");
  peer.ClearCommands();
  answer = IDNO;
  Press(dlg, CAsphaltPaverValveDlg::kCancel);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Save changes ?");
  EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
  EXPECT_EQ(Sent(kAverage, kLeft), (Values{60}));
  EXPECT_TRUE(Sent(kAverage, kRight).empty());
  EXPECT_FALSE(dlg.Changed());
}

TEST_F(AsphaltPaverValveDlgTest, OkWritesTheCurrentAveragesBack)
{
  CAsphaltPaverValveDlg& dlg = Make(60, 40);
  Press(dlg, CAsphaltPaverValveDlg::kLeftSet);
  TypeInto(dlg, CAsphaltPaverValveDlg::kLeft, CAsphaltPaverValveDlg::kRight, L"75");
  peer.ClearCommands();
  Press(dlg, CAsphaltPaverValveDlg::kOk);
  EXPECT_EQ(Sent(kAverage, kLeft), (Values{75}));
  EXPECT_EQ(Sent(kAverage, kRight), (Values{40}));
  EXPECT_TRUE(boxes.empty());
}

// ----- The valve boost dialog -----

namespace {

class KomatsuBoostDlgTest : public KordelDialogsFixture {
protected:
  // Duration, amplitude, duration slope, amplitude slope and direction as the box holds them.
  CKomatsuBoostDlg& Make(bool allDirections = true, int duration = 100, int amplitude = 980, int durationSlope = 10,
                         int amplitudeSlope = 5, int direction = 1)
  {
    // Opening sends the driver's own boost settings, so the box's values are set after it.
    if (!box.CommsIsOpen())
      OpenBox();
    KordelBoxValues({duration, amplitude, durationSlope, amplitudeSlope});
    peer.SetValue(kBoostRaiseOnly, {}, static_cast<std::uint16_t>(direction));
    dlg_.emplace(&box, allDirections);
    Open(*dlg_);
    peer.ClearCommands();
    return *dlg_;
  }
  void KordelBoxValues(const std::array<int, 4>& values)
  {
    const std::uint8_t ids[4] = {kBoostDuration, kBoostAmplitude, kBoostDurationSlope, kBoostAmplitudeSlope};
    for (size_t i = 0; i < 4; ++i)
      peer.SetValue(ids[i], {}, static_cast<std::uint16_t>(values[i]));
  }
  void TearDown() override
  {
    if (dlg_)
      Close(*dlg_);
    dlg_.reset();
    KordelDialogsFixture::TearDown();
  }
  std::optional<CKomatsuBoostDlg> dlg_;
};

} // namespace

TEST_F(KomatsuBoostDlgTest, TheKnobStopsAtEachValuesRangeAndItsFirstMessageOnlySynchronises)
{
  CKomatsuBoostDlg& dlg = Make(true, 100, 980, 10, 5);
  const struct {
    UINT set, edit;
    std::uint8_t id;
    int first, second;
    Values sent;
    const wchar_t* shown;
  } cases[] = {
      {CKomatsuBoostDlg::kAmplitudeSet, CKomatsuBoostDlg::kAmplitude, kBoostAmplitude, 1000, 1040, {999}, L"999"},
      {CKomatsuBoostDlg::kDurationSlopeSet, CKomatsuBoostDlg::kDurationSlope, kBoostDurationSlope, 7, -23, {0},
       L"0"},
      {CKomatsuBoostDlg::kDurationSet, CKomatsuBoostDlg::kDuration, kBoostDuration, 0, 450, {500}, L"500"},
  };
  for (const auto& c : cases) {
    Press(dlg, c.set);
    EXPECT_TRUE(dlg.Highlighted(c.set));
    EXPECT_FALSE(ReadOnly(Item(dlg, c.edit)));
    Knob(dlg, c.first); // synchronises only: nothing changes
    EXPECT_TRUE(Sent(c.id).empty()) << c.id;
    Knob(dlg, c.second);
    EXPECT_EQ(Sent(c.id), c.sent) << c.id;
    EXPECT_EQ(Text(Item(dlg, c.edit)), c.shown) << c.id;
  }
}

TEST_F(KomatsuBoostDlgTest, ASecondSetEndsTheFirstAndTheSameSetEndsItsMode)
{
  CKomatsuBoostDlg& dlg = Make();
  Press(dlg, CKomatsuBoostDlg::kDurationSet);
  Press(dlg, CKomatsuBoostDlg::kAmplitudeSlopeSet);
  EXPECT_EQ(dlg.ActiveRow(), CKomatsuBoostDlg::AMPLITUDE_SLOPE);
  EXPECT_FALSE(dlg.Highlighted(CKomatsuBoostDlg::kDurationSet));
  EXPECT_TRUE(dlg.Highlighted(CKomatsuBoostDlg::kAmplitudeSlopeSet));
  EXPECT_TRUE(ReadOnly(Item(dlg, CKomatsuBoostDlg::kDuration)));
  EXPECT_FALSE(ReadOnly(Item(dlg, CKomatsuBoostDlg::kAmplitudeSlope)));
  RECT edit{}, knob{};
  ::GetWindowRect(Item(dlg, CKomatsuBoostDlg::kAmplitudeSlope), &edit);
  ::GetWindowRect(dlg.Knob()->m_hWnd, &knob);
  EXPECT_EQ(knob.left, edit.left - 55);
  EXPECT_EQ(knob.top, edit.top - 27);
  Press(dlg, CKomatsuBoostDlg::kAmplitudeSlopeSet);
  EXPECT_EQ(dlg.ActiveRow(), CKomatsuBoostDlg::ROW_NONE);
  EXPECT_FALSE(::IsWindowVisible(dlg.Knob()->m_hWnd));
  EXPECT_TRUE(ReadOnly(Item(dlg, CKomatsuBoostDlg::kAmplitudeSlope)));
}

TEST_F(KomatsuBoostDlgTest, DirectionEntriesFollowTheAllDirectionsFlagAndAnUnofferedDirectionStays)
{
  CKomatsuBoostDlg& dlg = Make(false, 100, 980, 10, 5, 2);
  EXPECT_EQ(dlg.Direction().GetCount(), 2);
  EXPECT_EQ(dlg.Direction().GetCurSel(), CB_ERR);
  Press(dlg, CKomatsuBoostDlg::kOk);
  EXPECT_TRUE(Sent(kBoostRaiseOnly).empty());
  EXPECT_EQ(Sent(kBoostAmplitude), (Values{980}));
  // The four values go in this order.
  std::vector<std::uint8_t> order;
  for (const kordeltest::Received& command : peer.Commands())
    if (command.id != kBoostRaiseOnly)
      order.push_back(command.id);
  EXPECT_EQ(order, (std::vector<std::uint8_t>{kBoostAmplitude, kBoostDuration, kBoostAmplitudeSlope,
                                              kBoostDurationSlope}));
}

TEST_F(KomatsuBoostDlgTest, AllDirectionsOffersFourAndASelectionGoesToTheBoxAtOnce)
{
  CKomatsuBoostDlg& dlg = Make(true, 100, 980, 10, 5, 1);
  ASSERT_EQ(dlg.Direction().GetCount(), 4);
  EXPECT_EQ(dlg.Direction().GetCurSel(), 1);
  dlg.Direction().SetCurSel(3);
  dlg.SendMessage(WM_COMMAND, MAKEWPARAM(CKomatsuBoostDlg::kDirection, CBN_SELCHANGE),
                  reinterpret_cast<LPARAM>(dlg.Direction().m_hWnd));
  dlgtest::Pump();
  EXPECT_EQ(Sent(kBoostRaiseOnly), (Values{3}));
}

TEST_F(KomatsuBoostDlgTest, DefaultsSendTheFactoryBoost)
{
  CKomatsuBoostDlg& dlg = Make();
  Press(dlg, CKomatsuBoostDlg::kDefaults);
  EXPECT_EQ(Sent(kBoostDuration), (Values{25}));
  EXPECT_EQ(Sent(kBoostAmplitude), (Values{999}));
  EXPECT_EQ(Sent(kBoostDurationSlope), (Values{0}));
  EXPECT_EQ(Sent(kBoostAmplitudeSlope), (Values{0}));
  EXPECT_TRUE(Sent(kBoostRaiseOnly).empty());
  EXPECT_EQ(dlg.Direction().GetCurSel(), 0);
  EXPECT_EQ(Text(Item(dlg, CKomatsuBoostDlg::kDuration)), L"25");
}

TEST_F(KomatsuBoostDlgTest, CancelAsksOnlyAfterAChangeAndNoPutsTheOpeningValuesBack)
{
  {
    CKomatsuBoostDlg& dlg = Make();
    Press(dlg, CKomatsuBoostDlg::kCancel);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(Sent(kBoostAmplitude), Values{});
  }
  Close(*dlg_);
  dlg_.reset();
  CKomatsuBoostDlg& dlg = Make(true, 100, 980, 10, 5, 1);
  Press(dlg, CKomatsuBoostDlg::kAmplitudeSet);
  TypeInto(dlg, CKomatsuBoostDlg::kAmplitude, CKomatsuBoostDlg::kDuration, L"1200");
  ASSERT_EQ(Sent(kBoostAmplitude).back(), 999); // each key typed is sent
  peer.ClearCommands();
  answer = IDNO;
  Press(dlg, CKomatsuBoostDlg::kCancel);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Save changes ?");
  EXPECT_EQ(Sent(kBoostAmplitude), (Values{980}));
  EXPECT_EQ(Sent(kBoostDuration), (Values{100}));
  EXPECT_EQ(Sent(kBoostRaiseOnly), (Values{1}));
}

// ----- The valve offsets dialog's extra button -----

namespace {

class KordelExtraButtonTest : public KordelDialogsFixture {};

} // namespace

TEST_F(KordelExtraButtonTest, OpensTheAveragingDialogWithAveragingAndTheBoostDialogWithout)
{
  // The boost option is the machine's, set before the box is opened.
  box.AllowBoost(true, false);
  OpenBox();
  for (bool averaging : {true, false}) {
    CValveOffsetsDlg offsets(false, averaging, true, true, nullptr, 0);
    offsets.SetValveInterface(&box);
    Open(offsets);
    std::wstring title;
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    script.Run({[&] {
      title = Text(::GetActiveWindow());
      ::PostMessageW(::GetActiveWindow(), WM_COMMAND, MAKEWPARAM(CAsphaltPaverValveDlg::kCancel, BN_CLICKED), 0);
    }});
    ASSERT_NE(offsets.Button(CValveOffsetsDlg::kExtra), nullptr);
    ClickWindow(offsets.Button(CValveOffsetsDlg::kExtra));
    EXPECT_TRUE(script.Done());
    EXPECT_FALSE(script.GaveUp());
    EXPECT_EQ(title, averaging ? L"Averaging" : L"Valve Boost");
    Close(offsets);
  }
}

// The baud-rate dialog run modally on the headless screen with real clicks: the preferred rate
// shown from its position among the allowed rates, the preference moved off a rate the user
// disallows, its position recomputed on OK, and Cancel restoring the values it started with.
#include "rigvane/dialogs/BaudRatesDlg.h"

#include "dovrel/tests/dialogs/DialogsTestSupport.h"
#include "dovrel/tests/laser/SorvikTxDialogsTestSupport.h"
#include "testsupport/ModalScript.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

namespace baudratestest {

using sorviktxtest::ClickCentre;
using Dlg = CBaudRatesDlg;
// Rate positions, slowest first as the dialog's id tables.
enum Rate { B9600 = 0, B19200 = 1, B38400 = 2, B57600 = 3, B115200 = 4 };

class BaudRatesDlgTest : public dialogtest::DialogsFixture {
protected:
  struct Outcome {
    INT_PTR result = 0;
    int preferredShown = -1; // the ticked button at start (-1: none)
    int preferredAfter = -1; // after the clicks
    std::array<bool, 5> enabledAtStart{};
  };
  // Sets the dialog's members, runs it modally, clicks the allow boxes of `untick` in order and
  // presses OK (or Cancel).
  Outcome Run(CBaudRatesDlg& dlg, std::vector<Rate> untick, int closeWith = IDOK)
  {
    Outcome out;
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    script.Run({[&] {
      out.preferredShown = Ticked(dlg);
      for (int rate = 0; rate < 5; ++rate)
        out.enabledAtStart[rate] = ::IsWindowEnabled(Item(dlg, Dlg::kPreferredIds[rate])) != FALSE;
      for (Rate rate : untick)
        ClickCentre(Item(dlg, Dlg::kAllowIds[rate]));
      out.preferredAfter = Ticked(dlg);
      ClickCentre(Item(dlg, static_cast<UINT>(closeWith)));
    }});
    out.result = dlg.DoModal();
    EXPECT_FALSE(script.GaveUp());
    return out;
  }
  static int Ticked(CBaudRatesDlg& dlg)
  {
    int ticked = -1;
    for (int rate = 0; rate < 5; ++rate)
      if (::SendMessageW(Item(dlg, Dlg::kPreferredIds[rate]), BM_GETCHECK, 0, 0) == BST_CHECKED) {
        EXPECT_EQ(ticked, -1) << "one preferred rate at a time";
        ticked = rate;
      }
    return ticked;
  }
  static void Allow(CBaudRatesDlg& dlg, std::array<bool, 5> allowed)
  {
    dlg.m_bCheck9600 = allowed[B9600];
    dlg.m_bCheck19200 = allowed[B19200];
    dlg.m_bCheck38400 = allowed[B38400];
    dlg.m_bCheck57600 = allowed[B57600];
    dlg.m_bCheck115200 = allowed[B115200];
  }
  static std::array<bool, 5> Allowed(const CBaudRatesDlg& dlg)
  {
    return {dlg.m_bCheck9600, dlg.m_bCheck19200, dlg.m_bCheck38400, dlg.m_bCheck57600, dlg.m_bCheck115200};
  }
};

TEST_F(BaudRatesDlgTest, ThePreferredRateIsAPositionAmongTheAllowedRatesFastestFirst)
{
  const struct {
    std::array<bool, 5> allowed;
    int selected;
    Rate shown;
  } cases[] = {
      {{true, true, true, true, true}, 2, B38400},
      {{true, true, true, true, true}, 0, B115200},
      {{true, true, true, true, true}, 4, B9600},
      {{true, false, false, true, false}, 1, B9600},
      {{true, false, false, true, false}, 0, B57600},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "selected " << c.selected << " shown " << c.shown);
    CBaudRatesDlg dlg;
    Allow(dlg, c.allowed);
    dlg.m_nSelected = c.selected;
    const Outcome out = Run(dlg, {});
    EXPECT_EQ(out.result, IDOK);
    EXPECT_EQ(out.preferredShown, c.shown);
    for (int rate = 0; rate < 5; ++rate)
      EXPECT_EQ(out.enabledAtStart[rate], c.allowed[rate]) << "the button of an allowed rate only, rate " << rate;
    EXPECT_EQ(dlg.m_nSelected, c.selected) << "OK without a change keeps the position";
    EXPECT_EQ(Allowed(dlg), c.allowed);
  }
}

TEST_F(BaudRatesDlgTest, DisallowingThePreferredRateMovesThePreference)
{
  const struct {
    std::array<bool, 5> allowed;
    int selected;
    std::vector<Rate> untick;
    Rate preferred;
    int position; // after OK
  } cases[] = {
      // 19200 preferred: to 38400 when allowed, else on to the next faster allowed rate.
      {{true, true, true, true, true}, 3, {B19200}, B38400, 2},
      {{true, true, true, true, true}, 3, {B38400, B19200}, B57600, 1},
      {{true, true, false, false, true}, 1, {B19200}, B115200, 0},
      // 115200 preferred: to the fastest allowed slower rate.
      {{true, true, true, true, true}, 0, {B115200}, B57600, 0},
      {{true, true, true, true, true}, 0, {B57600, B115200}, B38400, 0},
      {{true, false, false, false, true}, 0, {B115200}, B9600, 0},
      // Disallowing another rate moves nothing but the position.
      {{true, true, true, true, true}, 3, {B57600}, B19200, 2},
      // With no rate allowed the preference stays where it was.
      {{true, false, false, false, false}, 0, {B9600}, B9600, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "selected " << c.selected << " preferred " << c.preferred);
    CBaudRatesDlg dlg;
    Allow(dlg, c.allowed);
    dlg.m_nSelected = c.selected;
    const Outcome out = Run(dlg, c.untick);
    EXPECT_EQ(out.result, IDOK);
    EXPECT_EQ(out.preferredAfter, c.preferred);
    EXPECT_EQ(dlg.m_nSelected, c.position);
    std::array<bool, 5> expected = c.allowed;
    for (Rate rate : c.untick)
      expected[rate] = false;
    EXPECT_EQ(Allowed(dlg), expected);
  }
}

TEST_F(BaudRatesDlgTest, CancelRestoresTheValuesTheDialogStartedWith)
{
  CBaudRatesDlg dlg;
  Allow(dlg, {true, true, true, false, true});
  dlg.m_nSelected = 1; // 38400
  const Outcome out = Run(dlg, {B38400, B9600}, IDCANCEL);
  EXPECT_EQ(out.result, IDCANCEL);
  EXPECT_EQ(out.preferredAfter, B115200) << "the preference had moved";
  EXPECT_EQ(Allowed(dlg), (std::array<bool, 5>{true, true, true, false, true}));
  EXPECT_EQ(dlg.m_nSelected, 1);
}

} // namespace baudratestest

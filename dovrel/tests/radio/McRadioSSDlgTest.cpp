// The control box's frequency-hopping radio dialog on a headless screen, its driver bound to the
// radio component of the fake box runtime (REST on loopback): the lists read from the box, real
// keys and clicks on them, what "Set" saves, the country from "Advanced", and the radios that
// cannot be bound, read or saved.
#include "dovrel/radio/FarnookSSRadioDlg.h"

#include "dovrel/radio/HalvexSSRadioDlg.h"
#include "dovrel/radio/McRadio.h"
#include "dovrel/radio/McRadioUhf.h"
#include "dovrel/tests/radio/McRadioDlgTestSupport.h"
#include "dovrel/tests/radio/RadioDialogTestSupport.h"
#include "dovrel/tests/support/radio/SetupDialogTestSupport.h"
#include "pemrin/tests/DialogTestSupport.h"
#include "testsupport/ModalScript.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mc_radio_ss_dlg_test {
namespace {

using dovreltest::DialogCombo;
using dovreltest::PressWindow;
using dovreltest::SelectedText;
using dovreltest::TypeInto;

using Items = std::vector<std::wstring>;
// Position in these lists is the number exchanged with the box: `rlink` indexes this one,
// `extrlink` the Plus one. So `rlink` 2 shows as 17000 and `extrlink` 2 as 6600. The text 9600
// stands in both, at 0 here and at 3 below, so a rate's text means nothing without its protocol.
const Items kFH915Rates{L"9600", L"12000", L"17000", L"24000", L"51000"};
const Items kPlusRates{L"3600", L"4800", L"6600", L"9600", L"19200"};

class McRadioSSDialog : public mcradiodlgtest::RadioDialogOnBox {
protected:
  // The name must stay equal to the literal "fh915" that the rejected-save test passes to `Answer`
  // and `Calls`; otherwise that test would script and count another component.
  McRadioSSDialog() : RadioDialogOnBox("fh915") {}
  // The box answers "LoadConfigurations" with these values from now on.
  void BoxHolds(int protocol, int base, int rlink, int extrlink, int location)
  {
    // The reply is built by the same `Saved` that builds the expected saves, so a test can state
    // what was read and what must be written in the same five numbers.
    BoxAnswers("LoadConfigurations", Saved(protocol, base, rlink, extrlink, location));
  }
  static Json::Value Saved(int protocol, int base, int rlink, int extrlink, int location)
  {
    // Tests compare whole bodies for equality, so a saved body with a missing, additional or
    // differently typed member fails, not just one with a wrong value.
    Json::Value body(Json::objectValue);
    body["protocol"] = protocol;
    body["base"] = base;
    body["rlink"] = rlink;
    body["extrlink"] = extrlink;
    body["location"] = location;
    return body;
  }
  // Comparing the full list also checks the number of saves: a second, unexpected save fails a
  // test that lists one.
  std::vector<Json::Value> Saves() const { return CallsOf("SaveConfigurations"); }

  testsupport::ModalScript script_;
};

// The two protocols keep separate rates. Starting from `rlink` 2 and `extrlink` 4, the script
// changes only the Plus rate, returns to FH915 and moves the channel, so the save must carry 2 and
// 3 with protocol 0 and base 8.
TEST_F(McRadioSSDialog, ReadsTheBoxAndSavesEachProtocolsOwnLinkRate)
{
  mc::CFH915Vantrel radio;
  Bind(radio);
  BoxHolds(0, 7, 2, 4, 1);
  // The owner has to exist as a window before the dialog runs, because the notice arrives through
  // its window procedure.
  mcradiodlgtest::NoticeOwner owner(CFarnookSSRadioDlg::kConnectingMessage);
  ASSERT_TRUE(owner.Create());
  CFarnookSSRadioDlg dlg(&owner, &radio, nullptr);
  Items protocols, channels, rates, plusRates, ratesAgain;
  std::wstring title, protocol, channel, rate, plusRate, rateAgain, labels;
  // The script is set up before `DoModal`, which blocks until the dialog closes. The steps fill
  // the locals by reference, so the expectations on them come after it. What a key press changes
  // is read in a later step than the one that sends it.
  script_.Run({[&] {
                 title = edittest::Text(dlg);
                 protocols = dlgtest::ComboItems(DialogCombo(dlg, CFarnookSSRadioDlg::kProtocol));
                 channels = dlgtest::ComboItems(DialogCombo(dlg, CFarnookSSRadioDlg::kChannel));
                 rates = dlgtest::ComboItems(DialogCombo(dlg, CFarnookSSRadioDlg::kLinkRate));
                 protocol = SelectedText(dlg, CFarnookSSRadioDlg::kProtocol);
                 channel = SelectedText(dlg, CFarnookSSRadioDlg::kChannel);
                 rate = SelectedText(dlg, CFarnookSSRadioDlg::kLinkRate);
                 for (UINT id : {CFarnookSSRadioDlg::kProtocolLabel, CFarnookSSRadioDlg::kLinkRateLabel,
                                 CFarnookSSRadioDlg::kChannelLabel})
                   labels += edittest::Text(dlg.GetDlgItem(static_cast<int>(id))->m_hWnd) + L"|";
                 // Changing the protocol swaps the contents of the link rate list, which the next
                 // step reads.
                 TypeInto(dlg, CFarnookSSRadioDlg::kProtocol, {VK_DOWN}); // -> "FH915 Plus"
               },
               [&] {
                 plusRates = dlgtest::ComboItems(DialogCombo(dlg, CFarnookSSRadioDlg::kLinkRate));
                 plusRate = SelectedText(dlg, CFarnookSSRadioDlg::kLinkRate);
                 // One entry up from position 4 is position 3, which is the `extrlink` expected in
                 // the save.
                 TypeInto(dlg, CFarnookSSRadioDlg::kLinkRate, {VK_UP}); // 19200 -> 9600
               },
               [&] { TypeInto(dlg, CFarnookSSRadioDlg::kProtocol, {VK_UP}); }, // back to "FH915"
               [&] {
                 // The FH915 list must come back with 17000 selected, showing that the edit made
                 // under Plus did not leak into `rlink`.
                 ratesAgain = dlgtest::ComboItems(DialogCombo(dlg, CFarnookSSRadioDlg::kLinkRate));
                 rateAgain = SelectedText(dlg, CFarnookSSRadioDlg::kLinkRate);
                 TypeInto(dlg, CFarnookSSRadioDlg::kChannel, {VK_DOWN}); // 7 -> 8
               },
               [&] { PressWindow(dlg.SetButton()); }});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_FALSE(script_.GaveUp());
  // Only the window goes away here; the recorded notices live in the C++ object and are still
  // readable below.
  owner.DestroyWindow();
  EXPECT_EQ(owner.notices, std::vector<WPARAM>{0});
  EXPECT_EQ(title, L"FH915 Configuration");
  EXPECT_EQ(labels, L"Protocol|Link Rate|Channel|");
  EXPECT_EQ(protocols, (Items{L"FH915", L"FH915 Plus"}));
  EXPECT_EQ(channels, (Items{L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"8", L"9", L"10"}));
  EXPECT_EQ(rates, kFH915Rates);
  EXPECT_EQ(protocol, L"FH915");
  EXPECT_EQ(channel, L"7");
  EXPECT_EQ(rate, L"17000");
  EXPECT_EQ(plusRates, kPlusRates);
  EXPECT_EQ(plusRate, L"19200");
  EXPECT_EQ(ratesAgain, kFH915Rates);
  EXPECT_EQ(rateAgain, L"17000");
  // The box's FH915 rate kept, the Plus rate chosen, the country as read.
  EXPECT_EQ(Saves(), std::vector<Json::Value>{Saved(0, 8, 2, 3, 1)});
}

TEST_F(McRadioSSDialog, PlusAloneIsWrittenAndSelectedByItsProtocolNumber)
{
  // A driver without the FH915 protocol offers "FH915 Plus" alone, at list position 0: whatever
  // the box reports, the entry shown is the Plus one, its rates are listed and 1 is written.
  struct Case {
    const char* name;
    // A factory rather than an object, so that a pass starts with a fresh driver holding no values
    // or binding from the pass before.
    std::function<std::unique_ptr<mc::CFH915>()> make;
    int boxProtocol;
  };
  // The second case separates list position from protocol number: the box reports 0, the sole
  // entry is at position 0, and yet 1 must be saved.
  const Case cases[] = {
      {"plain, box reads Plus", [] { return std::make_unique<mc::CFH915>(); }, 1},
      {"plain, box reads FH915", [] { return std::make_unique<mc::CFH915>(); }, 0},
      {"external, box reads Plus", [] { return std::unique_ptr<mc::CFH915>(new mc::CFH915Ext()); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture's runtime is shared by the passes. Without clearing the requests, `Saves()` in
    // the second pass would also hold the first pass's save. Clearing comes before `BoxHolds`,
    // which scripts the new reply.
    runtime.ClearScripts();
    runtime.ClearRequests();
    const auto radio = c.make();
    Bind(*radio);
    // The two rates differ on purpose: 6600 is Plus position 2, whereas using `rlink` 4 by mistake
    // would show 19200. The hidden `rlink` must still be saved as 4.
    BoxHolds(c.boxProtocol, 1, 4, 2, 0);
    CFarnookSSRadioDlg dlg(nullptr, radio.get(), nullptr);
    Items protocols, rates;
    std::wstring protocol, channel, rate;
    testsupport::ModalScript script;
    script.Run({[&] {
      protocols = dlgtest::ComboItems(DialogCombo(dlg, CFarnookSSRadioDlg::kProtocol));
      rates = dlgtest::ComboItems(DialogCombo(dlg, CFarnookSSRadioDlg::kLinkRate));
      protocol = SelectedText(dlg, CFarnookSSRadioDlg::kProtocol);
      channel = SelectedText(dlg, CFarnookSSRadioDlg::kChannel);
      rate = SelectedText(dlg, CFarnookSSRadioDlg::kLinkRate);
      PressWindow(dlg.SetButton());
    }});
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_FALSE(script.GaveUp());
    EXPECT_EQ(protocols, Items{L"FH915 Plus"});
    EXPECT_EQ(protocol, L"FH915 Plus");
    EXPECT_EQ(channel, L"1"); // base 1 is the first entry
    EXPECT_EQ(rates, kPlusRates);
    EXPECT_EQ(rate, L"6600");
    EXPECT_EQ(Saves(), std::vector<Json::Value>{Saved(1, 1, 4, 2, 0)});
  }
}

// The list ends at 10, so base 12 has no entry and nothing is selected. Pressing Set must then
// keep the 12 that was read instead of turning the missing selection into a channel number.
TEST_F(McRadioSSDialog, AChannelOutsideTheListIsWrittenBackAsRead)
{
  mc::CFH915Vantrel radio;
  Bind(radio);
  BoxHolds(0, 12, 1, 1, 0);
  CFarnookSSRadioDlg dlg(nullptr, &radio, nullptr);
  std::wstring channel;
  script_.Run({[&] {
    channel = SelectedText(dlg, CFarnookSSRadioDlg::kChannel);
    PressWindow(dlg.SetButton());
  }});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(channel, L"(none)");
  EXPECT_EQ(Saves(), std::vector<Json::Value>{Saved(0, 12, 1, 1, 0)});
}

// Country numbers follow the country list: `location` 1 shows Australia and one entry down gives
// 2. The choice reaches the box only through Set, and the other four values must be saved as read.
TEST_F(McRadioSSDialog, AdvancedChoosesTheCountryThatSetWrites)
{
  mc::CFH915Vantrel radio;
  Bind(radio);
  BoxHolds(1, 3, 0, 3, 1);
  CFarnookSSRadioDlg dlg(nullptr, &radio, nullptr);
  std::wstring offered;
  bool advancedShown = false;
  script_.Run({[&] {
                 advancedShown = Visible(dlg.AdvancedButton());
                 // This opens a second modal dialog over the first, so the next two steps run
                 // while it is up and reach it as the active window.
                 PressWindow(dlg.AdvancedButton());
               },
               [&] {
                 // The country dialog is up over this one, showing the box's country.
                 CWnd* country = CWnd::FromHandle(::GetActiveWindow());
                 offered = SelectedText(*country, CHalvexSS_AdvDlg::kCountry);
                 TypeInto(*country, CHalvexSS_AdvDlg::kCountry, {VK_DOWN}); // Australia -> New Zealand
               },
               [&] { PressWindow(CWnd::FromHandle(::GetActiveWindow())->GetDlgItem(15074)); },
               [&] { PressWindow(dlg.SetButton()); }});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_FALSE(script_.GaveUp());
  EXPECT_TRUE(advancedShown);
  EXPECT_EQ(offered, L"Australia");
  // The dialog object outlives its window, so its chosen country can still be asked after
  // `DoModal` returns.
  EXPECT_TRUE(dlg.CountryChanged());
  EXPECT_EQ(dlg.CountryIndex(), 2);
  EXPECT_EQ(Saves(), std::vector<Json::Value>{Saved(1, 3, 0, 3, 2)});
}

TEST_F(McRadioSSDialog, ARadioThatCannotBeBoundOrReadCancelsAndSendsNoSave)
{
  // The reply is valid JSON, but its `base` is a string where a number is needed. The stopped
  // component is given good values, so that case can fail only because of the binding, not for
  // lack of an answer.
  for (const Unreadable& c : UnreadableRadios(R"({"base": "three"})", [this] { BoxHolds(1, 3, 0, 3, 1); })) {
    SCOPED_TRACE(c.name);
    runtime.ClearScripts();
    c.box();
    // Cleared after the box is set up, since stopping the component loads it again; the checks
    // below should see just what the dialog asked.
    runtime.ClearRequests();
    mc::CFH915 radio;
    Bind(radio);
    CFarnookSSRadioDlg dlg(nullptr, &radio, nullptr);
    const std::wstring message = MessageOfCancelledRun(dlg);
    EXPECT_NE(message.find(L"Failed to connect to radio !"), std::wstring::npos)
        << testing::PrintToString(message);
    // Both sides are booleans: a load request must be present exactly when the case says the read
    // is asked.
    EXPECT_EQ(CallsOf("LoadConfigurations").empty(), !c.readAsked);
    EXPECT_TRUE(Saves().empty());
  }
}

// `CUhf` is not a driver this dialog accepts, so `Driver()` is null although the radio has a
// deployment manager. The dialog must still open, fill its protocol list without a driver, report
// the failure and end cancelled.
TEST_F(McRadioSSDialog, ARadioOfAnotherKindIsNeverAsked)
{
  mc::CUhf other;
  other.Link().SetDeploymentManager(manager_.get());
  // Drops what the fixture's set-up requested, because the last check wants no request of any
  // kind, not merely no load or save.
  runtime.ClearRequests();
  CFarnookSSRadioDlg dlg(nullptr, &other, nullptr);
  EXPECT_EQ(dlg.Driver(), nullptr);
  std::wstring message;
  Items protocols;
  script_.Run({[&] {
    message = radiotest::ActiveTexts();
    protocols = dlgtest::ComboItems(DialogCombo(dlg, CFarnookSSRadioDlg::kProtocol));
    platform::gui::InjectKeyPress(VK_RETURN);
  }});
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_NE(message.find(L"Failed to connect to radio !"), std::wstring::npos)
      << testing::PrintToString(message);
  EXPECT_EQ(protocols, Items{L"FH915 Plus"});
  EXPECT_TRUE(runtime.Requests().empty());
}

TEST_F(McRadioSSDialog, ARejectedSaveSaysSoAndKeepsTheUsersValues)
{
  mc::CFH915Vantrel radio;
  Bind(radio);
  BoxHolds(1, 3, 0, 3, 1);
  Answer("fh915", "SaveConfigurations", "", 500);
  CFarnookSSRadioDlg dlg(nullptr, &radio, nullptr);
  std::wstring message, channelAfter;
  // Both flags start at the opposite of the expected value, so a script step that never ran cannot
  // pass the checks.
  bool stillOpen = false, advancedAfter = true;
  script_.Run({[&] {
                 TypeInto(dlg, CFarnookSSRadioDlg::kChannel, {VK_DOWN, VK_DOWN});
               }, // 3 -> 5
               [&] { PressWindow(dlg.SetButton()); },
               [&] {
                 message = radiotest::ActiveTexts();
                 platform::gui::InjectKeyPress(VK_RETURN);
               },
               [&] {
                 // Once the message box is answered, the dialog itself must be the active window
                 // again, which shows that the failed save did not close it.
                 stillOpen = ::GetActiveWindow() == dlg.m_hWnd;
                 channelAfter = SelectedText(dlg, CFarnookSSRadioDlg::kChannel);
                 advancedAfter = Visible(dlg.AdvancedButton());
                 // Removes the scripted refusal so that the second save succeeds. The load reply
                 // is cleared along with it and is put back, so a repeated read would be answered
                 // and show up in the count below.
                 runtime.ClearScripts();
                 BoxHolds(1, 3, 0, 3, 1);
                 PressWindow(dlg.SetButton());
               }});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_FALSE(script_.GaveUp());
  EXPECT_NE(message.find(L"Failed to configure UHF radio!"), std::wstring::npos)
      << testing::PrintToString(message);
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(channelAfter, L"5");
  EXPECT_FALSE(advancedAfter);
  // The box is read once: the second save sends the same values.
  EXPECT_EQ(Calls("fh915", "LoadConfigurations").size(), 1u);
  EXPECT_EQ(Saves(), (std::vector<Json::Value>{Saved(1, 5, 0, 3, 1), Saved(1, 5, 0, 3, 1)}));
}

TEST_F(McRadioSSDialog, EveryVariantOpensTheDialogOnItself)
{
  mc::CFH915 plain;
  mc::CFH915Ext external;
  mc::CFH915Vantrel vantrel;
  CProgressCtrl progress;
  // The casts give the three addresses one common pointer type, which the braced list needs for
  // its element type to be deduced.
  for (mc::CFH915* radio :
       {&plain, static_cast<mc::CFH915*>(&external), static_cast<mc::CFH915*>(&vantrel)}) {
    // The caller owns the returned dialog, and `unique_ptr` deletes it at the end of the pass. It
    // is never run, so the radios need no binding and the progress bar no window.
    std::unique_ptr<CDialog> made(radio->GetConfigurationDlg(nullptr, nullptr, &progress, false));
    auto* dlg = dynamic_cast<CFarnookSSRadioDlg*>(made.get());
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->Driver(), radio);
    EXPECT_EQ(dlg->CallerProgress(), nullptr); // the caller's bar is not handed on
  }
}

} // namespace
} // namespace mc_radio_ss_dlg_test

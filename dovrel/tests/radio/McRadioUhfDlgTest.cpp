// The control box's UHF radio dialog on a headless screen, its driver bound to the radio
// component of the fake box runtime (REST on loopback): the protocol tables and the FEC and
// scrambling each protocol allows, driven by real keys; the channel list with the Vantrel GMSK
// rule and its refresh on drop-down; what "Set" saves; a rejected save that reads the radio
// again; and the radios that cannot be bound or read.
#include "dovrel/radio/FarnookUHFRadioDlg.h"

#include "dovrel/radio/McRadio.h"
#include "dovrel/radio/McRadioUhf.h"
#include "dovrel/tests/radio/McRadioDlgTestSupport.h"
#include "dovrel/tests/radio/RadioDialogTestSupport.h"
#include "dovrel/tests/radio/RadioTestSupport.h"
#include "dovrel/tests/support/radio/SetupDialogTestSupport.h"
#include "testsupport/ModalScript.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace mc_radio_uhf_dlg_test {
namespace {

using dovreltest::ControlEnabled;
using dovreltest::DialogCombo;
using dovreltest::PressWindow;
using dovreltest::SelectedText;
using dovreltest::TypeInto;
using mcradiotest::Parse;
using Dlg = CFarnookUHFRadioDlg;

using Items = std::vector<std::wstring>;

// What the FEC and scrambling lists show: selection and whether the user may change it.
struct Locks {
  std::wstring fec;
  bool fecEnabled;
  std::wstring scrambling;
  bool scramblingEnabled;
  // Compares all four fields, so a right selection with the wrong enabled state still counts as a
  // difference.
  bool operator==(const Locks&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Locks.
// Without it a mismatch would be printed as raw bytes.
void PrintTo(const Locks& l, std::ostream* os)
{
  *os << "{" << testing::PrintToString(l.fec) << (l.fecEnabled ? " enabled" : " locked") << ", "
      << testing::PrintToString(l.scrambling) << (l.scramblingEnabled ? " enabled" : " locked") << "}";
}

// Reads live controls, so it has to be called from a script step while the dialog is open; the
// result is a copy that can be checked after DoModal returns.
Locks LocksOf(CWnd& dlg)
{
  return {SelectedText(dlg, Dlg::kFEC), ControlEnabled(dlg, Dlg::kFEC), SelectedText(dlg, Dlg::kScrambling),
          ControlEnabled(dlg, Dlg::kScrambling)};
}

class McRadioUhfDialog : public mcradiodlgtest::RadioDialogOnBox {
protected:
  McRadioUhfDialog() : RadioDialogOnBox("uhf") {}
  void SetUp() override
  {
    RadioDialogOnBox::SetUp();
    // A fatal assertion in the base SetUp leaves that function alone, so this one has to stop by
    // itself before it uses a manager that may not be there.
    if (HasFatalFailure())
      return;
    Json::Value properties;
    // Gives the component a stored update_trigger. The "no trigger" case of the rejected save
    // shows what happens when the box cannot be told to apply the values.
    properties["update_trigger"] = false;
    ASSERT_TRUE(StoreProperties(*manager_, "uhf", properties));
    // Drops the requests made by this preparation, so that a test which expects none can check for
    // an empty list.
    runtime.ClearRequests();
  }
  // The box answers "LoadConfigurations" with these values from now on.
  void BoxHolds(int protocol, bool fec, bool scram, int channel)
  {
    Json::Value reply(Json::objectValue);
    reply["protocol"] = protocol;
    reply["fec"] = fec;
    reply["scram"] = scram;
    reply["current_channel"] = channel;
    reply["rx_addressing"] = "0,0000,0000";
    BoxAnswers("LoadConfigurations", reply);
  }
  // Takes JSON text rather than a value, so spacings such as "10.0" reach the dialog exactly as
  // written and appear that way in its list.
  void BoxChannels(const std::string& list) { Answer("uhf", "LoadChannelList", list); }
  // A body of "true" means the box accepted the values. A body of "false" is a refusal, even with
  // status 200.
  void BoxSaves() { Answer("uhf", "SaveConfigurations", "true"); }
  std::vector<Json::Value> Saves() const { return CallsOf("SaveConfigurations"); }

  testsupport::ModalScript script_;
};

const char* const kFourChannels =
    R"({"1": ["450.125", "12.5"], "2": ["450.500", "6.25"], "3": ["451.000", "10.0"], "4": ["452.000", "25"]})";

TEST_F(McRadioUhfDialog, PlainRadioFixesFECAndScramblingByProtocol)
{
  mc::CUhf radio;
  Bind(radio);
  // Channel 2 is deliberately not the first, so its selection shows that it came from the radio
  // and not from a default.
  BoxHolds(0, false, false, 2);
  BoxChannels(kFourChannels);
  BoxSaves();
  mcradiodlgtest::NoticeOwner owner(Dlg::kConnectingMessage);
  ASSERT_TRUE(owner.Create());
  CProgressCtrl progress;
  ASSERT_TRUE(progress.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 10), &owner, 100));
  // Starts away from zero, so that the 0 found afterwards shows the dialog has put the bar back.
  progress.SetPos(50);
  Dlg dlg(&owner, &radio, &progress);
  Items protocols, onOff, channels;
  std::wstring title, labels, channel;
  std::vector<Locks> locks;
  // The steps run while DoModal is in progress. They just collect what the screen shows, and the
  // comparison waits until the dialog has closed.
  std::vector<std::function<void()>> steps{[&] {
    title = edittest::Text(dlg);
    for (UINT id : {Dlg::kChannelLabel, Dlg::kProtocolLabel, Dlg::kFECLabel, Dlg::kScramblingLabel})
      labels += edittest::Text(dlg.GetDlgItem(static_cast<int>(id))->m_hWnd) + L"|";
    protocols = dlgtest::ComboItems(DialogCombo(dlg, Dlg::kProtocol));
    onOff = dlgtest::ComboItems(DialogCombo(dlg, Dlg::kFEC));
    channels = dlgtest::ComboItems(DialogCombo(dlg, Dlg::kChannel));
    channel = SelectedText(dlg, Dlg::kChannel);
    locks.push_back(LocksOf(dlg));
    TypeInto(dlg, Dlg::kFEC, {VK_DOWN}); // the user's FEC on "Satel-3AS"
  }};
  // Down the protocol list, one protocol a step, then back to the first.
  for (int key : {VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_HOME})
    steps.push_back([&, key] {
      // Records the state left by the previous step's key before sending its own. One entry from
      // the first step, seven from this loop and one from the step after it make the nine
      // expected. The list has six protocols, so five moves reach the end and the sixth does
      // nothing.
      locks.push_back(LocksOf(dlg));
      TypeInto(dlg, Dlg::kProtocol, {key});
    });
  steps.push_back([&] {
    locks.push_back(LocksOf(dlg));
    // Switches FEC back off by hand, so the false in the saved body is the user's last choice and
    // not the ON that PDL-FST left behind.
    TypeInto(dlg, Dlg::kFEC, {VK_UP}); // FEC off again
  });
  steps.push_back([&] { PressWindow(dlg.SetButton()); });
  // The script has to be in place before DoModal, which does not return until the dialog closes.
  script_.Run(steps);
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_FALSE(script_.GaveUp());
  EXPECT_EQ(progress.GetPos(), 0);
  owner.DestroyWindow();
  EXPECT_EQ(owner.notices, std::vector<WPARAM>{0});
  EXPECT_EQ(title, L"UHF Radio Configuration");
  EXPECT_EQ(labels, L"Channel|Protocol|FEC|Scrambling|");
  EXPECT_EQ(protocols, (Items{L"Satel-3AS", L"PDL-4FSK", L"PDL-GMSK", L"Trimtalk450s(P)", L"Trimtalk450s(T)",
                              L"PDL-FST"}));
  EXPECT_EQ(onOff, (Items{L"OFF", L"ON"}));
  // A plain radio keeps every channel, whatever its spacing.
  EXPECT_EQ(channels, (Items{L"CH 1 (450.125MHz@12.5)", L"CH 2 (450.500MHz@6.25)", L"CH 3 (451.000MHz@10.0)",
                             L"CH 4 (452.000MHz@25)"}));
  EXPECT_EQ(channel, L"CH 2 (450.500MHz@6.25)");
  // For a plain radio, locked does not mean off: the PDL protocols hold both lists at ON, and the
  // Trimtalk ones hold both at OFF. Scrambling is locked in every row, and FEC is free on
  // "Satel-3AS" alone.
  const std::vector<Locks> expected{
      {L"OFF", true, L"OFF", false},  // Satel-3AS as read
      {L"ON", true, L"OFF", false},   // the user's FEC
      {L"ON", false, L"ON", false},   // PDL-4FSK
      {L"ON", false, L"ON", false},   // PDL-GMSK
      {L"OFF", false, L"OFF", false}, // Trimtalk450s(P)
      {L"OFF", false, L"OFF", false}, // Trimtalk450s(T)
      {L"ON", false, L"ON", false},   // PDL-FST; the last key at the end of the list changes nothing
      {L"ON", false, L"ON", false},
      {L"ON", true, L"OFF", false}, // Satel-3AS again: FEC free, kept as it stood
  };
  EXPECT_EQ(locks, expected);
  // No scrambler for a plain radio's save.
  EXPECT_EQ(Saves(),
            std::vector<Json::Value>{Parse(R"({"protocol": 0, "fec": false, "current_channel": 2})")});
}

TEST_F(McRadioUhfDialog, VantrelTableSaysWhatFECAndScramblingMayBe)
{
  struct Case {
    int protocol;
    const wchar_t* name;
    Locks locks;
  };
  // The protocol number is also the position in the list. In these rows whatever is locked is OFF,
  // and whatever is allowed keeps the ON that the box reported.
  const Case cases[] = {
      {0, L"Qelv-4FSK", {L"ON", true, L"ON", true}},
      {4, L"TRIMBLE-GMSK", {L"OFF", false, L"OFF", false}},
      {7, L"PDL-GMSK", {L"ON", true, L"ON", true}},
      {10, L"SATEL-3AS-GMSK", {L"ON", true, L"OFF", false}},
      {14, L"SATEL-3AS-FCS-ON-DQPSK", {L"ON", true, L"OFF", false}},
  };
  BoxChannels(kFourChannels);
  BoxSaves();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.protocol);
    // Saves() reads the recorded calls, so without this a later round would also count the saves
    // of the earlier ones.
    runtime.ClearRequests();
    mc::CUhfVantrel radio;
    Bind(radio);
    // The box reports both on: what the protocol does not allow is shown and saved off.
    BoxHolds(c.protocol, true, true, 4);
    // The owner and the progress bar are optional; this dialog runs with neither.
    Dlg dlg(nullptr, &radio, nullptr);
    Items protocols;
    std::wstring protocol;
    Locks locks{};
    testsupport::ModalScript script;
    script.Run({[&] {
      protocols = dlgtest::ComboItems(DialogCombo(dlg, Dlg::kProtocol));
      protocol = SelectedText(dlg, Dlg::kProtocol);
      locks = LocksOf(dlg);
      PressWindow(dlg.SetButton());
    }});
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_FALSE(script.GaveUp());
    // Fatal, because the next check indexes the list with numbers up to 14.
    ASSERT_EQ(protocols.size(), 15u);
    EXPECT_EQ(protocols[static_cast<std::size_t>(c.protocol)], c.name);
    EXPECT_EQ(protocol, c.name);
    EXPECT_EQ(locks, c.locks);
    // The expected body follows from the displayed locks. For protocol 10, FEC is ON and
    // scrambling OFF, which gives "fec": true and "scram": false. Unlike a plain radio's save,
    // this one carries "scram".
    Json::Value saved(Json::objectValue);
    saved["protocol"] = c.protocol;
    saved["fec"] = c.locks.fec == L"ON";
    saved["scram"] = c.locks.scrambling == L"ON";
    saved["current_channel"] = 4;
    EXPECT_EQ(Saves(), std::vector<Json::Value>{saved});
  }
}

TEST_F(McRadioUhfDialog, VantrelGMSKLeavesOutTheNarrowChannels)
{
  mc::CUhfVantrel radio;
  Bind(radio);
  // Channel 3 has a spacing of 10.0, so the radio's own channel is among those that the switch to
  // GMSK removes.
  BoxHolds(0, true, false, 3);
  BoxChannels(kFourChannels);
  BoxSaves();
  Dlg dlg(nullptr, &radio, nullptr);
  Items at4FSK, atGMSK, dropped, backAt4FSK;
  std::wstring chosen4FSK, chosenGMSK, chosenBack;
  script_.Run({[&] {
                 at4FSK = dlgtest::ComboItems(DialogCombo(dlg, Dlg::kChannel));
                 chosen4FSK = SelectedText(dlg, Dlg::kChannel);
                 TypeInto(dlg, Dlg::kProtocol, {VK_DOWN}); // -> "Qelv-GMSK"
               },
               [&] {
                 atGMSK = dlgtest::ComboItems(DialogCombo(dlg, Dlg::kChannel));
                 chosenGMSK = SelectedText(dlg, Dlg::kChannel);
                 // One step down goes from CH 1 straight to CH 4, since the two channels between
                 // them are not in the list.
                 TypeInto(dlg, Dlg::kChannel, {VK_DOWN}); // CH 1 -> CH 4
               },
               [&] {
                 // The box now lists a fifth channel: dropping the list down reads it.
                 runtime.ClearScripts();
                 // Clearing the scripts removed every reply, so the settings and save answers are
                 // set again along with the longer channel list.
                 BoxHolds(0, true, false, 3);
                 BoxSaves();
                 BoxChannels(R"({"1": ["450.125", "12.5"], "2": ["450.500", "6.25"], "3": ["451.000", "10.0"],
                   "4": ["452.000", "25"], "5": ["453.000", "12.5"]})");
                 // F4 drops the list down, and that is the moment the dialog asks the box for its
                 // channels.
                 TypeInto(dlg, Dlg::kChannel, {VK_F4});
               },
               [&] {
                 dropped = dlgtest::ComboItems(DialogCombo(dlg, Dlg::kChannel));
                 // Closes the list again, so that the next step's key goes to the protocol list
                 // with nothing dropped down.
                 dlgtest::Key(VK_ESCAPE);
               },
               [&] { TypeInto(dlg, Dlg::kProtocol, {VK_UP}); }, // back to "Qelv-4FSK"
               [&] {
                 // Back on 4FSK the filter is gone. The list has five entries because the channel
                 // read during the drop-down is kept, and the narrow ones return.
                 backAt4FSK = dlgtest::ComboItems(DialogCombo(dlg, Dlg::kChannel));
                 chosenBack = SelectedText(dlg, Dlg::kChannel);
                 PressWindow(dlg.SetButton());
               }});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_FALSE(script_.GaveUp());
  EXPECT_EQ(at4FSK, (Items{L"CH 1 (450.125MHz@12.5)", L"CH 2 (450.500MHz@6.25)", L"CH 3 (451.000MHz@10.0)",
                           L"CH 4 (452.000MHz@25)"}));
  EXPECT_EQ(chosen4FSK, L"CH 3 (451.000MHz@10.0)");
  EXPECT_EQ(atGMSK, (Items{L"CH 1 (450.125MHz@12.5)", L"CH 4 (452.000MHz@25)"}));
  // The radio's channel is not offered: the first one is chosen.
  EXPECT_EQ(chosenGMSK, L"CH 1 (450.125MHz@12.5)");
  // The GMSK filter applies to the newly read list as well: of five channels, 2 and 3 are left out
  // and the new CH 5 at 12.5 stays.
  EXPECT_EQ(dropped, (Items{L"CH 1 (450.125MHz@12.5)", L"CH 4 (452.000MHz@25)", L"CH 5 (453.000MHz@12.5)"}));
  EXPECT_EQ(backAt4FSK.size(), 5u);
  // The user's channel survives the drop-down and the protocol change.
  EXPECT_EQ(chosenBack, L"CH 4 (452.000MHz@25)");
  // The save sends the channel's number, 4, and not its position, which was second under GMSK and
  // fourth under 4FSK.
  EXPECT_EQ(Saves(), std::vector<Json::Value>{
                         Parse(R"({"protocol": 0, "fec": true, "scram": false, "current_channel": 4})")});
}

TEST_F(McRadioUhfDialog, ARejectedSaveReadsTheRadioAgain)
{
  struct Case {
    const char* name;
    std::function<void()> box;
  };
  const Case cases[] = {
      {"save refused", [this] { Answer("uhf", "SaveConfigurations", "false"); }},
      // The box took the values but cannot be told to apply them.
      {"no trigger",
       [this] {
         // After the restart the component is registered by AddRadio alone, without the
         // update_trigger that SetUp stores. It is then loaded again so that the manager works
         // with the new registration.
         runtime.Restart();
         AddRadio("uhf");
         manager_->GetComponent("uhf")->Load();
         BoxSaves();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    runtime.ClearScripts();
    // Runs before the settings and channels are scripted, because one case restarts the runtime.
    // The requests are cleared last, so that loading the component does not count.
    c.box();
    BoxHolds(0, true, false, 1);
    BoxChannels(kFourChannels);
    runtime.ClearRequests();
    mc::CUhfVantrel radio;
    Bind(radio);
    Dlg dlg(nullptr, &radio, nullptr);
    std::wstring message, protocolChosen, protocolAfter, channelAfter;
    Locks locksAfter{};
    bool stillOpen = false;
    testsupport::ModalScript script;
    // Both choices differ from what the box holds, protocol 0 and channel 1. That way a dialog
    // that kept the user's values can be told from one that read the radio again.
    script.Run({[&] { TypeInto(dlg, Dlg::kProtocol, {VK_END}); }, // -> "SATEL-3AS-FCS-ON-DQPSK"
                [&] { TypeInto(dlg, Dlg::kChannel, {VK_END}); },  // -> CH 4
                [&] {
                  protocolChosen = SelectedText(dlg, Dlg::kProtocol);
                  PressWindow(dlg.SetButton());
                },
                [&] {
                  // By now the active window is the message raised by the failed save. Return
                  // dismisses it, and the next step finds the dialog itself.
                  message = radiotest::ActiveTexts();
                  platform::gui::InjectKeyPress(VK_RETURN);
                },
                [&] {
                  // The dialog being active again shows that a failed save does not close it. It
                  // then has to be cancelled explicitly, hence IDCANCEL.
                  stillOpen = ::GetActiveWindow() == dlg.m_hWnd;
                  protocolAfter = SelectedText(dlg, Dlg::kProtocol);
                  channelAfter = SelectedText(dlg, Dlg::kChannel);
                  locksAfter = LocksOf(dlg);
                  PressWindow(dlg.CancelSetupButton());
                }});
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_FALSE(script.GaveUp());
    EXPECT_EQ(protocolChosen, L"SATEL-3AS-FCS-ON-DQPSK");
    EXPECT_NE(message.find(L"Failed to configure UHF radio!"), std::wstring::npos)
        << testing::PrintToString(message);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(Saves(), std::vector<Json::Value>{
                           Parse(R"({"protocol": 14, "fec": true, "scram": false, "current_channel": 4})")});
    // The user's unsaved choices are replaced by what the radio holds.
    EXPECT_EQ(CallsOf("LoadConfigurations").size(), 2u);
    EXPECT_EQ(protocolAfter, L"Qelv-4FSK");
    EXPECT_EQ(channelAfter, L"CH 1 (450.125MHz@12.5)");
    // Scrambling is selectable again because protocol 0 allows it. Under protocol 14 it was
    // locked, so the locks are worked out anew after the second read.
    EXPECT_EQ(locksAfter, (Locks{L"ON", true, L"OFF", true}));
  }
}

TEST_F(McRadioUhfDialog, ARadioThatCannotBeBoundOrReadCancelsAndSendsNoSave)
{
  // Each entry prepares the box in its own way of failing. BoxHolds is handed in for those that
  // need valid settings, and the mistyped protocol "two" for the one that answers badly.
  for (const Unreadable& c :
       UnreadableRadios(R"({"protocol": "two"})", [this] { BoxHolds(1, true, false, 1); })) {
    SCOPED_TRACE(c.name);
    runtime.ClearScripts();
    c.box();
    BoxChannels(kFourChannels);
    BoxSaves();
    runtime.ClearRequests();
    mc::CUhf radio;
    Bind(radio);
    Dlg dlg(nullptr, &radio, nullptr);
    const std::wstring message = MessageOfCancelledRun(dlg);
    EXPECT_NE(message.find(L"Failed to connect to radio !"), std::wstring::npos)
        << testing::PrintToString(message);
    // Compares two truth values: a read must have been sent exactly when the case says that the
    // dialog got that far.
    EXPECT_EQ(CallsOf("LoadConfigurations").empty(), !c.readAsked);
    EXPECT_TRUE(Saves().empty());
    // Saves are POST calls, so PUT requests are checked separately: a cancelled run must not write
    // anything that way either.
    EXPECT_TRUE(runtime.RequestsOf("PUT").empty());
  }
}

TEST_F(McRadioUhfDialog, WithoutADriverNothingIsAskedAndNothingSaved)
{
  // A bound radio, but not a CUhf, so the dialog takes no driver from it. It still opens, offers
  // the six protocols of a plain radio and reports the failure when Set is pressed.
  mc::CFH915 other;
  Bind(other);
  Dlg dlg(nullptr, &other, nullptr);
  EXPECT_EQ(dlg.Driver(), nullptr);
  Items protocols;
  std::wstring message;
  bool stillOpen = false;
  script_.Run({[&] {
                 protocols = dlgtest::ComboItems(DialogCombo(dlg, Dlg::kProtocol));
                 PressWindow(dlg.SetButton());
               },
               [&] {
                 message = radiotest::ActiveTexts();
                 platform::gui::InjectKeyPress(VK_RETURN);
               },
               [&] {
                 stillOpen = ::GetActiveWindow() == dlg.m_hWnd;
                 PressWindow(dlg.CancelSetupButton());
               }});
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_FALSE(script_.GaveUp());
  EXPECT_EQ(protocols.size(), 6u);
  EXPECT_NE(message.find(L"Failed to configure UHF radio!"), std::wstring::npos)
      << testing::PrintToString(message);
  EXPECT_TRUE(stillOpen);
  // Looks at requests of every kind, not just saves, so even a read on opening or on Set would
  // fail here.
  EXPECT_TRUE(runtime.Requests().empty());
}

TEST_F(McRadioUhfDialog, EveryVariantOpensTheDialogOnItself)
{
  mc::CUhf plain;
  mc::CUhfExt external;
  mc::CUhfVantrel vantrel;
  CProgressCtrl progress;
  const std::pair<mc::CUhf*, bool> cases[] = {{&plain, false}, {&external, false}, {&vantrel, true}};
  for (const auto& [radio, isVantrel] : cases) {
    // The dialog comes back as a raw pointer and the caller has to delete it, so it is taken into
    // a unique_ptr at once.
    std::unique_ptr<CDialog> made(radio->GetConfigurationDlg(nullptr, nullptr, &progress, false));
    // The declared type is just CDialog, and the cast checks the concrete one. The fatal assertion
    // after it guards the member calls that follow.
    auto* dlg = dynamic_cast<Dlg*>(made.get());
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->Driver(), radio);
    EXPECT_EQ(dlg->IsVantrel(), isVantrel);
    EXPECT_EQ(dlg->CallerProgress(), nullptr); // the caller's bar is not handed on
  }
}

// --- The dialog while the box streams corrections into the receiver ---

class McRadioUhfDialogWhileFeeding : public mcradiotest::RadioRuntimeFixture {
protected:
  void SetUp() override
  {
    // The headless display and a clean input state have to come before any window. TearDown resets
    // the input again, so that no key state reaches the next test.
    platform::gui::UseHeadlessDisplay(800, 600);
    platform::gui::ResetInputState();
    AddRadio("uhf");
    manager_ = Connect();
    ASSERT_TRUE(Described(*manager_, "uhf", "radio_uhf"));
    Json::Value properties;
    // Starts as true so that the false expected at the end of the test is a visible change made by
    // the save.
    properties["update_trigger"] = true;
    ASSERT_TRUE(StoreProperties(*manager_, "uhf", properties));
    radio_.Link().SetDeploymentManager(manager_.get());
  }
  void TearDown() override
  {
    // The port-data thread stops with the manager before the receiver goes.
    manager_.reset();
    // Handles window messages that are still queued before the input state is reset.
    dlgtest::Pump();
    platform::gui::ResetInputState();
  }

  // Declared ahead of the receiver, which is built from it, so that it is also destroyed after the
  // receiver.
  std::unique_ptr<CXMLMachineFile> file_ = radiotest::EmptyMachineFile();
  radiotest::RecordingReceiver receiver_{*file_};
  std::unique_ptr<mc::DeploymentManager> manager_;
  mc::CUhfVantrel radio_;
  testsupport::ModalScript script_;
};

TEST_F(McRadioUhfDialogWhileFeeding, ReadingAndSavingLeaveTheFeedRunning)
{
  bool link = false;
  int index = 0;
  // The feed is set up before the dialog opens, so the dialog's reads and its save share the link
  // with running corrections.
  ASSERT_TRUE(radio_.SetupRTKRover(&receiver_, link, index));
  Answer("uhf", "LoadConfigurations", R"({"protocol": 2, "fec": true, "scram": true, "current_channel": 2})");
  Answer("uhf", "LoadChannelList", kFourChannels);
  Answer("uhf", "SaveConfigurations", "true");
  std::atomic<bool> stop{false};
  // Plays the box on its own thread and sends the same four-byte record without pause until told
  // to stop, so records keep arriving during the reads and the save.
  std::thread box([&] {
    const auto record = mcradiotest::CorrectionRecord(4, "feed");
    while (!stop.load())
      runtime.SendRecord("orvan", "uhf.correctionsOutput", record);
  });
  Dlg dlg(nullptr, &radio_, nullptr);
  bool fedWhileOpen = false;
  std::size_t bytesAtSet = 0;
  script_.Run({[&] {
                 // The UI thread reads the radio while the port-data thread forwards.
                 fedWhileOpen = testsupport::WaitForQuickly([&] { return !receiver_.Tunnelled().empty(); },
                                                            mctest::kPatience);
                 TypeInto(dlg, Dlg::kProtocol, {VK_DOWN}); // -> "TRIMBLE-4FSK": FEC and scrambling off
               },
               [&] {
                 // Taken just before Set is pressed. Any growth beyond this count means that
                 // corrections were still forwarded afterwards.
                 bytesAtSet = receiver_.Tunnelled().size();
                 PressWindow(dlg.SetButton());
               }});
  const INT_PTR result = dlg.DoModal();
  // Waits for growth instead of comparing at once, since the forwarding runs on another thread and
  // the next record may take a moment.
  const bool fedAfterSave = testsupport::WaitForQuickly(
      [&] { return receiver_.Tunnelled().size() > bytesAtSet; }, mctest::kPatience);
  stop.store(true);
  // Joined before the results are checked. Destroying a std::thread that is still joinable ends
  // the program, and the sender uses the fixture's runtime.
  box.join();
  EXPECT_EQ(result, IDOK);
  EXPECT_FALSE(script_.GaveUp());
  EXPECT_TRUE(fedWhileOpen);
  EXPECT_TRUE(fedAfterSave);
  // The box reported FEC and scrambling on with protocol 2. One key down selects protocol 3, which
  // allows neither, so both are saved as false while channel 2 is kept.
  EXPECT_EQ(Calls("uhf", "SaveConfigurations"),
            std::vector<Json::Value>{
                Parse(R"({"protocol": 3, "fec": false, "scram": false, "current_channel": 2})")});
  EXPECT_EQ(runtime.ComponentProperties("uhf")["update_trigger"], Json::Value(false));
}

} // namespace
} // namespace mc_radio_uhf_dlg_test

// The GNSS radio set-up dialog on a headless screen with real clicks and keys: what it opens
// with, the network base entries edited on the keypad, the refusals of OK, the progress text of
// the radio links, and what OK hands the receiver (nothing when nothing changed).
#include "dovrel/radio/RadioTypeDlg.h"

#include "dovrel/comms/NetworkCorrectionsDlg.h"
#include "dovrel/gnss/AntennaCatalogue.h"
#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/radio/GNSSRadio.h"
#include "dovrel/radio/RadioFactory.h"
#include "dovrel/tests/radio/RadioDialogTestSupport.h"
#include "dovrel/tests/radio/RadioTestSupport.h"
#include "pemrin/KeypadIds.h"
#include "pemrin/tests/DialogTestSupport.h"
#include "pemrin/tests/EditTestSupport.h"
#include "testsupport/ModalScript.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

using radiotest::ActiveTexts;
using radiotest::Press;

// Item data of entries in the radio type combo, by which Choose finds them.
constexpr UINT kInternalGSM = 15423;
constexpr UINT kFH915GPRS = 15926;

// The cast is not checked, so id must name a combo box that exists in the open dialog.
CComboBox& Combo(CRadioTypeDlg& dlg, UINT id)
{
  return *static_cast<CComboBox*>(dlg.GetDlgItem(static_cast<int>(id)));
}

// An empty selection is returned as "(none)", so that it cannot be confused with an item whose
// text is empty.
std::wstring Selected(CRadioTypeDlg& dlg, UINT id)
{
  CComboBox& combo = Combo(dlg, id);
  const int item = combo.GetCurSel();
  if (item == CB_ERR)
    return L"(none)";
  CString text;
  combo.GetLBText(item, text);
  return text.GetString();
}

// Chooses the item with `data` as the user does: the selection, then its acceptance.
void Choose(CRadioTypeDlg& dlg, UINT id, DWORD data)
{
  CComboBox& combo = Combo(dlg, id);
  for (int i = 0; i < combo.GetCount(); ++i)
    if (combo.GetItemData(i) == data) {
      // SetCurSel changes the selection without notifying the parent, so the dialog would not
      // react to it. The CBN_SELENDOK sent next is what makes it update its fields as after a real
      // choice.
      combo.SetCurSel(i);
      dlg.SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELENDOK), reinterpret_cast<LPARAM>(combo.m_hWnd));
      return;
    }
  // Reached when no item carries the data. The failure is recorded but the script goes on, so
  // later checks may fail as a consequence.
  ADD_FAILURE() << "no item " << data << " in combo " << id;
}

// IsWindowVisible also needs the parents to be visible, so this gives a true answer only while the
// dialog is on screen; the tests call it from within the script.
bool Visible(CRadioTypeDlg& dlg, UINT id)
{
  return ::IsWindowVisible(dlg.GetDlgItem(static_cast<int>(id))->m_hWnd) != FALSE;
}

std::wstring StatusText(CRadioTypeDlg& dlg)
{
  CString text;
  dlg.GetDlgItemText(CRadioTypeDlg::kStatus, text);
  return text.GetString();
}

// Replaces the text of the keypad that is up with `text`, typed on the keyboard.
void TypeOnKeypad(const std::wstring& text)
{
  const HWND edit = edittest::Item(edittest::Active(), IDC_KEYPAD_EDIT);
  ::SetWindowTextW(edit, L"");
  ::SetFocus(edit);
  // The characters are only queued here and reach the edit when the message loop runs. That is why
  // the tests press the keypad's OK in a later step.
  edittest::QueueText(text);
}

// Builds a record with servers caster0 on port 2100, caster1 on 2101 and so on. With 0 servers the
// list stays empty, which suits the radios without a network.
XMLGNSSRadio RecordOf(const CString& type, std::size_t servers)
{
  XMLGNSSRadio record;
  record.RadioType = type;
  record.ComPortNum = 1;
  record.BaudRate = 38400;
  record.CorrectionType = L"RTCM30";
  for (std::size_t i = 0; i < servers; ++i)
    record.IPModem.Servers.push_back(
        {CString(L"caster") + CString(std::to_wstring(i).c_str()), 2100 + static_cast<int>(i)});
  // With two or more servers the second is named as the current one, so a dialog that simply
  // selected the first entry would be caught.
  if (servers > 1)
    record.IPModem.ServerName = L"caster1";
  return record;
}

// The base fixture provides the screen; this one adds a machine file, a recording receiver on it
// and the script that drives the modal dialogs.
class RadioTypeDlgTest : public dlgtest::DialogFixture {
protected:
  void SetUp() override
  {
    DialogFixture::SetUp();
    file_ = radiotest::EmptyMachineFile();
    receiver_ = std::make_unique<radiotest::RecordingReceiver>(*file_, radiotest::QuickReceiverWaits());
  }
  void TearDown() override
  {
    // The receiver goes before the screen is taken down and before file_, which it was built on,
    // is destroyed with the fixture.
    receiver_.reset();
    DialogFixture::TearDown();
  }
  // Returns a fresh copy of what the receiver holds, so that it can be compared with the record
  // before or after a dialog has run.
  XMLGNSSRadio ReceiverRecord() const
  {
    XMLGNSSRadio record;
    receiver_->GetRadioData(record);
    return record;
  }

  std::unique_ptr<CXMLMachineFile> file_;
  std::unique_ptr<radiotest::RecordingReceiver> receiver_;
  testsupport::ModalScript script_;
};

// The rover set-ups a receiver is asked for after a radio was configured, recorded instead of
// sent; the receiver is connected and every other exchange succeeds at once.
#define ROVER_PROBE(Class)                                                                          \
  bool CommsConnected() override { return true; }                                                  \
  bool SendString(const char*) override { return true; }                                           \
  bool SetPositionOutput(bool) override { return true; }                                           \
  bool StartFastPositioning() override { return true; }                                            \
  bool StopFastPositioning() override { return true; }                                             \
  void CloseAllPipes() override {}                                                                 \
  bool SetRTKRover(int, int, int, int, int) override { return calls.emplace_back("rtk"), true; }    \
  bool SetOstrevelRover(int, int, double) override { return calls.emplace_back("heading pair"), true; } \
  std::vector<std::string> calls

// Stands for a plain receiver. The order of the entries in calls is the order in which the set-ups
// were asked for, which the Configure test compares exactly.
class RoverProbe : public CGPS {
public:
  explicit RoverProbe(CXMLMachineFile& file) : CGPS(L"Body", file, nullptr)
  {
    SetWaits(radiotest::QuickReceiverWaits());
    ShortenLinkWaits(Comms());
  }
  ROVER_PROBE(RoverProbe);
};

// Stands for a receiver that can also take a beam configuration. CGPS is a virtual base, so this
// most derived class has to construct it itself; the arguments CpzGPS would pass to it are not
// used.
class BeamRoverProbe : public CpzGPS {
public:
  explicit BeamRoverProbe(CXMLMachineFile& file)
      : CGPS(L"Body", file, nullptr, &CpzGPS::CreateButton), CpzGPS(L"Body", file, nullptr)
  {
    SetWaits(radiotest::QuickReceiverWaits());
    ShortenLinkWaits(Comms());
  }
  // The update threads are stopped in the body of the destructor, while calls and the overrides
  // they may use still exist.
  ~BeamRoverProbe() override { StopUpdateThreads(); }
  bool SetSorvikRover(CSorvikReceiverParams* params, double, double, bool viaPipe, bool withoutTransmitters) override
  {
    // The fuller text is recorded only for null parameters, through the pipe and with
    // transmitters; any other combination gives plain "beam" and fails the comparison.
    calls.emplace_back(params == nullptr && viaPipe && !withoutTransmitters ? "beam through the pipes" : "beam");
    return true;
  }
  ROVER_PROBE(BeamRoverProbe);
};
#undef ROVER_PROBE

// A machine file whose receiver "Body" carries the antenna `antenna`.
std::unique_ptr<CXMLMachineFile> FileWithAntenna(const std::wstring& antenna)
{
  auto file = radiotest::EmptyMachineFile();
  XMLGPS gps;
  // The name matches the L"Body" that the probes pass to their base class, which ties the antenna
  // record to that receiver.
  gps.Name = L"Body";
  gps.Antenna.Type = antenna.c_str();
  gps.Antenna.Name = L"Body";
  file->CreateRecord(gps);
  return file;
}

} // namespace

// Configure runs the radio's own dialog, then sets the rover up again as the antenna needs: a
// heading pair through its second receiver, a single antenna with the radio's settings, and a
// beam-transmitter antenna's beam configuration through the pipes.
TEST_F(RadioTypeDlgTest, ConfigureSetsTheRoverUpAgainAsTheAntennaNeeds)
{
  struct Case {
    std::wstring antenna;
    bool beamReceiver;
    std::vector<std::string> calls;
  };
  // The last case pairs the beam receiver with an ordinary antenna: it must get "rtk" alone, so
  // the antenna and not the receiver's class calls for the beam configuration.
  const Case cases[] = {
      {L"Halvex Lembrisk", false, {"rtk"}},
      {CAntennaHalvexEbriskInLine::StaticIdentifier(), false, {"heading pair"}},
      {L"Halvex MC Sorvik 1", true, {"rtk", "beam through the pipes"}},
      {L"Halvex Lembrisk", true, {"rtk"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.antenna.begin(), c.antenna.end()) + (c.beamReceiver ? " (beam receiver)" : ""));
    auto file = FileWithAntenna(c.antenna);
    std::unique_ptr<CGPS> receiver;
    // Points into the probe that receiver takes over. Moving the unique_ptr does not move the
    // object, so the pointer stays valid for as long as receiver holds it.
    std::vector<std::string>* calls = nullptr;
    if (c.beamReceiver) {
      auto beam = std::make_unique<BeamRoverProbe>(*file);
      calls = &beam->calls;
      receiver = std::move(beam);
    } else {
      auto plain = std::make_unique<RoverProbe>(*file);
      calls = &plain->calls;
      receiver = std::move(plain);
    }
    receiver->SetRadioData(RecordOf(L"Halvex Digital UHF", 0));
    CRadioTypeDlg dlg(receiver.get());
    bool enabled = false;
    // The radio's own dialog, once its loop is idle, and then this one are cancelled; what is
    // still up after that is cancelled once the script has nothing left.
    testsupport::ModalScript script(20);
    script.Run({[&] {
                  enabled = dlg.ConfigureButton() && dlg.ConfigureButton()->IsWindowEnabled() != FALSE;
                  if (enabled)
                    Press(dlg.ConfigureButton());
                },
                [&] {
                  const HWND radioDialog = ::GetActiveWindow();
                  // If the radio's own dialog did not open, the active window is dlg or none, and
                  // cancelling it here would end the test early. The message is posted so that
                  // this step returns before the dialog closes.
                  if (radioDialog != nullptr && radioDialog != dlg.m_hWnd)
                    ::PostMessageW(radioDialog, WM_COMMAND, IDCANCEL, 0);
                },
                [&] { dlg.PostMessage(WM_COMMAND, IDCANCEL); }});
    // The dialog is cancelled and the calls are still expected, so the rover is set up when the
    // configuration dialog returns and not by OK.
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_FALSE(script.GaveUp()) << "a dialog was still up after the script";
    ASSERT_TRUE(enabled) << "Configure is not offered for a connected receiver";
    EXPECT_EQ(*calls, c.calls);
  }
}

TEST_F(RadioTypeDlgTest, OpensOnTheRecordsBridgePortAndBaseStation)
{
  struct Case {
    int udpComPort;
    short baseStation;
    const wchar_t* bridge;
    const wchar_t* base;
  };
  // Port 0 and port 10 both fall back to COM1, while 5 and 9 are shown as they are. Base stations
  // 0 and 31 appear by number; -1 and 40 become "Closest".
  const Case cases[] = {{0, 31, L"COM1:", L"31"},
                        {10, -1, L"COM1:", L"Closest"},
                        {5, 40, L"COM5:", L"Closest"},
                        {9, 0, L"COM9:", L"0"}};
  for (const Case& c : cases) {
    XMLGNSSRadio record = RecordOf(L"Halvex Digital UHF", 10);
    record.UDPComPortNum = c.udpComPort;
    record.BaseStationIndex = c.baseStation;
    receiver_->SetRadioData(record);
    CRadioTypeDlg dlg(receiver_.get());
    std::wstring bridge, base, title;
    // The texts are read inside the script because the controls exist only while DoModal runs;
    // afterwards there would be nothing to ask.
    script_.Run({[&] {
      bridge = Selected(dlg, CRadioTypeDlg::kBridge);
      base = Selected(dlg, CRadioTypeDlg::kBaseStation);
      CString text;
      dlg.GetWindowText(text);
      title = text.GetString();
      Press(dlg.CancelButton());
    }});
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(bridge, c.bridge) << c.udpComPort;
    EXPECT_EQ(base, c.base) << c.baseStation;
    EXPECT_EQ(title, L"GNSS Radio Setup");
    EXPECT_EQ(ReceiverRecord(), record) << "Cancel leaves the receiver's record alone";
  }
}

TEST_F(RadioTypeDlgTest, ThreeNetworkBasesOpenAsTenAndOkGivesTheReceiverThem)
{
  const XMLGNSSRadio record = RecordOf(L"Halvex FH915 GPRS", 3);
  receiver_->SetRadioData(record);
  // Kept for comparison only. OK with a changed record replaces the radio, so this pointer must
  // not be followed after the dialog has run.
  const CGNSSRadio* before = receiver_->Radio();
  ASSERT_NE(before, nullptr);
  CRadioTypeDlg dlg(receiver_.get());
  std::vector<std::wstring> bases;
  std::wstring chosen;
  // The flags start at the opposite of what is expected, so a script step that never ran cannot
  // pass.
  bool setShown = false, pinShown = true;
  script_.Run({[&] {
    bases = dlgtest::ComboItems(Combo(dlg, CRadioTypeDlg::kBaseList));
    chosen = Selected(dlg, CRadioTypeDlg::kBaseList);
    setShown = dlg.SetButton()->IsWindowVisible() != FALSE;
    pinShown = Visible(dlg, CRadioTypeDlg::kPin);
    Press(dlg.OkButton());
  }});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  ASSERT_EQ(bases.size(), 10u);
  EXPECT_EQ(bases[0], L"caster0/2100");
  EXPECT_EQ(bases[2], L"caster2/2102");
  EXPECT_EQ(bases[3], L"0.0.0.0/0");
  EXPECT_EQ(bases[9], L"0.0.0.0/0");
  EXPECT_EQ(chosen, L"caster1/2101");
  EXPECT_TRUE(setShown);
  EXPECT_FALSE(pinShown);
  const XMLGNSSRadio after = ReceiverRecord();
  EXPECT_EQ(after.IPModem.Servers.size(), 10u) << "the appended entries are written back";
  EXPECT_NE(receiver_->Radio(), before) << "a changed record brings a new radio";
  ASSERT_NE(receiver_->Radio(), nullptr);
  EXPECT_EQ(receiver_->Radio()->Identifier(), L"Halvex FH915 GPRS");
  EXPECT_EQ(receiver_->GNSSPort(), receiver_->Radio()->GNSSPort());
}

// The network corrections dialog the Network button opens offers the catalogue's network types.
TEST_F(RadioTypeDlgTest, NetworkOpensTheCorrectionsDialogWithTheCataloguesNetworkTypes)
{
  XMLGNSSRadio record = RecordOf(L"Halvex FH915 GPRS", 3);
  // An index into the offered types: 1 is the second of "VRS" and "MAC", so "MAC" must be selected
  // when the dialog opens.
  record.IPModem.NetworkType = 1;
  receiver_->SetRadioData(record);
  CRadioTypeDlg dlg(receiver_.get());
  std::vector<std::wstring> types;
  std::wstring selected;
  script_.Run({[&] { Press(dlg.NetworkButton()); },
               [&] {
                 // FromHandlePermanent returns a window's own object or null and makes no
                 // temporary one, so the cast can recognise the real class of the active dialog.
                 auto* corrections = dynamic_cast<CNetworkCorrectionsDlg*>(CWnd::FromHandlePermanent(::GetActiveWindow()));
                 // Inside a lambda this leaves only the step, not the test. The corrections dialog
                 // would then still be up when the next step runs.
                 ASSERT_NE(corrections, nullptr) << "no network corrections dialog is up";
                 auto& combo = *static_cast<CComboBox*>(corrections->GetDlgItem(CNetworkCorrectionsDlg::kNetworkType));
                 types = dlgtest::ComboItems(combo);
                 CString text;
                 if (combo.GetCurSel() != CB_ERR)
                   combo.GetLBText(combo.GetCurSel(), text);
                 selected = text.GetString();
                 Press(corrections->CancelButton());
               },
               [&] { Press(dlg.CancelButton()); }});
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(types, (std::vector<std::wstring>{L"VRS", L"MAC"}));
  EXPECT_EQ(selected, L"MAC");
}

TEST_F(RadioTypeDlgTest, UnchangedOkLeavesTheReceiversRadioAlone)
{
  // A record as the dialog itself writes it: opened and accepted once.
  receiver_->SetRadioData(RecordOf(L"Halvex Digital UHF", 10));
  {
    // This first pass lets the dialog bring the record into the form it writes itself. Without it,
    // the second OK could find a difference the user never made.
    CRadioTypeDlg first(receiver_.get());
    script_.Run({[&] { Press(first.OkButton()); }});
    ASSERT_EQ(first.DoModal(), IDOK);
  }
  // Taken after the first pass, so the comparison covers only what the second OK does.
  const XMLGNSSRadio record = ReceiverRecord();
  const CGNSSRadio* radio = receiver_->Radio();
  CRadioTypeDlg dlg(receiver_.get());
  script_.Run({[&] { Press(dlg.OkButton()); }});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  // The same address shows that the radio object was kept and not replaced by an equal one.
  EXPECT_EQ(receiver_->Radio(), radio);
  EXPECT_EQ(ReceiverRecord(), record);
  EXPECT_TRUE(receiver_->Sent().empty()) << "no rover set-up was sent";
}

TEST_F(RadioTypeDlgTest, SetAsksAgainUntilTheEntryHasAPortAndStoresIt)
{
  receiver_->SetRadioData(RecordOf(L"Halvex FH915 GPRS", 3));
  CRadioTypeDlg dlg(receiver_.get());
  std::vector<std::wstring> keypadTexts;
  std::wstring entry;
  // Makes the three steps of one keypad round: note the text it opens with, type, press OK. The
  // typed text is captured by value, because the steps run long after this call has returned.
  auto keypad = [&](const std::wstring& typed) {
    return std::vector<std::function<void()>>{
        [&] { keypadTexts.push_back(edittest::Text(edittest::Item(edittest::Active(), IDC_KEYPAD_EDIT))); },
        [typed] { TypeOnKeypad(typed); }, [] { edittest::PressKey(IDC_KEYPAD_OK); }};
  };
  std::vector<std::function<void()>> steps{[&] { Press(dlg.SetButton()); }};
  // "nohost" has no slash and "host/" has no digits after it, so both bring the keypad back.
  // "base/80x" is accepted as port 80, the number ending at the first character that is not a
  // digit.
  for (const wchar_t* typed : {L"nohost", L"host/", L"base/80x"})
    for (auto& step : keypad(typed))
      steps.push_back(step);
  steps.push_back([&] {
    entry = Selected(dlg, CRadioTypeDlg::kBaseList);
    Press(dlg.CancelButton());
  });
  script_.Run(steps);
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_FALSE(script_.GaveUp());
  // The first round opens with the current entry, and the later ones with the text just refused,
  // so the user can correct it instead of starting over.
  EXPECT_EQ(keypadTexts, (std::vector<std::wstring>{L"caster1/2101", L"nohost", L"host/"}));
  EXPECT_EQ(entry, L"base/80");
  EXPECT_EQ(dlg.Record().IPModem.ServerName, L"base");
  EXPECT_EQ(dlg.Record().IPModem.ServerPort, 80);
  // Entry 1 is the one that was selected. The edit is stored in the list and also in the current
  // server's name and port, which must stay in step.
  EXPECT_EQ(dlg.Record().IPModem.Servers[1].Name, L"base");
  // The receiver still has three servers, neither the ten of the opened dialog nor the edited
  // entry, as the dialog works on a copy until OK.
  EXPECT_EQ(ReceiverRecord().IPModem.Servers.size(), 3u) << "Cancel writes nothing back";
}

// A port typed past the int range is held at its end, as the receiver's own radio page holds
// it, and not wrapped round to a port never typed (4294969397 would have become 2101).
TEST_F(RadioTypeDlgTest, SetPortPastTheIntRangeIsHeldAtItsEnd)
{
  const struct {
    const wchar_t* typed;
    int port;
  } cases[] = {{L"base/4294969397", INT_MAX},
               {L"base/99999999999", INT_MAX},
               {L"base/2147483647", INT_MAX},
               {L"base/2147483646", INT_MAX - 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // Stored again for each case, so that an entry edited in one round does not carry over to the
    // next.
    receiver_->SetRadioData(RecordOf(L"Halvex FH915 GPRS", 3));
    CRadioTypeDlg dlg(receiver_.get());
    const std::wstring typed = c.typed;
    script_.Run({[&] { Press(dlg.SetButton()); }, [typed] { TypeOnKeypad(typed); },
                 [] { edittest::PressKey(IDC_KEYPAD_OK); }, [&] { Press(dlg.CancelButton()); }});
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_FALSE(script_.GaveUp());
    EXPECT_EQ(dlg.Record().IPModem.ServerName, L"base");
    EXPECT_EQ(dlg.Record().IPModem.ServerPort, c.port);
    EXPECT_EQ(dlg.Record().IPModem.Servers[1].Port, c.port);
  }
}

TEST_F(RadioTypeDlgTest, OkRefusesADialupWithoutPinAndKeepsEveryEntry)
{
  XMLGNSSRadio record = RecordOf(L"Halvex Digital UHF", 10);
  receiver_->SetRadioData(record);
  const CGNSSRadio* radio = receiver_->Radio();
  CRadioTypeDlg dlg(receiver_.get());
  std::wstring message, phone;
  bool stillOpen = false, pinShown = false;
  script_.Run({[&] {
                 // Choosing the dial-up type brings up the PIN and phone fields. Only the phone is
                 // filled in, so the blank PIN is what OK has to refuse.
                 Choose(dlg, CRadioTypeDlg::kRadioType, kInternalGSM);
                 pinShown = Visible(dlg, CRadioTypeDlg::kPin) && Visible(dlg, CRadioTypeDlg::kPhone);
                 dlg.SetDlgItemText(CRadioTypeDlg::kPhone, L"5551234");
                 Press(dlg.OkButton());
               },
               [&] {
                 message = ActiveTexts();
                 // Return dismisses the message box, and the next step then checks that the set-up
                 // dialog is the active window again with the phone number still in place.
                 platform::gui::InjectKeyPress(VK_RETURN);
               },
               [&] {
                 stillOpen = ::GetActiveWindow() == dlg.m_hWnd;
                 CString text;
                 dlg.GetDlgItemText(CRadioTypeDlg::kPhone, text);
                 phone = text.GetString();
                 Press(dlg.CancelButton());
               }});
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_TRUE(pinShown);
  EXPECT_NE(message.find(L"Null value not allowed"), std::wstring::npos) << testing::PrintToString(message);
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(phone, L"5551234");
  EXPECT_EQ(receiver_->Radio(), radio);
  // A refused OK must not write part of the input: the chosen type and the phone number stay in
  // the dialog, and the receiver keeps its record and radio.
  EXPECT_EQ(ReceiverRecord(), record);
}

TEST_F(RadioTypeDlgTest, DialupWithPinGivesTheReceiverItsPinAndNumber)
{
  receiver_->SetRadioData(RecordOf(L"Halvex Digital UHF", 10));
  CRadioTypeDlg dlg(receiver_.get());
  script_.Run({[&] {
    Choose(dlg, CRadioTypeDlg::kRadioType, kInternalGSM);
    dlg.SetDlgItemText(CRadioTypeDlg::kPin, L"4321");
    dlg.SetDlgItemText(CRadioTypeDlg::kPhone, L"5551234");
    Press(dlg.OkButton());
  }});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  const XMLGNSSRadio after = ReceiverRecord();
  // The combo's item leads to the type by which the record names the radio, and the receiver
  // builds its radio from that record. PIN and number are therefore checked in the record, and the
  // PIN in the radio as well.
  EXPECT_EQ(after.RadioType, L"Internal GSM");
  EXPECT_EQ(after.GSMModemPIN, L"4321");
  EXPECT_EQ(after.GSMModemNumber, L"5551234");
  ASSERT_NE(receiver_->Radio(), nullptr);
  EXPECT_EQ(receiver_->Radio()->Identifier(), L"Internal GSM");
  EXPECT_EQ(receiver_->Radio()->GSMModemPIN(), L"4321");
}

TEST_F(RadioTypeDlgTest, TheGsmPinShowsAsStars)
{
  XMLGNSSRadio record = RecordOf(L"Internal GSM", 0);
  record.GSMModemPIN = L"4321";
  receiver_->SetRadioData(record);
  CRadioTypeDlg dlg(receiver_.get());
  wchar_t mask = 0;
  std::wstring text;
  script_.Run({[&] {
    CWnd* pin = dlg.GetDlgItem(CRadioTypeDlg::kPin);
    // EM_GETPASSWORDCHAR returns the character the edit draws in place of the text, or zero when
    // it shows it openly. The window text itself stays "4321", so the dialog can still read the
    // PIN.
    mask = static_cast<wchar_t>(pin->SendMessage(EM_GETPASSWORDCHAR));
    CString shown;
    pin->GetWindowText(shown);
    text = shown.GetString();
    Press(dlg.CancelButton());
  }});
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_FALSE(script_.GaveUp());
  EXPECT_EQ(text, L"4321");
  EXPECT_EQ(mask, L'*') << "the PIN's edit shows stars, not its digits";
}

TEST_F(RadioTypeDlgTest, BaseStationComboOnlyForMultiBaseUHFButItsChoiceIsAlwaysBuilt)
{
  receiver_->SetRadioData(RecordOf(L"Halvex Digital UHF", 10));
  CRadioTypeDlg dlg(receiver_.get());
  constexpr DWORD kCMRPlus = 15171;
  bool uhfPlus = false, uhfRtcm = true, gprsPlus = true;
  short built = 0;
  script_.Run({[&] {
                 Choose(dlg, CRadioTypeDlg::kFormat, kCMRPlus);
                 uhfPlus = Visible(dlg, CRadioTypeDlg::kBaseStation) &&
                           Visible(dlg, CRadioTypeDlg::kBaseStationLabel);
                 // Item 0 is "Closest", so the items run one ahead of the base numbers: item 5 is
                 // base 4, which is the value BuildRadio must give later.
                 Combo(dlg, CRadioTypeDlg::kBaseStation).SetCurSel(5); // base 4
               },
               [&] {
                 constexpr DWORD kRTCM3 = 15739;
                 Choose(dlg, CRadioTypeDlg::kFormat, kRTCM3);
                 uhfRtcm = Visible(dlg, CRadioTypeDlg::kBaseStation);
                 // With CMR+ but a GPRS radio the combo stays hidden, so the format alone is not
                 // enough to show it.
                 Choose(dlg, CRadioTypeDlg::kRadioType, kFH915GPRS);
                 Choose(dlg, CRadioTypeDlg::kFormat, kCMRPlus);
                 gprsPlus = Visible(dlg, CRadioTypeDlg::kBaseStation);
                 XMLGNSSRadio out;
                 // BuildRadio hands over a radio the caller must delete. Only the record it fills
                 // is wanted here, and that still holds base 4 although the combo is hidden.
                 delete dlg.BuildRadio(out);
                 built = out.BaseStationIndex;
                 Press(dlg.CancelButton());
               }});
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_TRUE(uhfPlus);
  EXPECT_FALSE(uhfRtcm);
  EXPECT_FALSE(gprsPlus);
  EXPECT_EQ(built, 4);
}

TEST_F(RadioTypeDlgTest, RadioLinkProgressShowsTheRateTried)
{
  receiver_->SetRadioData(RecordOf(L"Halvex Digital UHF", 10));
  CRadioTypeDlg dlg(receiver_.get());
  std::wstring atRate, plain;
  // The message is posted, so the status text changes once the loop handles it; each text is read
  // in the step after the one that posted.
  script_.Run({[&] { dlg.PostMessage(CRadioTypeDlg::kConnectingMessage, 9600, 0); },
               [&] {
                 atRate = StatusText(dlg);
                 // A rate of zero selects the text without a number, for progress that has no baud
                 // rate to show.
                 dlg.PostMessage(CRadioTypeDlg::kConnectingMessage, 0, 0);
               },
               [&] {
                 plain = StatusText(dlg);
                 Press(dlg.CancelButton());
               }});
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(atRate, L"Connecting to radio at 9600bps");
  EXPECT_EQ(plain, L"Connecting...");
}

TEST_F(RadioTypeDlgTest, TheReceiverMakesItsSetupDialogAnewAndKeepsIt)
{
  receiver_->SetRadioData(RecordOf(L"Halvex Digital UHF", 10));
  CRadioTypeDlg* first = receiver_->GetRadioSetupDlg(nullptr, 0);
  ASSERT_NE(first, nullptr);
  // The second request is the one whose dialog is run. The first pointer is checked before this
  // call and not used after it, since the receiver may then have replaced that dialog.
  CRadioTypeDlg* dlg = receiver_->GetRadioSetupDlg(nullptr, 0);
  ASSERT_NE(dlg, nullptr);
  std::wstring selected;
  script_.Run({[&] {
    selected = Selected(*dlg, CRadioTypeDlg::kRadioType);
    Press(dlg->CancelButton());
  }});
  EXPECT_EQ(dlg->DoModal(), IDCANCEL);
  EXPECT_EQ(selected, L"Halvex Digital (UHF)");
  // The receiver owns the dialog, so the test never deletes it. Ending the set-up a second time
  // must find nothing left to release.
  receiver_->EndRadioSetup();
  receiver_->EndRadioSetup();
}

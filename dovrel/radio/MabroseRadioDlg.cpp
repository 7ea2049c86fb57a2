// The dual correction radio's configuration dialog: the active modem, each modem's group read
// once, the UHF protocol rule and the write sequence of "Set".
#include "dovrel/radio/MabroseRadioDlg.h"

#include "dovrel/radio/MabroseComms.h"
#include "pemrin/ProgressCtrl.h"

#include <iterator>

namespace {

// SelectedMode goes by the list position, not the item value, so spread spectrum has to stay
// first: position 0 is Mabrose_SS and position 1 is Mabrose_UHF.
constexpr RadioChoice kModes[] = {{L"FH915/FH915+", Mabrose_SS}, {L"UHF", Mabrose_UHF}};
// The values are one less than the channel numbers shown. GetSS therefore selects m_channel - 1: a
// radio on channel 10 selects value 9, the entry "10".
constexpr RadioChoice kHopChannels[] = {{L"1", 0}, {L"2", 1}, {L"3", 2}, {L"4", 3}, {L"5", 4},
                                        {L"6", 5}, {L"7", 6}, {L"8", 7}, {L"9", 8}, {L"10", 9}};
// In both rate tables each value equals its position, because OnCbnSelendokComboLinkrate stores
// the bare list position as the rate. An entry inserted in the middle would need the values after
// it renumbered.
constexpr RadioChoice kLinkRates[] = {
    {L"9600", 0}, {L"12000", 1}, {L"17000", 2}, {L"24000", 3}, {L"51000", 4}};
// The same text can stand for a different value here: "9600" is 3 in this table but 0 in
// kLinkRates, so a rate value means something only together with its protocol.
constexpr RadioChoice kPlusLinkRates[] = {
    {L"3600", 0}, {L"4800", 1}, {L"6600", 2}, {L"9600", 3}, {L"19200", 4}};
// Position 0 selects kLinkRates, and every other state of the list, an empty selection included,
// selects kPlusLinkRates.
constexpr RadioChoice kHopProtocols[] = {{L"FH915", 0}, {L"FH915 Plus", 1}};
constexpr RadioChoice kCountries[] = {{L"US / Canada", 0}, {L"Australia", 1}, {L"New Zealand", 2}};
// The UHF over-air protocols by their codes (the texts are the radio's own protocol names).
constexpr RadioChoice kUhfProtocols[] = {
    {L"Qelv", 5}, {L"Trimble", 7}, {L"PDL", 12}, {L"3AS", 15}, {L"3AS (FCS)", 18}};
constexpr RadioChoice kModulations[] = {{L"Off", 0}, {L"4FSK", 1}, {L"GMSK", 2}, {L"DQPSK", 3}};
constexpr RadioChoice kOffOn[] = {{L"Off", 0}, {L"On", 1}};
constexpr RadioChoice kFcsModes[] = {{L"Off", 0}, {L"Slave", 1}, {L"Master", 2}};

// What each UHF protocol allows: the modulations left in the list, the one selected (-1: "4FSK"
// when the modulation before the change was 4FSK, else the first), and the scrambler (-1: free,
// else forced to that value and locked).
struct UhfProtocolRule {
  // Compared with the item data of the protocol list, so it has to be one of the codes in
  // kUhfProtocols.
  int protocol;
  const RadioChoice* modulations;
  // The length of `modulations`, kept by hand because the pointer does not carry the array's size.
  // It must match when one of the lists below grows.
  int count;
  int selected;
  int scrambler;
};
// The lists below repeat entries of kModulations with the same values, since WriteUhf sends
// whatever item data the selected entry carries.
constexpr RadioChoice kQelvModulations[] = {{L"DQPSK", 3}};
constexpr RadioChoice kGmskModulations[] = {{L"GMSK", 2}};
constexpr RadioChoice kPdlModulations[] = {{L"GMSK", 2}, {L"4FSK", 1}};
constexpr RadioChoice k4FskModulations[] = {{L"4FSK", 1}};
constexpr int kKeep4Fsk = -1;
constexpr int kScramblerFree = -1;
// One row per entry of kUhfProtocols. Protocol 7, for example, leaves only GMSK (2) and locks the
// scrambler at On (1), while protocol 15 leaves only 4FSK (1) and locks it at Off (0). A protocol
// without a row would leave both lists as the previous protocol set them.
constexpr UhfProtocolRule kUhfProtocolRules[] = {
    {5, kQelvModulations, 1, 3, kScramblerFree},
    {7, kGmskModulations, 1, 2, 1},
    {12, kPdlModulations, 2, kKeep4Fsk, kScramblerFree},
    {15, k4FskModulations, 1, 1, 0},
    {18, k4FskModulations, 1, 1, 0},
};

// The labels and lists of each group.
constexpr UINT kSpreadSpectrumGroup[] = {16026,
                                         16158,
                                         15996,
                                         16159,
                                         CMabroseRadioDlg::kHopChannel,
                                         CMabroseRadioDlg::kLinkRate,
                                         CMabroseRadioDlg::kHopProtocol,
                                         CMabroseRadioDlg::kCountry};
// The mode list, its caption 16233 and the status line belong to neither group, so UIChange leaves
// them visible in both modes.
constexpr UINT kUhfGroup[] = {15997,
                              16027,
                              16189,
                              16067,
                              16264,
                              16063,
                              CMabroseRadioDlg::kUhfChannel,
                              CMabroseRadioDlg::kUhfProtocol,
                              CMabroseRadioDlg::kModulation,
                              CMabroseRadioDlg::kFec,
                              CMabroseRadioDlg::kScrambler,
                              CMabroseRadioDlg::kFcs};

} // namespace

// CBN_SELENDOK reports a choice made by the user, not a SetCurSel from code. That is why the
// reading code calls RefreshLinkRateCombo and ApplyUhfProtocolRule itself after it selects a
// protocol.
BEGIN_MESSAGE_MAP(CMabroseRadioDlg, CRadioSetupDlg)
ON_MESSAGE(CMabroseRadioDlg::kMabroseConnectMessage, &CMabroseRadioDlg::OnMabroseConnect)
ON_CBN_SELENDOK(CMabroseRadioDlg::kMode, &CMabroseRadioDlg::OnCbnSelendokComboRadioMode)
ON_CBN_SELENDOK(CMabroseRadioDlg::kHopProtocol, &CMabroseRadioDlg::OnCbnSelendokCombo915prot)
ON_CBN_SELENDOK(CMabroseRadioDlg::kLinkRate, &CMabroseRadioDlg::OnCbnSelendokComboLinkrate)
ON_CBN_SELENDOK(CMabroseRadioDlg::kUhfProtocol, &CMabroseRadioDlg::OnCbnSelendokComboUHFProt)
END_MESSAGE_MAP()

CMabroseRadioDlg::CMabroseRadioDlg(CWnd* parent, CGPS* receiver, CGNSSRadio* radio, CProgressCtrl* progress)
    : CRadioSetupDlg(IDD, parent, receiver, radio, progress)
{
}

CMabroseRadioDlg::CMabroseRadioDlg(CWnd* parent, const CString& portName, CGNSSRadio* radio,
                                   CProgressCtrl* progress)
    : CRadioSetupDlg(IDD, parent, portName, radio, progress)
{
}

CMabroseRadioDlg::~CMabroseRadioDlg() = default;

// The base class keeps the link under its general type. The cast back relies on CreateLink making
// a CMabroseComms.
CMabroseComms& CMabroseRadioDlg::Link() const
{
  return LinkAs<CMabroseComms>();
}

// Binds the list members to their controls. Until this has run during dialog initialisation, the
// members have no window to fill or select in.
void CMabroseRadioDlg::DoDataExchange(CDataExchange* pDX)
{
  CRadioSetupDlg::DoDataExchange(pDX);
  DDX_Control(pDX, kMode, m_mode);
  DDX_Control(pDX, kHopChannel, m_hopChannel);
  DDX_Control(pDX, kLinkRate, m_linkRate);
  DDX_Control(pDX, kHopProtocol, m_hopProtocol);
  DDX_Control(pDX, kCountry, m_countryList);
  DDX_Control(pDX, kUhfChannel, m_uhfChannel);
  DDX_Control(pDX, kUhfProtocol, m_uhfProtocolList);
  DDX_Control(pDX, kModulation, m_modulationList);
  DDX_Control(pDX, kFec, m_fecList);
  DDX_Control(pDX, kScrambler, m_scramblerList);
  DDX_Control(pDX, kFcs, m_fcsList);
}

std::unique_ptr<CRadioSetupLink> CMabroseRadioDlg::CreateLink()
{
  return MakeLink<CMabroseComms>();
}

void CMabroseRadioDlg::SetCaptions()
{
  Caption(16233, L"Radio Mode");
  Caption(16026, L"Channel");
  Caption(16158, L"Link Rate");
  Caption(15996, L"Protocol");
  Caption(16159, L"Country");
  Caption(15997, L"Channel");
  Caption(16027, L"Protocol");
  Caption(16189, L"Modulation");
  Caption(16067, L"FEC");
  Caption(16264, L"Scrambler");
  Caption(16063, L"FCS");
  Status(L"", false);
}

void CMabroseRadioDlg::FillCombos()
{
  Fill(m_mode, kModes);
  Fill(m_hopChannel, kHopChannels);
  Fill(m_hopProtocol, kHopProtocols);
  Fill(m_countryList, kCountries);
  // Comes after m_hopProtocol is filled because the choice between the two rate tables depends on
  // that list's selection.
  RefreshLinkRateCombo();
  // The UHF channel list is filled from the radio's channel table.
  Fill(m_uhfProtocolList, kUhfProtocols);
  Fill(m_modulationList, kModulations);
  Fill(m_fecList, kOffOn);
  Fill(m_scramblerList, kOffOn);
  Fill(m_fcsList, kFcsModes);
}

LRESULT CMabroseRadioDlg::OnMabroseConnect(WPARAM wParam, LPARAM lParam)
{
  return OnRadioConnect(wParam, lParam);
}

// Does nothing when the template has no status control, so callers need no check of their own.
void CMabroseRadioDlg::Status(const CString& text, bool show)
{
  if (CWnd* status = GetDlgItem(kStatus)) {
    status->SetWindowText(text);
    status->ShowWindow(show ? SW_SHOW : SW_HIDE);
  }
}

// Closes the link before the message is shown, so the connection is not held open while the user
// reads it. The dialog then ends with IDCANCEL and nothing is written.
void CMabroseRadioDlg::ConnectFailed()
{
  Link().CommsClose();
  Message(LoadedText(15222));
  EndDialog(IDCANCEL);
}

void CMabroseRadioDlg::UIChange(Mabrose_Mode mode)
{
  for (UINT id : kSpreadSpectrumGroup)
    if (CWnd* control = GetDlgItem(static_cast<int>(id)))
      control->ShowWindow(mode == Mabrose_SS ? SW_SHOW : SW_HIDE);
  for (UINT id : kUhfGroup)
    if (CWnd* control = GetDlgItem(static_cast<int>(id)))
      control->ShowWindow(mode == Mabrose_UHF ? SW_SHOW : SW_HIDE);
}

// With no selection GetCurSel gives CB_ERR (-1), which is not above 0, so an unset list counts as
// spread spectrum. This matches the group ReadSettings shows when the active modem cannot be read.
Mabrose_Mode CMabroseRadioDlg::SelectedMode()
{
  return m_mode.GetCurSel() > 0 ? Mabrose_UHF : Mabrose_SS;
}

// Only the question for the active modem is repeated here. Once it is answered, that modem's group
// is read and the loop ends, even if some of its settings failed; the group's read flag records
// that instead.
void CMabroseRadioDlg::ReadSettings()
{
  CMabroseComms& link = Link();
  SetOutsideProgress(0);
  for (int attempt = 0; attempt < kReadTries; ++attempt) {
    int modem = 0;
    if (link.GetActiveModem(modem)) {
      // Any value but 0 is the UHF modem.
      const Mabrose_Mode mode = modem != 0 ? Mabrose_UHF : Mabrose_SS;
      UIChange(mode);
      if (mode == Mabrose_UHF)
        GetUHF();
      else
        GetSS();
      SelectValue(m_mode, mode);
      return;
    }
    // Leaves a usable group on screen after a failed attempt. If all attempts fail, both read
    // flags stay false, so choosing a mode later reads that group from the radio.
    UIChange(Mabrose_SS);
  }
}

// Counts the successful reads and marks the group as read only when all five succeeded. With four,
// m_ssRead stays false and the next switch to this group reads everything again.
void CMabroseRadioDlg::GetSS()
{
  CMabroseComms& link = Link();
  int reads = 0;
  SetOutsideProgress(0);
  if (Tried([&] { return link.GetHopProtocol(m_protocol); })) {
    ++reads;
    SelectListed(m_hopProtocol, m_protocol);
  }
  SetOutsideProgress(10);
  if (Tried([&] { return link.GetCountry(m_country); })) {
    ++reads;
    SelectListed(m_countryList, m_country);
  }
  SetOutsideProgress(20);
  SetOutsideProgress(40);
  // Both rates are read whichever protocol is active, so a later change of protocol can show the
  // other table's rate without asking the radio.
  reads += Tried([&] { return link.GetLinkRate(m_rate); }) ? 1 : 0;
  reads += Tried([&] { return link.GetPlusLinkRate(m_plusRate); }) ? 1 : 0;
  // Needs the protocol selected above and both rates: the first decides which table is shown, the
  // others which entry is selected.
  RefreshLinkRateCombo();
  SetOutsideProgress(80);
  if (Tried([&] { return link.GetHopChannel(m_channel); })) {
    ++reads;
    SelectListed(m_hopChannel, m_channel - 1);
  }
  SetOutsideProgress(100);
  m_ssRead = reads == 5;
}

// Reads the channel table first, since the current channel can be selected only among entries
// already in the list, then the six settings, and finally narrows the lists to what the protocol
// allows.
void CMabroseRadioDlg::GetUHF()
{
  CMabroseComms& link = Link();
  SetOutsideProgress(0);
  // Gives each fixed list a defined selection in case its read fails. The channel list is left out
  // because its entries come from the radio.
  for (VU21ComboBox* list : {&m_fecList, &m_fcsList, &m_scramblerList, &m_uhfProtocolList, &m_modulationList})
    list->SetCurSel(0);
  if (link.ReadChannelList()) {
    // A second reading replaces the entries of the first.
    m_uhfChannel.ResetContent();
    for (const mabrose::Channel& channel : link.Channels())
      if (channel.frequency != 0) {
        // Channels with frequency 0 are skipped, so position and channel number can differ. If
        // channel 1 is empty, channel 2 may stand at position 0; the number is therefore kept as
        // item data.
        const CString text(mabrose::EntryText(channel).c_str());
        m_uhfChannel.SetItemData(m_uhfChannel.AddString(text, 0, 0), static_cast<DWORD_PTR>(channel.number));
      }
  }
  // One row of the read table: the progress to show, the getter to call, the list to select in and
  // the member that remembers the value.
  struct Read {
    int progress;
    int (CMabroseComms::*get)(int&);
    VU21ComboBox* list;
    int* last;
  };
  const Read reads[] = {
      {20, &CMabroseComms::GetUhfChannel, &m_uhfChannel, &m_uhfChannelValue},
      {40, &CMabroseComms::GetFec, &m_fecList, &m_fec},
      {60, &CMabroseComms::GetFcsMode, &m_fcsList, &m_fcs},
      {70, &CMabroseComms::GetScrambler, &m_scramblerList, &m_scrambler},
      {80, &CMabroseComms::GetUhfProtocol, &m_uhfProtocolList, &m_uhfProtocol},
      {90, &CMabroseComms::GetModulation, &m_modulationList, &m_modulation},
  };
  bool all = true;
  for (const Read& read : reads) {
    SetOutsideProgress(read.progress);
    int value = 0;
    // A value that was read but that SelectValue cannot select counts as a failed read. The
    // remembered value then stays as it was, and the group will be read again on the next switch.
    if (Tried([&] { return (link.*read.get)(value); }) && SelectValue(*read.list, value))
      *read.last = value;
    else
      all = false;
  }
  SetOutsideProgress(100);
  m_uhfRead = all;
  // Has to follow the loop, because the rule looks at both the selected protocol and the selected
  // modulation.
  ApplyUhfProtocolRule();
}

// Switches the view only. The radio's active modem changes when WriteSettings runs, so the user
// can look at both groups without affecting it.
void CMabroseRadioDlg::OnCbnSelendokComboRadioMode()
{
  VU21WaitCursor wait;
  if (SelectedMode() == Mabrose_UHF) {
    UIChange(Mabrose_UHF);
    if (m_uhfRead) {
      SelectValue(m_uhfChannel, m_uhfChannelValue);
      SelectValue(m_uhfProtocolList, m_uhfProtocol);
      SelectValue(m_modulationList, m_modulation);
      SelectValue(m_fecList, m_fec);
      SelectValue(m_scramblerList, m_scrambler);
      SelectValue(m_fcsList, m_fcs);
    } else {
      GetUHF();
    }
    return;
  }
  UIChange(Mabrose_SS);
  if (m_ssRead) {
    // The protocol is restored before RefreshLinkRateCombo, which would otherwise pick the rate
    // table of the protocol last shown.
    SelectListed(m_hopProtocol, m_protocol);
    SelectListed(m_countryList, m_country);
    SelectListed(m_hopChannel, m_channel - 1);
    RefreshLinkRateCombo();
  } else {
    GetSS();
  }
}

// Rebuilds the rate list for the selected protocol and selects the rate remembered for that table.
// With the initial values, FH915 selects m_rate 0 and FH915 Plus m_plusRate 3, both shown as
// "9600".
void CMabroseRadioDlg::RefreshLinkRateCombo()
{
  m_linkRate.ResetContent();
  if (m_hopProtocol.GetCurSel() != 0) {
    Fill(m_linkRate, kPlusLinkRates);
    SelectListed(m_linkRate, m_plusRate);
  } else {
    Fill(m_linkRate, kLinkRates);
    SelectListed(m_linkRate, m_rate);
  }
}

void CMabroseRadioDlg::OnCbnSelendokCombo915prot()
{
  RefreshLinkRateCombo();
}

// Stores the choice at once under the protocol it belongs to, because the list is rebuilt when the
// protocol changes. WriteSpreadSpectrum sends these members, not the list's selection.
void CMabroseRadioDlg::OnCbnSelendokComboLinkrate()
{
  const int selected = m_linkRate.GetCurSel();
  if (selected == CB_ERR)
    return;
  (m_hopProtocol.GetCurSel() != 0 ? m_plusRate : m_rate) = selected;
}

void CMabroseRadioDlg::OnCbnSelendokComboUHFProt()
{
  ApplyUhfProtocolRule();
}

void CMabroseRadioDlg::ApplyUhfProtocolRule()
{
  // Without a selection the value is -1, which matches no rule, so the modulation and scrambler
  // lists stay untouched.
  const int protocol = SelectedValue(m_uhfProtocolList, -1);
  for (const UhfProtocolRule& rule : kUhfProtocolRules) {
    if (rule.protocol != protocol)
      continue;
    // Taken before ResetContent, which discards the selection along with the entries.
    const int before = SelectedValue(m_modulationList, -1);
    m_modulationList.ResetContent();
    for (int i = 0; i < rule.count; ++i)
      m_modulationList.SetItemData(m_modulationList.AddString(rule.modulations[i].text, 0, 0),
                                   static_cast<DWORD_PTR>(rule.modulations[i].value));
    // For PDL (12), a previous 4FSK (1) is kept and anything else becomes GMSK (2): coming from
    // Qelv with DQPSK (3) gives 2. The other protocols have a single modulation, which is selected
    // outright.
    SelectValue(m_modulationList, rule.selected == kKeep4Fsk ? (before == 1 ? 1 : 2) : rule.selected);
    if (rule.scrambler != kScramblerFree)
      SelectValue(m_scramblerList, rule.scrambler);
    // Also unlocks the list again when the user moves from a forcing protocol to a free one, such
    // as from 7 to 5. The forced value stays selected until the user changes it.
    m_scramblerList.EnableWindow(rule.scrambler == kScramblerFree);
    return;
  }
}

// Sends each setting on its own. A failure is reported and the remaining settings are still sent,
// so one refused value does not stop the others.
void CMabroseRadioDlg::WriteUhf()
{
  CMabroseComms& link = Link();
  // A list without a selection has nothing to write: its set is not sent and counts as failed.
  auto set = [&](int progress, VU21ComboBox& list, int (CMabroseComms::*put)(int), const wchar_t* failure) {
    Progress(progress);
    const int value = SelectedValue(list, -1);
    if (value < 0 || !(link.*put)(value))
      Message(failure);
  };
  set(5, m_fecList, &CMabroseComms::SetFec, L"cannot set FEC");
  set(20, m_fcsList, &CMabroseComms::SetFcsMode, L"cannot set FCS");
  set(30, m_scramblerList, &CMabroseComms::SetScrambler, L"cannot set Scramble");
  set(40, m_modulationList, &CMabroseComms::SetModulation, L"cannot set Modulation");
  set(50, m_uhfProtocolList, &CMabroseComms::SetUhfProtocol, L"cannot set Protocol");
  Progress(60);
  // The item data is the channel number, which is looked up in the table read from the radio to
  // find the spacing that belongs to it. Without an entry neither spacing nor channel is sent.
  const int channel = SelectedValue(m_uhfChannel, -1);
  const mabrose::Channel* entry = link.ChannelEntry(channel);
  if (entry)
    link.SetSpacing(entry->spacing);
  if (!entry || !link.SetUhfChannel(channel))
    Message(L"cannot set UHF channel");
}

// Sends both remembered rates whichever protocol is selected, as the rate list shows just one of
// them at a time.
void CMabroseRadioDlg::WriteSpreadSpectrum()
{
  CMabroseComms& link = Link();
  Progress(35);
  if (!link.SetLinkRate(m_rate))
    Message(L"cannot set linkrate");
  Progress(50);
  link.SetPlusLinkRate(m_plusRate);
  Progress(65);
  const int channel = m_hopChannel.GetCurSel();
  if (channel == CB_ERR || !link.SetHopChannel(channel))
    Message(L"cannot set channel");
  Progress(75);
  // The position can be sent as the value because kHopProtocols and kCountries number their
  // entries from 0 in order. CB_ERR is caught first, so -1 is never sent.
  const int protocol = m_hopProtocol.GetCurSel();
  if (protocol == CB_ERR || !link.SetHopProtocol(protocol))
    Message(L"cannot set 915 Protocol");
  Progress(80);
  const int country = m_countryList.GetCurSel();
  if (country == CB_ERR || !link.SetCountry(country))
    Message(L"cannot set Country");
}

// Writes the chosen modem's group only; changes made in the other group are not sent. The modem is
// made active after its settings have been sent, using the same 0 and 1 that ReadSettings
// interprets.
void CMabroseRadioDlg::WriteSettings()
{
  CMabroseComms& link = Link();
  const Mabrose_Mode mode = SelectedMode();
  Progress(5);
  if (mode == Mabrose_UHF) {
    WriteUhf();
    Progress(60);
  } else {
    WriteSpreadSpectrum();
    Progress(85);
  }
  if (!link.SetActiveModem(mode == Mabrose_UHF ? 1 : 0))
    Message(L"cannot set SS Mode");
  if (!link.SetBaudRate())
    Message(L"cannot set baud rate");
}

// Writes only if SetupLink succeeds, but closes the dialog with IDOK either way, so the result
// does not tell the caller whether each value was accepted.
void CMabroseRadioDlg::OnOK()
{
  VU21WaitCursor wait;
  OwnProgress().ShowWindow(SW_SHOW);
  Status(LoadedText(15756), true);
  if (SetupLink()) {
    // Read before the link is closed, so that the antenna number passed to CommsClose belongs to
    // the modem just written.
    const Mabrose_Mode mode = SelectedMode();
    WriteSettings();
    Progress(100);
    Status(L"", true);
    // The antenna of the modem just made active: 2 for UHF, 1 for spread spectrum.
    Link().CommsClose(mode == Mabrose_UHF ? 1 : 0);
  }
  EndDialog(IDOK);
}

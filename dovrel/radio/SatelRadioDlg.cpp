// The three-row dialogs' common part, and the Satel 3AS and M3 dialog: its combos, the reads
// after connecting and the writes of "Set".
#include "dovrel/radio/SatelRadioDlg.h"

#include "dovrel/radio/SatelComms.h"

#include <cmath>
#include <vector>

namespace {

// The number beside each text is the power in mW; WriteSettings sends the chosen item's data to
// the radio as milliwatts.
constexpr RadioChoice kPowers[] = {{L"10 mW", 10},   {L"20 mW", 20},   {L"50 mW", 50},    {L"100 mW", 100},
                                   {L"200 mW", 200}, {L"500 mW", 500}, {L"1000 mW", 1000}};

// The FCS items in list order; the position is the meaning.
constexpr Satel_FCSMode kFCSModes[] = {Satel_FCSOff, Satel_FCSMaster, Satel_FCSSlave};

} // namespace

CSatelRowsDlg::CSatelRowsDlg(CWnd* parent, CGPS* receiver, CGNSSRadio* radio, CProgressCtrl* outsideProgress)
    : CRadioSetupDlg(IDD, parent, receiver, radio, outsideProgress)
{
}

CSatelRowsDlg::CSatelRowsDlg(CWnd* parent, const CString& portName, CGNSSRadio* radio,
                             CProgressCtrl* outsideProgress)
    : CRadioSetupDlg(IDD, parent, portName, radio, outsideProgress)
{
}

CSatelRowsDlg::~CSatelRowsDlg() = default;

void CSatelRowsDlg::DoDataExchange(CDataExchange* pDX)
{
  CRadioSetupDlg::DoDataExchange(pDX);
  DDX_Control(pDX, kFirst, m_first);
  DDX_Control(pDX, kFrequency, m_frequency);
  DDX_Control(pDX, kPower, m_power);
}

void CSatelRowsDlg::SetRowCaptions(const wchar_t* first)
{
  Caption(kFirstCaption, first);
  Caption(kPowerCaption, L"Power Output");
  Caption(kFrequencyCaption, L"Freq (Manual)");
}

void CSatelRowsDlg::AddFrequency(DWORD count, double current)
{
  // The item keeps the integer count as its data, so WriteFrequency never has to parse the text
  // back. For example, a count of 4505000 shows "450.50000 Mhz" and is later written as 450.5.
  CString text;
  text.Format(L"%.5f Mhz", count / 10000.0);
  const int item = m_frequency.AddString(text, 0, 0);
  m_frequency.SetItemData(item, count);
  // The doubles are compared with a tolerance of 0.000001 MHz (1 Hz), far below the 100 Hz between
  // neighbouring counts, so two different counts cannot both match. If the same count is added
  // twice, the later item ends up selected.
  if (std::fabs(current - count / 10000.0) < 0.000001)
    m_frequency.SetCurSel(item);
}

void CSatelRowsDlg::WriteFrequency(const std::function<int(double)>& set)
{
  // With nothing selected no frequency is sent and no message appears; the radio keeps what it
  // has.
  const int frequency = m_frequency.GetCurSel();
  if (frequency != CB_ERR && !set(static_cast<double>(m_frequency.GetItemData(frequency)) / 10000.0))
    Message(L"Cannot set freq");
}

BEGIN_MESSAGE_MAP(CSatelRadioDlg, CSatelRowsDlg)
ON_CBN_SELCHANGE(CSatelRadioDlg::kFCS, &CSatelRadioDlg::OnCbnSelchangeComboFcs)
END_MESSAGE_MAP()

CSatelRadioDlg::CSatelRadioDlg(CWnd* parent, CGPS* receiver, CGNSSRadio* radio,
                               CProgressCtrl* outsideProgress)
    : CSatelRowsDlg(parent, receiver, radio, outsideProgress)
{
}

CSatelRadioDlg::CSatelRadioDlg(CWnd* parent, const CString& portName, CGNSSRadio* radio,
                               CProgressCtrl* outsideProgress)
    : CSatelRowsDlg(parent, portName, radio, outsideProgress)
{
}

CSatelRadioDlg::~CSatelRadioDlg() = default;

CSatelComms& CSatelRadioDlg::Link() const
{
  return LinkAs<CSatelComms>();
}

std::unique_ptr<CRadioSetupLink> CSatelRadioDlg::CreateLink()
{
  return MakeLink<CSatelComms>();
}

void CSatelRadioDlg::FillCombos()
{
  // The order must stay that of kFCSModes: ReadSettings and WriteSettings translate between list
  // position and mode through that array alone.
  for (const wchar_t* text : {L"Off", L"Master", L"Slave"})
    m_first.AddString(text, 0, 0);
  Fill(m_power, kPowers);
}

void CSatelRadioDlg::OnCbnSelchangeComboFcs()
{
  // "Less than 1" covers both Off (0) and no selection (CB_ERR, -1), so the frequency stays
  // selectable until Master or Slave is chosen.
  m_frequency.EnableWindow(m_first.GetCurSel() < 1);
}

void CSatelRadioDlg::ReadSettings()
{
  CSatelComms& link = Link();
  Satel_FCSMode mode = Satel_FCSOff;
  if (Tried([&] { return link.GetFCS(mode); })) {
    // GetFCS also accepts the modes E, R and H, which have no item here. They match nothing and
    // leave the selection as it was; with none, WriteSettings does not touch the radio's mode.
    for (int i = 0; i < 3; ++i)
      if (kFCSModes[i] == mode)
        m_first.SetCurSel(i);
    // Called by hand because SetCurSel sends no CBN_SELCHANGE, and the frequency combo would
    // otherwise not follow the mode just read.
    OnCbnSelchangeComboFcs();
  }
  SetOutsideProgress(20);

  // Read before the channel list because AddFrequency needs the current frequency to preselect its
  // item. After a failure 0 stands in, which matches no channel with a real frequency.
  double frequency = 0;
  if (!Tried([&] { return link.GetFreq(frequency); }))
    frequency = 0;

  std::vector<double> channels;
  if (Tried([&] {
        // Each run of the lambda starts from an empty list, whatever an earlier run left in it.
        channels.clear();
        return link.GetFCSChannels(channels);
      }))
    for (double megahertz : channels) {
      // Counts of 100 Hz, truncated towards zero.
      const double scaled = megahertz * 10000.0;
      // Converting a double outside the DWORD range is undefined behaviour, so the range is tested
      // first and anything outside it becomes 0. In range, 450.5 MHz gives 4505000.
      AddFrequency(scaled > 0 && scaled < 4294967295.0 ? static_cast<DWORD>(scaled) : 0, frequency);
    }

  unsigned long power = 0;
  // The reading is capped at 2147483647, the largest int, so that the cast cannot turn a large
  // power negative.
  if (Tried([&] { return link.GetPower(power); }))
    SelectFirstThenValue(m_power, static_cast<int>(power > 0x7fffffffUL ? 0x7fffffffUL : power));
}

void CSatelRadioDlg::WriteSettings()
{
  CSatelComms& link = Link();
  // The three writes are independent: a failed one shows its message and the next is still tried.
  const int fcs = m_first.GetCurSel();
  if (fcs != CB_ERR) {
    const Satel_FCSMode mode = fcs >= 0 && fcs < 3 ? kFCSModes[fcs] : Satel_FCSOff;
    if (!link.SetFCS(mode))
      Message(L"Cannot set FCS");
  }
  Progress(20);
  WriteFrequency([&](double megahertz) { return link.SetFreq(megahertz); });
  Progress(50);
  const int power = m_power.GetCurSel();
  if (power != CB_ERR && !link.SetPower(static_cast<unsigned long>(m_power.GetItemData(power))))
    Message(L"Cannot set power");
}

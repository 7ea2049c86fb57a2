// The Bolvarn dialog: its combos, the reads after connecting and the writes of "Set".
#include "dovrel/radio/BolvarnRadioDlg.h"

#include "dovrel/radio/BolvarnComms.h"

namespace {

constexpr RadioChoice kProtocols[] = {{L"Satel 3AS", Bolvarn_Satel3AS},   {L"PDL 4FSK", Bolvarn_PDL4FSK},
                                      {L"PDL GMSK", Bolvarn_PDLGMSK},     {L"TrimTalk P", Bolvarn_TrimTalkP},
                                      {L"TrimTalk T", Bolvarn_TrimTalkT}, {L"PDL FST", Bolvarn_PDLFST}};
constexpr RadioChoice kPowers[] = {
    {L"10 W", Bolvarn_10W}, {L"20 W", Bolvarn_20W}, {L"25 W", Bolvarn_25W}, {L"35 W", Bolvarn_35W}};

} // namespace

CBolvarnRadioDlg::CBolvarnRadioDlg(CWnd* parent, CGPS* receiver, CGNSSRadio* radio,
                                   CProgressCtrl* outsideProgress)
    : CSatelRowsDlg(parent, receiver, radio, outsideProgress)
{
}

CBolvarnRadioDlg::CBolvarnRadioDlg(CWnd* parent, const CString& portName, CGNSSRadio* radio,
                                   CProgressCtrl* outsideProgress)
    : CSatelRowsDlg(parent, portName, radio, outsideProgress)
{
}

CBolvarnRadioDlg::~CBolvarnRadioDlg() = default;

CBolvarnComms& CBolvarnRadioDlg::Link() const
{
  return LinkAs<CBolvarnComms>();
}

std::unique_ptr<CRadioSetupLink> CBolvarnRadioDlg::CreateLink()
{
  return MakeLink<CBolvarnComms>();
}

void CBolvarnRadioDlg::FillCombos()
{
  Fill(m_first, kProtocols);
  Fill(m_power, kPowers);
}

void CBolvarnRadioDlg::ReadSettings()
{
  CBolvarnComms& link = Link();
  double frequency = 0;
  if (!Tried([&] { return link.GetFreq(frequency); }))
    frequency = 0;

  // One entry per channel: a spacing of s Hz is s / 100 counts of 100 Hz.
  const DWORD step = static_cast<DWORD>(link.GetSavedSpacing()) / 100;
  for (DWORD count = kFirstCount; step > 0 && count <= kLastCount; count += step)
    AddFrequency(count, frequency);
  SetOutsideProgress(33);

  Bolvarn_Power power = Bolvarn_10W;
  if (Tried([&] { return link.GetPower(power); }))
    SelectFirstThenValue(m_power, power);
  SetOutsideProgress(66);

  Bolvarn_Protocol protocol = Bolvarn_Satel3AS;
  if (Tried([&] { return link.GetProt(protocol); }))
    SelectFirstThenValue(m_first, protocol);
}

void CBolvarnRadioDlg::WriteSettings()
{
  CBolvarnComms& link = Link();
  WriteFrequency([&](double megahertz) { return link.SetFreq(megahertz); });
  Progress(20);
  const int protocol = m_first.GetCurSel();
  if (protocol != CB_ERR && !link.SetProt(static_cast<Bolvarn_Protocol>(m_first.GetItemData(protocol))))
    Message(L"Cannot set protocol");
  Progress(50);
  const int power = m_power.GetCurSel();
  if (power != CB_ERR && !link.SetPower(static_cast<Bolvarn_Power>(m_power.GetItemData(power))))
    Message(L"Cannot set power");
}

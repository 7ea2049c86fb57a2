// The small spread-spectrum radio's configuration dialog: its reads and writes, every list's
// item data its index.
#include "dovrel/radio/DrelvinSSRadioDlg.h"

#include "dovrel/radio/DrelvinSSComms.h"

BEGIN_MESSAGE_MAP(CDrelvinSSRadioDlg, CHoppingRadioDlg)
ON_MESSAGE(CDrelvinSSRadioDlg::kConnect, &CDrelvinSSRadioDlg::OnDrelvinSSConnect)
END_MESSAGE_MAP()

CDrelvinSSRadioDlg::CDrelvinSSRadioDlg(CWnd* parent, CGPS* receiver, CGNSSRadio* radio, CProgressCtrl* progress)
    : CHoppingRadioDlg(parent, receiver, radio, progress)
{
}

CDrelvinSSRadioDlg::CDrelvinSSRadioDlg(CWnd* parent, const CString& portName, CGNSSRadio* radio,
                                       CProgressCtrl* progress)
    : CHoppingRadioDlg(parent, portName, radio, progress)
{
}

CDrelvinSSRadioDlg::~CDrelvinSSRadioDlg() = default;

CDrelvinSSComms& CDrelvinSSRadioDlg::Link() const { return LinkAs<CDrelvinSSComms>(); }

std::unique_ptr<CRadioSetupLink> CDrelvinSSRadioDlg::CreateLink() { return MakeLink<CDrelvinSSComms>(); }

void CDrelvinSSRadioDlg::FillCombos()
{
  using namespace ss_choices;
  Fill(m_mode, kModes);
  Fill(m_mode, kRepeater);
  Fill(m_power, kPowers);
  Fill(m_linkRate, kLinkRates);
  Fill(m_rtsCts, kRtsCtsChoices);
  Fill(m_channel, kChannels);
  Fill(m_channel, kPlusChannels);
  Fill(m_protocol, kProtocols);
}

LRESULT CDrelvinSSRadioDlg::OnDrelvinSSConnect(WPARAM wParam, LPARAM lParam)
{
  return OnRadioConnect(wParam, lParam);
}

void CDrelvinSSRadioDlg::ReadSettings()
{
  CDrelvinSSComms& link = Link();
  // A read that never succeeds leaves its list alone.
  auto readInto = [&](VU21ComboBox& combo, int (CDrelvinSSComms::*get)(int&)) {
    int index = 0;
    if (Tried([&] { return (link.*get)(index); }))
      combo.SetCurSel(index);
  };
  SetOutsideProgress(0);
  readInto(m_protocol, &CDrelvinSSComms::GetProtocol);
  SetOutsideProgress(10);
  Tried([&] { return link.GetCountry(m_country); });
  SetOutsideProgress(20);
  readInto(m_power, &CDrelvinSSComms::GetPower);
  SetOutsideProgress(30);
  readInto(m_rtsCts, &CDrelvinSSComms::GetRtsCts);
  SetOutsideProgress(40);
  Tried([&] { return link.GetLinkRate(m_rate); });
  Tried([&] { return link.GetPlusLinkRate(m_plusRate); });
  RefreshLinkRateCombo();
  SetOutsideProgress(60);
  readInto(m_mode, &CDrelvinSSComms::GetRadioMode);
  SetOutsideProgress(80);
  readInto(m_channel, &CDrelvinSSComms::GetChannel);
  SetOutsideProgress(100);
}

void CDrelvinSSRadioDlg::WriteSettings()
{
  CDrelvinSSComms& link = Link();
  // A list without a selection (never read, never chosen) is not written: its -1 is no value.
  auto write = [&](VU21ComboBox& combo, int (CDrelvinSSComms::*set)(int), const wchar_t* failure) {
    const int index = SelectedValue(combo, -1);
    if (index >= 0 && !(link.*set)(index))
      Message(failure);
  };
  Progress(5);
  link.WakeBeforeWrites();
  Progress(20);
  write(m_rtsCts, &CDrelvinSSComms::SetRtsCts, L"cannot set RTS/CTS");
  Progress(35);
  if (!link.SetLinkRate(m_rate))
    Message(L"cannot set linkrate");
  link.SetPlusLinkRate(m_plusRate);
  Progress(50);
  write(m_mode, &CDrelvinSSComms::SetRadioMode, L"cannot set radio mode");
  Progress(65);
  write(m_channel, &CDrelvinSSComms::SetChannel, L"cannot set channel");
  Progress(75);
  write(m_protocol, &CDrelvinSSComms::SetProtocol, L"cannot set 915 Protocol");
  if (m_countryChanged) {
    Progress(80);
    if (!link.SetCountry(m_country))
      Message(L"cannot set Country");
  }
  write(m_power, &CDrelvinSSComms::SetPower, L"cannot set Power");
  Progress(85);
  if (!link.SetBaudRate())
    Message(L"cannot set baud rate");
}

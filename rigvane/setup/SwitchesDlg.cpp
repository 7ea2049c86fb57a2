#include "rigvane/setup/SwitchesDlg.h"

#include "dovrel/implement/ReverseSwitch.h"
#include "dovrel/propulsion/DSRReverseSwitch.h"
#include "pemrin/V21MessageBox.h"
#include "pemrin/XMLMachineFile.h"
#include "platform/base/File.h"
#include "rigvane/machine/MachineFactory.h"
#include "rigvane/machine/NoReverseSwitch.h"
#include "rigvane/machine/ReverseSwitches.h"
#include "rigvane/setup/GnssPageSupport.h"

#include <memory>

namespace switches_page {

constexpr int kPorts = 9;
constexpr UINT kPortFormat = 13258;      // "COM%i:"
constexpr UINT kNoReverseText = 14086;   // "No reverse detection"
constexpr UINT kPortText = 14304;        // "Port :"
constexpr UINT kSerialText = 14079;      // "Serial reverse switch (DSR high/low)"
constexpr UINT kTitle = 14083;           // "Machine Switches"
constexpr UINT kSameAsRadioPort = 13831; // "Port cannot be same as radio port !"
constexpr UINT kPortInUse = 13938;       // "Serial port is in use !"
constexpr UINT kPortNotFound = 14085;    // "Comm port not found !"

CString PortName(int port)
{
  CString text;
  text.Format(gnss_page::Text(kPortFormat), port);
  return text;
}

// True when the device of that port opens for reading and writing, unshared, existing only.
bool PortOpens(int port)
{
  const HANDLE handle = ::CreateFileW(PortName(port), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                                      nullptr);
  if (handle == INVALID_HANDLE_VALUE)
    return false;
  ::CloseHandle(handle);
  return true;
}

// The choice a switch of that identifier stands for.
int ChoiceOf(const CString& identifier)
{
  if (identifier == CDSRReverseSwitch::StaticIdentifier())
    return CSwitchesDlg::kChoiceSerial;
  if (identifier == CI2CReverseSwitch::StaticIdentifier())
    return CSwitchesDlg::kChoiceI2C;
  return CSwitchesDlg::kChoiceNone;
}

CString IdentifierOf(int choice)
{
  if (choice == CSwitchesDlg::kChoiceSerial)
    return CDSRReverseSwitch::StaticIdentifier();
  if (choice == CSwitchesDlg::kChoiceI2C)
    return CI2CReverseSwitch::StaticIdentifier();
  return CNoReverseSwitch::StaticIdentifier();
}

} // namespace switches_page

using namespace switches_page;

BEGIN_MESSAGE_MAP(CSwitchesDlg, CRigvanePage)
  ON_BN_CLICKED(CSwitchesDlg::kNoSwitch, &CSwitchesDlg::OnChoiceClicked)
  ON_BN_CLICKED(CSwitchesDlg::kSerialSwitch, &CSwitchesDlg::OnChoiceClicked)
  ON_BN_CLICKED(CSwitchesDlg::kI2CSwitch, &CSwitchesDlg::OnChoiceClicked)
END_MESSAGE_MAP()

CSwitchesDlg::CSwitchesDlg() : CRigvanePage(IDD) {}

void CSwitchesDlg::DoDataExchange(CDataExchange* dx)
{
  CRigvanePage::DoDataExchange(dx);
  DDX_V21ComboControl(dx, kPort, m_port);
  DDX_Radio(dx, kNoSwitch, m_choice);
}

XMLReverseSwitch CSwitchesDlg::ReadRecord() const
{
  XMLReverseSwitch record;
  record.ComPort = 1;
  if (m_xml)
    m_xml->ExtractRecord(record, 0);
  return record;
}

BOOL CSwitchesDlg::OnInitDialog()
{
  CRigvanePage::OnInitDialog();
  gnss_page::SetLabels(*this, {{kNoSwitch, kNoReverseText}, {kPortLabel, kPortText}, {kSerialSwitch, kSerialText}});
  gnss_page::SetSheetTitle(*this, kTitle);
  m_record = ReadRecord();
  m_port.ResetContent();
  for (int n = 1; n <= kPorts; ++n)
    m_port.AddString(PortName(n), 0, static_cast<DWORD>(n));
  const bool listed = m_record.ComPort >= 1 && m_record.ComPort <= kPorts;
  m_port.SetCurSel(listed ? m_record.ComPort - 1 : 0);
  return TRUE;
}

BOOL CSwitchesDlg::OnSetActive()
{
  m_record = ReadRecord();
  const std::unique_ptr<CReverseSwitch> current(CMachineFactory::Instance()->CreateReverseSwitch(m_xml));
  m_choice = current ? ChoiceOf(current->Identifier()) : kChoiceNone;
  UpdateData(FALSE);
  ApplyEnableRule();
  return CRigvanePage::OnSetActive();
}

void CSwitchesDlg::OnChoiceClicked()
{
  UpdateData(TRUE);
  ApplyEnableRule();
}

void CSwitchesDlg::ApplyEnableRule()
{
  const BOOL serial = m_choice == kChoiceSerial ? TRUE : FALSE;
  if (CWnd* label = GetDlgItem(kPortLabel))
    label->EnableWindow(serial);
  m_port.EnableWindow(serial);
}

BOOL CSwitchesDlg::OnKillActive()
{
  m_record = ReadRecord();
  UpdateData(TRUE);
  m_record.Type = IdentifierOf(m_choice);
  if (m_choice == kChoiceSerial)
    m_record.ComPort = static_cast<int>(m_port.GetCurSelItemData());
  if (m_xml && !m_xml->ModifyRecord(m_record, false, 0)) {
    m_xml->RemoveRecord(m_record, 0);
    m_xml->CreateRecord(m_record);
  }
  return CRigvanePage::OnKillActive();
}

UINT CSwitchesDlg::PortRefusal(int port) const
{
  for (int index = 0; m_xml; ++index) {
    XMLPositionSensor sensor;
    if (!m_xml->ExtractRecord(sensor, index))
      break;
    XMLGPS gps;
    gps.Name = sensor.Name;
    gps.Type = sensor.Type;
    // A sensor without a radio keeps these, which match no port.
    gps.Radio.ComPortNum = 0;
    gps.Radio.UDPComPortNum = -1;
    m_xml->ExtractRecord(gps, 0);
    if (port == gps.Radio.UDPComPortNum)
      return kSameAsRadioPort;
    if (port == gps.Radio.ComPortNum)
      return kPortInUse;
    if (!PortOpens(port))
      return kPortNotFound;
  }
  return 0;
}

LRESULT CSwitchesDlg::OnWizardNext()
{
  UpdateData(TRUE);
  if (m_choice == kChoiceSerial) {
    const UINT refusal = PortRefusal(static_cast<int>(m_port.GetCurSelItemData()));
    if (refusal != 0) {
      V21MessageBoxB(0, refusal, MB_ICONSTOP, this);
      return -1;
    }
  }
  return CRigvanePage::OnWizardNext();
}

// CMachineFactory: the reverse switch a machine file names, and the radio page's defaults and
// radio list.
#include "dovrel/gnss/AntennaFactory.h"
#include "dovrel/gnss/GNSSAntenna.h"
#include "dovrel/propulsion/DSRReverseSwitch.h"
#include "dovrel/radio/GNSSRadio.h"
#include "dovrel/radio/RadioFactory.h"
#include "pemrin/XMLMachineFile.h"
#include "rigvane/machine/MachineFactory.h"
#include "rigvane/machine/NoReverseSwitch.h"
#include "rigvane/machine/ReverseSwitches.h"

#include <memory>

namespace {

// Constructs the switch on the file, or on a temporary new document when none is given.
template <class Switch> CReverseSwitch* CreateSwitch(CXMLMachineFile* file)
{
  if (file)
    return new Switch(*file);
  CXMLMachineFile temporary;
  temporary.NewDocument();
  return new Switch(temporary);
}

} // namespace

void CMachineFactory::RegisterReverseSwitches()
{
  RegisterReverseSwitch(CDSRReverseSwitch::StaticIdentifier(), &CreateSwitch<CDSRReverseSwitch>);
  RegisterReverseSwitch(CI2CReverseSwitch::StaticIdentifier(), &CreateSwitch<CI2CReverseSwitch>);
  RegisterReverseSwitch(CNoReverseSwitch::StaticIdentifier(), &CreateSwitch<CNoReverseSwitch>);
  m_defaultReverseSwitch = CNoReverseSwitch::StaticIdentifier();
}

void CMachineFactory::RegisterReverseSwitch(const CString& identifier, ReverseSwitchCreator creator)
{
  if (creator)
    m_reverseSwitches[identifier] = creator;
}

CReverseSwitch* CMachineFactory::CreateReverseSwitch(CXMLMachineFile* file)
{
  CString identifier = m_defaultReverseSwitch;
  XMLReverseSwitch record;
  record.ComPort = 1;
  if (file && file->ExtractRecord(record, 0))
    identifier = record.Type;
  const auto found = m_reverseSwitches.find(identifier);
  if (found == m_reverseSwitches.end())
    return CreateSwitch<CNoReverseSwitch>(file);
  return found->second(file);
}

void CMachineFactory::RadioDefaults(XMLGNSSRadio& radio)
{
  const std::unique_ptr<CGNSSRadio> defaults(CRadioFactory::Instance()->CreateRadio(radio.RadioType));
  if (!defaults)
    return;
  radio.BaseStationIndex = static_cast<short>(defaults->BaseStationIndex());
  radio.BaudRate = defaults->GNSSBaudRate();
  radio.ComPortNum = defaults->GNSSPort();
  radio.CorrectionType = defaults->CorrectionTypeIdentifier();
  radio.MultiBaseTransition = 0.0;
  radio.UDPPort = 0;
  radio.UDPComPortNum = 0;
}

void CMachineFactory::PopulateRadioCombo(VU21ComboBox& box, const std::vector<CString>& antennas,
                                         XMLGNSSRadio& radio)
{
  std::vector<std::unique_ptr<CGNSSAntenna>> owned;
  for (const CString& identifier : antennas)
    owned.emplace_back(CAntennaFactory::Instance()->CreateAntenna(std::wstring(identifier.GetString())));
  // The first two entries always exist: a missing antenna is passed as null.
  CGNSSAntenna* primary = owned.size() > 0 ? owned[0].get() : nullptr;
  CGNSSAntenna* secondary = owned.size() > 1 ? owned[1].get() : nullptr;
  CRadioFactory::Instance()->PopulateCombo(box, primary, secondary, radio);
}

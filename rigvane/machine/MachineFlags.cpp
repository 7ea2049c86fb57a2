// CMachineFlags: the capability record of one machine type, asked of a prototype machine.
#include "rigvane/machine/Machine.h"
#include "rigvane/machine/MachineFactory.h"

namespace {

using MountQuestion = bool (CMachine::*)(const CString&);

// The mount-point questions in the order of the configuration's location sets (see the
// header's table).
constexpr MountQuestion kMountQuestions[17] = {
    &CMachine::SensorMidMountOK,
    &CMachine::SensorMachineBodyOK,
    &CMachine::SensorLeftMountOK,
    &CMachine::SensorRightMountOK,
    &CMachine::SensorLeftAndRightMountOK,
    &CMachine::SensorTopOfPoleOK,
    &CMachine::SensorOnCabOK,
    &CMachine::SensorMoldOK,
    &CMachine::SensorLeftOK,
    &CMachine::SensorCurberMountOK,
    &CMachine::SensorDualOK,
    &CMachine::SensorDualScraperOK,
    &CMachine::SensorBoomOK,
    &CMachine::SensorBodyAndBoomOK,
    &CMachine::SensorBodyMastlessMountOK,
    &CMachine::SensorBodyFrontAndRearMountOK,
    &CMachine::SensorBodyLeftAndRightMountOK,
};

void AskPositioning(CMachine& machine, MachineSensorConfiguration& c)
{
  c.gnss = machine.CanUseGPS();
  c.pzGPS = machine.CanUsepzGPS();
  c.sbas = machine.CanUseAugmentedGPS();
  c.genericNMEA = machine.CanUseGenericNMEAGPS();
  c.builtInGNSS = machine.CanUseBuiltInGPSSensor();
  c.codeDifferential = machine.CanUseCodeDifferentialGPS();
  c.totalStation = machine.CanUsePrism();
  c.reserved = machine.CanUseHobrisk();
  c.dualAntenna = machine.CanUseGPSAux();
  c.pzGPSAndLPS = machine.CanUsepzGPSAndLPS();
  c.LPSAndGPS = machine.CanUseLPSAndGPS();
  c.pzGPSAndGPS = machine.CanUsepzGPSAndGPS();
  c.quolvern = machine.CanUseQuolvern();
  c.prismAndHobrisk = machine.CanUsePrismAndHobrisk();
}

// The "All" record's answers. Code differential and prism with Hobrisk are left out: the
// record stands for an unregistered type, which offers what every plain machine offers.
void AllPositioning(MachineSensorConfiguration& c)
{
  c.gnss = c.pzGPS = c.sbas = c.genericNMEA = c.builtInGNSS = 1;
  c.codeDifferential = 0;
  c.totalStation = c.reserved = c.dualAntenna = 1;
  c.pzGPSAndLPS = false;
  c.LPSAndGPS = c.pzGPSAndGPS = c.quolvern = true;
  c.prismAndHobrisk = false;
}

} // namespace

CMachineFlags::CMachineFlags(CMachine* machine, const std::vector<CString>& sensorIdentifiers)
{
  if (!machine) {
    identifier = L"All";
    AllPositioning(sensors);
    for (const CString& sensor : sensorIdentifiers)
      for (std::set<CString>& set : sensors.locations)
        set.insert(sensor);
    return;
  }
  identifier = machine->Identifier();
  stringId = machine->StringID();
  platformOK = machine->PlatformOK();
  isAgMachine = machine->IsAgMachine();
  showInMachineList = machine->ShowInMachineList();
  AskPositioning(*machine, sensors);
  for (const CString& sensor : sensorIdentifiers)
    for (int i = 0; i < 17; ++i)
      if ((machine->*kMountQuestions[i])(sensor))
        sensors.locations[i].insert(sensor);
}

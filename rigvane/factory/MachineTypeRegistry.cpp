// The machine classes the factory registers itself, and the creators that name a class: kept
// apart from the factory's own code, which the machine base uses, because they include the
// machine families above it.
#include "rigvane/machine/MachineFactory.h"

#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "pemrin/machinefile/XMLSensorRecords.h"
#include "rigvane/compactors/AsphaltCompactor.h"
#include "rigvane/compactors/BridgeDeck.h"
#include "rigvane/compactors/Compactor.h"
#include "rigvane/curbers/Curber.h"
#include "rigvane/dozers/BullDozer.h"
#include "rigvane/drills/DrillMachine.h"
#include "rigvane/dozers/MastlessDozer.h"
#include "rigvane/dozers/VodozoriDozer.h"
#include "rigvane/excavators/Excavator.h"
#include "rigvane/graders/MiningDozer.h"
#include "rigvane/haul/DumpTruck.h"
#include "rigvane/haul/ElevatingScraper.h"
#include "rigvane/haul/LightTruck.h"
#include "rigvane/graders/MiningGrader.h"
#include "rigvane/graders/MotorGrader.h"
#include "rigvane/graders/ScraperMachine.h"
#include "rigvane/graders/SurfaceMiner.h"
#include "rigvane/graders/TowScraper.h"
#include "rigvane/machine/AgFormMachine.h"
#include "rigvane/machine/CustomMachine.h"
#include "rigvane/machine/DefaultMachine.h"
#include "rigvane/pavers/AsphaltPaver.h"
#include "rigvane/pavers/ConcreteScreedMachine.h"
#include "rigvane/pavers/ConcretePaver.h"
#include "rigvane/pavers/MillingMachine.h"
#include "rigvane/pavers/RotaryMixer.h"
#include "rigvane/pavers/Trimmer.h"
#include "rigvane/smallmachines/RangePole.h"
#include "rigvane/smallmachines/SkidSteer.h"
#include "rigvane/smallmachines/SnowGroomer.h"
#include "rigvane/smallmachines/WheelLoader.h"
#include "rigvane/trenchers/Trencher.h"

#include <memory>

template <class Machine>
CMachine* CMachineFactory::CreatePlain(const CString& name, CXMLMachineFile* file, bool bare)
{
  if (bare)
    return new Machine();
  if (!file) {
    const auto temporary = NewDocumentFile();
    return new Machine(name, *temporary);
  }
  return new Machine(name, *file);
}

template <class Machine> Machine* CMachineFactory::CreateDirect(const CString& name, CXMLMachineFile* file)
{
  std::unique_ptr<CXMLMachineFile> temporary;
  if (!file) {
    temporary = NewDocumentFile();
    file = temporary.get();
  }
  auto machine = std::make_unique<Machine>(name, *file);
  machine->UpdateParametersFromXML(*file);
  return machine.release();
}

void CMachineFactory::RegisterBuiltTypes()
{
  // The 32 machine classes in their registration order. A class that is not part of the build
  // yet has no creator here: its family registers the row with RegisterMachineType when it
  // lands (the dozer chooser for CBullDozer and CMastlessDozer, the excavator chooser for
  // CExcavator, the plain creator otherwise), and until then its files take the unregistered
  // path and become the default machine.
  const MachineCreator kRows[32] = {
      &CreatePlain<CDefaultMachine>,
      &CreatePlain<CRangePole>,
      &CreatePlain<CMotorGrader>,
      &CreatePlain<CLightTruck>,
      &CreateDozer, // CBullDozer (dozer chooser)
      &CreatePlain<CWheelLoader>,
      &CreatePlain<CRotaryMixer>,
      &CreatePlain<CDrillMachine>,
      &CreatePlain<CMiningDozer>,
      &CreatePlain<CMiningGrader>,
      &CreatePlain<CCustomMachine>,
      &CreatePlain<CScraperMachine>,
      &CreatePlain<CAgFormMachine>,
      &CreatePlain<CSurfaceMiner>,
      &CreatePlain<CAsphaltPaver>,
      &CreatePlain<CConcretePaver>,
      &CreatePlain<CCurber>,
      &CreatePlain<CTrimmer>,
      &CreatePlain<CSkidSteer>,
      &CreatePlain<CMillingMachine>,
      &CreatePlain<CBridgeDeck>,
      &CreatePlain<CSnowGroomer>,
      &CExcavator::CreateExcavatorFamily, // the excavator chooser
      &CreatePlain<CDumpTruck>,
      &CreatePlain<CTowScraper>,
      &CreatePlain<CElevatingScraper>,
      &CreatePlain<CCompactor>,
      &CreateDozer, // CMastlessDozer (dozer chooser; a prototype of its own below)
      &CreatePlain<CVodozoriDozer>,
      &CreatePlain<CConcreteScreedMachine>,
      &CreatePlain<CTrencher>,
      &CreatePlain<CAsphaltCompactor>,
  };
  // The dozer chooser makes a plain dozer when asked for a bare one: the mastless dozer's flags
  // come from a prototype of its own class.
  constexpr int kMastlessDozerRow = 27;
  for (int row = 0; row < 32; ++row)
    if (MachineCreator creator = kRows[row])
      RegisterMachineType(row == kMastlessDozerRow ? new CMastlessDozer() : creator(CString(), nullptr, true), creator);
}

CMachine* CMachineFactory::CreateDozer(const CString& name, CXMLMachineFile* file, bool bare)
{
  if (bare || !file)
    return CreatePlain<CBullDozer>(name, file, bare);
  // The maker's own blade sensing: named by the header's control type or sensor input, or by an
  // older file's "Blade Cross" record.
  XMLMachine header;
  header.Name = name;
  file->ExtractHeader(header, true);
  if (header.CurrentControlType == L"Komatsu" || header.CurrentSensorInput == L"Komatsu")
    return new CVodozoriDozer(name, *file);
  XMLSlopeSensor bladeCross;
  bladeCross.Name = L"Blade Cross";
  if (file->ExtractRecord(bladeCross, 0) && bladeCross.Type == L"Vodozori")
    return new CVodozoriDozer(name, *file);
  // A receiver on the body (one antenna, or two front and rear) means a dozer without a blade mast.
  if (header.CurrentMountPoint == L"Body" || header.CurrentMountPoint == L"Body Front and Rear")
    return new CMastlessDozer(name, *file);
  return CreatePlain<CBullDozer>(name, file, bare);
}

CRangePole* CMachineFactory::CreateRangePole(const CString& name, CXMLMachineFile* file)
{
  return CreateDirect<CRangePole>(name, file);
}

CAgFormMachine* CMachineFactory::CreateAgFormMachine(const CString& name, CXMLMachineFile* file)
{
  return CreateDirect<CAgFormMachine>(name, file);
}

// Fuzz target for stored machine objects: any bytes, as the site database would hand them over,
// either make a machine or make none; nothing else may happen (no crash, no exception out of the
// conversion, no leak). A machine that is made is a whole one: it answers its points of interest.
//
// Built by `make fuzz` (build-fuzz/bin/machineobject_fuzz); seeded with the objects in
// fuzz/seeds/machineobject/.
#include "nimbrel/MachineObjects.h"
#include "rigvane/machine/VirtualMachine.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::unique_ptr<CVirtualMachine> machine(Nimbrel::MachineFromStoredObject(bytes));
  if (machine) {
    std::vector<Nimbrel::cPointOfInterest> points;
    Nimbrel::AppendPointsOfInterest(*machine, points);
    for (const Nimbrel::cPointOfInterest& point : points)
      if (point.name.empty())
        __builtin_trap();
  }
  return 0;
}

// Fuzz target for another site client's host object: any bytes are read as the host object the
// site-client library stored for that client, and a virtual machine is made from them as the
// office does. Nothing may fault or hang, whatever the file holds; most inputs give no machine.
//
// Built with the other fuzz targets by `make fuzz` (clang, -DVELMORA_FUZZ=ON, folder build-fuzz);
//   build-fuzz/bin/hostobject_fuzz -max_total_time=600 corpus/
// with the corpus seeded from the files `VELMORA_FUZZ_SEEDS=corpus rigvane_tests` leaves in
// corpus/hostobject.
#include "rigvane/machine/VirtualMachine.h"
#include "rigvane/site/HostObjectFile.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::unique_ptr<CVirtualMachine> machine(host_object::MachineFromBytes(bytes));
  if (machine) {
    // What the office then asks of it: its identity and a site position.
    volatile bool known = machine->Identifier().GetLength() >= 0;
    (void)known;
  }
  return 0;
}

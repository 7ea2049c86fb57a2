// Reads arbitrary bytes as a machine file's radio record (type, port, rate, format, modem
// settings) and creates its radio through the catalogue, as a receiver loading its settings
// does: a radio always comes back, of the record's type when that is registered (the default
// type otherwise), with mount point names that stay inside their buffer, and equal records stay
// equal after a copy.
//
// Built with the other fuzz targets by `make fuzz` (build-fuzz/bin/radiorecord_fuzz), seeded
// with the records of the catalogue tests, which `VELMORA_FUZZ_SEEDS=corpus dovrel_tests`
// leaves in corpus/radiorecord.
#include "dovrel/radio/GNSSRadio.h"
#include "dovrel/radio/RadioFactory.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

struct Reader {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  std::uint8_t Byte() { return at < size ? data[at++] : 0; }
  int Int() { return static_cast<int>(static_cast<std::int8_t>(Byte())) * 257 + Byte(); }
  CString Text()
  {
    const std::size_t length = Byte() % 130;
    CString text;
    for (std::size_t i = 0; i < length && at < size; ++i)
      text += static_cast<wchar_t>(Byte() % 2 ? 'A' + Byte() % 26 : Byte());
    return text;
  }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  Reader in{data, size};
  XMLGNSSRadio record;
  const auto& catalogue = CRadioFactory::Instance()->Catalogue();
  const std::uint8_t pick = in.Byte();
  record.RadioType = pick < catalogue.size() ? catalogue[pick].identifier : in.Text();
  record.ComPortNum = in.Int();
  record.BaudRate = static_cast<DWORD>(in.Int()) * 100;
  record.CorrectionType = in.Text();
  record.BaseStationIndex = static_cast<short>(in.Int());
  record.GSMModemPIN = in.Text();
  record.IPModem.NTRIPUsername = in.Text();
  record.IPModem.NTRIPPassword = in.Text();
  record.IPModem.CurrentNTRIPMountPoint = in.Text();
  for (int n = in.Byte() % 4; n > 0; --n)
    record.IPModem.MountPoints.push_back({in.Text(), in.Int(), in.Byte() % 2 == 1, false});
  std::unique_ptr<CGNSSRadio> radio(CRadioFactory::Instance()->CreateRadio(record));
  if (!radio)
    __builtin_trap();
  bool registered = false;
  for (const auto& entry : catalogue)
    registered = registered || entry.identifier == record.RadioType;
  if (registered != (radio->Identifier() == record.RadioType))
    __builtin_trap();
  for (const CGPSNTRIPMountPoint& point : radio->IPModemData().MountPoints)
    if (std::memchr(point.Name, 0, 100) == nullptr)
      __builtin_trap();
  const XMLGNSSRadio copy = record;
  if (!RadioRecordsEqual(copy, record))
    __builtin_trap();
  return 0;
}

// Fuzz target for the readers of the site client's list files: any bytes, as a framed file of
// each version and as a bare body, are read record by record of every kind, and as the
// active-task record, without a fault, a read beyond the bytes, a string longer than its
// field's maximum or an allocation that a stored count alone asks for.
//
// Built by `make fuzz` as listfile_fuzz; seeded from the files the list-file tests leave with
// VELMORA_FUZZ_SEEDS (corpus/vesk-listfile).
#include "vesk/client/ListFiles.h"
#include "vesk/data/Tasks.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace qelv_vesk;
using namespace qelv_vesk::listfile;

namespace {

// Reads records of one kind until the reader fails or a hundred were read.
template <class Read> void ReadAll(const std::vector<std::uint8_t>& bytes, std::size_t offset, Read read)
{
  if (offset > bytes.size())
    return;
  Reader r(bytes.data() + offset, bytes.size() - offset);
  for (int i = 0; i < 100 && r.Ok(); ++i)
    read(r);
}

void ReadEveryKind(const std::vector<std::uint8_t>& bytes, std::size_t offset)
{
  ReadAll(bytes, offset, [](Reader& r) { (void)ReadClient(r); });
  ReadAll(bytes, offset, [](Reader& r) {
    std::uint32_t id = 0;
    std::wstring name;
    ReadNamed(r, id, name);
  });
  ReadAll(bytes, offset, [](Reader& r) { (void)ReadCamera(r); });
  ReadAll(bytes, offset, [](Reader& r) { (void)ReadMaterialFactor(r); });
  ReadAll(bytes, offset, [](Reader& r) { (void)ReadMachineSubType(r); });
  ReadAll(bytes, offset, [](Reader& r) { (void)ReadMachine(r); });
  if (offset <= bytes.size()) {
    Reader r(bytes.data() + offset, bytes.size() - offset);
    std::uint32_t id = 0;
    CVeskTaskDetail detail;
    if (ReadActiveTask(r, id, detail)) {
      // What was read is written back as the client would save it.
      Writer w;
      WriteActiveTask(w, id, &detail);
      (void)w.Framed(kActiveTaskVersion);
    }
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const std::vector<std::uint8_t> bytes(data, data + size);
  for (std::uint16_t version : {kClientVersion, kListVersion, kActiveSiteVersion, kActiveTaskVersion}) {
    Reader body(nullptr, 0);
    if (Reader::Unframe(bytes, version, body))
      ReadEveryKind(bytes, 6);
  }
  ReadEveryKind(bytes, 0);
  return 0;
}

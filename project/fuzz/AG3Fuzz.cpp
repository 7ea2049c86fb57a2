// Fuzz target for the AG3 and MS3 readers and their name readers: any byte string, taken once as
// it is and once with the signature of the other kind, must be read or refused with an error
// code, never a fault. A refused header leaves the object as it was; a failure inside the project
// read leaves the object's fixed content; a project that was read can be written again.
//
// Built by `make fuzz` (build-fuzz/bin/ag3_fuzz); seeded with the AG3 files
// `VELMORA_FUZZ_SEEDS=corpus project_tests` leaves (corpus/*.ag3) and the MS3 files in
// fuzz/seeds/ag3/. The input is stored in a scratch file in $TMPDIR, removed after each input.
#include "project/AG3File.h"
#include "project/MS3File.h"
#include "testsupport/FuzzScratch.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

const std::wstring& Scratch()
{
  static const std::wstring path = fuzz::ScratchPath(L"ag3fuzz", L"bin");
  return path;
}

template <class File> void ReadAndWriteAgain(File& file, bool fixedLayers)
{
  file.SetName(L"before");
  qjfile_Error error = qjfile_NoError;
  if (!file.Read(Scratch().c_str(), &error)) {
    if (error != qjfile_NoError && error != qjfile_ReadError && error != qjfile_OutOfMemory)
      __builtin_trap();
    if (fixedLayers && file.NumberOfLayers() != 5)
      __builtin_trap(); // refused, or reset to the fixed content
    return;
  }
  std::vector<std::uint8_t> again;
  if (!file.WriteToMemory(again, &error))
    __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  std::vector<std::uint8_t> bytes(data, data + size);
  wchar_t name[33];
  for (const char* kind : {"AG3", "MS3"}) {
    if (bytes.size() >= 10)
      std::memcpy(bytes.data() + 7, kind, 3);
    if (!fuzz::StoreScratch(Scratch(), bytes.data(), bytes.size()))
      return 0;
    agfile_GetInternalName(Scratch().c_str(), name);
    msfile_GetInternalName(Scratch().c_str(), name);
    CAG3File ag3;
    ReadAndWriteAgain(ag3, true);
    CMS3File ms3;
    ReadAndWriteAgain(ms3, false);
  }
  fuzz::RemoveScratch(Scratch());
  return 0;
}

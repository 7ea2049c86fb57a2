// Fuzz target for the import library's DXF reader: any bytes, stored as a file, are read both
// ways: entity by entity (the end of the file arrives as FGETS_EXCEPTION) and by the background
// thread, which must end with its end callback or exactly one error. Never a fault or a hang.
//
// Built with -DVELMORA_FUZZ=ON; run as `dxffile_fuzz corpus/wendlo-dxffile/`, the corpus seeded
// by `VELMORA_FUZZ_SEEDS=corpus wendlo_tests --gtest_filter='DxfFile*'`.
#include "testsupport/FuzzScratch.h"
#include "wendlo/DxfFile.h"

#include <atomic>

namespace {

struct Outcome {
  std::atomic<int> ends{0};
  std::atomic<int> errors{0};
};

void OnCount(int, void*) {}
void OnError(dxffile_Error, void* user)
{
  ++static_cast<Outcome*>(user)->errors;
}
void OnEnd(void* user)
{
  ++static_cast<Outcome*>(user)->ends;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const std::wstring scratch = fuzz::WriteScratch(L"dxffilefuzz", L"dxf", data, size);
  if (scratch.empty())
    return 0;
  {
    CDxfFile file;
    dxffile_Error error = dxffile_Stopped;
    if (file.Open(scratch.c_str(), nullptr, &error) == 1) {
      file.StartLoad(&error, 0);
      try {
        for (int i = 0; i < 100000 && file.LoadNextEntity(); ++i) {
          dxf_text record{};
          file.GetEntity(file.EntityType(), &record, nullptr, nullptr);
        }
      } catch (const FGETS_EXCEPTION&) {
      }
    }
  }
  {
    Outcome outcome;
    CDxfFile file;
    dxffile_Error error = dxffile_Stopped;
    if (file.Open(scratch.c_str(), nullptr, &error, &OnCount, &OnError, &OnEnd, &outcome) == 1 &&
        file.StartLoading() == 1) {
      file.Close(); // waits for the thread's own end or stops it
      if (outcome.ends + outcome.errors != 1)
        __builtin_trap();
    }
  }
  fuzz::RemoveScratch(scratch);
  return 0;
}

// Fuzz target for the Carlson road reader: the bytes, cut at their first two zero bytes into a
// ".CL", a ".PRO" and a cross-section file, are read by the road importer into interchange data,
// the first two as a whole road and the third as cross sections alone. Every input must end in a
// result (never a fault or a hang), and the data must be destroyed cleanly.
//
// Built with -DVELMORA_FUZZ=ON; run as `carlsonroad_fuzz corpus/`, seeded with the files the
// tests leave under corpus/ravenda-carlson/ joined by zero bytes.
#include "ravenda/fuzz/ImportFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  static const wchar_t* const kExtensions[3] = {L"CL", L"PRO", L"sct"};
  return fuzz::FuzzRoad(data, size, L"carlsonroadfuzz", kExtensions, IMPORT_CARLSON_ROAD,
                        {IER_OK, IER_INCORRECT_FORMAT, IER_FILE_OPEN_FAILED});
}

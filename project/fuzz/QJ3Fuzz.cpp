// Fuzz target for the QJ3 reader and the header reader of the quick readers: any byte string must be
// read or refused with an error code, never a fault; a project that was read must be consistent
// enough to be written again.
//
// Built by `make fuzz` (build-fuzz/bin/qj3_fuzz) and run by scripts/fuzz-campaign, seeded with the
// QJ3 files `VELMORA_FUZZ_SEEDS=corpus project_tests` leaves (corpus/*.qj3), and with the files
// the in-box tests of `velmora_sitechat_tests` lay in the in-box (corpus/inbox-*.qj3: a machine's
// points, the same calibrated, control points alone, a file whose header does not read), since
// the in-box reads other clients' files only through these two readers.
#include "project/QJ3File.h"
#include "project/QJ3FileFormat.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  {
    designfile::MemorySource in(data, size);
    qj3def_FileHeader header;
    if (qj3def_DecodeHeader(in, "Halvex QJ3", header) && header.directory.size() > qj3def_DirectoryCapacity)
      __builtin_trap();
  }
  CQJ3File file;
  qjfile_Error error = qjfile_NoError;
  if (!file.ReadFromMemory(data, size, &error)) {
    if (error != qjfile_ReadError && error != qjfile_OutOfMemory)
      __builtin_trap();
    if (file.NumberOfLayers() != 0)
      __builtin_trap(); // a failed read leaves the project empty
    return 0;
  }
  for (std::uint16_t layer = 0; layer < file.NumberOfLayers(); ++layer)
    for (std::uint32_t k = 0; k < file.NumberOfPoints(layer, 1); ++k)
      file.PointDescription(layer, k);
  // The surfaces read: their extents and the current ones.
  SPlaneExtents extents;
  file.GetVisibleExtents(extents, 0xFFFFFFFF);
  file.MinEasting(qjfile_AllLayers);
  file.MaxNorthing(qjfile_AllLayers);
  file.CurrentTin();
  file.CurrentGround();
  // The polyline index and the length totals a read leaves for their first use.
  file.EnsureLinework();
  std::vector<std::uint8_t> again;
  if (!file.WriteToMemory(again, &error))
    __builtin_trap();
  return 0;
}

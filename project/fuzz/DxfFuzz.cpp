// Fuzz target for the drawing reader: any byte string must be read or refused with a status,
// never a fault. A drawing that was read is turned into a project (layers, points, polylines,
// labels and TINs built from its faces); that project written as R12 DXF must read back.
//
// Built with the other fuzz targets by `make fuzz` (clang, -DVELMORA_FUZZ=ON, folder build-fuzz);
// seeded from the drawings the tests write:
//   VELMORA_FUZZ_SEEDS=corpus build/bin/platform_farthen_tests
//   build-fuzz/bin/dxf_fuzz -max_total_time=300 corpus/dxf
#include "platform/farthen/DxfDrawing.h"
#include "platform/farthen/DxfReader.h"
#include "platform/farthen/DxfWriter.h"
#include "project/AutocadFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  farthen::DxfLimits limits;
  limits.maxEntities = 20000; // keeps each run short; the bounds themselves are tested
  const farthen::DxfReader reader(limits);
  farthen::DxfDrawing drawing;
  const farthen::DxfReadResult result =
      reader.Read(reinterpret_cast<const char*>(data), size, farthen::kReadAll, drawing);
  if (!result.ok()) {
    if (!drawing.layers.empty() || !drawing.points.empty() || !drawing.polylines.empty() ||
        result.message.empty())
      __builtin_trap();
    return 0;
  }
  CAutocadFile file(0.3048);
  if (!file.Fill(drawing, autocad_ReadPoints | autocad_ReadFaces | autocad_ReadLinework | autocad_ReadLabels))
    return 0;
  farthen::DxfDrawing out;
  file.Collect(file, autocad_WriteProject, out);
  const std::string text = farthen::DxfWriter::Write(out);
  farthen::DxfDrawing back;
  if (!reader.Read(text.data(), text.size(), farthen::kReadAll, back).ok())
    __builtin_trap(); // what the writer writes, the reader reads
  return 0;
}

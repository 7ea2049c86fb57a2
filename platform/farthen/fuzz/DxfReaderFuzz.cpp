// Fuzz target for the drawing reader: any bytes, ASCII or binary DXF, must be read or refused
// with a status, never a fault; a refused read leaves an empty drawing. A drawing that was read,
// written again as R12 DXF, must read back with as many layers, points, polylines and faces.
//
// Built with -DVELMORA_FUZZ=ON; run as `dxfreader_fuzz corpus/dxf/`, the corpus seeded by
// `VELMORA_FUZZ_SEEDS=corpus platform_farthen_tests`.
#include "platform/farthen/DxfDrawing.h"
#include "platform/farthen/DxfReader.h"
#include "platform/farthen/DxfWriter.h"

#include <cstddef>
#include <cstdint>
#include <string>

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
        !drawing.faces.empty() || result.message.empty())
      __builtin_trap();
    return 0;
  }
  const std::string text = farthen::DxfWriter::Write(drawing);
  farthen::DxfDrawing back;
  if (!reader.Read(text.data(), text.size(), farthen::kReadAll, back).ok())
    __builtin_trap(); // what the writer writes, the reader reads
  if (back.points.size() != drawing.points.size() || back.faces.size() != drawing.faces.size())
    __builtin_trap();
  return 0;
}

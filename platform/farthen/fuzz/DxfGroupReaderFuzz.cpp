// Fuzz target for the DXF tokenizer: any bytes, ASCII or binary DXF, are split into groups from
// memory and from a file read through the bounded buffer (with a short line limit and so many
// refills). Both must give the same groups and end the same way, never fault or hang.
//
// Built with -DVELMORA_FUZZ=ON; run as `dxfgroupreader_fuzz corpus/dxf_group_reader/`, the
// corpus seeded by `VELMORA_FUZZ_SEEDS=corpus platform_farthen_tests`. The file is a scratch file
// in $TMPDIR, removed after each input.
#include "platform/farthen/DxfGroupReader.h"
#include "testsupport/FuzzScratch.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

struct Seen {
  int code;
  bool valid;
  farthen::DxfValueKind kind;
  std::string text;
  double real;
  long long integer;
};

farthen::DxfNext ReadAll(farthen::DxfGroupReader& reader, std::vector<Seen>& out)
{
  farthen::DxfGroup g;
  farthen::DxfNext next;
  while ((next = reader.Next(g)) == farthen::DxfNext::Group) {
    if (reader.Size() && reader.Offset() > reader.Size())
      __builtin_trap();
    out.push_back(Seen{g.code, g.codeValid, g.kind, std::string(g.text), g.real, g.integer});
  }
  return next;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  constexpr std::size_t kLine = 64;
  std::vector<Seen> fromMemory, fromFile;
  farthen::DxfGroupReader memory(kLine);
  memory.OpenMemory(reinterpret_cast<const char*>(data), size);
  const farthen::DxfNext endMemory = ReadAll(memory, fromMemory);

  farthen::DxfNext endFile;
  {
    const fuzz::ScratchFile scratch(L"dxfgroupreaderfuzz", L"dxf", data, size);
    if (!scratch.Written())
      return 0;
    farthen::DxfGroupReader file(kLine);
    if (!file.Open(scratch.Path().c_str()))
      __builtin_trap();
    endFile = ReadAll(file, fromFile);
  }

  if (endMemory != endFile || fromMemory.size() != fromFile.size())
    __builtin_trap();
  for (std::size_t i = 0; i < fromMemory.size(); ++i) {
    const Seen& a = fromMemory[i];
    const Seen& b = fromFile[i];
    if (a.code != b.code || a.valid != b.valid || a.kind != b.kind || a.text != b.text || a.integer != b.integer ||
        std::memcmp(&a.real, &b.real, sizeof a.real) != 0)
      __builtin_trap();
  }
  return 0;
}

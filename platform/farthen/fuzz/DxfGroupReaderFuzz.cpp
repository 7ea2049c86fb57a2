// Fuzz target for the DXF tokenizer: any bytes, ASCII or binary DXF, are split into groups from
// memory and from a file read through the bounded buffer (with a short line limit and so many
// refills). Both must give the same groups and end the same way, never fault or hang.
//
// Built with -DVELMORA_FUZZ=ON; run as `dxfgroupreader_fuzz corpus/dxf_group_reader/`, the
// corpus seeded by `VELMORA_FUZZ_SEEDS=corpus platform_farthen_tests`.
#include "platform/farthen/DxfGroupReader.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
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

  const std::string path = "/tmp/dxf_group_reader_fuzz_" + std::to_string(::getpid()) + ".dxf";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f)
    return 0;
  if (size)
    std::fwrite(data, 1, size, f);
  std::fclose(f);
  farthen::DxfGroupReader file(kLine);
  const std::wstring wide(path.begin(), path.end());
  if (!file.Open(wide.c_str()))
    __builtin_trap();
  const farthen::DxfNext endFile = ReadAll(file, fromFile);
  ::unlink(path.c_str());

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

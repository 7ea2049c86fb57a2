// Data type specifications from the network and the field search over them: any text, any field
// name, any record must give loaders that read and write inside the record, or the documented
// exceptions (type not supported, array out of range, record too short, JSON type errors).
// Input: the data-type description, a zero byte, a field name, a zero byte, the record bytes.
//
// Seeds: `VELMORA_FUZZ_SEEDS=corpus runtime_client_tests` leaves corpus/datatypespec_fuzz.
#include "runtime_client/DataTypeSpec.h"
#include "runtime_client/fuzz/FuzzClient.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

template <class T>
void Exercise(const McLib::DataTypeSpec& spec, const std::string& name, McLib::Record& record,
              std::int64_t start)
{
  rcfuzz::Documented([&] {
    const auto loader = McLib::CreateDataFieldLoader<T>(spec, name, start);
    if (!loader)
      return;
    for (int index : {0, 1, 3, -1}) {
      rcfuzz::Documented([&] {
        const T value = loader->Get(record, index);
        loader->Set(record, value, index);
      });
    }
  });
}

std::string Part(const std::uint8_t*& data, std::size_t& size)
{
  std::size_t n = 0;
  while (n < size && data[n] != 0)
    ++n;
  std::string part(reinterpret_cast<const char*>(data), n);
  const std::size_t used = n < size ? n + 1 : n;
  data += used;
  size -= used;
  return part;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const std::string text = Part(data, size);
  const std::string name = Part(data, size);
  McLib::Record record(data, data + size);
  McLib::DataTypeSpec spec;
  if (!spec.Load(text))
    return 0;
  rcfuzz::Documented([&] { spec.RecordSize(); });
  rcfuzz::Documented([&] { spec.RecordSize(name, static_cast<std::int64_t>(record.size())); });
  for (const std::int64_t start : {0, 6}) {
    Exercise<int>(spec, name, record, start);
    Exercise<double>(spec, name, record, start);
    Exercise<unsigned long long>(spec, name, record, start);
    Exercise<signed char>(spec, name, record, start);
    Exercise<bool>(spec, name, record, start);
    Exercise<std::string>(spec, name, record, start);
  }
  return 0;
}

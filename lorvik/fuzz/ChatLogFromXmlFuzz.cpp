// Any bytes through the class factory's reader, then what was read written again and, for a
// whole log, synchronised: only the runtime's exceptions may come out. Seeded from the log
// `VELMORA_FUZZ_SEEDS=corpus lorvik_tests` leaves in corpus/lorvik-chatlog.
#include "lorvik/ChatLog.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  using namespace Lorvik;
  try {
    CSmartPtr<CXmlObjectBase> object =
        CClassFactory::FromXmlStream(std::string_view(reinterpret_cast<const char*>(data), size));
    object->ToXmlStream();
    if (CSmartPtr<CChatLog> log = SmartCast<CChatLog>(object.get()))
      log->SyncToLog();
  } catch (const xmlbind::CLtException&) {
  }
  return 0;
}

// Component descriptions from the network: an "all_components" reply (and the same text as one
// component's description) must update the factory's proxies and their ports, and their
// properties and statuses must read back, or give the documented exceptions.
//
// Seeds: the replies in fuzz/seeds/componentupdate/, and the replies of the wrong shape
// `VELMORA_FUZZ_SEEDS=corpus runtime_client_tests` leaves in corpus/runtimereplies_fuzz.
#include "runtime_client/ComponentFactory.h"
#include "runtime_client/Json.h"
#include "runtime_client/fuzz/FuzzClient.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const std::string text(reinterpret_cast<const char*>(data), size);
  rcfuzz::FuzzClient client(text);
  McLib::ComponentFactory factory(&client);
  auto existing = factory.GetComponent("mainGps");
  rcfuzz::Documented([&] { factory.Refresh(); });
  rcfuzz::Documented([&] { factory.RefreshStatuses(); });
  rcfuzz::Documented([&] { factory.RefreshStates(); });
  rcfuzz::Documented([&] { factory.ComponentTypes(); });
  rcfuzz::Documented([&] { factory.ComponentTypesByOutputPort("Position"); });
  for (const McLib::ComponentInfo& info : factory.AvailableComponents()) {
    auto c = factory.GetComponent(info.name);
    rcfuzz::Documented([&] { c->GetPropertyValue("connection/baud"); });
    rcfuzz::Documented([&] { c->GetPropertyOrDefault<int>("system/suid", 0); });
    rcfuzz::Documented([&] { McLib::ComponentDevices devices(c); });
  }
  rcfuzz::Documented([&] { existing->Load(); });
  rcfuzz::Documented([&] { existing->RefreshStatus(); });
  rcfuzz::Documented([&] { existing->Start(); });
  Json::Value result;
  rcfuzz::Documented([&] { existing->CallOperationWithResult("getAlmanac", Json::Value(), result); });
  return 0;
}

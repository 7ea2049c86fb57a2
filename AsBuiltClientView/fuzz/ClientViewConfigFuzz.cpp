// Reads arbitrary bytes as "ClientViewConfig.dat": a damaged file must leave the client view as it
// was (or take a whole file), with no exception leaving the reading and no allocation following a
// length or count the file cannot hold.
//
// Built by `make fuzz` (build-fuzz/bin/clientviewconfig_fuzz), seeded with the files
// `VELMORA_FUZZ_SEEDS=corpus asbuilt_client_view_tests` leaves in corpus/asbuiltview-config.
#include "AsBuiltClientView/ClientView.h"
#include "AsBuiltCore/Initialize.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  static const bool initialized = (asbuilt_core::Initialize(), true);
  (void)initialized;
  static boost::asio::io_context worker;
  // Made once: a view writes its file when destroyed, and this one has no folder to write to.
  static auto* view = new asbuilt_client_view::ClientView(worker, L"/nonexistent-client-view-folder/", nullptr);
  std::string failure;
  view->ParseConfig(std::string_view(reinterpret_cast<const char*>(data), size), failure);
  view->projects.clear();
  view->config = Json::Value();
  return 0;
}

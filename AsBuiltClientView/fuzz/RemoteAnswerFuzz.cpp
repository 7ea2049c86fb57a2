// Reads arbitrary bytes as the answer message of each as-built procedure: the site configuration,
// the site's layer list, a layer configuration and a session. A hostile answer may only fail with
// the stream exception or a standard exception; no length or count may be taken as an amount to
// allocate beyond what the message holds.
//
// Built by `make fuzz` (build-fuzz/bin/remoteanswer_fuzz), seeded with the answers
// `VELMORA_FUZZ_SEEDS=corpus asbuilt_client_view_tests` leaves in corpus/asbuiltview-answer.
#include "AsBuiltClientView/RemoteProcedures.h"
#include "AsBuiltCore/Initialize.h"
#include "AsBuiltCore/LayerConfig.h"
#include "AsBuiltCore/SiteConfig.h"
#include "RPC/StreamBufferMessage.h"

#include <cstddef>
#include <cstdint>
#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  static const bool initialized = (asbuilt_core::Initialize(), true);
  (void)initialized;
  serial::MessageList answer;
  {
    serial::StreamBufferWriteMessage<unsigned char> writer(answer);
    writer.Write(data, size);
  }
  using namespace asbuilt_client_view::remote;
  try {
    ReadSiteConfig(answer);
  } catch (const std::exception&) {
  }
  try {
    ReadSiteLayers(answer);
  } catch (const std::exception&) {
  }
  try {
    ReadLayerConfig(answer);
  } catch (const std::exception&) {
  }
  try {
    ReadSessionAnswer(answer);
  } catch (const std::exception&) {
  }
  return 0;
}

/*
 * Feeds correction bytes from a runtime component's output port into a GNSS receiver. StartFeed
 * runs the caller's open step, which through Open binds the component and connects the port
 * handler, and then remembers the receiver. From then on a port update runs Forward on another
 * thread, and the atomic receiver pointer is the one member both threads use.
 */
#include "dovrel/radio/McRadioLink.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/mc/DeploymentManager.h"
#include "dovrel/radio/GNSSRadio.h"
#include "dovrel/radio/RadioReceiverCalls.h"
#include "runtime_client/Component.h"

#include <json/value.h>

#include <array>
#include <cstdint>

namespace mc {

namespace {
const char* const kCorrectionsPort = "correctionsOutput";
}

RadioComponentLink::RadioComponentLink(std::string componentName) : m_name(std::move(componentName)) {}

RadioComponentLink::~RadioComponentLink()
{
  // Disconnecting first keeps new updates from entering the handler while Close waits for one that
  // is already running.
  m_connection.disconnect();
  m_handler.Close();
}

DeploymentManager& RadioComponentLink::Manager()
{
  if (!m_manager)
    m_manager = &DeploymentManager::Instance();
  return *m_manager;
}

bool RadioComponentLink::Connect()
{
  if (!m_component)
    m_component = Manager().GetComponent(m_name);
  // The binding is kept once found, but the state is read on each call, so a bound component that
  // has stopped gives false.
  return m_component && m_component->State() == McLib::ComponentState::Running;
}

bool RadioComponentLink::Ask(const char* operation, Json::Value& reply)
{
  return m_component && m_component->CallOperationWithResult(operation, Json::Value(Json::objectValue), reply);
}

bool RadioComponentLink::Open(const std::function<bool()>& refresh)
{
  if (!Connect())
    return false;
  refresh();
  return ListenToCorrections();
}

bool RadioComponentLink::ListenToCorrections()
{
  if (!m_component)
    return false;
  McLib::OutputPort* port = m_component->OutputPort(kCorrectionsPort);
  // The port goes into the handler itself, so the port-data thread reads no member but the
  // receiver.
  m_connection = port->ConnectUpdated(m_handler.Wrap([this, port] { Forward(*port); }));
  Manager().EnableDataStream(m_name, kCorrectionsPort, 1);
  return true;
}

bool RadioComponentLink::StartFeed(const CGNSSRadio& radio, CGPS* receiver, bool& link,
                                   const std::function<bool()>& open)
{
  if (!receiver)
    return false;
  link = true;
  if (!open())
    return false;
  // Stored only after `open` succeeded; on a first start, records arriving in between meet a null
  // receiver in Forward and are dropped. It stays stored even when enabling the tunnel fails.
  m_receiver.store(receiver);
  return radio_receiver::EnableCorrectionDataTunnelling(*receiver, radio.GNSSPort(), radio.GNSSBaudRate(),
                                                        static_cast<int>(radio.CorrectionType()))
      .Succeeded();
}

void RadioComponentLink::Forward(McLib::OutputPort& port)
{
  if (!port.HasData())
    return;
  std::array<std::uint8_t, kCorrectionBufferSize> buffer{};
  const int length = port.GetField<int>("corr_data_length");
  // Checked before the copy, since the length comes from the record itself: 640 bytes just fit,
  // 641 drop the whole record.
  if (length < 1 || length > kCorrectionBufferSize)
    return;
  for (int i = 0; i < length; ++i)
    buffer[static_cast<std::size_t>(i)] = port.GetField<unsigned char>("corr_data", i);
  CGPS* receiver = m_receiver.load();
  if (!receiver)
    return;
  radio_receiver::SendCorrectionDataThroughTunnel(*receiver, buffer.data(), length);
  CGPS* auxiliary = receiver->GetAuxiliaryGPS();
  if (auxiliary && auxiliary->IsSharingCorrectionsWithPrimaryGPS())
    radio_receiver::SendCorrectionDataThroughTunnel(*auxiliary, buffer.data(), length);
}

} // namespace mc

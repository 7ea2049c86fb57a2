/*
 * Binds one runtime component's ports, connects guarded handlers to them and copies port records
 * into value records. Open builds on Bind and then connects the handlers; Disconnect shuts them
 * out again, and both change the closed flag under the call lock that a running handler shares.
 * The attitude and position readers start from ReadSensorData, and the Dravik and LPS readers add
 * the metadata port's fields. Fields are read through FieldOf inside ReadOneRecord; texts,
 * validity and triples are derived afterwards from the copied values.
 */
#include "dovrel/mc/Sensor.h"

#include "dovrel/mc/DeploymentManager.h"
#include "runtime_client/Component.h"
#include "runtime_client/DataPorts.h"

#include <json/value.h>

#include <exception>

namespace mc {

namespace {

// Reads a port's fields with `read` (each field read takes the port's lock by itself) until the
// record is the same before and after, so every field comes from one record even while the
// receiver thread stores new ones.
template <class Read> void ReadOneRecord(McLib::OutputPort& port, Read read)
{
  constexpr int kAttempts = 8;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const McLib::Record before = port.Data();
    // This may run several times, so the callback should only assign fields: if record A was there
    // before and B after, the next pass overwrites what this one took.
    read();
    if (port.Data() == before)
      return;
  }
}

// A field of the port's record, or T{} when the port cannot answer it: a layout from the network
// may hold the field as text where the sensor reads a number (or the other way round), and the
// port refuses such a read by throwing; the field then reads as missing, as one the layout lacks.
template <class T> T FieldOf(McLib::OutputPort& port, const char* name)
{
  try {
    return port.GetField<T>(name);
  } catch (const std::exception&) {
    // A refused double thus becomes 0.0 and not the record's unset value, since the readers assign
    // whatever comes back.
    return T{};
  }
}

void SetTriple(double (&triple)[3], double a, double b, double c)
{
  triple[0] = a;
  triple[1] = b;
  triple[2] = c;
}

const wchar_t* TrueFalse(bool value)
{
  return value ? L"true" : L"false";
}

} // namespace

std::wstring LPSErrorText(std::int32_t errorFlags)
{
  if (errorFlags == 0)
    return L"Good";
  // Both battery texts hang on the same bit, as the instrument reports a low and an empty
  // battery alike.
  static const std::pair<std::int32_t, const wchar_t*> texts[] = {
      {8, L"Batter Low "}, {2, L"Signal Off "}, {4, L"Bad Condition "}, {8, L"Battery Off "}, {1, L"Over Tilt "},
  };
  // Texts are joined in table order, each with its trailing space: flags 6 (2 + 4) give "Signal
  // Off Bad Condition ". A nonzero value with none of these bits, such as 16, gives an empty text.
  std::wstring text;
  for (const auto& [bit, name] : texts)
    if (errorFlags & bit)
      text += name;
  return text;
}

// Missing data outranks the status: without data even code 1 gives "Disconnected". Codes 8 to 63
// end in "Unknown".
std::wstring LPSTrackingText(bool hasData, std::int32_t trackingStatus)
{
  if (!hasData)
    return L"Disconnected";
  switch (trackingStatus) {
  case 0:
    return L"Standby";
  case 1:
    return L"Tracking";
  case 2:
    return L"Search";
  case 3:
    return L"Wait Prism";
  case 4:
    return L"Rotating for Search";
  case 5:
    return L"Rotating";
  case 6:
    return L"Auto collimating";
  case 7:
    return L"Prediction";
  case 64:
    return L"Wait Prism Gps";
  default:
    return L"Unknown";
  }
}

std::wstring DravikStateText(bool hasData, std::int32_t stateId)
{
  if (!hasData)
    return L"Disconnected";
  switch (stateId) {
  case -1:
    return L"Invalid";
  case 0:
    return L"Straight";
  case 1:
    return L"Circle";
  case 2:
    return L"";
  default:
    return L"Unknown";
  }
}

CSensor::CSensor(DeploymentManager* manager) : m_manager(manager) {}

CSensor::~CSensor()
{
  // Handlers are shut out while the component is still held; after an owner's own call this second
  // one changes nothing.
  Disconnect();
  m_component.reset();
}

std::function<void()> CSensor::Guarded(const std::function<void()>& handler)
{
  // The lambda holds its own shares of the lock and the flag, so a call that arrives after the
  // sensor is gone can still test them without touching the sensor. The shared lock lets the data
  // and metadata handlers run at the same time.
  return [lock = m_callLock, closed = m_closed, handler] {
    std::shared_lock<std::shared_mutex> hold(*lock);
    if (!*closed)
      handler();
  };
}

void CSensor::Disconnect()
{
  {
    // The exclusive lock waits for running handlers, which hold it shared. A handler must
    // therefore not call this itself, as its thread would wait for its own lock.
    std::unique_lock<std::shared_mutex> hold(*m_callLock);
    *m_closed = true;
  }
  // Disconnecting a signal does not wait for a call already under way, so the flag set above is
  // what stops a late one.
  m_metadataConnection.disconnect();
  m_dataConnection.disconnect();
}

DeploymentManager& CSensor::Manager() const
{
  return m_manager ? *m_manager : DeploymentManager::Instance();
}

bool CSensor::Bind(const std::string& component, const std::string& dataPrefix, const std::string& metadataPrefix)
{
  std::shared_ptr<McLib::Component> found = Manager().GetComponent(component);
  if (!found)
    return false;
  // Replaced only once the lookup succeeded, so a failed bind keeps the earlier component and
  // ports.
  m_component = std::move(found);
  m_dataPort = m_component->OutputPort(dataPrefix + "Output");
  Manager().EnableDataStream(component, dataPrefix + "Output", 1);
  if (!metadataPrefix.empty()) {
    m_metadataPort = m_component->OutputPort(metadataPrefix + "Output");
    Manager().EnableDataStream(component, metadataPrefix + "Output", 1);
  }
  return true;
}

bool CSensor::Open(const std::string& component, const std::string& dataPrefix, const std::string& metadataPrefix,
                   const std::function<void()>& dataHandler, const std::function<void()>& metadataHandler)
{
  if (!Bind(component, dataPrefix, metadataPrefix))
    return false;
  // The old connections go before the flag is cleared; otherwise handlers of an earlier Open could
  // run again beside the new ones.
  m_metadataConnection.disconnect();
  m_dataConnection.disconnect();
  {
    std::unique_lock<std::shared_mutex> hold(*m_callLock);
    *m_closed = false;
  }
  if (!metadataPrefix.empty() && m_metadataPort && metadataHandler)
    m_metadataConnection = m_metadataPort->ConnectUpdated(Guarded(metadataHandler));
  if (dataHandler)
    m_dataConnection = m_dataPort->ConnectUpdated(Guarded(dataHandler));
  return true;
}

bool CSensor::ComponentOnline() const
{
  if (!m_component || m_component->State() != McLib::ComponentState::Running)
    return false;
  const Json::Value status = m_component->GetStatus();
  if (!status.isObject())
    return false;
  // On a const value a missing key yields the null value instead of being inserted, and null fails
  // the bool test below.
  const Json::Value& online = status["online"];
  return online.isBool() ? online.asBool() : false;
}

bool CSensor::IsOnline() const
{
  return ComponentOnline();
}

CSensorData CSensor::ReadSensorData() const
{
  CSensorData data;
  data.stateText = Manager().GetStateAsString();
  if (!m_dataPort)
    return data;
  McLib::OutputPort& port = *m_dataPort;
  ReadOneRecord(port, [&] {
    data.hasData = port.HasData();
    // The 64-bit field keeps only its low 32 bits: 4294967297 becomes 1.
    data.timestamp = static_cast<std::uint32_t>(FieldOf<unsigned long long>(port, "timestamp"));
  });
  data.online = ComponentOnline();
  return data;
}

CSensorData CSensor::ReadAttitudeData() const
{
  CSensorData data = ReadSensorData();
  if (!m_dataPort)
    return data;
  McLib::OutputPort& port = *m_dataPort;
  ReadOneRecord(port, [&] {
    data.value1 = FieldOf<double>(port, "pitch");
    data.value2 = FieldOf<double>(port, "roll");
    data.value3 = FieldOf<double>(port, "heading");
    data.code = FieldOf<int>(port, "status.heading_type");
    data.value4 = FieldOf<double>(port, "pitch_sigma");
    data.value5 = FieldOf<double>(port, "roll_sigma");
    data.value6 = FieldOf<double>(port, "heading_sigma");
    data.pitchValid = FieldOf<bool>(port, "status.pitch_valid");
    data.rollValid = FieldOf<bool>(port, "status.roll_valid");
  });
  SetTriple(data.first, data.value1, data.value2, data.value3);
  SetTriple(data.second, data.value4, data.value5, data.value6);
  // Overall validity follows the heading alone: a heading type of 0, which a refused read also
  // gives, clears both flags even when pitch and roll are valid.
  data.headingValid = data.valid = data.code > 0;
  data.pitchValidText = TrueFalse(data.pitchValid);
  data.rollValidText = TrueFalse(data.rollValid);
  data.headingValidText = TrueFalse(data.headingValid);
  return data;
}

CSensorData CSensor::ReadPositionData() const
{
  CSensorData data = ReadSensorData();
  if (!m_dataPort)
    return data;
  McLib::OutputPort& port = *m_dataPort;
  ReadOneRecord(port, [&] {
    data.value1 = FieldOf<double>(port, "x");
    data.value2 = FieldOf<double>(port, "y");
    data.value3 = FieldOf<double>(port, "z");
    // value5 is passed over and keeps its unset value; the vertical figure goes to value6.
    data.value4 = FieldOf<double>(port, "h_rms");
    data.value6 = FieldOf<double>(port, "v_rms");
    data.code = FieldOf<int>(port, "status.solution");
  });
  data.valid = data.code > 0;
  SetTriple(data.first, data.value1, data.value2, data.value3);
  return data;
}

CDravikAttitudeData CSensor::ReadDravikAttitudeData() const
{
  CDravikAttitudeData data;
  // Assigning through the base copies the common part only, so the circle fields keep their
  // defaults; without a metadata port the state text stays "Offline".
  static_cast<CSensorData&>(data) = ReadAttitudeData();
  if (!m_metadataPort)
    return data;
  McLib::OutputPort& port = *m_metadataPort;
  ReadOneRecord(port, [&] {
    data.stateId = FieldOf<int>(port, "state_id");
    data.direction[0] = FieldOf<double>(port, "direction_x");
    data.direction[1] = FieldOf<double>(port, "direction_y");
    data.direction[2] = FieldOf<double>(port, "direction_z");
    data.offset[0] = FieldOf<double>(port, "offset_x");
    data.offset[1] = FieldOf<double>(port, "offset_y");
    data.offset[2] = FieldOf<double>(port, "offset_z");
    // The axes change name here: x goes to east and y to north.
    data.centre.east = FieldOf<double>(port, "centre_x");
    data.centre.north = FieldOf<double>(port, "centre_y");
    data.centre.elev = FieldOf<double>(port, "centre_z");
    data.position.east = FieldOf<double>(port, "position_x");
    data.position.north = FieldOf<double>(port, "position_y");
    data.position.elev = FieldOf<double>(port, "position_z");
    data.radius = FieldOf<double>(port, "radius");
    data.iterations = FieldOf<int>(port, "iterations");
    data.error = FieldOf<double>(port, "error");
    data.bufferSize = FieldOf<int>(port, "buffer_size");
    data.configDirection = FieldOf<double>(port, "config_direction");
    data.configRadius = FieldOf<double>(port, "config_radius");
  });
  data.circleStateText = DravikStateText(data.hasData, data.stateId);
  return data;
}

CLPSPositionData CSensor::ReadLPSPositionData() const
{
  const CSensorData position = ReadPositionData();
  CLPSPositionData data;
  // Without a metadata port the position is dropped too, and the caller gets a record of defaults.
  if (!m_metadataPort)
    return data;
  static_cast<CSensorData&>(data) = position;
  // An offline instrument still returns the common reading, but its error text stays "Offline" and
  // its station fields stay unset.
  if (!data.online)
    return data;
  McLib::OutputPort& port = *m_metadataPort;
  ReadOneRecord(port, [&] {
    // Replaces the position reading's timestamp with the metadata's, while hasData remains the
    // data port's.
    data.timestamp = static_cast<std::uint32_t>(FieldOf<unsigned long long>(port, "timestamp"));
    data.horizontalAngle = FieldOf<float>(port, "current_horizontal_angle");
    data.distance = FieldOf<float>(port, "distance");
    data.verticalAngle = FieldOf<float>(port, "current_vertical_angle");
    data.trackingStatus = FieldOf<int>(port, "tracking_status");
    data.errorFlags = FieldOf<int>(port, "error_flags");
    data.stationNorthing = FieldOf<double>(port, "station_northing");
    data.stationEasting = FieldOf<double>(port, "station_easting");
    data.stationElevation = FieldOf<double>(port, "station_elevation");
    data.instrumentHeight = FieldOf<double>(port, "instrument_height");
    data.verticalSearchWindow = FieldOf<float>(port, "vertical_search_window");
    data.horizontalSearchWindow = FieldOf<float>(port, "horizontal_search_window");
  });
  data.errorText = LPSErrorText(data.errorFlags);
  data.trackingText = LPSTrackingText(data.hasData, data.trackingStatus);
  SetTriple(data.position, position.value1, position.value2, position.value3);
  return data;
}

} // namespace mc

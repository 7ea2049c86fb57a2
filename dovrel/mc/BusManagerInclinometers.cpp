/*
 * Finds inclinometers on the runtime's bus monitors and on the sensor hub and wraps each one in a
 * factory that can name it, write it into a record and, for the bus devices, add it to a
 * deployment. A bus factory carries its connection as JSON: WriteConfig stores that JSON as text
 * in the record's Config, and FactoryFromConfig parses it back, so the node id can be worked out
 * again from the same data. Hub factories hold little more than a node id and look the sensor up
 * in the hub's singleton when a record is written. JSON of unexpected shape is read through
 * helpers that fall back to null, 0 or empty text.
 */
#include "dovrel/mc/BusManagerInclinometers.h"

#include "dovrel/mc/DeploymentManager.h"
#include "dovrel/mc/Inclinometer.h"
#include "dovrel/mc/SensorInstanceCache.h"
#include "dovrel/vendrak/ControlMessages.h"
#include "dovrel/vendrak/SensorFactory.h"

#include "platform/base/CodePage.h"
#include "runtime_client/Component.h"
#include "runtime_client/DeploymentSpecification.h"

#include <boost/crc.hpp>
#include <boost/format.hpp>
#include <boost/make_shared.hpp>
#include <json/reader.h>

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>

namespace mc {

namespace {

// These texts are stored in a record's FactoryType and compared exactly by each FactoryFromConfig.
// Changing one would leave records already saved with the old text without a factory.
constexpr const wchar_t* kBusMonitorFactoryType = L"mclib:bus_monitor";
constexpr const wchar_t* kHubFactoryType = L"vendrak:inclinometer";

// Members of values that came from the box or from a stored record, which may be of any shape:
// a missing member, or one of another kind, reads as null, 0 or empty.
const Json::Value& MemberOf(const Json::Value& value, const char* name)
{
  // One shared null serves all misses, so a reference can be returned in either case. A reference
  // to a found member is valid only as long as the value it came from.
  static const Json::Value none;
  if (!value.isObject())
    return none;
  const Json::Value* member = value.find(name, name + std::char_traits<char>::length(name));
  return member ? *member : none;
}

// Booleans give 0 or 1, and integers that do not fit an int, such as 4294967295, give 0.
int IntOf(const Json::Value& value)
{
  if (value.isInt() || value.isBool())
    return value.asInt();
  if (value.isUInt() || value.isInt64() || value.isUInt64())
    return value.isConvertibleTo(Json::intValue) ? value.asInt() : 0;
  if (value.isDouble()) {
    const double real = value.asDouble();
    // The range is checked before the cast because converting an out-of-range double to int is
    // undefined. The bounds are one beyond the int limits and exclusive, so 2147483647.9 still
    // truncates to 2147483647, while 2147483648.0 gives 0.
    if (std::isfinite(real) && real > std::numeric_limits<int>::min() - 1.0 &&
        real < std::numeric_limits<int>::max() + 1.0)
      return static_cast<int>(real);
  }
  return 0;
}

std::string TextOf(const Json::Value& value)
{
  return value.isString() ? value.asString() : std::string();
}

std::string ConfigText(const XMLInclinometer& record, const wchar_t* key)
{
  // A missing key reads as empty text, the same as a key stored empty.
  const auto found = record.Config.find(CString(key));
  return found == record.Config.end() ? std::string() : platform::ToUtf8(found->second);
}

// A record's filter level as the integer the component takes, truncated toward zero.
int FilterLevelOf(double level)
{
  // NaN and infinities give 0, and finite values beyond the int range are held at its limits.
  // Otherwise 2.9 gives 2 and -2.9 gives -2.
  if (!std::isfinite(level))
    return 0;
  if (level <= std::numeric_limits<int>::min())
    return std::numeric_limits<int>::min();
  if (level >= std::numeric_limits<int>::max())
    return std::numeric_limits<int>::max();
  return static_cast<int>(std::trunc(level));
}

} // namespace

int BusNodeIdHash(const std::string& text)
{
  boost::crc_32_type crc;
  crc.process_bytes(text.data(), text.size());
  // Bit 31 may remain set, so the id can be negative: a checksum of 0xFFFFFFFF becomes 0xBFFFFFFF,
  // which is -1073741825 as an int. An empty text has checksum 0 and gives id 0.
  return static_cast<int>(crc.checksum() & 0xBFFFFFFFu);
}

InclinometerFactoryList BusManagerInclinometers::AvailableInclinometers()
{
  InclinometerFactoryList list;
  for (const McLib::ComponentInfo& info : m_manager->AvailableComponents())
    if (info.type == "bus_monitor")
      AppendMonitorDevices(list, m_manager, info, *m_manager->GetComponent(info.name));
  return list;
}

void BusManagerInclinometers::AppendMonitorDevices(InclinometerFactoryList& list, DeploymentManager* manager,
                                                   const McLib::ComponentInfo& info,
                                                   const McLib::Component& monitor)
{
  struct Device {
    std::string type;
    Json::Value connection;
  };
  // Type and connection are copied out under the monitor's lock, and the factories are built after
  // it is released. The references into the status must not be used beyond that block.
  std::vector<Device> devices;
  {
    McLib::ComponentLock hold(monitor);
    const Json::Value& all = MemberOf(hold.Status(), "devices");
    if (all.isArray())
      for (const Json::Value& device : all)
        devices.push_back({TextOf(MemberOf(device, "type")), MemberOf(device, "connection")});
  }
  // The connection type comes from the monitor's own info, so all devices of one monitor share it;
  // only the connection data differs from device to device.
  for (const Device& device : devices)
    if (device.type == "kelvrun" || device.type == "kelvrund")
      list.items.push_back(boost::make_shared<BusManagerInclinometerFactory>(
          XMLInclinometer(), manager, info.name, device.type, info.connection, device.connection));
}

InclinometerFactoryPtr BusManagerInclinometers::FactoryFromConfig(const XMLInclinometer& record)
{
  // Null tells the caller that the record belongs to another source.
  if (record.FactoryType != kBusMonitorFactoryType)
    return nullptr;
  Json::Value connection;
  {
    Json::CharReaderBuilder builder;
    builder["collectComments"] = true;
    const std::string text = ConfigText(record, L"connection");
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    // A text that does not parse leaves what was read of it; the record is the user's. Nesting
    // beyond the reader's depth limit is refused with an exception: no connection then.
    try {
      reader->parse(text.data(), text.data() + text.size(), &connection, &errors);
    } catch (const std::exception&) {
      connection = Json::Value();
    }
  }
  // The keys read here must match those WriteConfig writes. The record's NodeID is not used, since
  // the factory derives the id again from the connection.
  return boost::make_shared<BusManagerInclinometerFactory>(record, m_manager, ConfigText(record, L"bus_monitor"),
                                                           ConfigText(record, L"component_type"),
                                                           ConfigText(record, L"connection_type"), connection);
}

BusManagerInclinometerFactory::BusManagerInclinometerFactory(const XMLInclinometer& record,
                                                             DeploymentManager* manager, std::string busMonitor,
                                                             std::string componentType,
                                                             std::string connectionType, Json::Value connection)
    : m_record(record), m_manager(manager), m_busMonitor(std::move(busMonitor)),
      m_componentType(std::move(componentType)), m_connectionType(std::move(connectionType)),
      m_connection(std::move(connection))
{
}

std::string BusManagerInclinometerFactory::NodeIdText() const
{
  // A Bluetooth device is identified by its address alone, so its id stays the same when another
  // bus monitor reports it or its component type differs.
  if (m_connectionType == "ble")
    return "bm:ble " + TextOf(MemberOf(m_connection, "mac_address"));
  // Every part of this text affects the hash: another monitor name, component type or connection
  // value gives another node id. Json::Value keeps object members sorted by name, so the order in
  // which they were reported does not matter.
  return (boost::format("bm:%1% %2% %3% %4%") % m_connectionType % m_busMonitor % m_componentType %
          m_connection.toStyledString())
      .str();
}

int BusManagerInclinometerFactory::GetNodeID() const
{
  // A CANopen node id is used directly, not hashed, and a connection without "node_id" gives 0.
  if (m_connectionType == "canopen")
    return IntOf(MemberOf(m_connection, "node_id"));
  return BusNodeIdHash(NodeIdText());
}

std::string BusManagerInclinometerFactory::GetDisplayName() const
{
  if (m_connectionType == "canopen")
    return (boost::format("%s %d") % m_componentType % GetNodeID()).str();
  if (m_connectionType == "ble") {
    std::string mac = TextOf(MemberOf(m_connection, "mac_address"));
    // Only the last four characters are shown: "A1B2C3D4E5F6" on a "kelvrun" gives "kelvrun E5F6".
    // An address of four characters or fewer is shown whole.
    if (mac.size() > 4)
      mac = mac.substr(mac.size() - 4);
    // boost::format takes the argument's own type, so %d prints this text as it is.
    return (boost::format("%s %d") % m_componentType % mac).str();
  }
  return m_componentType;
}

void BusManagerInclinometerFactory::WriteConfig(const std::string& name, XMLInclinometer& record)
{
  record.Name = platform::FromUtf8(name);
  record.FactoryType = kBusMonitorFactoryType;
  record.Type = platform::FromUtf8(m_componentType);
  // A negative hash keeps its bit pattern in the unsigned field; -1073741825 is stored as
  // 3221225471.
  record.NodeID = static_cast<DWORD>(GetNodeID());
  // Only a CANopen connection sets the serial number, from its "sn" member.
  if (m_connectionType == "canopen")
    record.SerialNumber = static_cast<DWORD>(IntOf(MemberOf(m_connection, "sn")));
  // Emptied first, so that no key from an earlier configuration survives beside the four written
  // here.
  record.Config.clear();
  record.Config[L"component_type"] = platform::FromUtf8(m_componentType);
  record.Config[L"connection_type"] = platform::FromUtf8(m_connectionType);
  record.Config[L"bus_monitor"] = platform::FromUtf8(m_busMonitor);
  record.Config[L"connection"] = platform::FromUtf8(m_connection.toStyledString());
  // Filter level and orientation come from the runtime inclinometer of this name, not from
  // m_record, so the record receives the values in use there.
  Inclinometer* inclinometer = SensorInstanceCache<Inclinometer>::GetInstance(name, *m_manager, 1);
  record.FilterLevel = inclinometer->GetFilterLevel();
  record.Orientation = inclinometer->GetOrientation();
  record.Termination = 0;
}

// The name links all these entries: component, connection, peer link and properties must use the
// same one. Orientation and filter level come from the record given at construction, so values
// WriteConfig put into another record take effect only through a factory made from that record.
void BusManagerInclinometerFactory::AddToDeployment(const std::string& name, DeploymentSpecification& specification)
{
  specification.AddComponent(name, m_componentType, m_connectionType);
  specification.SetComponentConnectionProperties(name, m_connection);
  specification.AddPeersConnection(m_busMonitor, name);
  Json::Value& properties = specification.ComponentProperties(name);
  properties["orientation"] = static_cast<int>(m_record.Orientation);
  properties["filter_level"] = FilterLevelOf(m_record.FilterLevel);
}

InclinometerFactoryList VendrakInclinometers::AvailableInclinometers()
{
  std::vector<vendrak::SensorInfo> entries;
  vendrak::CSensorFactory::Instance().GetAttitudeSensorInfoList(entries);
  InclinometerFactoryList list;
  // Node id 0 counts as no id, and such entries are left out.
  for (const vendrak::SensorInfo& entry : entries)
    if (entry.nodeId != 0)
      list.items.push_back(boost::make_shared<VendrakInclinometerFactory>(entry));
  return list;
}

InclinometerFactoryPtr VendrakInclinometers::FactoryFromConfig(const XMLInclinometer& record)
{
  if (record.FactoryType != kHubFactoryType)
    return nullptr;
  return boost::make_shared<VendrakInclinometerFactory>(record);
}

VendrakInclinometerFactory::VendrakInclinometerFactory(const vendrak::SensorInfo& entry)
    : m_nodeId(entry.nodeId), m_text(entry.type)
{
}

VendrakInclinometerFactory::VendrakInclinometerFactory(const XMLInclinometer& record)
    : m_nodeId(static_cast<int>(record.NodeID)), m_text("Saved")
{
}

std::string VendrakInclinometerFactory::GetDisplayName() const
{
  return (boost::format("%s %d") % m_text % m_nodeId).str();
}

void VendrakInclinometerFactory::WriteConfig(const std::string& name, XMLInclinometer& record)
{
  vendrak::CInclinometerSensor* sensor =
      vendrak::CSensorFactory::Instance().GetInclinometerSensorByNodeID(static_cast<std::uint8_t>(m_nodeId & 0xFF));
  if (!sensor)
    return;
  // Synchronised before the fields below are read, so the record is filled from the sensor after
  // that step.
  sensor->SyncConfig();
  record.Name = platform::FromUtf8(name);
  record.FactoryType = kHubFactoryType;
  record.Type = platform::FromUtf8(sensor->GetType());
  record.NodeID = sensor->GetNodeID();
  record.SerialNumber = sensor->GetSerialNumber();
  record.FilterLevel = sensor->GetFilterLevel();
  record.Orientation = sensor->GetOrientation();
  record.Termination = 0;
}

} // namespace mc

namespace vendrak_common {

namespace {

bool IsHub(const std::wstring& hubKind)
{
  // The comparison is case-sensitive: "vendrak" is not the hub.
  return hubKind == L"Vendrak";
}

} // namespace

vendrak::CInclinometerSensor* GetInclinometerByNodeID(const std::wstring& hubKind, int nodeId)
{
  if (!IsHub(hubKind))
    return nullptr;
  // The cast keeps only the low eight bits, so ids that differ by 256 reach the same sensor.
  return vendrak::CSensorFactory::Instance().GetInclinometerSensorByNodeID(static_cast<std::uint8_t>(nodeId));
}

vendrak::CInclinometerSensor* GetInclinometerByNodeID(const std::wstring& hubKind, XMLInclinometer& record)
{
  if (!IsHub(hubKind))
    return nullptr;
  // The record is passed on as a modifiable reference, so callers should not assume that it is
  // unchanged afterwards.
  return vendrak::CSensorFactory::Instance().GetInclinometerSensorByNodeID(record, true);
}

void GetAttitudeSensorInfoList(const std::wstring& hubKind, std::vector<vendrak::SensorInfo>& list)
{
  if (IsHub(hubKind))
    vendrak::CSensorFactory::Instance().GetAttitudeSensorInfoList(list);
}

} // namespace vendrak_common

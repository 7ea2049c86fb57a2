/*
 * Turns what an integrated receiver's component reports into the values its CGPS base keeps and
 * announces. Two paths feed it: ProcessStatusUpdated takes distance and identity from the
 * published status, while ProcessIdleTick calls operations on the component and passes the link
 * and almanac replies to ApplyLinkReply and ApplyAlmanacReply. The poll times are atomics, and the
 * stored values go through the base class's Store methods or an atomic member. Reply fields that
 * are missing or of another kind become 0, empty text or the former value instead of failing the
 * whole reply. The auxiliary receivers differ only in the flags their constructors set.
 */
#include "dovrel/mc/AuxGPS.h"

#include "dovrel/mc/DeploymentManager.h"
#include "dovrel/mc/RuntimeStatus.h"
#include "runtime_client/Component.h"

namespace mc {

namespace {

// ProcessIdleTick compares both periods with a strict "greater than", so a poll exactly 2000 ticks
// after the last one is not yet due.
constexpr DWORD kLinkPollPeriod = 2000;
constexpr DWORD kAlmanacPollPeriod = 10000;
// The almanac's reference inclination, semicircles: the reply gives the offset from it.
constexpr double kReferenceInclination = 0.3;
constexpr int kLastGPSSatellite = 37;

// The object must be a JSON object or null, which the callers check first. A missing member reads
// as null and gives 0, a fraction is truncated (3.7 gives 3), and a number outside the int range
// gives 0.
int IntOf(const Json::Value& object, const char* name)
{
  const Json::Value& value = object[name];
  return value.isNumeric() && value.isConvertibleTo(Json::intValue) ? value.asInt() : 0;
}

// A single-precision value of the reply, rounded to single precision as the receiver keeps it.
double SingleOf(const Json::Value& object, const char* name)
{
  const Json::Value& value = object[name];
  return value.isNumeric() ? static_cast<double>(static_cast<float>(value.asDouble())) : 0.0;
}

std::wstring Wide(const Json::Value& value)
{
  return value.isString() ? std::wstring(CString(value.asCString()).GetString()) : std::wstring();
}

} // namespace

int RuntimeCorrectionType(unsigned decoderId)
{
  // Only the low byte decides: 0x0143 and 0x43 are both 'C' and give CMR. An id of 0, which
  // ApplyLinkReply passes for an unusable decoder, ends in the default.
  switch (decoderId & 0xFF) {
  case 'C':
    return GPS_CORRECTION_CMR;
  case 'R':
    return GPS_CORRECTION_RTCM21;
  case 'T':
    return GPS_CORRECTION_RTCM30;
  default:
    return GPS_CORRECTION_NONE;
  }
}

gps_Almanac RuntimeAlmanac(const Json::Value& reply)
{
  gps_Almanac almanac;
  if (!reply.isArray())
    return almanac;
  for (const Json::Value& entry : reply) {
    if (!entry.isObject())
      continue;
    const int sv = IntOf(entry, "sv");
    if (sv < 1 || sv > kLastGPSSatellite)
      continue;
    gps_AlmanacData data;
    data.satellite = static_cast<std::int16_t>(sv);
    // The week passes through 16 unsigned bits, so 2200 stays 2200 while 65535 is kept as -1.
    data.week = static_cast<std::int16_t>(static_cast<std::uint16_t>(IntOf(entry, "wna")));
    data.timeOfAlmanac = IntOf(entry, "toa");
    data.health = static_cast<std::uint16_t>(IntOf(entry, "health_s"));
    data.clockBias = SingleOf(entry, "af0");
    data.clockDrift = SingleOf(entry, "af1");
    data.rootSemiMajorAxis = SingleOf(entry, "root_a");
    data.meanAnomaly = SingleOf(entry, "m0");
    data.argumentOfPerigee = SingleOf(entry, "arg_per");
    data.rateOfRightAscension = SingleOf(entry, "omega_dot");
    // An offset of 0.01 gives an inclination of about 0.31 semicircles.
    data.inclination = SingleOf(entry, "deli") + kReferenceInclination;
    data.eccentricity = SingleOf(entry, "ecc");
    data.longitudeOfNode = SingleOf(entry, "omega_0");
    // The satellite number is the key, so a later entry for the same satellite replaces the
    // earlier one.
    almanac[data.satellite] = data;
  }
  return almanac;
}

// --- The integrated receiver ---

CPomvera::CPomvera(const CString& name, const CString& component, CXMLMachineFile& file, HANDLE changeEvent,
                   CPomvera* auxiliary, ButtonFactory buttonFactory, AdjustmentDlgFactory adjustmentFactory,
                   DeploymentManager* manager)
    : CGPS(name, component, file, changeEvent, std::move(buttonFactory), std::move(adjustmentFactory), manager)
{
  SetWgsPortName("wgsPositionOutput");
  AttachAuxiliary(auxiliary);
}

bool CPomvera::IsConnected()
{
  const std::shared_ptr<McLib::Component> component = RefreshedReceiver();
  if (!component)
    return false;
  // The lock is held until the return, so the status cannot change while it is examined.
  McLib::ComponentLock hold(*component);
  return StatusReportsOnline(hold.Status());
}

void CPomvera::ProcessStatusUpdated()
{
  const std::shared_ptr<McLib::Component> component = ReceiverComponent();
  if (!component)
    return;
  // Works on its own copy of the status, so no component lock is held while the values are stored.
  const Json::Value status = component->GetStatus();
  if (!status.isObject())
    return;
  // A status without a numeric distance leaves the last distance in place, whereas the identity
  // below is stored each time, as empty text when it is missing.
  const Json::Value& distance = status["distance_to_base"];
  if (distance.isNumeric())
    m_dDistanceToBase.store(distance.asDouble());
  StoreReceiverIdentity(CString(Wide(status["receiver_id"]).c_str()),
                        CString(Wide(status["receiver_firmware"]).c_str()));
}

bool CPomvera::Call(const char* operation, Json::Value& reply)
{
  // When the component is missing or not connected, the reply is left untouched and no operation
  // is called.
  const std::shared_ptr<McLib::Component> component = ReceiverComponent();
  if (!component || !IsConnected())
    return false;
  return component->CallOperationWithResult(operation, Json::Value(), reply);
}

bool CPomvera::ApplyLinkReply(const Json::Value& reply)
{
  if (!reply.isObject())
    return false;
  // A number whose low byte is the decoder's letter; a one-letter text is taken the same way.
  const Json::Value& decoder = reply["decoder_id"];
  // The number 67 and the text "C" both give id 67 and so CMR. A negative number cannot be
  // converted to unsigned and leaves the id 0, which means no correction.
  unsigned id = 0;
  if (decoder.isNumeric() && decoder.isConvertibleTo(Json::uintValue))
    id = decoder.asUInt();
  else if (decoder.isString() && !decoder.asString().empty())
    id = static_cast<unsigned char>(decoder.asString()[0]);
  // A reply without a numeric quality keeps the present quality, but a missing message age is
  // stored as 0.
  const double quality = reply["quality"].isNumeric() ? reply["quality"].asDouble() : LinkQuality();
  StoreLinkValues(IntOf(reply, "seconds_since_last_message"), quality, RuntimeCorrectionType(id));
  return true;
}

void CPomvera::ApplyAlmanacReply(const Json::Value& reply)
{
  // Written under the position lock (inside StoreAlmanac): the status pages read it meanwhile.
  StoreAlmanac(RuntimeAlmanac(reply));
  // Announced after the store, so that whoever handles the message finds the new almanac. The test
  // counts the raw entries: a reply whose entries were all skipped is still announced.
  if (reply.isArray() && reply.size() > 0)
    NotifyAll(PSM_SATELLITE_PLANNING, 0, 0);
}

bool CPomvera::ResetReceiver()
{
  Json::Value reply;
  return Call("resetGNSS", reply);
}

bool CPomvera::ResetRTKEngine()
{
  Json::Value reply;
  return Call("resetRTKEngine", reply);
}

void CPomvera::ProcessIdleTick()
{
  const std::shared_ptr<McLib::Component> component = ReceiverComponent();
  if (!component || !IsConnected())
    return;
  const DWORD now = TickNow();
  Json::Value reply;
  // Tick differences are taken modulo 2^32, so the polls keep their rhythm across a wrap.
  if (now - m_lastLinkPoll.load() > kLinkPollPeriod) {
    // The time is noted before the call, so a refused or failed poll waits a full period instead
    // of being repeated on the next tick.
    m_lastLinkPoll.store(now);
    if (component->CallOperationWithResult("getDataLinkStatus", Json::Value(), reply) && ApplyLinkReply(reply))
      RadioLinkMessage();
  }
  if (now - m_lastAlmanacPoll.load() > kAlmanacPollPeriod) {
    m_lastAlmanacPoll.store(now);
    if (component->CallOperationWithResult("getAlmanac", Json::Value(), reply))
      ApplyAlmanacReply(reply);
  }
  // A self-contained receiver is not asked for the time at all.
  if (UTCReceived() || SelfContained())
    return;
  // The time's fields ("year" .. "milliseconds") are not kept: only the fact that the receiver
  // answered counts, so that it is asked once per connection.
  if (component->CallOperationWithResult("getUTCTime", Json::Value(), reply) && !reply.isNull())
    SetUTCReceived(true);
}

// --- The auxiliary receivers ---

CAuxGPS::CAuxGPS(const CString& name, const CString& component, CXMLMachineFile& file, DeploymentManager* manager)
    : CGPS(name, component, file, nullptr, {}, {}, manager)
{
  MarkAsAuxiliary();
  SetSelfContained(true);
}

CAuxPomvera::CAuxPomvera(const CString& name, const CString& component, CXMLMachineFile& file,
                         DeploymentManager* manager)
    : CPomvera(name, component, file, nullptr, nullptr, {}, {}, manager)
{
  // Being self-contained, this receiver still polls link and almanac in ProcessIdleTick but stops
  // before the UTC request.
  SetSelfContained(true);
}

} // namespace mc

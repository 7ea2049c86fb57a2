/*
 * Describes the control box's radios and carries the FH915 settings between the program and the
 * runtime component. The settings pass through one shared copy, m_settings: a refresh fills it
 * from the component's reply, GetConfigurations hands it out, SetConfigurations replaces it and
 * SaveConfigurations sends it. A change therefore reaches the component only when a save follows
 * the set. Setting up the rover passes OpenComponents to the link, and that refreshes the same
 * copy. The restriction functions adjust port and baud rate to the receiver.
 */
#include "dovrel/radio/McRadio.h"

#include "dovrel/radio/FarnookSSRadioDlg.h"
#include "dovrel/radio/McRadioJson.h"
#include "dovrel/radio/RadioReceiverCalls.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "runtime_client/Component.h"

#include <json/value.h>

namespace mc {

// The letters are matched exactly, so a lower-case 'c' gives kNone.
int CorrectionTypeFromDecoderId(char id)
{
  switch (id) {
  case 'C':
    return radio_correction::kCMR;
  case 'R':
    return radio_correction::kRTCM21;
  case 'T':
    return radio_correction::kRTCM30;
  default:
    return radio_correction::kNone;
  }
}

// The comparison is exact and case-sensitive, so each further variant of the receiver name has to
// be added here.
bool IsPomveraReceiver(const CString& id) { return id == L"Halvex Pomvera" || id == L"Halvex PomveraF"; }

// Besides returning the flags, this overwrites the port and baud rate in `preferences`. For other
// receivers both the flags and the preferences stay as they came.
WORD ModemPortRestrictions(WORD base, const CString& id, XMLGNSSRadio& preferences, DWORD baudRate)
{
  using namespace radio_restriction;
  if (!IsPomveraReceiver(id))
    return base;
  preferences.ComPortNum = 4;
  preferences.BaudRate = baudRate;
  // Clears the "not usable" bit and adds the two "fixed" bits, keeping the other bits of `base`.
  // The arithmetic is done in int, hence the cast back to WORD.
  return static_cast<WORD>((base & ~kNotUsable) | kPortFixed | kBaudFixed);
}

// --- CAlinco ---

CAlinco::CAlinco() : CAlinco(L"RTCM30", 1, 115200, L"Machine Control Box") {}

CAlinco::CAlinco(const CString& correctionType, int port, DWORD baudRate, const CString& gnssType)
    : CGNSSRadio(correctionType, port, baudRate, gnssType)
{
  AddCorrectionType(radio_correction::kAll, GetCorrectionType(correctionType));
  AddPort(-1, -2);
  AddBaudrate(1, 0);
  AddBaudrate(115200, 0);
}

CAlinco::~CAlinco() = default;

// Lifts the "not usable" flag as ModemPortRestrictions does, but leaves port and baud rate open.
WORD CAlinco::Restrictions(const CString& id, XMLGNSSRadio& preferences)
{
  const WORD base = BaseRestrictions(id, preferences);
  if (IsPomveraReceiver(id))
    return static_cast<WORD>(base & ~radio_restriction::kNotUsable);
  return base;
}

// --- FH915 ---

bool ReadFH915Configuration(const Json::Value& reply, FH915Settings& settings)
{
  // JsonCpp's find works on objects and null only, so an array or a plain value has to be turned
  // away first.
  if (!reply.isObject())
    return false;
  // Collects into a copy so that a bad member cannot leave a half-updated result. If "base" is
  // valid but "rlink" is a text, the caller's settings keep their old base too.
  FH915Settings read = settings;
  const std::pair<const char*, std::int32_t*> keys[] = {{"base", &read.base},
                                                        {"extrlink", &read.extrlink},
                                                        {"rlink", &read.rlink},
                                                        {"location", &read.location},
                                                        {"protocol", &read.protocol}};
  for (const auto& [key, target] : keys) {
    // This form of find takes the start and end of the key and gives null for an absent member,
    // which then keeps its current value.
    const Json::Value* member = reply.find(key, key + std::char_traits<char>::length(key));
    if (member && !json_read::Int(*member, *target))
      return false;
  }
  settings = read;
  return true;
}

CFH915::CFH915() : CFH915(L"CMR", 1, 115200, L"Machine Control Box") {}

CFH915::CFH915(const CString& correctionType, int port, DWORD baudRate, const CString& gnssType)
    : CGNSSRadio(correctionType, port, baudRate, gnssType)
{
  AddGNSSType(GNSSRAD_ALL, GetGNSSType(gnssType));
  AddCorrectionType(radio_correction::kAll, GetCorrectionType(correctionType));
  AddPort(1, -2);
  AddBaudrate(115200, 0);
}

CFH915::~CFH915() = default;
CFH915Ext::~CFH915Ext() = default;
CFH915Vantrel::~CFH915Vantrel() = default;

CDialog* CFH915::GetConfigurationDlg(CGPS*, CWnd* parent, CProgressCtrl*, bool)
{
  // The caller's progress bar is not handed on: the dialog shows no progress of its own.
  return new CFarnookSSRadioDlg(parent, this, nullptr);
}

bool CFH915::Connect() { return m_link.Connect(); }

// m_settings keeps its previous content when the request fails or the reply is rejected.
bool CFH915::RefreshConfigurations()
{
  Json::Value reply;
  return m_link.Ask("LoadConfigurations", reply) && ReadFH915Configuration(reply, m_settings);
}

// Asks the component afresh each time rather than handing out the stored copy. On failure the
// output arguments are not touched.
bool CFH915::GetConfigurations(int& protocol, int& base, int& rlink, int& extrlink, int& location)
{
  Connect();
  if (!RefreshConfigurations())
    return false;
  protocol = m_settings.protocol;
  base = m_settings.base;
  rlink = m_settings.rlink;
  extrlink = m_settings.extrlink;
  location = m_settings.location;
  return true;
}

bool CFH915::SetConfigurations(int protocol, int base, int rlink, int extrlink, int location)
{
  // The initialiser follows the member order of FH915Settings, not the parameter order: location
  // comes third and rlink last. All are integers, so a mix-up would compile unnoticed.
  m_settings = FH915Settings{protocol, base, location, extrlink, rlink};
  return true;
}

// Sends all five settings together, including those the user left unchanged, and returns the
// operation's own result.
bool CFH915::SaveConfigurations()
{
  McLib::Component* component = m_link.Component();
  if (!component)
    return false;
  Json::Value arguments(Json::objectValue);
  arguments["base"] = m_settings.base;
  arguments["rlink"] = m_settings.rlink;
  arguments["extrlink"] = m_settings.extrlink;
  arguments["location"] = m_settings.location;
  arguments["protocol"] = m_settings.protocol;
  return component->CallOperation("SaveConfigurations", arguments);
}

bool CFH915::SetCorrectionType(const std::string& text)
{
  m_correctionText = text;
  return true;
}

bool CFH915::OpenComponents()
{
  return m_link.Open([this] { return RefreshConfigurations(); });
}

bool CFH915::SetupRTKRover(CGPS* receiver, bool& link, int&)
{
  return m_link.StartFeed(*this, receiver, link, [this] { return OpenComponents(); });
}

WORD CFH915Vantrel::Restrictions(const CString& id, XMLGNSSRadio& preferences)
{
  // BaseRestrictions is evaluated first, so port 4 and 115200 baud replace anything it may have
  // put into `preferences`.
  return ModemPortRestrictions(BaseRestrictions(id, preferences), id, preferences, 115200);
}

} // namespace mc

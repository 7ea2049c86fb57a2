/*
 * Keeps a local copy of the UHF radio's settings and exchanges it with the runtime component as
 * JSON. Reading asks the component, parses the reply into a scratch copy and takes it over only
 * when the whole reply is good. The setters change the local copy alone, and SaveConfigurations
 * later sends it in two calls and then flips a trigger property. The correction feed is left to
 * the shared link, which calls back into OpenComponents; the two variants differ in identifiers
 * and port restrictions.
 */
#include "dovrel/radio/McRadioUhf.h"

#include "dovrel/radio/FarnookUHFRadioDlg.h"
#include "dovrel/radio/McRadio.h"
#include "dovrel/radio/McRadioJson.h"
#include "runtime_client/Component.h"

#include <json/value.h>

#include <charconv>
#include <exception>
#include <vector>

namespace mc {

namespace {

// Cuts at each comma and keeps empty fields except one after a final comma: "1,,5" gives "1", ""
// and "5", but "1," gives just "1", because the loop ends once `start` reaches the text's size.
std::vector<std::string> SplitFields(const std::string& text)
{
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t comma = text.find(',', start);
    if (comma == std::string::npos) {
      fields.push_back(text.substr(start));
      break;
    }
    fields.push_back(text.substr(start, comma - start));
    start = comma + 1;
  }
  return fields;
}

// Leading decimal digits (with a sign) as an integer; 0 for text that does not start so or that
// does not fit.
std::int32_t LeadingInt(const std::string& text)
{
  // from_chars takes a minus sign but skips neither blanks nor a plus, so "12x" gives 12 while "
  // 12" and "+12" give 0.
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  (void)end;
  return error == std::errc() ? value : 0;
}

} // namespace

bool ParseRxAddress(const std::string& text, UhfRxAddress& address)
{
  if (text.find(',') == std::string::npos)
    return false;
  const std::vector<std::string> fields = SplitFields(text);
  // The comma test above is not enough: "1," holds a comma but splits into one field.
  if (fields.size() < 2)
    return false;
  // Starts from the defaults and not from `address`, so "1,0012" gives enabled, "0012" and "0000",
  // whatever second address was there before.
  UhfRxAddress read;
  read.enabled = LeadingInt(fields[0]) > 0;
  read.address1 = fields[1];
  if (fields.size() > 2)
    read.address2 = fields[2];
  address = read;
  return true;
}

bool ReadUhfConfiguration(const Json::Value& reply, UhfSettings& settings)
{
  if (!reply.isObject())
    return false;
  // Work on a copy, so that a bad member found late in the loop leaves `settings` as it was;
  // members the reply lacks keep their present values.
  UhfSettings read = settings;
  for (const std::string& name : reply.getMemberNames()) {
    const Json::Value& value = reply[name];
    const auto has = [&name](const char* key) { return name.find(key) != std::string::npos; };
    bool ok = true;
    // Names match by substring and the first hit wins, so a name holding both "protocol" and "fec"
    // is read as the protocol. Names without a known key are skipped and do not fail the read.
    if (has("protocol"))
      ok = json_read::Int(value, read.protocol);
    else if (has("fec"))
      ok = json_read::Bool(value, read.fec);
    else if (has("scram"))
      ok = json_read::Bool(value, read.scrambler);
    else if (has("current_channel"))
      ok = json_read::Int(value, read.channel);
    else if (has("rx_addressing")) {
      std::string text;
      // The isString test is stricter than Text, which would also convert a number. A string with
      // too few fields is no failure: ParseRxAddress then leaves the addresses alone and its
      // result is not looked at.
      ok = value.isString() && json_read::Text(value, text);
      if (ok)
        ParseRxAddress(text, read.rxAddress);
    } else if (has("correction_type"))
      ok = json_read::Text(value, read.correctionType);
    if (!ok)
      return false;
  }
  settings = read;
  return true;
}

bool ReadChannelList(const Json::Value& reply, ChannelList& channels)
{
  if (!reply.isObject())
    return false;
  for (const std::string& name : reply.getMemberNames()) {
    const Json::Value& value = reply[name];
    if (!value.isArray() || value.size() < 2)
      continue;
    ChannelEntry entry;
    if (!json_read::Text(value[0], entry.frequency) || !json_read::Text(value[1], entry.spacing))
      continue;
    // A channel without a third element counts as listed: ["450.125", "12.5"] is added, while the
    // same pair followed by false is left out.
    bool listed = true;
    if (value.size() >= 3 && !json_read::Bool(value[2], listed))
      continue;
    if (listed)
      channels[LeadingInt(name)] = entry;
  }
  return true;
}

// --- CUhf ---

CUhf::CUhf() : CUhf(L"CMR", 1, 115200, L"Machine Control Box", false) {}

CUhf::CUhf(const CString& correctionType, int port, DWORD baudRate, const CString& gnssType, bool variant)
    : CGNSSRadio(correctionType, port, baudRate, gnssType), m_variant(variant)
{
  AddGNSSType(GNSSRAD_ALL, GetGNSSType(gnssType));
  AddCorrectionType(radio_correction::kAll, GetCorrectionType(correctionType));
  AddPort(1, -2);
  AddBaudrate(38400, 0);
  AddBaudrate(115200, 0);
}

CUhf::~CUhf() = default;

CDialog* CUhf::GetConfigurationDlg(CGPS*, CWnd* parent, CProgressCtrl*, bool)
{
  // The caller's progress bar is not handed on: the dialog shows no progress of its own.
  return new CFarnookUHFRadioDlg(parent, this, nullptr);
}

bool CUhf::Connect() { return m_link.Connect(); }

bool CUhf::RefreshConfigurations()
{
  Json::Value reply;
  return m_link.Ask("LoadConfigurations", reply) && ReadUhfConfiguration(reply, m_settings);
}

bool CUhf::GetConfigurations(int& protocol, bool& fec, bool& scrambler, int& channel, UhfRxAddress& rxAddress)
{
  // The result is not looked at: a component that is bound but not Running is still asked, and
  // without a component the refresh below fails. On failure the output arguments stay untouched.
  Connect();
  if (!RefreshConfigurations())
    return false;
  protocol = m_settings.protocol;
  fec = m_settings.fec;
  scrambler = m_settings.scrambler;
  channel = m_settings.channel;
  rxAddress = m_settings.rxAddress;
  return true;
}

// Like the setters after it, this changes just the local copy and so cannot fail. The component
// learns of it in SaveConfigurations, and a successful refresh before that overwrites it.
bool CUhf::SetProtocol(int protocol)
{
  m_settings.protocol = protocol;
  return true;
}

bool CUhf::SetFEC(bool fec)
{
  m_settings.fec = fec;
  return true;
}

bool CUhf::SetScrambler(bool scrambler)
{
  m_settings.scrambler = scrambler;
  return true;
}

bool CUhf::SetCurrentChannel(int channel)
{
  m_settings.channel = channel;
  return true;
}

bool CUhf::SetRxAddress(const UhfRxAddress& rxAddress)
{
  m_settings.rxAddress = rxAddress;
  return true;
}

bool CUhf::SetCorrectionType(const std::string& text)
{
  m_settings.correctionType = text;
  return true;
}

bool CUhf::SaveConfigurations()
{
  // Nothing is bound here, so an earlier call must have found the component, such as
  // GetConfigurations or GetChannelList.
  McLib::Component* component = m_link.Component();
  if (!component)
    return false;
  Json::Value arguments(Json::objectValue);
  arguments["protocol"] = m_settings.protocol;
  arguments["fec"] = m_settings.fec;
  // Identifier is virtual, so this tests the actual driver class; the scrambler is sent for
  // CUhfVantrel alone.
  if (Identifier() == CUhfVantrel::StaticIdentifier())
    arguments["scram"] = m_settings.scrambler;
  arguments["current_channel"] = m_settings.channel;
  Json::Value reply;
  bool accepted = false;
  // A call that goes through is not enough: the reply must also convert to true.
  if (!component->CallOperationWithResult("SaveConfigurations", arguments, reply) ||
      !json_read::Bool(reply, accepted) || !accepted)
    return false;
  Json::Value correction(Json::objectValue);
  correction["correction_type"] = m_settings.correctionType;
  // A failure from here on does not undo the settings already accepted by the first call.
  if (!component->CallOperation("SaveCorrectionType", correction))
    return false;
  // A component without the trigger (or with one that is not a flag) cannot be told to apply
  // the settings: the save has failed.
  try {
    // The flag is inverted and not set to a fixed value, so that every save changes it, whichever
    // state the last one left.
    const bool trigger = component->GetProperty<bool>("update_trigger");
    component->SetProperty<bool>("update_trigger", !trigger);
  } catch (const std::exception&) {
    return false;
  }
  return component->SaveProperties();
}

bool CUhf::GetChannelList(ChannelList& channels)
{
  Connect();
  // Needed because ReadChannelList only adds; it also means that a failed call leaves the list
  // empty and not stale.
  channels.clear();
  Json::Value reply;
  return m_link.Ask("LoadChannelList", reply) && ReadChannelList(reply, channels);
}

bool CUhf::OpenComponents()
{
  return m_link.Open([this] { return RefreshConfigurations(); });
}

bool CUhf::SetupRTKRover(CGPS* receiver, bool& link, int&)
{
  // OpenComponents goes in as a callback so that StartFeed can reject a null receiver before
  // anything is bound or streamed.
  return m_link.StartFeed(*this, receiver, link, [this] { return OpenComponents(); });
}

// --- Variants ---

CUhfExt::CUhfExt() : CUhfExt(L"CMR", 1, 115200, L"Machine Control Box") {}
CUhfExt::CUhfExt(const CString& correctionType, int port, DWORD baudRate, const CString& gnssType)
    : CUhf(correctionType, port, baudRate, gnssType, true)
{
}
CUhfExt::~CUhfExt() = default;

WORD CUhfExt::Restrictions(const CString& id, XMLGNSSRadio& preferences)
{
  return ModemPortRestrictions(BaseRestrictions(id, preferences), id, preferences, 38400);
}

CUhfVantrel::CUhfVantrel() : CUhfVantrel(L"CMR", 1, 115200, L"Machine Control Box") {}
CUhfVantrel::CUhfVantrel(const CString& correctionType, int port, DWORD baudRate, const CString& gnssType)
    : CUhf(correctionType, port, baudRate, gnssType, true)
{
}
CUhfVantrel::~CUhfVantrel() = default;

WORD CUhfVantrel::Restrictions(const CString& id, XMLGNSSRadio& preferences)
{
  return ModemPortRestrictions(BaseRestrictions(id, preferences), id, preferences, 115200);
}

} // namespace mc

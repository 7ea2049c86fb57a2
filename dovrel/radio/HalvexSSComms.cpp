// The spread-spectrum modem's keys, identity query and port-rate move.
#include "dovrel/radio/HalvexSSComms.h"

#include "dovrel/radio/GNSSRadio.h"

#include <cstring>

namespace halvex_ss {
namespace {
using modem_keys::Rule;
// The numbers in these tables are the item values of the dialogs' lists, so a read can select an
// item with no further mapping: "250mW" gives 1, the "250 mW" item.
constexpr Rule kPowerRules[] = {{"1W", 0}, {"250mW", 1}};
constexpr Rule kRtsCtsRules[] = {{"none", 0}, {"RTS/CTS", 1}};
constexpr Rule kLinkRateRules[] = {{"9600", 0}, {"12000", 1}, {"17000", 2}, {"24000", 3}, {"51000", 4}};
// The codes 0 to 4 repeat those of the table above with other speeds: code 3 is 9600 here and
// 24000 there. A rate index therefore means nothing without its key.
constexpr Rule kPlusLinkRateRules[] = {{"3600", 0}, {"4800", 1}, {"6600", 2}, {"9600", 3}, {"19200", 4}};
constexpr Rule kTypeRules[] = {{"OFF", 0}, {"Receiver", 1}, {"Transmitter", 2}, {"Repeater", 3}};
// "10" before "1": a channel 10 also holds a "1".
constexpr Rule kBaseRules[] = {{"10", 10}, {"1", 1}, {"2", 2}, {"3", 3}, {"4", 4},
                               {"5", 5},   {"6", 6}, {"7", 7}, {"8", 8}, {"9", 9}};
// "FH915 Plus" before "FH915", which it holds.
constexpr Rule kProtocolRules[] = {{"FH915 Plus", 1}, {"FH915", 0}};
constexpr Rule kCountryRules[] = {{"USA/Canada", 0}, {"Australia", 1}, {"Zealand", 2}};
// This table yields the rate itself instead of a list index, so GetPortRate only has to cast it.
constexpr Rule kPortRateRules[] = {{"57600", 57600}, {"38400", 38400}, {"19200", 19200}, {"9600", 9600}};
} // namespace

const modem_keys::Key kPower = modem_keys::MakeKey("power", kPowerRules);
const modem_keys::Key kRtsCts = modem_keys::MakeKey("rcts", kRtsCtsRules);
const modem_keys::Key kLinkRate = modem_keys::MakeKey("rlink", kLinkRateRules);
const modem_keys::Key kPlusLinkRate = modem_keys::MakeKey("extrlink", kPlusLinkRateRules);
const modem_keys::Key kType = modem_keys::MakeKey("type", kTypeRules);
const modem_keys::Key kBase = modem_keys::MakeKey("base", kBaseRules);
const modem_keys::Key kProtocol = modem_keys::MakeKey("prot", kProtocolRules);
const modem_keys::Key kCountry = modem_keys::MakeKey("loc", kCountryRules);
const modem_keys::Key kPortRate = modem_keys::MakeKey("brport", kPortRateRules);

} // namespace halvex_ss

CHalvexSSComms::CHalvexSSComms(CWnd* notify, CGPS* receiver, CGNSSRadio* radio)
    : CModemKeyLink("modem/fh/", notify, receiver, radio)
{
}

CHalvexSSComms::CHalvexSSComms(const CString& portName, CGNSSRadio* radio, CWnd* notify)
    : CModemKeyLink("modem/fh/", portName, radio, notify), m_targetBaud(radio ? radio->GNSSBaudRate() : 38400)
{
}

CHalvexSSComms::~CHalvexSSComms() = default;

// The modem counts channels from 1 and the list from 0: a reply of 10 gives index 9, and
// SetChannel adds the one back. A failed read leaves index untouched.
int CHalvexSSComms::GetChannel(int& index)
{
  int channel = 0;
  if (!Read(halvex_ss::kBase, channel))
    return 0;
  index = channel - 1;
  return 1;
}

int CHalvexSSComms::GetProtocol(int& index)
{
  if (!Read(halvex_ss::kProtocol, index))
    return 0;
  // The flag is only ever raised. A modem known as a Plus from its identity stays one when it
  // currently runs protocol 0.
  if (index == 1)
    m_plus = true;
  return 1;
}

int CHalvexSSComms::GetPortRate(DWORD& baud)
{
  int rate = 0;
  if (!Read(halvex_ss::kPortRate, rate))
    return 0;
  baud = static_cast<DWORD>(rate);
  return 1;
}

// Only command mode decides the result. A modem that enters it but gives no usable identity still
// counts as found, with the plus flag and firmware unchanged.
int CHalvexSSComms::Probe()
{
  if (!EnterCommandMode())
    return 0;
  // The search ends at the rate that answered: the identity follows there.
  GetVersion();
  return 1;
}

void CHalvexSSComms::GetVersion()
{
  char bytes[kIdentitySize];
  static const char kAsk[] = "ati\n";
  // The size less one keeps the terminating null off the wire.
  if (!WriteRaw(kAsk, static_cast<int>(sizeof(kAsk) - 1)))
    return;
  Wait(ModemWaits().Identity);
  const int got = ReadRaw(bytes, sizeof(bytes), Waits().PipeReply);
  char reply[kIdentitySize];
  // A negative count from the read becomes 0 before the unsigned cast, which would otherwise make
  // it a huge length.
  if (!modem_keys::StoreReply(bytes, got > 0 ? static_cast<std::size_t>(got) : 0, reply, sizeof(reply)))
    return;
  // The identity spells the name without the space that the protocol reply has.
  if (std::strstr(reply, "FH915Plus"))
    m_plus = true;
  float version = 0;
  if (modem_keys::FirmwareVersion(reply, std::strlen(reply), version))
    m_firmware = version;
}

int CHalvexSSComms::SetBaudRate() { return MovePortRate(m_targetBaud); }

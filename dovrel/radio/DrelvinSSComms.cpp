// The spread-spectrum radio's keys, read as numbers.
#include "dovrel/radio/DrelvinSSComms.h"

#include "dovrel/radio/GNSSRadio.h"

namespace drelvin_ss {
namespace {
using modem_keys::Rule;
// A value text counts where it occurs anywhere in the reply's value: a lower number is tried
// first, so a value holding "0" and "1" reads as 0.
constexpr Rule kTwo[] = {{"0", 0}, {"1", 1}};
constexpr Rule kThree[] = {{"0", 0}, {"1", 1}, {"2", 2}};
constexpr Rule kFour[] = {{"0", 0}, {"1", 1}, {"2", 2}, {"3", 3}};
constexpr Rule kFive[] = {{"0", 0}, {"1", 1}, {"2", 2}, {"3", 3}, {"4", 4}};
// "10" before "1": channel 10 also holds a "1". The index is the channel minus one.
constexpr Rule kBaseRules[] = {{"10", 9}, {"1", 0}, {"2", 1}, {"3", 2}, {"4", 3},
                               {"5", 4},  {"6", 5}, {"7", 6}, {"8", 7}, {"9", 8}};
constexpr Rule kPortRateRules[] = {{"1", 1}, {"2", 2}, {"3", 3}, {"4", 4}};
} // namespace

const modem_keys::Key kPower = modem_keys::MakeKey("power", kTwo);
const modem_keys::Key kRtsCts = modem_keys::MakeFirstEqualsKey("rcts", kTwo);
const modem_keys::Key kLinkRate = modem_keys::MakeKey("rlink", kFive);
const modem_keys::Key kPlusLinkRate = modem_keys::MakeKey("extrlink", kFive);
const modem_keys::Key kType = modem_keys::MakeKey("type", kFour);
const modem_keys::Key kBase = modem_keys::MakeKey("base", kBaseRules);
const modem_keys::Key kProtocol = modem_keys::MakeKey("prot", kTwo);
const modem_keys::Key kCountry = modem_keys::MakeKey("loc", kThree);
const modem_keys::Key kPortRate = modem_keys::MakeKey("brport", kPortRateRules);

} // namespace drelvin_ss

CDrelvinSSComms::CDrelvinSSComms(CWnd* notify, CGPS* receiver, CGNSSRadio* radio)
    : CModemKeyLink("modem/fh/", notify, receiver, radio)
{
}

CDrelvinSSComms::CDrelvinSSComms(const CString& portName, CGNSSRadio* radio, CWnd* notify)
    : CModemKeyLink("modem/fh/", portName, radio, notify), m_targetBaud(radio ? radio->GNSSBaudRate() : 38400)
{
}

CDrelvinSSComms::~CDrelvinSSComms() { ClosePort(); }

void CDrelvinSSComms::SearchStarts(DWORD baud)
{
  if (!Direct())
    m_targetBaud = baud;
}

void CDrelvinSSComms::WakeBeforeWrites(int times)
{
  for (int i = 0; i < times; ++i) {
    char value[kReplySize];
    QueryParam("power", value);
    Wait(ModemWaits().Piece);
  }
}

// The maker's total-station series models.
#include "dovrel/totalstation/HalvexSeriesModels.h"

#include "zentha/PlatformInfo.h"

namespace {

// These are the values of the Windows serial settings, not counts: 0 stands for one stop bit and 2
// for even parity.
constexpr unsigned char kSeven = 7, kOneStop = 0, kEven = 2;

constexpr SeriesSerialProfile kSix({1200, 2400, 4800, 9600, 19200, 38400}, 1200, kSeven, kOneStop, kEven);
constexpr SeriesSerialProfile kArvelundRates({300, 600, 1200, 2400, 4800, 9600}, 1200, kSeven, kOneStop,
                                             kEven);
constexpr SeriesSerialProfile kFour({1200, 2400, 4800, 9600}, 1200, kSeven, kOneStop, kEven);
constexpr SeriesSerialProfile kFive({1200, 2400, 4800, 9600, 19200}, 1200, kSeven, kOneStop, kEven);
// A single rate is listed, so on the radio there is nothing else to choose and the proposed rate
// is the same one.
constexpr SeriesSerialProfile kRadio({38400}, 38400, kSeven, kOneStop, kEven);
constexpr SeriesSerialProfile kLinkRadio({9600, 38400}, 38400, kSeven, kOneStop, kEven);
constexpr SeriesSerialProfile kRemote({4800, 9600}, 9600, kSeven, kOneStop, kEven);

// The built-in radio's port: 2 on handheld version 6 (and on 13 when it is taken like 6), else 3.
bool OnRadioPort(unsigned char port, bool thirteenLikeSix)
{
  if (!_handheldCanHaveInBuildRS1Radio())
    return false;
  const int version = static_cast<int>(_handheldVersion());
  // Example: on version 13 the port is 2 when thirteenLikeSix is true and 3 when it is false;
  // version 6 gives 2 either way.
  const bool sixLike = version == 6 || (thirteenLikeSix && version == 13);
  return port == (sixLike ? 2 : 3);
}

} // namespace

std::string SeriesAckBytes(WORD terminators)
{
  return tsformat::Frame(std::string(1, tsformat::kACK) + "006", false, terminators);
}

void CHalvexSeriesTS::SendAckBytes()
{
  const std::string bytes = SeriesAckBytes(m_wTerminators.load());
  WriteString(bytes.data(), static_cast<unsigned long>(bytes.size()));
}

const SeriesSerialProfile& CHolvard::Profile()
{
  return kSix;
}

const SeriesSerialProfile& CArvelund::Profile()
{
  return kArvelundRates;
}

const SeriesSerialProfile& CBelmoran::Profile()
{
  return kSix;
}

const SeriesSerialProfile& CCantrevo::Profile()
{
  return kFour;
}

const SeriesSerialProfile& CDelvosk::Profile()
{
  return kFive;
}

// --- Robotic ---

const SeriesSerialProfile& CEmberlin::Profile()
{
  // Radio is tested first and so wins over the serial remote. The returned reference is to a
  // file-level constant and stays valid when the connection kind changes later.
  if (IsRadioConnection())
    return kRadio;
  return IsFervoConnection() ? kRemote : kFour;
}

bool CEmberlin::LockOntoPrism()
{
  // The answer is true whatever the base call does, so it means that the lock was ordered, not
  // that the prism was found.
  CHalvexRoboticTS::LockOntoPrism();
  return true;
}

const SeriesSerialProfile& CFalvorin::Profile()
{
  if (IsRadioConnection())
    return kRadio;
  return IsFervoConnection() ? kRemote : kSix;
}

bool CFalvorin::LockOntoPrism()
{
  // Only a serial cable is given a wait; other connection kinds pass 0. The outcome of the mode
  // change is not passed on.
  SetAutoTrackingMode(TS_AUTOTRACK_SEARCH, GetCommsType() == SerialCable ? m_nLockWait : 0);
  return true;
}

bool CFalvorin::CanConnectViaRadio()
{
  return OnRadioPort(GetComPortNumber(), Version13LikeVersion6());
}

UINT CFalvorin::GetSetupMenuFlags()
{
  // The extra bit follows the port chosen at the moment of the call, so the flags can differ after
  // a port change.
  return CHalvexRoboticTS::GetSetupMenuFlags() | (CanConnectViaRadio() ? 0x200000u : 0u);
}

// --- External-link forms ---

bool CHalvexSeriesExtLink::SetMeasurementOuputMode(bool on)
{
  return SwitchMeasurementOutput(on);
}

const SeriesSerialProfile& CEmberlinExtLink::Profile()
{
  if (IsRadioConnection())
    return kLinkRadio;
  return IsFervoConnection() ? kRemote : kSix;
}

bool CEmberlinExtLink::LockOntoPrism()
{
  CHalvexRoboticTS::LockOntoPrism();
  return true;
}

const SeriesSerialProfile& CFalvorinExtLink::Profile()
{
  // The modem is treated like the built-in radio, which adds 9600 to the choice while 38400 stays
  // the proposed rate.
  if (IsRadioConnection() || IsTovexConnection())
    return kLinkRadio;
  return IsFervoConnection() ? kRemote : kSix;
}

bool CFalvorinExtLink::LockOntoPrism()
{
  SetAutoTrackingMode(TS_AUTOTRACK_SEARCH, 0);
  return true;
}

bool CFalvorinExtLink::CanConnectViaRadio()
{
  // With false, version 13 stays on port 3 here. A modem link is accepted on whatever port it
  // uses, even without a built-in radio.
  return OnRadioPort(GetComPortNumber(), false) || IsTovexConnection();
}

UINT CFalvorinExtLink::GetSetupMenuFlags()
{
  return CHalvexExtLinkTS::GetSetupMenuFlags() | 0x200000u;
}

bool CWendrastExtLink::GetReflectorType()
{
  // One failed read is enough: the flag is not set back to true in this class, so
  // CanChangeReflectorType keeps refusing afterwards.
  if (CHalvexExtLinkTS::GetReflectorType())
    return true;
  // An instrument that cannot say its reflector cannot change it either.
  m_bReflectorTypeChangeable.store(false);
  return false;
}

UINT CWendrastExtLink::GetSurveyMenuFlags()
{
  const UINT flags = CHalvexExtLinkTS::GetSurveyMenuFlags();
  return IsUseRC() ? flags : (flags & ~0x20000000u);
}

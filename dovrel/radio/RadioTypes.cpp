// The radio types as data: one row per type with its identity, its option lists and the
// behaviours it uses, and the constructors that read them.
#include "dovrel/radio/RadioTypes.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/radio/AlincoRadioDlg.h"
#include "dovrel/radio/ArwestUHFRadioDlg.h"
#include "dovrel/radio/DigitalUHF2RadioDlg.h"
#include "dovrel/radio/DrelvinSSRadioDlg.h"
#include "dovrel/radio/DrelvinUHFRadioDlg.h"
#include "dovrel/radio/HalvexTervascDiscoveryDlg.h"
#include "dovrel/radio/PdlDlg.h"
#include "dovrel/radio/SatelChannelRadioDlg.h"
#include "dovrel/radio/SatelRadioDlg.h"
#include "dovrel/radio/HalvexSSRadioDlg.h"
#include "dovrel/radio/HalvexUHFRadioDlg.h"
#include "dovrel/radio/MabroseRadioDlg.h"

namespace radio_types {
namespace {

// Stands for "use the index looked up from the constructor's string". Only the GNSS and correction
// loops of CTabledRadio swap it for that index; the port loop passes its second number on as it
// is, so L does not belong in a port list.
constexpr int L = kLookedUp;

// GNSS type lists: all with the looked-up current, all with none, none (current only).
constexpr ListCalls kGnssAll = {{{7, L}}};
// The second number is fixed, so AddGNSSType gets (7, 6) whatever GNSS type the constructor was
// given.
constexpr ListCalls kGnssAllNone = {{{7, 6}}};
// One call whose second argument follows the constructor's string: if the lookup gives 2, the call
// is AddGNSSType(6, 2).
constexpr ListCalls kGnssCurrent = {{{6, L}}};
// No entry is spelled out, so a radio using it adds nothing for that list.
constexpr ListCalls kNoCalls = {};
// Correction lists.
constexpr ListCalls kCorrAll = {{{10, L}}};
// Like kGnssAllNone, this ignores the requested correction type: the call is AddCorrectionType(10,
// 9) every time.
constexpr ListCalls kCorrAllNone = {{{10, 9}}};
// Calls are made from left to right. With a looked-up index of 4 the radio calls
// AddCorrectionType(10, 9) and then AddCorrectionType(4, 4), so only the second call carries the
// requested type.
constexpr ListCalls kCorrGSM = {{{10, 9}, {4, L}}};
// The 9 in the first pair is passed on literally; the looked-up index travels with value 3 alone.
constexpr ListCalls kCorrTarvelloSerial = {{{0, 9}, {3, L}}};
// The Tarvello serial list with a (2, 9) call between its two, so the looked-up index still comes
// with the last call.
constexpr ListCalls kCorrTarvelloDirect = {{{0, 9}, {2, 9}, {3, L}}};
// Two calls, (6, 9) and then 3 with the looked-up index; kBTTervasc is the one row that uses them.
constexpr ListCalls kCorrTervasc = {{{6, 9}, {3, L}}};
// The same three values as kCorrDrelvinSS in another order: here 10, with the looked-up index, is
// added last, there it is added first. Merging the two constants would change the order of calls
// for one of the radios.
constexpr ListCalls kCorrDrelvinUHF = {{{6, 9}, {7, 9}, {10, L}}};
constexpr ListCalls kCorrDrelvinSS = {{{10, L}, {6, 9}, {7, 9}}};
// The longest list here, with four calls. ListCalls must have room for at least that many entries,
// and the constructor skips the ones left over.
constexpr ListCalls kCorrAllOptions = {{{10, L}, {6, 9}, {7, 9}, {8, 9}}};
// Port lists: 0 to 4 with the argument, a fixed port, 0 to 4 and 11.
constexpr ListCalls kPorts04 = {{{-1, -2}}};
// Fixes both arguments, giving AddPort(2, 2), where the other port lists pass negative numbers
// through.
constexpr ListCalls kPort2 = {{{2, 2}}};
constexpr ListCalls kPort4 = {{{4, 4}}};
// Makes two calls, AddPort(-1, -2) and then AddPort(11, -2), so port 11 comes on top of the range
// and does not replace it.
constexpr ListCalls kPortsNet = {{{-1, -2}, {11, -2}}};

using Bauds = std::array<DWORD, 8>;
// Fills all eight slots of Bauds. A ninth rate needs a larger array, or the initialiser will not
// compile.
constexpr Bauds kAllBauds = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
// Slots that are not named become 0, here the last three, and the constructor leaves zeros out. A
// rate of 0 can therefore never be offered through these tables.
constexpr Bauds kStandardBauds = {4800, 9600, 19200, 38400, 57600};
constexpr Bauds kBauds4800To38400 = {4800, 9600, 19200, 38400};
constexpr Bauds kBauds1200To38400 = {1200, 2400, 4800, 9600, 19200, 38400};
constexpr Bauds kBauds9600To115200 = {9600, 19200, 38400, 57600, 115200};
constexpr Bauds kBauds38400Up = {38400, 57600, 115200};
constexpr Bauds kBauds115200 = {115200};

using R = Restriction;
using V = Rover;
using S = Shutdown;
using B = BaseSetup;

} // namespace

// identifier, string id, modem id, transport, configurable, combos, flags, GNSS types,
// corrections, ports, baud rates, restriction, rover, shutdown, base, CMR limits.
const TypeData kPacificCrestPDL{L"Pacific Crest PDL", 15635, "", L"UHF", true, true, 0, kGnssAll, kCorrAll,
                                kPorts04, kBauds4800To38400, R::Base, V::Base, S::Base, B::Base, 0, 0};
// Rows are filled by position, so keep the column order. The two neighbouring booleans are
// configurable and combos, and swapping them still compiles. The last two numbers are nonzero only
// in rows with B::CMRLimits.
const TypeData kPacificCrestRFM{L"Pacific Crest RFM", 15636, "", L"UHF", false, true, 0, kGnssAll, kCorrAll,
                                kPorts04, kBauds4800To38400, R::Base, V::Base, S::Base, B::Base, 0, 0};
const TypeData kPacificCrestSS{L"Pacific Crest SS", 15637, "", L"SS", false, true, 0, kGnssAll, kCorrAll,
                               kPorts04, {1200, 2400, 4800, 9600, 19200}, R::Base, V::Base, S::Base, B::Base, 0, 0};
const TypeData kSatel2AS{L"Satel 2AS", 15744, "satel", L"UHF", false, true, 0, kGnssAll, kCorrAll,
                         kPorts04, {1200, 2400, 4800}, R::Base, V::Base, S::Base, B::Base, 0, 0};
const TypeData kSatel3AS{L"Satel 3AS", 15745, "satel", L"UHF", true, true, 0, kGnssAll, kCorrAll,
                         kPorts04, kBauds1200To38400, R::Base, V::Base, S::Base, B::Base, 0, 0};
// Takes the lists and rates of kSatel3AS but is not configurable and has R::Without8. Since it is
// not configurable, it has no line in kDialogBindings either.
const TypeData kHalvexBolvarn{L"Halvex Bolvarn", 15980, "satel", L"UHF", false, true, 0, kGnssAll, kCorrAll,
                              kPorts04, kBauds1200To38400, R::Without8, V::Base, S::Base, B::Base, 0, 0};
// Both type lists have a fixed second argument, so the GNSS and correction strings still reach the
// base class but do not change which list calls are made.
const TypeData kTeleDesignUHF{L"TeleDesign UHF", 15875, "", L"UHF", false, true, 0, kGnssAllNone, kCorrAllNone,
                              kPorts04, kBauds1200To38400, R::With8, V::Base, S::Base, B::Base, 0, 0};
// The dial-up rows (this one, kDigitalGSM2 and kSatelInternalGSM) all use kGnssAllNone. This one
// alone pairs it with kCorrGSM, where the requested correction type goes with the second call.
const TypeData kInternalGSM{L"Internal GSM", 15423, "qelv", L"GSM", false, true, kDialup, kGnssAllNone, kCorrGSM,
                            kPorts04, kAllBauds, R::Base, V::GSMDialup, S::Base, B::Base, 0, 0};
const TypeData kInternalSS{L"Internal Spread Spectrum", 15424, "", L"SS", true, true, 0, kGnssAll, kCorrAll,
                           kPorts04, {9600, 19200, 38400, 57600}, R::Base, V::StandardSharing,
                           S::CloseRedirection, B::Base, 0, 0};
const TypeData kInternalUHF{L"Internal UHF", 15425, "qelv", L"UHF", true, true, 0, kGnssAll, kCorrAll,
                            kPorts04, {4800, 9600, 19200, 38400, 57600, 115200}, R::InternalUHF, V::Base, S::Base,
                            B::Base, 0, 0};
const TypeData kUnknownExternal{L"Unknown External", 16003, "wavecom", L"UHF", false, true, 0, kGnssAll, kCorrAll,
                                kPorts04, kAllBauds, R::Without8, V::Base, S::Base, B::Base, 0, 0};
// The only row with kUDPSerial and V::UDPRelay. Its IP settings are not in the table; the
// CRadioUDPIP2Serial constructor sets them.
const TypeData kUDPIP2Serial{L"UDP/IP To Serial", 16001, "", L"UDP", false, true, kUDPSerial, kGnssAll, kCorrAll,
                             kPorts04, kStandardBauds, R::With8, V::UDPRelay, S::Base, B::Base, 0, 0};
// First of the kNetwork rows, which all use kGnssCurrent. Apart from kDirectNetwork they also
// close with S::ClosePPP, and their transport, rover value and C++ base class go together: GPRS
// with V::NetworkGPRS and CGPRSRadio, CDMA with V::NetworkCDMA and CCDMARadio. Change these
// together.
const TypeData kHalvex915GPRS{L"Halvex FH915 GPRS", 15926, "qelv", L"GPRS", false, true, kNetwork, kGnssCurrent,
                              kCorrAll, kPorts04, {9600, 38400, 57600, 115200}, R::Base, V::NetworkGPRS,
                              S::ClosePPP, B::Base, 0, 0};
const TypeData kHalvex915HSPA{L"Halvex FH915 HSPA", 15927, "fh915_profile", L"GPRS", false, true, kNetwork,
                              kGnssCurrent, kCorrAll, kPorts04, {9600, 38400, 57600, 115200}, R::Base,
                              V::NetworkGPRS, S::ClosePPP, B::Base, 0, 0};
// The two AirLink rows are the only ones with B::ATAnswer; the other network rows keep B::Base.
const TypeData kAirlinkGPRS{L"AirLink Modem (GPRS)", 15038, "", L"GPRS", false, true, kNetwork, kGnssCurrent,
                            kCorrAll, kPorts04, kAllBauds, R::Base, V::NetworkGPRS, S::ClosePPP, B::ATAnswer, 0, 0};
const TypeData kAirlinkCDMA{L"AirLink Modem (CDMA)", 15037, "", L"CDMA", false, true, kNetwork, kGnssCurrent,
                            kCorrAll, kPorts04, kAllBauds, R::Base, V::NetworkCDMA, S::ClosePPP, B::ATAnswer, 0, 0};
// The identifier says Halvex although the constant and the modem id say arwest. StaticIdentifier
// returns the identifier text, so look a type up by that and not by the constant's name.
const TypeData kArwestUHF{L"Halvex Digital UHF", 15049, "arwest", L"UHF", true, true, 0, kGnssAll, kCorrAll,
                          kPorts04, kBauds9600To115200, R::Base, V::Standard, S::CloseRedirection, B::Base, 0, 0};
const TypeData kArwestGPRS{L"Arwest Digital GPRS", 15048, "arwest", L"GPRS", false, true, kNetwork, kGnssCurrent,
                           kCorrAll, kPorts04, kBauds38400Up, R::Base, V::NetworkGPRS, S::ClosePPP, B::Base, 0, 0};
const TypeData kArwestCDMA{L"Arwest Digital CDMA", 15047, "arwest", L"CDMA", false, true, kNetwork, kGnssCurrent,
                           kCorrAll, kPorts04, kBauds115200, R::Base, V::NetworkCDMA, S::ClosePPP, B::Base, 0, 0};
const TypeData kDigitalUHF2{L"Halvex Digital UHF 2", 15255, "", L"UHF", true, true, 0, kGnssAll, kCorrAll,
                            kPorts04, kBauds9600To115200, R::Base, V::Standard, S::CloseRedirection, B::Base, 0, 0};
const TypeData kDigitalCDMA2{L"Halvex Digital CDMA 2", 15252, "duhf2_profile", L"CDMA", false, true, kNetwork,
                             kGnssCurrent, kCorrAll, kPorts04, kBauds38400Up, R::DigitalProfile, V::NetworkCDMA,
                             S::ClosePPP, B::Base, 0, 0};
const TypeData kDigitalGPRS2{L"Halvex Digital GPRS 2", 15253, "duhf2_profile", L"GPRS", false, true, kNetwork,
                             kGnssCurrent, kCorrAll, kPorts04, kBauds38400Up, R::Base, V::NetworkGPRS, S::ClosePPP,
                             B::Base, 0, 0};
// A dial-up row that closes with S::ClosePPP and starts its rover with V::GSMDialupProfile, where
// the other two dial-up rows use S::Base and V::GSMDialup.
const TypeData kDigitalGSM2{L"Halvex Digital GSM 2", 15254, "duhf2_profile", L"GSM", false, true, kDialup,
                            kGnssAllNone, kCorrAll, kPorts04, kBauds38400Up, R::DigitalProfile, V::GSMDialupProfile,
                            S::ClosePPP, B::Base, 0, 0};
const TypeData kTarvelloSerial{L"Tarvello serial", 15822, "", L"WIFI", false, true, 0, kGnssAll,
                               kCorrTarvelloSerial, kPorts04, kBauds115200, R::Base, V::TarvelloSerial, S::Base,
                               B::Base, 0, 0};
// Shares its GNSS list, ports and rate with kTarvelloSerial; the correction list, restriction,
// rover and shutdown values are its own.
const TypeData kTarvelloDirect{L"Tarvello direct", 15821, "", L"WIFI", false, true, 0, kGnssAll,
                               kCorrTarvelloDirect, kPorts04, kBauds115200, R::TarvelloDirect, V::TarvelloDirect,
                               S::DisableTunnel, B::Base, 0, 0};
const TypeData kSatelInternalUHF{L"Satel Internal UHF", 15748, "satel", L"UHF", true, true, 0, kGnssCurrent,
                                 kCorrAll, kPorts04, kBauds1200To38400, R::Base, V::SatelInternal, S::Base, B::Base,
                                 0, 0};
const TypeData kSatelInternalGPRS{L"Satel Internal GPRS", 15746, "satel", L"GPRS", false, true, kNetwork,
                                  kGnssCurrent, kCorrAll, kPorts04, {9600, 19200, 38400}, R::Base, V::NetworkGPRS,
                                  S::ClosePPP, B::Base, 0, 0};
const TypeData kSatelInternalGSM{L"Satel Internal GSM", 15747, "satel", L"GSM", false, true, kDialup, kGnssAllNone,
                                 kCorrAll, kPorts04, {9600, 19200, 38400}, R::Base, V::GSMDialup, S::Base, B::Base, 0,
                                 0};
// The one kNetwork row whose class is built on CTabledRadio and a network client instead of
// CGPRSRadio or CCDMARadio. It has its own rover and shutdown values, and kPortsNet adds port 11.
const TypeData kDirectNetwork{L"Halvex Direct Network", 15256, "network", L"NET", false, true, kNetwork,
                              kGnssCurrent, kCorrAll, kPortsNet, kBauds38400Up, R::DirectNetwork, V::DirectNetwork,
                              S::CloseNetwork, B::Base, 0, 0};
// Has no transport text, and is the only row with the kTervasc flag and B::TervascService.
const TypeData kBTTervasc{L"Halvex Tervasc", 15483, "", L"", true, true, kTervasc, kGnssAll, kCorrTervasc,
                          kPorts04, kBauds115200, R::BTTervasc, V::Tervasc, S::StopTervasc, B::TervascService, 0, 0};
const TypeData kSatelM3UHF{L"Satel M3 UHF", 15749, "", L"UHF", true, true, 0, kGnssAll, kCorrAll, kPorts04,
                           {38400, 115200}, R::Base, V::Presence, S::Base, B::Base, 0, 0};
const TypeData kCinterionGPRS{L"Cinterion GPRS", 15168, "_profile", L"GPRS", false, true, kNetwork, kGnssCurrent,
                              kCorrAll, kPorts04, {38400, 115200}, R::Cinterion, V::NetworkGPRS, S::ClosePPP,
                              B::Base, 0, 0};
// The Alinco rows carry real CMR limits: 10 and -50 for the two analog types, 20 and 0 for the
// digital ones. Only the types marked V::AlincoInternal are configurable; the external ones use
// V::StandardCMR.
const TypeData kAlincoAnalog{L"Alinco Analog", 16059, "alinco analog", L"UHF", true, true, 0, kGnssAll, kCorrAll,
                             kPort2, {38400}, R::Base, V::AlincoInternal, S::CloseRedirection, B::CMRLimits, 10, -50};
const TypeData kAlincoDigital{L"Alinco Digital", 16053, "alinco digital", L"UHF", true, true, 0, kGnssAll,
                              kCorrAll, kPort2, {38400}, R::Base, V::AlincoInternal, S::CloseRedirection,
                              B::CMRLimits, 20, 0};
const TypeData kAlincoExternal{L"Alinco Digital External", 16060, "alinco external", L"UHF", false, true, 0,
                               kGnssAll, kCorrAll, kPorts04, kBauds9600To115200, R::Base, V::StandardCMR,
                               S::CloseRedirection, B::CMRLimits, 20, 0};
const TypeData kAlinco2{L"Alinco Digital 2", 16493, "alinco digital 2", L"UHF", true, true, 0, kGnssAll, kCorrAll,
                        kPort4, kBauds115200, R::Alinco2, V::AlincoInternal, S::CloseRedirection, B::CMRLimits, 20, 0};
const TypeData kDrelvinUHF{L"Drelvin UHF", 16444, "drelvin uhf", L"UHF", true, true, 0, kGnssAll, kCorrDrelvinUHF,
                           kPort4, kBauds115200, R::Drelvin, V::Presence, S::CloseRedirection, B::Base, 0, 0};
const TypeData kDrelvinSS{L"Drelvin SS", 16451, "drelvin ss", L"SS", true, true, 0, kGnssAll, kCorrDrelvinSS,
                          kPort4, kBauds115200, R::Drelvin, V::Presence, S::CloseRedirection, B::Base, 0, 0};
const TypeData kHalvexKesmund{L"Halvex Kesmund External", 16479, "Kesmund external", L"UHF", true, true, 0, kGnssAll,
                              kCorrAll, kPorts04, kBauds115200, R::Without8, V::Standard, S::CloseRedirection,
                              B::Base, 0, 0};
const TypeData kSatelM3TR49{L"M3TR49", 16495, "", L"SS", true, true, 0, kGnssAll, kCorrAll, kPorts04, kBauds115200,
                            R::Base, V::Presence, S::CloseRedirection, B::Base, 0, 0};
const TypeData kMabrose{L"Mabrose", 16150, "mabrose", L"SS", true, true, 0, kGnssAll, kCorrAll, kPorts04,
                        kBauds115200, R::Base, V::Presence, S::CloseRedirection, B::Base, 0, 0};
// Differs from kAlincoExternal in its names, string id and limits, and has the same modem id, so
// the modem id alone does not tell the two apart.
const TypeData kAlincoAnalogExternal{L"Alinco Analog External", 16403, "alinco external", L"UHF", false, true, 0,
                                     kGnssAll, kCorrAll, kPorts04, kBauds9600To115200, R::Base, V::StandardCMR,
                                     S::CloseRedirection, B::CMRLimits, 10, -50};
// Turns the combos off and leaves every list empty, so the constructor makes no Add call at all
// for this type.
const TypeData kRadioNULL{L"<No Radio>", 15096, "", L"", false, false, 0, kNoCalls, kNoCalls, kNoCalls, {},
                          R::Base, V::Base, S::Base, B::Base, 0, 0};
// Uses the widest port, correction and baud lists. Its string id is 0, so do not expect a resource
// text for it.
const TypeData kAllOptions{L"AllOptions", 0, "", L"", false, true, 0, kGnssAll, kCorrAllOptions, kPortsNet,
                           kAllBauds, R::Base, V::Base, S::Base, B::Base, 0, 0};

} // namespace radio_types

using namespace radio_types;

// Turns a table row into a radio. The base class takes the four choices, then the row's lists are
// replayed as Add calls in table order. The row must outlive the radio, and m_type has to refer to
// the row itself, because GetConfigurationDlg recognises the type by the row's address.
CTabledRadio::CTabledRadio(const TypeData& type, const CString& correctionType, int port, DWORD baudRate,
                           const CString& gnssType)
    : CGNSSRadio(correctionType, port, baudRate, gnssType), m_type(type)
{
  // Both strings are turned into indexes once, before the loops, and each L entry reuses the
  // result.
  const int gnss = GetGNSSType(gnssType);
  const int correction = GetCorrectionType(correctionType);
  for (const ListCall& call : type.gnss)
    if (call.value != kEnd)
      AddGNSSType(call.value, call.current == kLookedUp ? gnss : call.current);
  // For kCorrTervasc and a looked-up index of 3 this calls AddCorrectionType(6, 9) and then
  // AddCorrectionType(3, 3); entries equal to kEnd are skipped, not treated as a stop.
  for (const ListCall& call : type.corrections)
    if (call.value != kEnd)
      AddCorrectionType(call.value, call.current == kLookedUp ? correction : call.current);
  // No lookup here: both numbers reach AddPort unchanged, negative ones included.
  for (const ListCall& call : type.ports)
    if (call.value != kEnd)
      AddPort(call.value, call.current);
  // A row with {38400, 115200} makes two calls, and its six zero slots are passed over.
  for (DWORD baud : type.bauds)
    if (baud != 0)
      AddBaudrate(baud, 0);
}

// Defines a class's StaticIdentifier and its constructor from one row. Base is not a parameter: it
// expands to whatever the #define Base in force says. That macro must stay below the table,
// because it would also rewrite enumerators such as R::Base and V::Base, and it must be undefined
// again before any later code uses the word.
#define VELMORA_RADIO_DEFINE(Class, Data)                                                                        \
  CString Class::StaticIdentifier() { return Data.identifier; }                                                  \
  Class::Class(const CString& correctionType, int gnssPort, DWORD baudRate, const CString& gnssType)             \
      : Base(Data, correctionType, gnssPort, baudRate, gnssType)                                                 \
  {                                                                                                              \
  }

// Each class names its own base for the constructor's initialiser.
#define Base CTabledRadio
// Each line must stand under the #define Base that names the direct base of its class; under
// another one the constructor's initialiser does not compile. A new type needs a row above, a line
// here and, if it is configurable, a binding below.
VELMORA_RADIO_DEFINE(CRadioPacificCrestPDL, kPacificCrestPDL)
VELMORA_RADIO_DEFINE(CRadioPacificCrestRFM, kPacificCrestRFM)
VELMORA_RADIO_DEFINE(CRadioPacificCrestSS, kPacificCrestSS)
VELMORA_RADIO_DEFINE(CRadioSatel2AS, kSatel2AS)
VELMORA_RADIO_DEFINE(CRadioSatel3AS, kSatel3AS)
VELMORA_RADIO_DEFINE(CRadioHalvexBolvarn, kHalvexBolvarn)
VELMORA_RADIO_DEFINE(CRadioTeleDesignUHF, kTeleDesignUHF)
VELMORA_RADIO_DEFINE(CRadioInternalGSM, kInternalGSM)
VELMORA_RADIO_DEFINE(CRadioInternalSS, kInternalSS)
VELMORA_RADIO_DEFINE(CRadioInternalUHF, kInternalUHF)
VELMORA_RADIO_DEFINE(CRadioUnknownExternal, kUnknownExternal)
VELMORA_RADIO_DEFINE(CRadioArwestUHF, kArwestUHF)
VELMORA_RADIO_DEFINE(CRadioDigitalUHF2, kDigitalUHF2)
VELMORA_RADIO_DEFINE(CRadioDigitalGSM2, kDigitalGSM2)
VELMORA_RADIO_DEFINE(CRadioTarvelloSerial, kTarvelloSerial)
VELMORA_RADIO_DEFINE(CRadioTarvelloDirect, kTarvelloDirect)
VELMORA_RADIO_DEFINE(CRadioSatelInternalUHF, kSatelInternalUHF)
VELMORA_RADIO_DEFINE(CRadioSatelInternalGSM, kSatelInternalGSM)
VELMORA_RADIO_DEFINE(CRadioBTTervasc, kBTTervasc)
VELMORA_RADIO_DEFINE(CRadioSatelM3UHF, kSatelM3UHF)
VELMORA_RADIO_DEFINE(CRadioAlincoAnalog, kAlincoAnalog)
VELMORA_RADIO_DEFINE(CRadioAlincoDigital, kAlincoDigital)
VELMORA_RADIO_DEFINE(CRadioAlincoExternal, kAlincoExternal)
VELMORA_RADIO_DEFINE(CRadioAlinco2, kAlinco2)
VELMORA_RADIO_DEFINE(CRadioDrelvinUHF, kDrelvinUHF)
VELMORA_RADIO_DEFINE(CRadioDrelvinSS, kDrelvinSS)
VELMORA_RADIO_DEFINE(CRadioHalvexKesmund, kHalvexKesmund)
VELMORA_RADIO_DEFINE(CRadioSatelM3TR49, kSatelM3TR49)
VELMORA_RADIO_DEFINE(CRadioMabrose, kMabrose)
VELMORA_RADIO_DEFINE(CRadioAlincoAnalogExternal, kAlincoAnalogExternal)
VELMORA_RADIO_DEFINE(CRadioNULL, kRadioNULL)
#undef Base
#define Base CGPRSRadio
VELMORA_RADIO_DEFINE(CRadioHalvex915GPRS, kHalvex915GPRS)
VELMORA_RADIO_DEFINE(CRadioHalvex915HSPA, kHalvex915HSPA)
VELMORA_RADIO_DEFINE(CRadioAirlinkGPRS, kAirlinkGPRS)
VELMORA_RADIO_DEFINE(CRadioArwestGPRS, kArwestGPRS)
VELMORA_RADIO_DEFINE(CRadioDigitalGPRS2, kDigitalGPRS2)
VELMORA_RADIO_DEFINE(CRadioSatelInternalGPRS, kSatelInternalGPRS)
VELMORA_RADIO_DEFINE(CRadioCinterionGPRS, kCinterionGPRS)
#undef Base
#define Base CCDMARadio
VELMORA_RADIO_DEFINE(CRadioAirlinkCDMA, kAirlinkCDMA)
VELMORA_RADIO_DEFINE(CRadioArwestCDMA, kArwestCDMA)
VELMORA_RADIO_DEFINE(CRadioDigitalCDMA2, kDigitalCDMA2)
#undef Base
#undef VELMORA_RADIO_DEFINE

CString CRadioUDPIP2Serial::StaticIdentifier() { return kUDPIP2Serial.identifier; }

// The relay listens on the corrections server's usual port and names no serial port yet.
CRadioUDPIP2Serial::CRadioUDPIP2Serial(const CString& correctionType, int gnssPort, DWORD baudRate,
                                       const CString& gnssType)
    : CTabledRadio(kUDPIP2Serial, correctionType, gnssPort, baudRate, gnssType)
{
  // These calls come after the table has filled the lists and do not depend on the arguments;
  // gnssPort goes to the base class as for the other types.
  SetIPPort(2101);
  SetIPSerialPort(0);
}

// Stays outside the macro, which would also define a StaticIdentifier for the class.
AllOptionRadio::AllOptionRadio(const CString& correctionType, int gnssPort, DWORD baudRate, const CString& gnssType)
    : CTabledRadio(kAllOptions, correctionType, gnssPort, baudRate, gnssType)
{
}

// Written out by hand because this class has two bases, while the macro's initialiser names only
// one.
CString CRadioDirectNetwork::StaticIdentifier() { return kDirectNetwork.identifier; }

// The choices go to the tabled half only; the network client starts from its default constructor
// and learns nothing of the port or baud rate here.
CRadioDirectNetwork::CRadioDirectNetwork(const CString& correctionType, int gnssPort, DWORD baudRate,
                                         const CString& gnssType)
    : CTabledRadio(kDirectNetwork, correctionType, gnssPort, baudRate, gnssType), CNetworkCorrectionsClient()
{
}

// A copy takes the radio's settings and starts with a network client of its own, unconnected.
CRadioDirectNetwork::CRadioDirectNetwork(const CRadioDirectNetwork& other)
    : CTabledRadio(other), CNetworkCorrectionsClient()
{
}

// Runs before either base is destroyed, so the client is still whole when the connection closes.
// Radios that never connected, such as a fresh copy, also come through here, so CloseConnection
// has to cope with having nothing to close.
CRadioDirectNetwork::~CRadioDirectNetwork() { CloseConnection(); }

// The configuration dialogs. A type opens its dialog through the receiver's pipes, or, where it
// may sit on the handheld's Bluetooth port, on "COM8:" directly when its port is 8.
namespace {

// Receiver means the port number is not looked at, so even a radio on port 8 is reached through
// the receiver. Com8WhenPort8 lets GetConfigurationDlg decide from the port at the time of the
// call.
enum class DialogForm { Receiver, Com8WhenPort8 };
using DialogMaker = CDialog* (*)(CWnd* parent, CGPS* receiver, CGNSSRadio* radio, bool com8, bool flag);

// Ties a table row to the function that creates its dialog. The bound types are exactly the rows
// marked configurable; keep the two in step, since a configurable row without a binding gets no
// dialog.
struct DialogBinding {
  // Compared as an address, so it must point at the table row and not at a copy with equal
  // contents.
  const TypeData* type;
  DialogMaker make;
  // Has an effect only with makers that read com8; MakeReceiverDialog and MakeDiscoveryDialog
  // ignore it.
  DialogForm form;
};

// The choice is made at run time, so Dlg needs both constructors, one taking a port name and one
// taking a receiver, even if its binding says Receiver. A dialog that has only the second belongs
// with MakeReceiverDialog.
template <class Dlg> CDialog* MakeDialog(CWnd* parent, CGPS* receiver, CGNSSRadio* radio, bool com8, bool)
{
  // On this path the dialog is not given the receiver at all, only the port name and the radio.
  if (com8)
    return new Dlg(parent, CString(L"COM8:"), radio, nullptr);
  return new Dlg(parent, receiver, radio, nullptr);
}

// A dialog that reaches its radio only through the receiver.
template <class Dlg> CDialog* MakeReceiverDialog(CWnd* parent, CGPS* receiver, CGNSSRadio* radio, bool, bool)
{
  // Both booleans are dropped, and Dlg needs no constructor that takes a port name.
  return new Dlg(parent, receiver, radio, nullptr);
}

// A dialog whose radio works in a receive or a transmit role (the flag).
template <class Dlg> CDialog* MakeRoleDialog(CWnd* parent, CGPS* receiver, CGNSSRadio* radio, bool com8, bool flag)
{
  // The flag is handed on as a fifth argument on both paths, so Dlg must accept it in both
  // constructors. Only the Drelvin UHF dialog is bound this way.
  if (com8)
    return new Dlg(parent, CString(L"COM8:"), radio, nullptr, flag);
  return new Dlg(parent, receiver, radio, nullptr, flag);
}

// Needs a maker of its own because this dialog takes the receiver before the parent, the reverse
// of the order the templates use.
CDialog* MakeDiscoveryDialog(CWnd* parent, CGPS* receiver, CGNSSRadio* radio, bool, bool)
{
  return new CHalvexTervascDiscoveryDlg(receiver, parent, radio, nullptr);
}

// One line per type; each family keeps its lines under its heading.
const DialogBinding kDialogBindings[] = {
    // Satel and Bolvarn radios
    {&kSatel3AS, &MakeDialog<CSatelRadioDlg>, DialogForm::Com8WhenPort8},
    {&kSatelInternalUHF, &MakeDialog<CSatelRadioDlg>, DialogForm::Receiver},
    {&kSatelM3UHF, &MakeDialog<CSatelRadioDlg>, DialogForm::Receiver},
    {&kHalvexKesmund, &MakeDialog<CSatelTR4RadioDlg>, DialogForm::Com8WhenPort8},
    {&kSatelM3TR49, &MakeDialog<CSatelM3TR49RadioDlg>, DialogForm::Com8WhenPort8},
    // The internal spread-spectrum and UHF radios
    {&kInternalSS, &MakeDialog<CHalvexSSRadioDlg>, DialogForm::Com8WhenPort8},
    {&kInternalUHF, &MakeReceiverDialog<CHalvexUHFRadioDlg>, DialogForm::Receiver},
    // Alinco and Arwest radios
    {&kAlincoAnalog, &MakeDialog<CAlincoAnalogRadioDlg>, DialogForm::Com8WhenPort8},
    {&kAlincoDigital, &MakeDialog<CAlincoDigitalRadioDlg>, DialogForm::Com8WhenPort8},
    {&kAlinco2, &MakeDialog<CAlincoDigitalRadioDlg>, DialogForm::Com8WhenPort8},
    {&kArwestUHF, &MakeDialog<CArwestUHFRadioDlg>, DialogForm::Com8WhenPort8},
    // PDL and digital UHF 2 radios
    {&kPacificCrestPDL, &MakeReceiverDialog<CPDLDlg>, DialogForm::Receiver},
    {&kDigitalUHF2, &MakeDialog<CDigitalUHF2RadioDlg>, DialogForm::Com8WhenPort8},
    // The long-range Bluetooth link: its bases, found through the receiver
    {&kBTTervasc, &MakeDiscoveryDialog, DialogForm::Receiver},
    // The dual correction radio (spread spectrum and UHF in one unit)
    {&kMabrose, &MakeDialog<CMabroseRadioDlg>, DialogForm::Com8WhenPort8},
    // The small spread-spectrum and UHF correction radios
    {&kDrelvinSS, &MakeDialog<CDrelvinSSRadioDlg>, DialogForm::Com8WhenPort8},
    {&kDrelvinUHF, &MakeRoleDialog<CDrelvinUHFRadioDlg>, DialogForm::Com8WhenPort8},
};

} // namespace

// Creates the dialog bound to this radio's type, or answers null if there is none. The dialog
// comes from new and no pointer to it is kept here, so the caller must delete it. It is given a
// pointer to this radio, which should stay alive as long as the dialog. The progress control is
// ignored, and the makers pass null in its place.
CDialog* CTabledRadio::GetConfigurationDlg(CGPS* receiver, CWnd* parent, CProgressCtrl*, bool flag)
{
  // A plain search by row address; the first match wins, so a second line for the same type would
  // never be reached.
  for (const DialogBinding& binding : kDialogBindings)
    if (binding.type == &m_type) {
      // The port is read on each call, so a changed port takes effect the next time. kSatel3AS on
      // port 8 opens "COM8:" and on port 2 goes through the receiver; kSatelM3UHF goes through the
      // receiver on either.
      const bool com8 = binding.form == DialogForm::Com8WhenPort8 && GNSSPort() == 8;
      return binding.make(parent, receiver, this, com8, flag);
    }
  // Types that are not configurable, such as kSatel2AS or kRadioNULL, end up here, so callers must
  // check for null before showing the dialog.
  return nullptr;
}

/*
 * Converts the five chat-log enumerations to and from text, using one constant table for each. An
 * enumerator's numeric value is its index in the table, so the table order must match the enum
 * declaration. Two templates do the search and the lookup, and a macro creates the public
 * functions that bind them to a type, a table and a name. Input that fits no entry raises an
 * exception instead of falling back to a default.
 */
#include "lorvik/Enumerations.h"

#include "platform/xmlbind/Exception.h"
#include "platform/xmlbind/Values.h"

#include <iterator>
#include <string>

namespace Lorvik {
namespace {

// N is deduced from the table, so the loop follows its length. For example, L" Closed " collapses
// to L"Closed", matches kChatLogStatus at k = 1 and returns ChatLogStatus::Closed.
template <class E, std::size_t N>
E FromText(const wchar_t* text, const wchar_t* const (&texts)[N], const wchar_t* name)
{
  // Null is treated as empty text, which no table contains, so it ends in the exception below.
  const std::wstring given = text ? text : L"";
  const std::wstring collapsed = xmlbind::CWhitespaceUtils::Collapse(given);
  for (std::size_t k = 0; k < N; ++k)
    if (collapsed == texts[k])
      return static_cast<E>(k);
  throw xmlbind::CLtInvalidValueException(
      xmlbind::FormatString(L"Unknown enumeration value for Lorvik::CEnumerations::%s [%s]", name, given.c_str()));
}

template <class E, std::size_t N> const wchar_t* ToText(E value, const wchar_t* const (&texts)[N], const wchar_t* name)
{
  const int v = static_cast<int>(value);
  // A cast can put any int into an enum class, so the index is checked first: kVeskState accepts 0
  // to 3 and 4 raises.
  if (v < 0 || v >= static_cast<int>(N))
    throw xmlbind::CLtInvalidValueException(
        xmlbind::FormatString(L"Unknown enumeration value for Lorvik::CEnumerations::%s [%d]", name, v));
  return texts[v];
}

const wchar_t* const kChatLogStatus[] = {L"Open", L"Closed"};
const wchar_t* const kSeverity[] = {L"severityError", L"severityWarning", L"severityDebug"};
const wchar_t* const kErrorType[] = {L"InternalError", L"VPNError", L"VeskError", L"ChatError", L"ExternalError", L"Other"};
const wchar_t* const kVpnState[] = {L"Open", L"Connected", L"Disconnected", L"InvalidUserPassword", L"Unavailable", L"Unknown"};
const wchar_t* const kVeskState[] = {L"VeskOpen", L"VeskConnect", L"VeskClose", L"VeskUnknown"};

} // namespace

// L"" #Enum joins to a wide literal, which gives the exception text the enumeration's name.
#define LORVIK_ENUM_CONVERSIONS(Enum, table)                                                       \
  CEnumerations::Enum CEnumerations::Enum##FromString(const wchar_t* text)                         \
  {                                                                                                \
    return FromText<Enum>(text, table, L"" #Enum);                                                 \
  }                                                                                                \
  const wchar_t* CEnumerations::Enum##ToString(Enum value)                                         \
  {                                                                                                \
    return ToText(value, table, L"" #Enum);                                                        \
  }

LORVIK_ENUM_CONVERSIONS(ChatLogStatus, kChatLogStatus)
LORVIK_ENUM_CONVERSIONS(SessionErrorSeverity, kSeverity)
LORVIK_ENUM_CONVERSIONS(SessionErrorType, kErrorType)
LORVIK_ENUM_CONVERSIONS(VPNConnectionStateType, kVpnState)
LORVIK_ENUM_CONVERSIONS(VeskConnectionStateType, kVeskState)

#undef LORVIK_ENUM_CONVERSIONS

} // namespace Lorvik

// What the GNSS receiver setup pages share: the sheet title and label texts from the string
// table, and IPv4 addresses between their dotted text, their four octets and the 32-bit value
// the machine file holds (network byte order: the first octet is the lowest byte).
#pragma once

#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

#include <array>
#include <initializer_list>
#include <optional>
#include <utility>

class CPropertyPage;
class CWnd;
class VU21BitmapButton;

namespace gnss_page {

// The text of string `id`.
CString Text(UINT id);
// The sheet holding `page` (when it has one) shows string `titleId` as its title.
void SetSheetTitle(CPropertyPage& page, UINT titleId);
// Each (control id, string id) pair: the control shows the string.
void SetLabels(CWnd& dialog, std::initializer_list<std::pair<UINT, UINT>> labels);

// A touch button over control `id` of `parent` showing `text`, in the default colours; the
// caller owns it.
VU21BitmapButton* TextButton(CWnd* parent, UINT id, const CString& text);
// A length in metres as whole millimetres, cut toward zero (how the pages match stored extents
// against the precision steps).
long Millimetres(double metres);

// Dotted text of an address value.
CString AddressText(DWORD address);
// The value of a dotted address text; nothing when the text is not a dotted IPv4 address.
std::optional<DWORD> AddressValue(const CString& text);
// The four octets of an address value, the first (lowest byte) first.
std::array<int, 4> Octets(DWORD address);
// The address of four octets; nothing when one is outside 0-255 (an empty octet included).
std::optional<DWORD> AddressOfOctets(const std::array<int, 4>& octets);
// The same for the octets' texts; nothing when one is not a decimal number (an empty one
// included).
std::optional<DWORD> AddressOfOctetTexts(const std::array<CString, 4>& texts);

} // namespace gnss_page

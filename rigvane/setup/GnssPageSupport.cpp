/*
 * Stateless helpers for dialog texts, whole-millimetre lengths and IPv4 conversions. An address
 * typed as four separate fields goes from AddressOfOctetTexts to AddressOfOctets, the first
 * checking the characters and the second the range; a dotted text goes through the sockets library
 * instead.
 */
#include "rigvane/setup/GnssPageSupport.h"

#include "pemrin/BitmapButton.h"
#include "platform/mfc/PropertySheet.h"

#include <arpa/inet.h>

#include <cmath>
#include <cwchar>

namespace gnss_page {

CString Text(UINT id)
{
  CString text;
  text.LoadString(id);
  return text;
}

void SetSheetTitle(CPropertyPage& page, UINT titleId)
{
  if (CPropertySheet* sheet = page.m_hWnd ? page.GetParent() : nullptr)
    sheet->SetTitle(Text(titleId));
}

VU21BitmapButton* TextButton(CWnd* parent, UINT id, const CString& text)
{
  constexpr COLORREF kDefault = static_cast<COLORREF>(-1);
  return new VU21BitmapButton(parent, id, text, kDefault, kDefault, kDefault, nullptr, kDefault, 0, false);
}

long Millimetres(double metres)
{
  // 25.9 mm gives 25 and -25.9 mm gives -25, where floor would give -26.
  return static_cast<long>(std::trunc(metres * 1000.0));
}

void SetLabels(CWnd& dialog, std::initializer_list<std::pair<UINT, UINT>> labels)
{
  for (const auto& [control, text] : labels)
    dialog.SetDlgItemText(static_cast<int>(control), Text(text));
}

CString AddressText(DWORD address)
{
  in_addr a{};
  a.s_addr = address;
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &a, text, sizeof text);
  return CString(text);
}

std::optional<DWORD> AddressValue(const CString& text)
{
  const CStringA narrow(text);
  in_addr a{};
  if (inet_pton(AF_INET, narrow.GetString(), &a) != 1)
    return std::nullopt;
  return static_cast<DWORD>(a.s_addr);
}

std::array<int, 4> Octets(DWORD address)
{
  return {static_cast<int>(address & 0xFF), static_cast<int>((address >> 8) & 0xFF),
          static_cast<int>((address >> 16) & 0xFF), static_cast<int>((address >> 24) & 0xFF)};
}

std::optional<DWORD> AddressOfOctets(const std::array<int, 4>& octets)
{
  DWORD address = 0;
  for (int i = 3; i >= 0; --i) {
    if (octets[i] < 0 || octets[i] > 255)
      return std::nullopt;
    address = (address << 8) | static_cast<DWORD>(octets[i]);
  }
  return address;
}

} // namespace gnss_page

namespace gnss_page {

std::optional<DWORD> AddressOfOctetTexts(const std::array<CString, 4>& texts)
{
  std::array<int, 4> octets{};
  for (int i = 0; i < 4; ++i) {
    const CString& text = texts[i];
    // Three characters at most keep the number far from overflow; 256 to 999 get past this check
    // and are refused by AddressOfOctets.
    if (text.IsEmpty() || text.GetLength() > 3)
      return std::nullopt;
    // wcstol would accept a sign or leading blanks, so only digits are let through.
    for (int c = 0; c < text.GetLength(); ++c)
      if (text[c] < L'0' || text[c] > L'9')
        return std::nullopt;
    octets[i] = static_cast<int>(std::wcstol(text.GetString(), nullptr, 10));
  }
  return AddressOfOctets(octets);
}

} // namespace gnss_page

// Fuzz target for the object identity of a position row: any text, as the data layer hands a
// unique-identifier column over, either gives 16 bytes or is refused as a value that does not
// convert; nothing else may happen. Bytes that are given are the text's hex digits in order.
//
// Built by `make fuzz` (build-fuzz/bin/objectguid_fuzz); seeded with the texts in
// fuzz/seeds/objectguid/.
#include "nimbrel/QuerySample.h"
#include "platform/com/ComError.h"
#include "platform/com/Variant.h"

#include <cstddef>
#include <cstdint>
#include <cwchar>
#include <cwctype>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  // Each byte one character, so every digit, brace and dash is reachable; the text ends at its
  // first zero character, as the variant made from it does.
  std::wstring text(data, data + size);
  text.resize(std::wcslen(text.c_str()));
  Nimbrel::cObjectGuid guid{};
  try {
    if (!Nimbrel::ObjectGuidOf(_variant_t(text.c_str()), guid))
      __builtin_trap(); // only a NULL has no object
  } catch (const _com_error& e) {
    if (e.Error() != DISP_E_TYPEMISMATCH)
      __builtin_trap();
    return 0;
  }
  static const wchar_t* const digits = L"0123456789abcdef";
  std::wstring hex;
  for (std::uint8_t b : guid) {
    hex += digits[b >> 4];
    hex += digits[b & 15];
  }
  std::wstring given;
  for (wchar_t c : text)
    if (std::iswxdigit(c))
      given += static_cast<wchar_t>(std::towlower(c));
  if (given != hex)
    __builtin_trap();
  return 0;
}

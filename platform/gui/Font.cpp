/*
 * Looks up fontconfig families for LOGFONT face names and turns font descriptions into registered
 * font objects. Creating a font only stores its description; the face name is resolved later, when
 * the font cache realises the font. The cache tries the whole name in the table first, and on a
 * miss strips the style words and looks up what remains. CreateFontW goes through
 * CreateFontIndirectW, so both share one registration path.
 */
#include "platform/gui/Font.h"

#include "platform/base/WinError.h"
#include "platform/gui/GdiInternal.h"

#include <cstring>
#include <cwctype>
#include <string>
#include <string_view>

using namespace platform::gui::detail;

namespace platform::gui {

// A null or empty name gets the default family; an unknown one gives nullptr, which lets the
// caller pass the name on unchanged.
const char* MappedFontFamily(const wchar_t* faceName)
{
  struct Entry {
    const wchar_t* face;
    const char* family;
  };
  static const Entry table[] = {
      {L"Arial", "Liberation Sans"},
      {L"Helvetica", "Liberation Sans"},
      {L"MS Sans Serif", "Liberation Sans"},
      {L"MS Shell Dlg", "Liberation Sans"},
      {L"MS Shell Dlg 2", "Liberation Sans"},
      {L"System", "Liberation Sans"},
      {L"Microsoft Sans Serif", "Liberation Sans"},
      {L"Tahoma", "DejaVu Sans"},
      {L"Verdana", "DejaVu Sans"},
      {L"Segoe UI", "DejaVu Sans"},
      {L"Times New Roman", "Liberation Serif"},
      {L"Times", "Liberation Serif"},
      {L"Courier New", "Liberation Mono"},
      {L"Courier", "Liberation Mono"},
      {L"Consolas", "Liberation Mono"},
      {L"Lucida Console", "Liberation Mono"},
      {L"Fixedsys", "Liberation Mono"},
      {L"Terminal", "Liberation Mono"},
      // The window system's symbol face: its marks come from this face's symbols.
      {L"Marlett", "DejaVu Sans"},
  };
  if (!faceName || !*faceName)
    return "Liberation Sans";
  for (const Entry& e : table) {
    if (wcscasecmp(e.face, faceName) == 0)
      return e.family;
  }
  return nullptr;
}

// Takes style words off the end until another word turns up: "Times New Roman Bold Italic" loses
// Italic, then Bold, stops at Roman and gives 15. The first word is never taken, so "Bold" alone
// gives 4.
unsigned FaceFamilyLength(const wchar_t* faceName, bool* bold, bool* italic)
{
  if (!faceName)
    return 0;
  std::wstring_view face(faceName);
  for (;;) {
    const size_t space = face.find_last_of(L' ');
    if (space == std::wstring_view::npos || space == 0)
      break;
    const std::wstring word(face.substr(space + 1));
    if (wcscasecmp(word.c_str(), L"Bold") == 0)
      *bold = true;
    else if (wcscasecmp(word.c_str(), L"Italic") == 0 || wcscasecmp(word.c_str(), L"Oblique") == 0)
      *italic = true;
    else if (wcscasecmp(word.c_str(), L"Regular") != 0)
      break;
    face = face.substr(0, space);
    while (!face.empty() && face.back() == L' ')
      face.remove_suffix(1);
  }
  return static_cast<unsigned>(face.size());
}

} // namespace platform::gui

HFONT CreateFontIndirectW(const LOGFONTW* logFont)
{
  if (!logFont) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto font = std::make_unique<FontObject>();
  font->logFont = *logFont;
  // The caller's array may be filled to its last character; without this terminator, reading the
  // name as a string would run past it.
  font->logFont.lfFaceName[LF_FACESIZE - 1] = 0;
  return static_cast<HFONT>(RegisterObject(std::move(font)));
}

HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, LPCWSTR faceName)
{
  LOGFONTW lf{};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  lf.lfItalic = static_cast<BYTE>(italic);
  lf.lfUnderline = static_cast<BYTE>(underline);
  lf.lfStrikeOut = static_cast<BYTE>(strikeOut);
  lf.lfCharSet = static_cast<BYTE>(charSet);
  lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
  lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
  lf.lfQuality = static_cast<BYTE>(quality);
  lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
  // The struct starts zeroed and its last character is never written, so a long name is cut but
  // still terminated.
  if (faceName)
    std::wcsncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
  return CreateFontIndirectW(&lf);
}

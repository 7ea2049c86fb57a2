/*
 * Supplies the face names and sizes of the control set and builds its fonts from them. The face
 * getters load their string on demand and keep it in a function-local static, so the returned
 * pointer refers to that static's buffer. The font makers share CommonLogFont and differ in the
 * unit of the height they pass.
 */
#include "pemrin/ControlFonts.h"

#include "pemrin/PemrinStrings.h"
#include "zentha/PlatformInfo.h"

#include <cstring>

namespace {

// A face name kept in a process-wide string, loaded again while it is still empty.
LPCWSTR KeptFace(CString& kept, UINT id)
{
  // A load that gave an empty string is tried again on the next call.
  if (kept.IsEmpty())
    kept = PemrinString(id);
  return kept;
}

// A size computed once; -1 until then.
int KeptSize(int& kept, int value)
{
  if (kept == -1)
    kept = value;
  return kept;
}

LOGFONTW CommonLogFont(int height, LPCWSTR face)
{
  LOGFONTW lf;
  // The copy below writes at most LF_FACESIZE - 1 characters, so this zeroing supplies the
  // terminator of a long name.
  std::memset(&lf, 0, sizeof lf);
  lf.lfHeight = height;
  lf.lfWeight = FW_SEMIBOLD;
  lf.lfCharSet = DEFAULT_CHARSET;
  wcsncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return lf;
}

} // namespace

LPCWSTR _V21DefaultFont()
{
  static CString face;
  return KeptFace(face, 10240);
}

LPCWSTR _V21DialogFont()
{
  static CString face;
  return KeptFace(face, 10241);
}

LPCWSTR _V21ButtonFont()
{
  static CString face;
  return KeptFace(face, 10242);
}

LPCWSTR _V21MenuFont()
{
  static CString face;
  return KeptFace(face, 10243);
}

int _V21MenuFontSize()
{
  static int size = -1;
  return KeptSize(size, 140);
}

int _V21DialogFontSize()
{
  static int size = -1;
  return KeptSize(size, 140);
}

int _V21ButtonMinFontSize()
{
  static int size = -1;
  return KeptSize(size, 140);
}

int _V21ButtonMaxFontSize()
{
  static int size = -1;
  return KeptSize(size, 140);
}

int _V21ButtonRadius()
{
  static int radius = -1;
  return KeptSize(radius, 0);
}

bool _V21CreateButtonFont(CFont& font, int size)
{
  // CreatePointFontIndirect reads lfHeight as tenths of a point, so the size goes in undivided.
  const LOGFONTW lf = CommonLogFont(size, _V21ButtonFont());
  font.CreatePointFontIndirect(&lf);
  return true;
}

bool _V21CreateDialogFont(CFont& font)
{
  // CreateFontIndirect takes logical units: 140 / 10 gives 14.
  const LOGFONTW lf = CommonLogFont(_V21DialogFontSize() / 10, _V21DialogFont());
  font.CreateFontIndirect(&lf);
  return true;
}

bool _V21CreateMenuFont(CFont& font, double scale)
{
  const int base = _V21MenuFontSize();
  // The cast drops any fraction of the factor, and the 0.1 lifts one just below a whole number. On
  // the other branch a scale of 1.5 gives 140 * 2 * 1.5 = 420, so a height of 42.
  double s = _isDefaultFontSize() ? base * static_cast<int>(_checkForHighResolution() + 0.1) : base * 2.0;
  s = static_cast<int>(s * scale);
  const LOGFONTW lf = CommonLogFont(static_cast<int>(s) / 10, _V21MenuFont());
  font.CreateFontIndirect(&lf);
  return true;
}

bool HandheldSupportsLandscape()
{
  switch (_handheldVersion()) {
  case 6:
  case 11:
  case 13:
  case 14:
  case 20:
    return true;
  default:
    return false;
  }
}

// System metrics of the plain theme; the screen size comes from the display.
#include "platform/gui/Display.h"
#include "platform/gui/GdiObjects.h"
#include "platform/gui/Input.h"
#include "platform/gui/WinUser.h"

#include <cstddef>
#include <cstring>

// Answers metric queries from constants or from the current display and mouse state, and fills
// NONCLIENTMETRICSW from the same numbers. SystemParametersInfoW reads its sizes through
// GetSystemMetrics, so a changed constant reaches both functions. The derived screen cases call
// GetSystemMetrics again for a caption or frame size, so those sizes must not in turn be derived
// from the screen cases. No size is cached here: a screen query asks the display each time.
int GetSystemMetrics(int index)
{
  switch (index) {
  case SM_CXSCREEN:
  case SM_CXFULLSCREEN:
  case SM_CXVIRTUALSCREEN:
    return platform::gui::Display().ScreenSize().cx;
  case SM_CYSCREEN:
  case SM_CYVIRTUALSCREEN:
    return platform::gui::Display().ScreenSize().cy;
  case SM_CYFULLSCREEN:
    // A 1080-pixel-high screen gives 1080 - 22 = 1058, the height left below a caption.
    return platform::gui::Display().ScreenSize().cy - GetSystemMetrics(SM_CYCAPTION);
  case SM_CXMAXTRACK:
  case SM_CXMAXIMIZED:
    // One frame is added for either side, so a 1920-pixel-wide screen gives 1920 + 2 * 4 = 1928.
    return platform::gui::Display().ScreenSize().cx + 2 * GetSystemMetrics(SM_CXFRAME);
  case SM_CYMAXTRACK:
  case SM_CYMAXIMIZED:
    return platform::gui::Display().ScreenSize().cy + 2 * GetSystemMetrics(SM_CYFRAME);
  case SM_CXVSCROLL:
  case SM_CYHSCROLL:
  case SM_CYVSCROLL:
  case SM_CXHSCROLL:
  case SM_CYVTHUMB:
  case SM_CXHTHUMB:
    return 17;
  case SM_CYCAPTION:
    return 22;
  case SM_CXBORDER:
  case SM_CYBORDER:
    return 1;
  case SM_CXDLGFRAME:
  case SM_CYDLGFRAME:
    return 3;
  case SM_CXFRAME:
  case SM_CYFRAME:
    return 4;
  case SM_CXEDGE:
  case SM_CYEDGE:
    return 2;
  case SM_CXICON:
  case SM_CYICON:
  case SM_CXCURSOR:
  case SM_CYCURSOR:
    return 32;
  case SM_CXSMICON:
  case SM_CYSMICON:
  case SM_CXSMSIZE:
  case SM_CYSMSIZE:
    return 16;
  case SM_CYSMCAPTION:
    return 17;
  case SM_CYMENU:
    return 20;
  case SM_CXSIZE:
  case SM_CYSIZE:
  case SM_CXMENUSIZE:
  case SM_CYMENUSIZE:
    return 18;
  case SM_CXMIN:
  case SM_CXMINTRACK:
    return 112;
  case SM_CYMIN:
  case SM_CYMINTRACK:
    return 27;
  case SM_CXDOUBLECLK:
  case SM_CYDOUBLECLK:
  case SM_CXDRAG:
  case SM_CYDRAG:
    return 4;
  case SM_CXICONSPACING:
  case SM_CYICONSPACING:
    return 75;
  case SM_CXMENUCHECK:
  case SM_CYMENUCHECK:
    return 13;
  case SM_MOUSEPRESENT:
  case SM_MOUSEWHEELPRESENT:
  case SM_CMONITORS:
  case SM_SAMEDISPLAYFORMAT:
    return 1;
  case SM_CMOUSEBUTTONS:
    return 3;
  case SM_SWAPBUTTON:
    return platform::gui::MouseButtonsSwapped() ? 1 : 0;
  case SM_XVIRTUALSCREEN:
  case SM_YVIRTUALSCREEN:
  case SM_REMOTESESSION:
    return 0;
  // An unknown index gives 0 and sets no error, so the caller can't tell it from a metric that is
  // really 0.
  default:
    return 0;
  }
}

// Serves SPI_GETNONCLIENTMETRICS alone. Another action, a null pointer or an unknown cbSize fails
// with ERROR_INVALID_PARAMETER before anything is written to the caller's structure.
BOOL SystemParametersInfoW(UINT uiAction, UINT /*uiParam*/, PVOID pvParam, UINT /*fWinIni*/)
{
  auto* metrics = static_cast<NONCLIENTMETRICSW*>(pvParam);
  // Callers size the structure by hand with the two sizes it has where wide characters take two
  // bytes (500 without the padded border, 504 with it); this layout's own sizes work too.
  constexpr UINT kWithoutPadding = offsetof(NONCLIENTMETRICSW, iPaddedBorderWidth);
  if (uiAction != SPI_GETNONCLIENTMETRICS || !metrics) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  UINT size = 0;
  // cbSize only selects one of the two layouts; the number of bytes written comes from this
  // build's structure, not from the 500 or 504 the caller gave.
  if (metrics->cbSize == 500 || metrics->cbSize == kWithoutPadding)
    size = kWithoutPadding;
  else if (metrics->cbSize == 504 || metrics->cbSize == sizeof(NONCLIENTMETRICSW))
    size = sizeof(NONCLIENTMETRICSW);
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  NONCLIENTMETRICSW m{};
  // The caller's own cbSize goes back unchanged, since the copy below overwrites that field too.
  m.cbSize = metrics->cbSize;
  m.iBorderWidth = GetSystemMetrics(SM_CXBORDER);
  m.iScrollWidth = GetSystemMetrics(SM_CXVSCROLL);
  m.iScrollHeight = GetSystemMetrics(SM_CYHSCROLL);
  m.iCaptionWidth = GetSystemMetrics(SM_CXSIZE);
  m.iCaptionHeight = GetSystemMetrics(SM_CYSIZE);
  m.iSmCaptionWidth = GetSystemMetrics(SM_CXSIZE);
  m.iSmCaptionHeight = GetSystemMetrics(SM_CYSIZE);
  m.iMenuWidth = GetSystemMetrics(SM_CXSIZE);
  m.iMenuHeight = GetSystemMetrics(SM_CYMENU);
  // Every text of the plain theme (menus included) is drawn in the default interface font.
  LOGFONTW font{};
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
  m.lfCaptionFont = m.lfSmCaptionFont = m.lfMenuFont = m.lfStatusFont = m.lfMessageFont = font;
  m.lfCaptionFont.lfWeight = FW_BOLD;
  // The structure is built in a local and copied up to the chosen size, so a caller of the shorter
  // layout gets no write to iPaddedBorderWidth.
  std::memcpy(metrics, &m, size);
  return TRUE;
}

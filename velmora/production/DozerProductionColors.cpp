/*
 * Keeps each colour's profile name and default in one table, which fills a new colour set and
 * drives its loading and saving. Without an application object, loading gives the defaults and
 * saving writes nothing, yet both return true. A cell's low four flag bits then pick one of the
 * colours.
 */
#include "velmora/production/DozerProductionColors.h"

#include "platform/mfc/WinApp.h"

namespace {

struct ColourEntry {
  const wchar_t* name;
  COLORREF fallback;
};

// Indexed by the Colour enum, so the rows must keep its order. The values hold red in the lowest
// byte: 0x0000FF is red, 0xFFFF00 is cyan.
constexpr ColourEntry kEntries[CDozerProductionColors::kColourCount] = {
    {L"Background Color", 0xFFFFFF},   {L"Boundary Color", 0x8000FF},       {L"Pivot Color", 0x000000},
    {L"To Pivot Color", 0x40FF00},     {L"Past Pivot Color", 0xCFCFCF},     {L"Cut Color", 0xFFFF00},
    {L"Cut Rehandle Color", 0x008080}, {L"Fill Color", 0x00FFFF},           {L"Fill Rehandle Color", 0x0000FF},
    {L"Unknown Point Color", 0xFF80FF},
};

} // namespace

CDozerProductionColors::CDozerProductionColors()
{
  for (int c = 0; c < kColourCount; ++c)
    m_colours[static_cast<std::size_t>(c)] = kEntries[c].fallback;
}

COLORREF CDozerProductionColors::DefaultColour(Colour c)
{
  return kEntries[c].fallback;
}

const wchar_t* CDozerProductionColors::ValueName(Colour c)
{
  return kEntries[c].name;
}

bool CDozerProductionColors::Load()
{
  CWinApp* app = AfxGetApp();
  for (int c = 0; c < kColourCount; ++c)
    m_colours[static_cast<std::size_t>(c)] =
        app ? static_cast<COLORREF>(app->GetProfileInt(kSection, kEntries[c].name, static_cast<int>(kEntries[c].fallback)))
            : kEntries[c].fallback;
  return true;
}

bool CDozerProductionColors::Save() const
{
  if (CWinApp* app = AfxGetApp())
    for (int c = 0; c < kColourCount; ++c)
      app->WriteProfileInt(kSection, kEntries[c].name, static_cast<int>(m_colours[static_cast<std::size_t>(c)]));
  return true;
}

COLORREF CDozerProductionColors::CellColour(std::uint32_t flags) const
{
  switch (flags & 0xF) {
  case 0:
  case 8:
    return (*this)[kUnknownPoint];
  case 1:
  case 5:
  case 9:
    return (*this)[kFill];
  case 4:
    return (*this)[kOtherSide];
  case 6:
  case 7:
    return (*this)[kCutRehandle];
  case 12:
    return (*this)[kPivotSide];
  case 13:
    return (*this)[kFillRehandle];
  // Flags 2, 3, 10, 11, 14 and 15 end here, so 0xE draws as plain cut although 0x6 draws as cut
  // rehandle.
  default:
    return (*this)[kCut];
  }
}

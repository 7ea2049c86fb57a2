// The ten colours the plan views draw the dozer production in, kept in the application's
// registry profile under "Dozer Production Colors", and the colour of a production grid cell by
// its flags (the pivot-line bits 0x4 and 0x8, the blade's 0x1 and 0x2).
#pragma once

#include "platform/base/WinTypes.h"

#include <array>
#include <cstdint>

class CDozerProductionColors {
public:
  enum Colour : int {
    kBackground,
    kBoundary,
    kPivotLine,
    kPivotSide,
    kOtherSide,
    kCut,
    kCutRehandle,
    kFill,
    kFillRehandle,
    kUnknownPoint,
    kColourCount
  };

  CDozerProductionColors();
  virtual ~CDozerProductionColors() = default;

  // Reads the ten colours, a missing value as its default. True.
  bool Load();
  // Writes the ten colours. True.
  bool Save() const;

  COLORREF& operator[](Colour c) { return m_colours[static_cast<std::size_t>(c)]; }
  COLORREF operator[](Colour c) const { return m_colours[static_cast<std::size_t>(c)]; }
  // The colour of a production grid cell with these flags.
  COLORREF CellColour(std::uint32_t flags) const;

  static COLORREF DefaultColour(Colour c);
  static const wchar_t* ValueName(Colour c);
  static constexpr const wchar_t* kSection = L"Dozer Production Colors";

private:
  std::array<COLORREF, kColourCount> m_colours;
};

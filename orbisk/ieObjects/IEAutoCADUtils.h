// Conversions a reader or writer of AutoCAD drawing files needs between the drawing's
// conventions and the interchange model: the 256-entry colour index palette and the nearest
// index of a colour, named line types and dash styles, line weights and screen widths, points
// in an object coordinate system and in world coordinates, and names acceptable to CAD tables.
#pragma once

#include "orbisk/ieObjects/IEDrawProperties.h"
#include "platform/base/WinTypes.h"
#include "platform/brastel/QelvArray.h"

class CIEAutoCADUtils {
public:
  IE_DECLARE_ALLOCATION

  // Kinds of named table entries; each refuses its own characters.
  enum IEObjectTypeWithName : int {
    NAME_LAYER = 0,
    NAME_BLOCK = 1,
  };
  struct TRGB {
    int red;
    int green;
    int blue;
  };

  CIEAutoCADUtils();
  CIEAutoCADUtils(const CIEAutoCADUtils& other) = default;
  CIEAutoCADUtils& operator=(const CIEAutoCADUtils& other) = default;
  virtual ~CIEAutoCADUtils() = default;

  // Red in the lowest byte, green in the next, blue in the third; 0 outside the palette.
  DWORD Convert256ToRGB(int index) const;
  // The nearest palette entry by the sum of channel differences; never 0 (black gives 250).
  int ConvertRGBTo256(DWORD colour) const;
  CIEDrawLineProperties::EDashStyleType
  ConvertCustomLineTypeToPredefined(const qelv_text::CQelvStringT<wchar_t>& name) const;
  int ConvertLineWeightFromMMtoPixels(HWND window, double weight) const;
  int ConvertLineWeightFromPixelsToMM(int width) const;
  // The arbitrary axis algorithm: the extrusion direction N (not normalised) gives the axes.
  void ConvertCPInOCSToWCS(double x, double y, double z, double nx, double ny, double nz, double& wx,
                           double& wy, double& wz) const;
  qelv_text::CQelvStringT<wchar_t> CreateCorrectCADName(IEObjectTypeWithName kind,
                                                        const qelv_text::CQelvStringT<wchar_t>& name,
                                                        bool correct) const;
  qelv_text::CQelvStringT<wchar_t> CreateCorrectCADName(const qelv_text::CQelvStringT<wchar_t>& name) const;

private:
  void FillPalette();

  qelv_templ::CQelvArray<TRGB> m_palette;
};

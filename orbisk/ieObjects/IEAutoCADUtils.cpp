/*
 * Translates between AutoCAD conventions and the model's own values: indexed colours, line types,
 * line weights, object coordinates and names. The constructor builds a 256-entry palette, which
 * both colour conversions then read; the other conversions are independent of it and of each
 * other.
 */
#include "orbisk/ieObjects/IEAutoCADUtils.h"

#include <cmath>
#include <cstdlib>
#include <cwchar>

CIEAutoCADUtils::CIEAutoCADUtils()
{
  FillPalette();
}

// Position in the list is the colour index, so the order of the Add calls matters: 10 fixed
// colours, 24 * 10 hues at 10 to 249, then 6 greys at 250 to 255.
void CIEAutoCADUtils::FillPalette()
{
  m_palette.RemoveAll();
  const TRGB first[10] = {{0, 0, 0},   {255, 0, 0},   {255, 255, 0},   {0, 255, 0},     {0, 255, 255},
                          {0, 0, 255}, {255, 0, 255}, {255, 255, 255}, {128, 128, 128}, {192, 192, 192}};
  for (const TRGB& c : first)
    m_palette.Add(c);
  // 24 hue groups of ten: value falls in five steps, odd entries at half saturation.
  static const double kValues[5] = {255, 204, 153, 127, 76};
  for (int group = 0; group < 24; ++group) {
    // Groups are 15 degrees of hue apart, measured in 60-degree sectors from 0 to 5.75. Group 2
    // gives 0.5, so its first entry, index 30, has c = 255 and x = 127.5.
    const double sector = group * 15.0 / 60.0;
    for (int k = 0; k < 10; ++k) {
      const double v = kValues[k / 2];
      const double s = k % 2 == 0 ? 1.0 : 0.5;
      const double c = v * s;
      const double x = c * (1.0 - std::fabs(std::fmod(sector, 2.0) - 1.0));
      const double m = v - c;
      double r = 0, g = 0, b = 0;
      switch (static_cast<int>(sector)) {
      case 0:
        r = c, g = x;
        break;
      case 1:
        r = x, g = c;
        break;
      case 2:
        g = c, b = x;
        break;
      case 3:
        g = x, b = c;
        break;
      case 4:
        r = x, b = c;
        break;
      default:
        r = c, b = x;
        break;
      }
      // Adding m lifts all channels to reach the wanted saturation, and the cast cuts fractions
      // off. Index 11 has v = 255, c = 127.5 and m = 127.5, giving (255, 127, 127).
      m_palette.Add(TRGB{static_cast<int>(r + m), static_cast<int>(g + m), static_cast<int>(b + m)});
    }
  }
  for (int grey : {51, 91, 132, 173, 214, 255})
    m_palette.Add(TRGB{grey, grey, grey});
}

DWORD CIEAutoCADUtils::Convert256ToRGB(int index) const
{
  if (index < 0 || index >= m_palette.GetSize())
    return 0;
  const TRGB& c = m_palette[index];
  // Red goes in the low byte, as in a Windows COLORREF: yellow, index 2, gives 255 + 65280 =
  // 65535.
  return static_cast<DWORD>(c.red + c.green * 256 + c.blue * 65536);
}

// Picks the entry with the smallest sum of channel differences. On a tie the lower index wins, so
// pure red gives 1, not 10, and white 7, not 255.
int CIEAutoCADUtils::ConvertRGBTo256(DWORD colour) const
{
  const int red = static_cast<int>(colour & 0xFF);
  const int green = static_cast<int>((colour >> 8) & 0xFF);
  const int blue = static_cast<int>((colour >> 16) & 0xFF);
  int best = 0;
  // Larger than the greatest possible distance, 3 * 255 = 765, so the first entry is always
  // accepted.
  long bestDistance = 17000000;
  for (int i = 0; i < m_palette.GetSize(); ++i) {
    const TRGB& c = m_palette[i];
    const long distance = std::labs(c.red - red) + std::labs(c.green - green) + std::labs(c.blue - blue);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = i;
      if (distance == 0)
        break;
    }
  }
  // Index 0 means BYBLOCK in AutoCAD rather than a colour, so black is given as the dark grey 250
  // and reads back as (51, 51, 51).
  return best == 0 ? 250 : best;
}

CIEDrawLineProperties::EDashStyleType
CIEAutoCADUtils::ConvertCustomLineTypeToPredefined(const qelv_text::CQelvStringT<wchar_t>& name) const
{
  // The position of a name is cast to EDashStyleType, so this order must follow that enum. Case is
  // ignored, and an unknown name becomes dashed.
  static const wchar_t* const kNames[5] = {L"CONTINUOUS", L"DASHED", L"DOTTED", L"DASHDOTTED",
                                           L"DASHDOTDOTTED"};
  for (int i = 0; i < 5; ++i)
    if (name.CompareNoCase(kNames[i]) == 0)
      return static_cast<CIEDrawLineProperties::EDashStyleType>(i);
  return CIEDrawLineProperties::DASH_DASHED;
}

int CIEAutoCADUtils::ConvertLineWeightFromMMtoPixels(HWND, double weight) const
{
  if (weight <= 30)
    return 1; // negative weights included
  if (weight <= 60)
    return 2;
  if (weight <= 90)
    return 3;
  if (weight <= 106)
    return 4;
  return 5;
}

// Returns weights that ConvertLineWeightFromMMtoPixels maps back to the same width for 1 to 5.
// Wider lines give 200 and come back as 5; zero and negative widths give 30.
int CIEAutoCADUtils::ConvertLineWeightFromPixelsToMM(int width) const
{
  switch (width) {
  case 2:
    return 60;
  case 3:
    return 90;
  case 4:
    return 106;
  case 5:
    return 140;
  default:
    return width >= 6 ? 200 : 30;
  }
}

namespace {
struct V3 {
  double x, y, z;
};
V3 Cross(const V3& a, const V3& b)
{
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
V3 Normalised(const V3& v)
{
  const double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  // A zero vector is returned as it is, avoiding a division by zero.
  return length == 0.0 ? v : V3{v.x / length, v.y / length, v.z / length};
}
} // namespace

// Applies AutoCAD's arbitrary axis algorithm: the x and y axes are derived from the normal alone.
// The normal is not normalised here, so it must have unit length or z is scaled. For normal (0, 0,
// -1) the axes are (-1, 0, 0) and (0, 1, 0), and point (5, 2, 0) becomes (-5, 2, 0).
void CIEAutoCADUtils::ConvertCPInOCSToWCS(double x, double y, double z, double nx, double ny, double nz,
                                          double& wx, double& wy, double& wz) const
{
  const V3 n{nx, ny, nz};
  // Close to the Z axis, a cross product with Z would be nearly zero and give an unstable
  // direction, so Y is used instead.
  const bool nearPole = std::fabs(nx) < 0.015625 && std::fabs(ny) < 0.015625;
  const V3 ax = Normalised(Cross(nearPole ? V3{0, 1, 0} : V3{0, 0, 1}, n));
  const V3 ay = Normalised(Cross(n, ax));
  wx = x * ax.x + y * ay.x + z * n.x;
  wy = x * ax.y + y * ay.y + z * n.y;
  wz = x * ax.z + y * ay.z + z * n.z;
}

qelv_text::CQelvStringT<wchar_t>
CIEAutoCADUtils::CreateCorrectCADName(IEObjectTypeWithName kind, const qelv_text::CQelvStringT<wchar_t>& name,
                                      bool correct) const
{
  if (!correct)
    return name;
  if (name.IsEmpty())
    return qelv_text::CQelvStringT<wchar_t>(L"0");
  const wchar_t* refused = kind == NAME_LAYER   ? L"! .,?%*@#$^&'\"\\/|~;[]{}()<>`\t\r\n+="
                           : kind == NAME_BLOCK ? L"<>\\/\":?*|,="
                                                : L"";
  qelv_text::CQelvStringT<wchar_t> out = name;
  // Replacement is one for one, so the length stays: layer "A B/C" becomes "A_B_C", while a block
  // keeps the space. The zero test is needed because wcschr also finds the terminator of the
  // refused list.
  for (int i = 0; i < out.GetLength(); ++i)
    if (out[i] != 0 && std::wcschr(refused, out[i]))
      out.SetAt(i, L'_');
  return out;
}

qelv_text::CQelvStringT<wchar_t>
CIEAutoCADUtils::CreateCorrectCADName(const qelv_text::CQelvStringT<wchar_t>& name) const
{
  return CreateCorrectCADName(NAME_LAYER, name, true);
}

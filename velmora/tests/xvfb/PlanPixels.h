// What the tests of the program's plan view share: the private registry file the runs read (to
// give the map a background of a test's colour), the boxes of a colour in a picture of the
// screen, and the plan view's transform from ground to pixels as its fit to the project gives it.
#pragma once

#include "platform/base/Registry.h"
#include "project/QJ3File.h"
#include "tessam/GeoTIN.h"
#include "testsupport/XScreenGrab.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <utility>
#include <vector>

namespace xvfbprogram {

// The key under which the program keeps its settings, in the current user's registry.
constexpr const wchar_t* kProgramSettingsKey = L"Software\\Halvex\\Orvan\\Velmora";

// The registry file of the runs, read by this process through the registry layer.
class PrivateRegistry {
public:
  explicit PrivateRegistry(const std::filesystem::path& file)
  {
    setenv("VELMORA_REGISTRY_FILE", file.c_str(), 1);
  }
  ~PrivateRegistry() { unsetenv("VELMORA_REGISTRY_FILE"); }
  // The value's type and bytes; false when absent.
  bool Read(const wchar_t* key, const wchar_t* name, DWORD& type, std::vector<BYTE>& data)
  {
    platform::RegistryReloadForTest();
    HKEY k = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_READ, &k) != ERROR_SUCCESS)
      return false;
    DWORD size = 0;
    LSTATUS status = RegQueryValueExW(k, name, nullptr, &type, nullptr, &size);
    data.assign(size, 0);
    if (status == ERROR_SUCCESS && size)
      status = RegQueryValueExW(k, name, nullptr, &type, data.data(), &size);
    RegCloseKey(k);
    return status == ERROR_SUCCESS;
  }
  // Writes a value of four bytes, making the key when it is missing.
  bool Write(const wchar_t* key, const wchar_t* name, DWORD type, DWORD value)
  {
    HKEY k = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr) !=
        ERROR_SUCCESS)
      return false;
    const bool ok =
        RegSetValueExW(k, name, 0, type, reinterpret_cast<const BYTE*>(&value), 4) == ERROR_SUCCESS;
    RegCloseKey(k);
    return ok;
  }
  bool WriteDword(const wchar_t* key, const wchar_t* name, DWORD value)
  {
    HKEY k = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_WRITE, &k) != ERROR_SUCCESS)
      return false;
    const bool ok =
        RegSetValueExW(k, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4) == ERROR_SUCCESS;
    RegCloseKey(k);
    return ok;
  }
};

// The box of a picture's pixels; empty when there are none.
struct Box {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  bool Empty() const { return right < left; }
};
// The box of the pixels of a colour.
inline Box ColourBox(const xgrab::Picture& p, std::uint32_t colour)
{
  Box box;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      if (p.At(x, y) == colour) {
        box.left = std::min(box.left, x);
        box.top = std::min(box.top, y);
        box.right = std::max(box.right, x);
        box.bottom = std::max(box.bottom, y);
      }
  return box;
}

// The screen pixel of a colour the program drew (COLORREF red in the low byte).
inline std::uint32_t ScreenColour(COLORREF c)
{
  return static_cast<std::uint32_t>(GetRValue(c)) << 16 | GetGValue(c) << 8 | GetBValue(c);
}

// A square TIN `side` metres wide from (west, south), drawn in `colour`, as the project's current
// surface: the frame whose drawn width gives a plan's scale (FitPlan). False when it is not made.
inline bool AddFrameTin(CQJ3File& project, double west, double south, double side, COLORREF colour)
{
  auto* tin = new CGeoTIN;
  const double e0 = west, e1 = west + side, n0 = south, n1 = south + side;
  const double corners[] = {e0, n0, 30, e1, n0, 30, e1, n1, 30, e0, n1, 30};
  const int triangles[] = {0, 1, 2, 0, 2, 3};
  if (!tin->SetBasicTINData(corners, 4, triangles, 2, nullptr)) {
    delete tin;
    return false;
  }
  tin->SetName(L"Frame");
  tin->SetTriangleColor(colour);
  project.AddTin(tin, 0xFFFF, 0x100, 0, 0);
  project.SetCurrentTinIndex(0);
  return true;
}

// Gives a layer the 5 x 5 square symbol that LitAround counts.
inline void UseSquarePointSymbol(CQJ3File& project, std::uint16_t layer)
{
  std::uint16_t rows[16] = {};
  for (int r = 6; r <= 10; ++r)
    rows[r] = 0x07C0;
  project.SetSymbol(layer, rows);
}

// The plan of a project drawn on the map background, with the transform the plan view's fit gives
// it: the drawn width of a TIN of known width gives the scale, the visible content's centre lies at
// the client area's centre.
struct DrawnPlan {
  xgrab::Picture shot;
  Box client;
  double scale = 0;
  double centreEast = 0, centreNorth = 0;
  std::pair<int, int> Pixel(double east, double north) const
  {
    const int width = client.right - client.left + 1, height = client.bottom - client.top + 1;
    const double x = width / 2 + scale * (east - centreEast), y = height / 2 - scale * (north - centreNorth);
    return {client.left + static_cast<int>(x + 0.5), client.top + static_cast<int>(y + 0.5)};
  }
};

// How many pixels of `colour` lie within 3 pixels of (x, y): a 5 x 5 point symbol lights 25.
inline int LitAround(const xgrab::Picture& p, std::pair<int, int> at, std::uint32_t colour)
{
  int lit = 0;
  for (int dy = -3; dy <= 3; ++dy)
    for (int dx = -3; dx <= 3; ++dx)
      lit += p.At(at.first + dx, at.second + dy) == colour;
  return lit;
}

// The plan in `shot` of the project in `file`: its client area the box of the map background, its
// scale from the drawn width of the box of the TIN colour (a TIN `tinWidth` metres wide, east to
// west), its centre the centre of the project's visible extents. A zero scale when either colour
// is missing from the picture.
inline DrawnPlan FitPlan(const xgrab::Picture& shot, std::uint32_t background, std::uint32_t tin,
                         double tinWidth, const std::filesystem::path& file)
{
  DrawnPlan plan;
  plan.shot = shot;
  plan.client = ColourBox(shot, background);
  const Box tinBox = ColourBox(shot, tin);
  if (plan.client.Empty() || tinBox.Empty())
    return plan;
  plan.scale = (tinBox.right - tinBox.left) / tinWidth;
  CQJ3File project;
  project.Read(file.wstring().c_str(), nullptr, nullptr);
  SPlaneExtents extents;
  project.GetVisibleExtents(extents, 127);
  plan.centreEast = (extents.minEast + extents.maxEast) / 2;
  plan.centreNorth = (extents.minNorth + extents.maxNorth) / 2;
  return plan;
}

} // namespace xvfbprogram

#include "velmora/SettingsRecords.h"

#include "platform/base/Registry.h"
#include "velmora/RegistryHelpers.h"
#include "velmora/StringManager.h"
#include "velmora/resources/VelmoraResource.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace velmora::bytes {

void PutU32(std::vector<BYTE>& out, uint32_t v)
{
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<BYTE>(v >> (8 * i)));
}
void PutI32(std::vector<BYTE>& out, int32_t v)
{
  PutU32(out, static_cast<uint32_t>(v));
}
void PutF64(std::vector<BYTE>& out, double v)
{
  uint64_t bits = 0;
  std::memcpy(&bits, &v, 8);
  for (int i = 0; i < 8; ++i)
    out.push_back(static_cast<BYTE>(bits >> (8 * i)));
}
uint32_t GetU32(const BYTE* p)
{
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
int32_t GetI32(const BYTE* p)
{
  return static_cast<int32_t>(GetU32(p));
}
double GetF64(const BYTE* p)
{
  uint64_t bits = 0;
  for (int i = 7; i >= 0; --i)
    bits = bits << 8 | p[i];
  double v = 0;
  std::memcpy(&v, &bits, 8);
  return v;
}

} // namespace velmora::bytes

using namespace velmora::bytes;

// ----- SettingsRecord -------------------------------------------------------------------------------

bool SettingsRecord::Validate(const BYTE* data, DWORD length)
{
  if (!data || length < 8 || length != Size() || GetU32(data) != Version() || GetU32(data + 4) != Size())
    return false;
  Decode(data);
  AfterAccept();
  return true;
}

// ----- Column widths --------------------------------------------------------------------------------

template <int N, int S> std::vector<BYTE> ColumnWidthLayout<N, S>::Bytes() const
{
  std::vector<BYTE> out;
  PutU32(out, Version());
  PutU32(out, Size());
  for (int32_t w : m_widths)
    PutI32(out, w);
  return out;
}

template <int N, int S> int32_t& ColumnWidthLayout<N, S>::GetColumnWidth(int column)
{
  return column >= 0 && column < N ? m_widths[static_cast<size_t>(column)] : m_widths[0];
}

template <int N, int S> void ColumnWidthLayout<N, S>::Decode(const BYTE* data)
{
  for (int i = 0; i < N; ++i)
    m_widths[static_cast<size_t>(i)] = GetI32(data + 8 + 4 * i);
}

template <int N, int S> void ColumnWidthLayout<N, S>::AfterAccept()
{
  if (std::all_of(m_widths.begin(), m_widths.end(), [](int32_t w) { return w == 0; }))
    m_widths = m_defaults;
}

template class ColumnWidthLayout<14, 64>;
template class ColumnWidthLayout<10, 48>;
template class ColumnWidthLayout<7, 36>;

PointListLayout::PointListLayout()
    : ColumnWidthLayout({50, 50, 200, 200, 100, 100, 100, 150, 100, 100, 100, 100, 100, 100})
{
}
AlignmentTableLayout::AlignmentTableLayout()
    : ColumnWidthLayout({100, 100, 100, 100, 100, 100, 100, 100, 100, 100})
{
}
ProfileTableLayout::ProfileTableLayout() : ColumnWidthLayout({100, 100, 100, 100, 100, 100, 100}) {}

// ----- TextFileFormat -------------------------------------------------------------------------------

std::vector<BYTE> TextFileFormat::Bytes() const
{
  std::vector<BYTE> out;
  PutU32(out, Version());
  PutU32(out, Size());
  PutI32(out, justification);
  PutI32(out, fieldWidth);
  PutI32(out, precision);
  out.push_back(static_cast<BYTE>(delimiter));
  PutI32(out, fixedWidth);
  return out;
}

void TextFileFormat::Decode(const BYTE* data)
{
  justification = GetI32(data + 8);
  fieldWidth = GetI32(data + 12);
  precision = GetI32(data + 16);
  delimiter = static_cast<char>(data[20]);
  fixedWidth = GetI32(data + 21);
}

// ----- VeskConnectionsLayout ------------------------------------------------------------------------

VeskConnectionsLayout::Column VeskConnectionsLayout::DefaultColumn(int index)
{
  Column c;
  c.width = index == 0 ? 0 : 100;
  c.order = index;
  c.columnIndex = index;
  return c;
}

VeskConnectionsLayout::VeskConnectionsLayout()
{
  for (int i = 0; i < kColumns; ++i)
    columns[static_cast<size_t>(i)] = DefaultColumn(i);
}

void VeskConnectionsLayout::ResetTail()
{
  paneTop = paneLeft = -1;
  paneWidth = paneHeight = 0;
  paneVisible = showSoftwareClients = showMachineClients = showHardwareClients = 1;
}

VeskConnectionsLayout::Column& VeskConnectionsLayout::GetColumn(int index)
{
  return index >= 0 && index < kColumns ? columns[static_cast<size_t>(index)] : columns[0];
}

std::vector<BYTE> VeskConnectionsLayout::Bytes() const
{
  std::vector<BYTE> out;
  PutU32(out, Version());
  PutU32(out, Size());
  for (const Column& c : columns) {
    PutU32(out, c.version);
    PutU32(out, c.size);
    PutI32(out, c.width);
    PutI32(out, c.order);
    PutI32(out, c.columnIndex);
    PutI32(out, c.sortMark);
    out.push_back(c.shown);
    out.push_back(c.direction);
  }
  PutI32(out, paneTop);
  PutI32(out, paneLeft);
  PutI32(out, paneWidth);
  PutI32(out, paneHeight);
  out.push_back(paneVisible);
  out.push_back(showSoftwareClients);
  out.push_back(showMachineClients);
  out.push_back(showHardwareClients);
  return out;
}

void VeskConnectionsLayout::Decode(const BYTE* data)
{
  const BYTE* p = data + 8;
  for (Column& c : columns) {
    c.version = GetU32(p);
    c.size = GetU32(p + 4);
    c.width = GetI32(p + 8);
    c.order = GetI32(p + 12);
    c.columnIndex = GetI32(p + 16);
    c.sortMark = GetI32(p + 20);
    c.shown = p[24];
    c.direction = p[25];
    p += 26;
  }
  paneTop = GetI32(p);
  paneLeft = GetI32(p + 4);
  paneWidth = GetI32(p + 8);
  paneHeight = GetI32(p + 12);
  paneVisible = p[16];
  showSoftwareClients = p[17];
  showMachineClients = p[18];
  showHardwareClients = p[19];
}

bool VeskConnectionsLayout::Validate(const BYTE* data, DWORD length)
{
  if (!data || length < 8)
    return false;
  const uint32_t version = GetU32(data);
  if (version != 1 && version != 2)
    return SettingsRecord::Validate(data, length);
  // An older layout: its bytes over the defaults, then brought up to this version.
  std::vector<BYTE> image = VeskConnectionsLayout().Bytes();
  std::copy(data, data + std::min<DWORD>(length, Size()), image.begin());
  Decode(image.data());
  if (version == 1) {
    columns[11] = DefaultColumn(11);
    columns[12] = DefaultColumn(12);
  } else {
    ResetTail();
  }
  return true;
}

// ----- DozerDimensions ------------------------------------------------------------------------------

std::vector<BYTE> DozerDimensions::Bytes() const
{
  std::vector<BYTE> out;
  PutU32(out, Version());
  PutU32(out, Size());
  out.push_back(active);
  PutI32(out, number);
  for (double d : dimensions)
    PutF64(out, d);
  return out;
}

void DozerDimensions::Decode(const BYTE* data)
{
  active = data[8];
  number = GetI32(data + 9);
  for (size_t i = 0; i < dimensions.size(); ++i)
    dimensions[i] = GetF64(data + 13 + 8 * i);
}

// ----- GridSurfaceSettings --------------------------------------------------------------------------

GridSurfaceSettings::GridSurfaceSettings()
    : passColors{0xffffffff, 0xffffff, 0x80ffff, 0x00ffff, 0x80ff80, 0x40ff00, 0x008000, 0x004000, 0x004000,
                 0x004000,   0x004000, 0x004000, 0x004000},
      passDeltaColors{0x80ffff, 0x00ffff, 0x0080ff, 0x0000ff, 0x400080, 0x400040, 0x400040,
                      0x400040, 0x400040, 0x400040, 0x400040, 0x400040, 0x400040},
      cutFillColors{0xff0000, 0xff0000, 0xff0000, 0xff0000, 0xff8c00, 0xffff00, 0x40ff00,
                    0x00ffff, 0x008cff, 0x0000ff, 0x0000ff, 0x0000ff, 0x0000ff}
{
}

COLORREF& GridSurfaceSettings::CutFillColor(int index)
{
  return index >= 0 && index < kColors ? cutFillColors[static_cast<size_t>(index)] : spare;
}
COLORREF& GridSurfaceSettings::PassColor(int index)
{
  return index >= 0 && index < kColors ? passColors[static_cast<size_t>(index)] : spare;
}
COLORREF& GridSurfaceSettings::PassDeltaColor(int index)
{
  return index >= 0 && index < kColors ? passDeltaColors[static_cast<size_t>(index)] : spare;
}

namespace {

const wchar_t kColorInterval[] = L"Color interval";
const wchar_t kColorOffset[] = L"Color offset";
const wchar_t kPassVariation[] = L"Pass variation";
const wchar_t kGridType[] = L"Grid type";
const wchar_t kCutFillColors[] = L"Cut/fill colors";
const wchar_t kPassColors[] = L"Pass colors";
const wchar_t kPassDeltaColors[] = L"Pass delta colors";

void ReadDouble(HKEY key, const wchar_t* name, double& value)
{
  BYTE raw[8];
  if (RegReadExact(key, name, raw, 8, true))
    value = GetF64(raw);
}

void ReadColors(HKEY key, const wchar_t* name, std::array<COLORREF, GridSurfaceSettings::kColors>& colors)
{
  BYTE raw[4 * GridSurfaceSettings::kColors];
  if (RegReadExact(key, name, raw, sizeof raw, true))
    for (size_t i = 0; i < colors.size(); ++i)
      colors[i] = GetU32(raw + 4 * i);
}

void WriteColors(HKEY key, const wchar_t* name, const std::array<COLORREF, GridSurfaceSettings::kColors>& colors)
{
  std::vector<BYTE> out;
  for (COLORREF c : colors)
    PutU32(out, c);
  RegWriteBinary(key, name, out.data(), static_cast<DWORD>(out.size()));
}

} // namespace

void GridSurfaceSettings::Read(HKEY gridKey)
{
  HKEY key = nullptr;
  if (::RegOpenKeyExW(gridKey, velmora::ResourceString(IDS_GRID_SURFACE_SETTINGS), 0, KEY_READ | KEY_WRITE, &key) !=
      ERROR_SUCCESS)
    return;
  ReadDouble(key, kColorInterval, colorInterval);
  ReadDouble(key, kColorOffset, colorOffset);
  ReadDouble(key, kPassVariation, passVariation);
  BYTE raw[4];
  if (RegReadExact(key, kGridType, raw, 4, true))
    gridType = GetI32(raw);
  ReadColors(key, kCutFillColors, cutFillColors);
  ReadColors(key, kPassColors, passColors);
  ReadColors(key, kPassDeltaColors, passDeltaColors);
  ::RegCloseKey(key);
}

void GridSurfaceSettings::Write(HKEY gridKey) const
{
  HKEY key = nullptr;
  if (::RegCreateKeyExW(gridKey, velmora::ResourceString(IDS_GRID_SURFACE_SETTINGS), 0, nullptr, 0,
                        KEY_READ | KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return;
  const std::pair<const wchar_t*, double> doubles[] = {
      {kColorInterval, colorInterval}, {kColorOffset, colorOffset}, {kPassVariation, passVariation}};
  for (const auto& [name, value] : doubles) {
    std::vector<BYTE> out;
    PutF64(out, value);
    RegWriteBinary(key, name, out.data(), 8);
  }
  std::vector<BYTE> type;
  PutI32(type, gridType);
  RegWriteBinary(key, kGridType, type.data(), 4);
  WriteColors(key, kCutFillColors, cutFillColors);
  WriteColors(key, kPassColors, passColors);
  WriteColors(key, kPassDeltaColors, passDeltaColors);
  ::RegCloseKey(key);
}

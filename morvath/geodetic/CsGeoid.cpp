#include "morvath/geodetic/CsGeoid.h"

#include "morvath/geodetic/CsSettings.h"
#include "morvath/geodetic/CsText.h"

#include "platform/base/AtomicFile.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace qelv::csx {

namespace {

constexpr char kMagic[8] = {'V', 'G', 'E', 'O', 'I', 'D', '1', '\0'};
constexpr size_t kHeaderSize = 112;
constexpr unsigned kMaxSide = 1u << 16;

static_assert(std::endian::native == std::endian::little, "geoid files are read in native order");

template <class T> T ReadLe(const unsigned char* p)
{
  T value;
  std::memcpy(&value, p, sizeof(T));
  return value;
}

template <class T> T ReadBe(const unsigned char* p)
{
  unsigned char b[sizeof(T)];
  for (size_t i = 0; i < sizeof(T); ++i)
    b[i] = p[sizeof(T) - 1 - i];
  return ReadLe<T>(b);
}

template <class T> void Put(std::string& out, T value)
{
  char b[sizeof(T)];
  std::memcpy(b, &value, sizeof(T));
  out.append(b, sizeof(T));
}

void PutName(std::string& out, const std::wstring& name)
{
  std::string utf8 = ToUtf8(name).substr(0, 31);
  utf8.resize(32, '\0');
  out += utf8;
}

std::wstring ReadName(const unsigned char* p)
{
  return FromUtf8(
      std::string(reinterpret_cast<const char*>(p), strnlen(reinterpret_cast<const char*>(p), 32)));
}

// Opens `path` for reading with its size in bytes; false for what is not a plain file (a FIFO in
// its place would hold the reader for good, a device would never end).
bool OpenPlainFile(const std::wstring& path, std::ifstream& in, std::uint64_t& size)
{
  const std::filesystem::path file = ToFilePath(path);
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error))
    return false;
  size = std::filesystem::file_size(file, error);
  if (error)
    return false;
  in.open(file, std::ios::binary);
  return static_cast<bool>(in);
}

// Reads exactly `count` bytes; false when the file ends before.
bool ReadBytes(std::ifstream& in, void* out, std::size_t count)
{
  in.read(static_cast<char*>(out), static_cast<std::streamsize>(count));
  return static_cast<std::size_t>(in.gcount()) == count;
}

bool GoodGrid(double south, double west, double dLat, double dLon, unsigned rows, unsigned cols)
{
  return std::isfinite(south) && std::isfinite(west) && dLat > 0 && dLon > 0 && std::isfinite(dLat) &&
         std::isfinite(dLon) && rows >= 2 && cols >= 2 && rows <= kMaxSide && cols <= kMaxSide;
}

} // namespace

bool CCsGeoid::Load(const std::wstring& path, const std::wstring& type, const std::wstring& datum)
{
  if (type != L"GeoidGFF") {
    Log(1, L"Geoid type not supported: " + type);
    return false;
  }
  std::ifstream in;
  std::uint64_t size = 0;
  if (!OpenPlainFile(path, in, size)) {
    Log(1, L"Geoid file cannot be opened: " + path);
    return false;
  }
  unsigned char h[kHeaderSize];
  if (size < kHeaderSize || !ReadBytes(in, h, kHeaderSize) || std::memcmp(h, kMagic, sizeof(kMagic)) != 0) {
    Log(1, L"Not a geoid file: " + path);
    return false;
  }
  const double south = ReadLe<double>(h + 8), west = ReadLe<double>(h + 16);
  const double dLat = ReadLe<double>(h + 24), dLon = ReadLe<double>(h + 32);
  const unsigned rows = ReadLe<std::uint32_t>(h + 40), cols = ReadLe<std::uint32_t>(h + 44);
  // The size the header gives is checked before the body is read, so a wrong file is not taken
  // into memory.
  if (!GoodGrid(south, west, dLat, dLon, rows, cols) ||
      size != kHeaderSize + static_cast<std::uint64_t>(rows) * cols * sizeof(float)) {
    Log(1, L"Geoid file header or size is wrong: " + path);
    return false;
  }
  std::vector<float> values(static_cast<size_t>(rows) * cols);
  if (!ReadBytes(in, values.data(), values.size() * sizeof(float))) {
    Log(1, L"Geoid file header or size is wrong: " + path);
    return false;
  }
  m_values = std::move(values);
  m_south = south;
  m_west = west;
  m_dLat = dLat;
  m_dLon = dLon;
  m_rows = rows;
  m_cols = cols;
  m_wraps = std::fabs(cols * dLon - 360.0) < 1e-9 || std::fabs((cols - 1) * dLon - 360.0) < 1e-9;
  m_name = ReadName(h + 48);
  m_datum = datum.empty() ? ReadName(h + 80) : datum;
  return true;
}

bool CCsGeoid::Undulation(double latDeg, double lonDeg, double& n) const
{
  if (m_values.empty() || !std::isfinite(latDeg) || !std::isfinite(lonDeg))
    return false;
  double y = (latDeg - m_south) / m_dLat;
  double x = (lonDeg - m_west) / m_dLon;
  if (!m_wraps) {
    // A regional grid may give its west edge east of 180 (grids in 0 to 360) or west of -180,
    // while positions come in -180 to 180: measure the longitude eastward from the west edge,
    // within one turn.
    double east = std::fmod(lonDeg - m_west, 360.0);
    if (east < 0)
      east += 360.0;
    x = east / m_dLon;
  } else {
    const double period = 360.0 / m_dLon;
    x = std::fmod(x, period);
    if (x < 0)
      x += period;
  }
  // A position on the north or east edge, typed in decimal degrees, can land a rounding step
  // past the last row or column (47.7 is 7.000000000000028 rows of 0.1 north of 47): within a
  // billionth of a cell it is on the edge.
  constexpr double kOnEdge = 1e-9;
  const double lastRow = m_rows - 1, lastColumn = m_wraps ? m_cols : m_cols - 1;
  if (y < 0 || y > lastRow + kOnEdge || x < 0 || x > lastColumn + kOnEdge)
    return false;
  y = std::min(y, lastRow);
  x = std::min(x, lastColumn);
  const unsigned r0 = std::min(static_cast<unsigned>(y), m_rows - 2);
  unsigned c0 = static_cast<unsigned>(x);
  c0 = m_wraps ? c0 % m_cols : std::min(c0, m_cols - 2);
  const unsigned c1 = (c0 + 1) % m_cols;
  const double fy = y - r0, fx = x - c0;
  auto at = [this](unsigned r, unsigned c) {
    return static_cast<double>(m_values[static_cast<size_t>(r) * m_cols + c]);
  };
  const double v00 = at(r0, c0), v01 = at(r0, c1), v10 = at(r0 + 1, c0), v11 = at(r0 + 1, c1);
  const double value = (1 - fy) * ((1 - fx) * v00 + fx * v01) + fy * ((1 - fx) * v10 + fx * v11);
  if (!std::isfinite(value))
    return false;
  n = value;
  return true;
}

bool CCsGeoid::OrthometricHeight(double latDeg, double lonDeg, double ellipsoidal, double& orthometric) const
{
  double n = 0;
  if (!Undulation(latDeg, lonDeg, n))
    return false;
  orthometric = ellipsoidal - n;
  return true;
}

bool CCsGeoid::EllipsoidalHeight(double latDeg, double lonDeg, double orthometric, double& ellipsoidal) const
{
  double n = 0;
  if (!Undulation(latDeg, lonDeg, n))
    return false;
  ellipsoidal = orthometric + n;
  return true;
}

bool ConvertGtxToGeoidFile(const std::wstring& gtxPath, const std::wstring& geoidPath,
                           const std::wstring& name, const std::wstring& datum)
{
  std::ifstream in;
  std::uint64_t size = 0;
  unsigned char h[40];
  if (!OpenPlainFile(gtxPath, in, size) || size < sizeof h || !ReadBytes(in, h, sizeof h))
    return false;
  const double south = ReadBe<double>(&h[0]), west = ReadBe<double>(&h[8]);
  const double dLat = ReadBe<double>(&h[16]), dLon = ReadBe<double>(&h[24]);
  const auto rows = static_cast<unsigned>(ReadBe<std::int32_t>(&h[32]));
  const auto cols = static_cast<unsigned>(ReadBe<std::int32_t>(&h[36]));
  // Only the grid the header gives is read, once the file is known to hold it.
  if (!GoodGrid(south, west, dLat, dLon, rows, cols) ||
      size < sizeof h + static_cast<std::uint64_t>(rows) * cols * sizeof(float))
    return false;
  std::vector<unsigned char> bytes(static_cast<size_t>(rows) * cols * sizeof(float));
  if (!ReadBytes(in, bytes.data(), bytes.size()))
    return false;
  std::string out(kMagic, sizeof(kMagic));
  Put(out, south);
  Put(out, west);
  Put(out, dLat);
  Put(out, dLon);
  Put(out, static_cast<std::uint32_t>(rows));
  Put(out, static_cast<std::uint32_t>(cols));
  PutName(out, name);
  PutName(out, datum);
  for (size_t i = 0; i < static_cast<size_t>(rows) * cols; ++i) {
    float v = ReadBe<float>(&bytes[i * 4]);
    if (v == -88.8888f) // the engine's "no data" value
      v = std::nanf("");
    Put(out, v);
  }
  return platform::WriteFileAtomically(geoidPath, out);
}

} // namespace qelv::csx

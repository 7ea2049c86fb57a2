#include "project/planwnd/CutFillTriShader.h"

#include <algorithm>
#include <cmath>
#include <utility>

CutFillTriShader::CutFillTriShader() = default;

CutFillTriShader::~CutFillTriShader()
{
  FreeTables();
}

CutFillTriShader::CutFillTriShader(const CutFillTriShader& other)
{
  *this = other;
}

CutFillTriShader& CutFillTriShader::operator=(const CutFillTriShader& other)
{
  if (this == &other)
    return *this;
  m_target = other.m_target;
  m_generic = other.m_generic;
  m_genericCount = other.m_genericCount;
  m_centreIndex = other.m_centreIndex;
  m_min = other.m_min;
  m_max = other.m_max;
  m_interval = other.m_interval;
  m_offset = other.m_offset;
  // The copy gets device tables of its own, built from the same inputs.
  RebuildDeviceSpecificColourTable();
  return *this;
}

void CutFillTriShader::FreeTables()
{
  delete[] m_table16;
  delete[] m_table32;
  m_table16 = nullptr;
  m_table32 = nullptr;
  m_tableLength = 0;
}

void CutFillTriShader::SetRenderTarget(const RenderTarget& target)
{
  const bool depthChanged = target.bitsPerPixel != m_target.bitsPerPixel;
  const bool hadRows = m_target.rows != nullptr;
  m_target = target;
  // The table depends on the depth and on whether there is anything to draw into.
  if (depthChanged || hadRows != (target.rows != nullptr))
    RebuildDeviceSpecificColourTable();
}

void CutFillTriShader::SetGenericColourTable(const unsigned char (*rgb)[3], unsigned count,
                                             unsigned centreIndex)
{
  m_generic = rgb;
  m_genericCount = count;
  m_centreIndex = centreIndex;
  RebuildDeviceSpecificColourTable();
}

void CutFillTriShader::ConfigureMapping(float minValue, float maxValue, float interval, float offset)
{
  m_min = minValue;
  m_max = maxValue;
  m_interval = interval;
  m_offset = offset;
  RebuildDeviceSpecificColourTable();
}

void CutFillTriShader::RebuildDeviceSpecificColourTable()
{
  FreeTables();
  const int bpp = m_target.bitsPerPixel;
  if (!m_generic || m_genericCount == 0 || std::fabs(m_max - m_min) <= 1e-6f || (bpp != 16 && bpp != 32) ||
      !m_target.rows || m_target.width <= 0 || m_target.height <= 0)
    return;
  // A band interval that is not positive (or not a number) maps no value to a band.
  if (!(m_interval > 0) || !std::isfinite(m_interval) || !std::isfinite(m_min) || !std::isfinite(m_max))
    return;
  const double c = m_interval;
  const double d = m_offset;
  const int k = static_cast<int>(m_centreIndex);
  const double loD = std::floor((m_min - d) / c + 0.5) + k;
  const double hiD = std::ceil((m_max - d) / c + 0.5) + k;
  if (std::fabs(loD) > 1e8 || std::fabs(hiD) > 1e8)
    return; // more bands than any table could tell apart
  m_lo = static_cast<int>(loD);
  m_hi = static_cast<int>(hiD);
  m_u = static_cast<float>((m_lo - k) * c - c / 2);
  m_v = static_cast<float>((m_hi - k) * c - c / 2);
  m_range = m_v - m_u;
  m_invRange = m_range != 0 ? 1.0f / m_range : 0.0f;
  m_bands = m_hi - m_lo;

  const int count = static_cast<int>(m_genericCount);
  int start = 0;
  int length = 1;
  if (m_hi <= 0) {
    start = 0;
  } else if (m_lo >= count) {
    start = count - 1;
  } else {
    const int top = std::min(m_hi - 1, count - 1);
    length = std::min(top - m_lo, top) + 1;
    start = top - length + 1;
  }
  // Table entry i holds band lo + i - base: the band of the first covered generic entry.
  m_base = m_lo - start;

  m_tableLength = length;
  if (bpp == 16) {
    m_table16 = new std::uint16_t[length];
    for (int i = 0; i < length; ++i) {
      const unsigned char* e = m_generic[start + i];
      m_table16[i] = static_cast<std::uint16_t>((e[0] >> 3) << 11 | (e[1] >> 2) << 5 | (e[2] >> 3));
    }
  } else {
    m_table32 = new std::uint32_t[length];
    for (int i = 0; i < length; ++i) {
      const unsigned char* e = m_generic[start + i];
      m_table32[i] = static_cast<std::uint32_t>(e[0]) << 16 | static_cast<std::uint32_t>(e[1]) << 8 | e[2];
    }
  }
}

int CutFillTriShader::IndexOf(float t) const
{
  const int i = static_cast<int>(std::floor(m_bands * t + m_base - 0.5f));
  return std::clamp(i, 0, m_tableLength - 1);
}

std::uint32_t CutFillTriShader::DeviceValueOf(float value) const
{
  if (!HasDeviceTable())
    return 0;
  const float t = (std::clamp(value, m_u, m_v) - m_u) * m_invRange;
  const int i = IndexOf(t);
  return m_table16 ? m_table16[i] : m_table32[i];
}

void CutFillTriShader::Scanline()
{
  const int y = m_row;
  int x = static_cast<int>(std::ceil(m_lineXLeft));
  int end = static_cast<int>(std::ceil(m_lineXRight));
  if (end > m_target.width)
    end = m_target.width;
  if (x < 0)
    x = 0;
  if (x >= end)
    return;
  const float dx = m_lineXRight - m_lineXLeft;
  const float dt = dx > 0 ? (m_lineTRight - m_lineTLeft) / dx : 0.0f;
  // f runs along the band scale: bands * t + base - 0.5, so that its floor is the entry.
  float f = m_bands * (m_lineTLeft + (x - m_lineXLeft) * dt) + m_base - 0.5f;
  const float df = m_bands * dt;
  const int last = m_tableLength - 1;
  if (m_table32) {
    auto* row = reinterpret_cast<std::uint32_t*>(m_target.rows[y]);
    for (; x < end; ++x, f += df)
      row[x] = m_table32[std::clamp(static_cast<int>(std::floor(f)), 0, last)];
  } else {
    auto* row = reinterpret_cast<std::uint16_t*>(m_target.rows[y]);
    for (; x < end; ++x, f += df)
      row[x] = m_table16[std::clamp(static_cast<int>(std::floor(f)), 0, last)];
  }
}

void CutFillTriShader::DrawTriangle(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
  if (!m_target.rows || !HasDeviceTable())
    return;
  Vector3f v[3] = {a, b, c};
  for (Vector3f& p : v) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y))
      return;
    p.value = (std::clamp(p.value, m_u, m_v) - m_u) * m_invRange;
    if (!std::isfinite(p.value))
      p.value = 0;
  }
  if (v[1].y < v[0].y)
    std::swap(v[0], v[1]);
  if (v[2].y < v[1].y)
    std::swap(v[1], v[2]);
  if (v[1].y < v[0].y)
    std::swap(v[0], v[1]);
  const Vector3f& top = v[0];
  const Vector3f& mid = v[1];
  const Vector3f& bot = v[2];
  if (!(bot.y > top.y))
    return;
  const double cross =
      double(mid.x - top.x) * double(bot.y - top.y) - double(mid.y - top.y) * double(bot.x - top.x);
  if (cross == 0)
    return; // no area
  // With y growing downwards, a middle vertex right of the long edge puts the long edge left.
  m_longOnLeft = cross > 0;

  m_invHeightLong = 1.0f / (bot.y - top.y);
  const float longXStep = (bot.x - top.x) * m_invHeightLong;
  const float longTStep = (bot.value - top.value) * m_invHeightLong;

  // The two parts: the short edge top-mid over the upper rows, mid-bottom over the lower ones.
  const Vector3f* shortFrom[2] = {&top, &mid};
  const Vector3f* shortTo[2] = {&mid, &bot};
  for (int part = 0; part < 2; ++part) {
    const Vector3f& s0 = *shortFrom[part];
    const Vector3f& s1 = *shortTo[part];
    const float h = s1.y - s0.y;
    if (!(h > 0))
      continue;
    const float invH = 1.0f / h;
    (part == 0 ? m_invHeightTop : m_invHeightBottom) = invH;
    const float shortXStep = (s1.x - s0.x) * invH;
    const float shortTStep = (s1.value - s0.value) * invH;
    const double firstD = std::ceil(double(s0.y));
    const double endD = std::ceil(double(s1.y));
    if (endD <= 0)
      continue; // wholly above the target
    if (firstD >= m_target.height)
      return; // this part and the rest lie below the target
    int first = static_cast<int>(firstD);
    const int end = static_cast<int>(std::min<double>(endD, m_target.height));
    if (first < 0)
      first = 0;
    // Both sides start at the first row's centre, measured from each edge's upper vertex. The x
    // of an edge at a row is computed from that edge's own ends alone, so that two triangles
    // sharing the edge agree on it exactly.
    const double shortSlope = double(s1.x - s0.x) / double(h);
    const double longSlope = double(bot.x - top.x) / double(bot.y - top.y);
    const float shortT = s0.value + (first - s0.y) * shortTStep;
    const float longT = top.value + (first - top.y) * longTStep;
    if (m_longOnLeft) {
      m_tLeft = longT, m_tLeftStep = longTStep, m_xLeftStep = longXStep;
      m_tRight = shortT, m_tRightStep = shortTStep, m_xRightStep = shortXStep;
    } else {
      m_tLeft = shortT, m_tLeftStep = shortTStep, m_xLeftStep = shortXStep;
      m_tRight = longT, m_tRightStep = longTStep, m_xRightStep = longXStep;
    }
    for (m_row = first; m_row < end; ++m_row) {
      const float shortX = static_cast<float>(s0.x + (m_row - double(s0.y)) * shortSlope);
      const float longX = static_cast<float>(top.x + (m_row - double(top.y)) * longSlope);
      m_xLeft = m_longOnLeft ? longX : shortX;
      m_xRight = m_longOnLeft ? shortX : longX;
      m_lineXLeft = m_xLeft;
      m_lineTLeft = m_tLeft;
      m_lineXRight = m_xRight;
      m_lineTRight = m_tRight;
      Scanline();
      m_tLeft += m_tLeftStep;
      m_tRight += m_tRightStep;
    }
  }
}

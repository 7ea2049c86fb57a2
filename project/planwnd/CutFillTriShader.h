// Fills triangles into a row-addressed 16- or 32-bit pixel target, each pixel coloured by the
// band of a value interpolated across the triangle (cut/fill shading). The value range is cut
// into bands of one interval around an offset; a generic RGB table gives the band colours, the
// entry at its centre index belonging to the band around the offset. The table is turned once
// into device pixel values (5-6-5 or 8-8-8) so that a pixel costs one interpolation step, one
// floor and one table read.
//
// Rows and columns are half-open (a pixel belongs to a triangle when its centre lies on or right
// of the left edge and left of the right edge, on or below the top and above the bottom), so two
// triangles that share an edge cover every pixel along it exactly once.
#pragma once

#include <cstdint>

class CutFillTriShader {
public:
  struct RenderTarget {
    int bitsPerPixel = 0; // 16 or 32; anything else disables drawing
    int width = 0;
    int height = 0;
    unsigned char** rows = nullptr; // row y starts at rows[y]
  };
  struct Vector3f {
    float x;     // target pixels
    float y;     // target pixels, downwards
    float value; // the quantity shaded
  };

  CutFillTriShader();
  ~CutFillTriShader();
  CutFillTriShader(const CutFillTriShader& other);
  CutFillTriShader& operator=(const CutFillTriShader& other);

  void SetRenderTarget(const RenderTarget& target);
  // rgb stays the caller's and must outlive the shader's use of it.
  void SetGenericColourTable(const unsigned char (*rgb)[3], unsigned count, unsigned centreIndex);
  void ConfigureMapping(float minValue, float maxValue, float interval, float offset);
  void DrawTriangle(const Vector3f& a, const Vector3f& b, const Vector3f& c);

  // True when a device table exists, so that triangles are drawn.
  bool HasDeviceTable() const { return m_table16 != nullptr || m_table32 != nullptr; }
  // The device value of a value's band (0 without a device table).
  std::uint32_t DeviceValueOf(float value) const;

private:
  void RebuildDeviceSpecificColourTable();
  void FreeTables();
  int IndexOf(float t) const;
  void Scanline();

  RenderTarget m_target;

  // Triangle walk
  float m_invHeightLong = 0, m_invHeightTop = 0, m_invHeightBottom = 0;
  bool m_longOnLeft = false;
  float m_xLeft = 0, m_tLeft = 0, m_xLeftStep = 0, m_tLeftStep = 0;
  float m_xRight = 0, m_tRight = 0, m_xRightStep = 0, m_tRightStep = 0;
  int m_row = 0;

  // Scan line
  float m_lineXLeft = 0, m_lineTLeft = 0, m_lineXRight = 0, m_lineTRight = 0;

  // Generic table
  const unsigned char (*m_generic)[3] = nullptr;
  unsigned m_genericCount = 0;
  unsigned m_centreIndex = 0;

  // Mapping
  float m_min = 0, m_max = 0, m_interval = 0, m_offset = 0;

  // Device tables
  std::uint16_t* m_table16 = nullptr;
  std::uint32_t* m_table32 = nullptr;
  int m_tableLength = 0;
  float m_u = 0, m_v = 0;
  int m_lo = 0, m_hi = 0, m_bands = 0;
  float m_range = 0, m_invRange = 0;
  int m_base = 0;
};

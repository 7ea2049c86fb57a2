// The content of a drawing-exchange (DXF) file as the drawing library understands it: layers with
// their colours, points, text labels, polylines (lines become two-vertex polylines) with their
// bulges, and 3D faces. Coordinates are the drawing's own (X east, Y north, Z elevation) in the
// drawing's unit; the project conversion (AutocadFile.cpp) scales them.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace farthen {

// A drawing colour number: 1 to 255 a colour of its own, 256 "by layer", 0 "by block".
inline constexpr int kColorByBlock = 0;
inline constexpr int kColorByLayer = 256;

struct DxfLayer {
  std::wstring name;
  int color = 7; // 1 to 255
  bool off = false;
};

struct DxfPoint {
  std::uint32_t layer = 0; // index into DxfDrawing::layers
  int color = kColorByLayer;
  double x = 0.0, y = 0.0, z = 0.0;
  std::wstring name; // from the program's own extended data; empty for other writers' points
};

struct DxfText {
  std::uint32_t layer = 0;
  int color = kColorByLayer;
  double x = 0.0, y = 0.0, z = 0.0;
  double height = 1.0;
  double rotation = 0.0; // degrees, counter-clockwise from the X axis
  std::wstring text;
};

struct DxfVertex {
  double x = 0.0, y = 0.0, z = 0.0;
  // tan(sweep / 4) of the arc from this vertex to the next; positive turns counter-clockwise
  // (left), negative clockwise (right), 0 a straight segment.
  double bulge = 0.0;
};

struct DxfPolyline {
  std::uint32_t layer = 0;
  int color = kColorByLayer;
  bool closed = false;
  std::vector<DxfVertex> vertices;
};

struct DxfFace {
  std::uint32_t layer = 0;
  double corner[4][3] = {}; // x, y, z; a triangle repeats its third corner as the fourth
};

// The length in metres of one drawing unit a header's $INSUNITS declares; 0 for 0 ("unitless"),
// a value that names no length unit, or one the program does not know.
inline double DrawingUnitMetres(int insunits)
{
  // $INSUNITS code -> metres: inches, feet, miles, millimetres, centimetres, metres, kilometres,
  // yards, decimetres, and the US survey foot, inch, yard and mile.
  static constexpr struct {
    int code;
    double metres;
  } kUnits[] = {{1, 0.0254},
                {2, 0.3048},
                {3, 1609.344},
                {4, 0.001},
                {5, 0.01},
                {6, 1.0},
                {7, 1000.0},
                {10, 0.9144},
                {14, 0.1},
                {21, 1200.0 / 3937.0},
                {22, 100.0 / 3937.0},
                {23, 3600.0 / 3937.0},
                {24, 6336000.0 / 3937.0}};
  for (const auto& unit : kUnits)
    if (unit.code == insunits)
      return unit.metres;
  return 0.0;
}

struct DxfDrawing {
  int insunits = 0; // the header's $INSUNITS, 0 when the drawing declares none
  std::vector<DxfLayer> layers;
  std::vector<DxfPoint> points;
  std::vector<DxfText> texts;
  std::vector<DxfPolyline> polylines;
  std::vector<DxfFace> faces;

  // The index of the named layer (names compare without case, as drawings do), added with
  // colour 7 when missing.
  std::uint32_t LayerIndex(const std::wstring& name);
  void Clear() { *this = DxfDrawing(); }

private:
  std::unordered_map<std::wstring, std::uint32_t> m_layerIndex; // upper-case name -> index
};

} // namespace farthen

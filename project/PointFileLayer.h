// The layer slot of CPointFile, shared by the object's code and its PT3 reader and writer.
#pragma once

#include "project/PointFile.h"
#include "tessam/GeoQuadTree.h"

struct CPointFile::Layer {
  static constexpr std::uint16_t kDefaultSymbol[16] = {0, 0, 0, 0, 0, 0, 0, 0x0380, 0x0380, 0x0380,
                                                       0, 0, 0, 0, 0, 0};

  Layer() { std::copy(std::begin(kDefaultSymbol), std::end(kDefaultSymbol), symbol); }
  Layer(Layer&&) noexcept = default;
  Layer& operator=(Layer&&) noexcept = default;

  CString name; // 64 characters at most
  CString lastPtName;
  CString nextPtName;
  CString lastDescription; // 64 characters at most
  std::uint8_t colorIndex = 0;
  std::uint16_t state = 0;
  std::uint16_t symbol[16];
  std::vector<ptfile_Point> points;     // grown by half again, 1000 points at least
  std::vector<CString> descriptions;    // 64 characters each at most
  // Over all the layer's points: made on the first point added, or, for points read or moved,
  // when first used (FiledIndex).
  mutable std::unique_ptr<CGeoQuadTree> index;
  double originEast = 0.0, originNorth = 0.0; // while a file is written or read
};

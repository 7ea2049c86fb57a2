// The writer of drawing-exchange files in the ASCII R12 form (AC1009), which every drawing
// program reads: the header, the line-type, layer and application tables, and the entities
// POINT (with the point's name as extended data of the application "VELMORA"), TEXT, POLYLINE with
// its VERTEX records (bulges and per-vertex elevations kept) and 3DFACE.
#pragma once

#include "platform/farthen/DxfDrawing.h"

#include <string>

namespace farthen {

class DxfWriter {
public:
  // The whole file for the drawing.
  static std::string Write(const DxfDrawing& drawing);
  // A layer name as R12 drawings allow it: the characters < > / \ " : ; ? * | = ` become '_',
  // an empty name is "0", and the name is cut to 255 characters.
  static std::wstring LayerName(const std::wstring& name);
};

} // namespace farthen

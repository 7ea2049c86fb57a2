// The work of the drawing-file commands of the points and TIN families: points and TINs read
// from a drawing into the project, and the shared drawing export of the current TIN, the
// selected linework or the selected points. Drawings go through CAutocadFile, whose units are
// the user's horizontal distance unit (metresPerUnit metres each).
#pragma once

#include "platform/base/String.h"
#include "velmora/commands/TinCommands.h"

class CQJ3File;

namespace velmora::commands {

// Reads the drawing's points and copies them into the project, each drawing layer into the
// project layer of its name (made when missing), names and times kept, the points' cuts worked out
// again after. False when the drawing
// does not read or holds no point; `failure` then holds the message for the user (empty when the
// reader has none).
bool ImportDrawingPoints(CQJ3File& project, const wchar_t* path, double metresPerUnit, CString& failure);

enum class DrawingTinImport { Imported, NoFaces, Unreadable };
// Reads the drawing's 3D faces (one TIN per layer) and takes the TINs into the project as
// ImportDrawingTins does.
DrawingTinImport ImportDrawingTinFile(CQJ3File& project, const wchar_t* path, double metresPerUnit,
                                      const TinReplaceQuestion& replace, CString& failure);

// What the shared drawing export writes.
enum DrawingWriteType { kDrawCurrentTin = 0, kDrawSelectedLinework = 1, kDrawSelectedPoints = 2 };

// The path a drawing is written to: kept when it ends in ".dwg" or ".dxf" (any case), else given
// the extension of the chosen filter (1: ".dwg", any other: ".dxf").
CString DrawingExportPath(const CString& path, int filterIndex);

// Writes the part of the project the write type names as a drawing at the path as the export
// completes it; false when writing fails, with the writer's message in `failure`.
bool ExportDrawing(CQJ3File& project, const CString& path, int filterIndex, int writeType, double metresPerUnit,
                   CString& failure);

} // namespace velmora::commands

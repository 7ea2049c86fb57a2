// The work of the project's grid commands on the in-memory project, beneath their dialogs:
// loading the current grid's cells from a TIN, GD3 import and export, the point and text exports
// of the filled cells, and the grids a grid can be compared with, with the enabling rules.
#pragma once

#include "platform/base/String.h"

#include <cstdint>
#include <vector>

class CGeoTIN;
class CGeoZGrid;
class CProgressCtrl;
class CQJ3File;
class CQuantityUnits;
enum ptfile_Error : std::int32_t;

namespace velmora::commands {

// Enabling rules of the grid menu items.
bool HasCurrentGrid(const CQJ3File& project);
bool CanLoadGridFromTin(const CQJ3File& project);  // a current grid and at least one TIN
bool CurrentGridHasData(const CQJ3File& project);

// Sets the grid's colour interval and origin, then every cell whose centre lies on the TIN takes
// the TIN's elevation there; cells off the TIN keep what they had. The bar steps once per cell.
void LoadGridFromTin(CGeoZGrid& grid, CGeoTIN& tin, double colorOrigin, double colorInterval,
                     CProgressCtrl* progress);

// Reads a GD3 file into a new grid, adds it and makes it current; false (nothing added) when the
// file does not read.
bool ImportGridFile(CQJ3File& project, const wchar_t* path);

// Writes a copy of the grid, named title, to a GD3 file in chunks of 1024 records.
bool ExportGridToFile(const CGeoZGrid& grid, const wchar_t* path, const CString& title);

// Writes the filled cells as points (cell centre, elevation, the cell's update time) into one
// layer named title of a PT3 file named title, column by column.
bool ExportGridToPointFile(CGeoZGrid& grid, const wchar_t* path, const CString& title, ptfile_Error* error);

// The lines of the text export, one per filled cell, column by column and row by row within a
// column: "first,second,elevation,count,value" with the distance unit's decimals, the cell centre
// in display distance units (north first for the coordinate orders 0 and 3, else east first), the
// elevation and the second value in metres as stored (an empty second value as 0). Each line ends
// with "\n". The bar steps once per cell that reads.
std::vector<CString> GridTextLines(CGeoZGrid& grid, const CQuantityUnits& units, CProgressCtrl* progress);

// The lines of the Z-values export, one per grid row: each cell's elevation in display distance
// units with the distance unit's decimals, "NaN" for an empty cell, separated by commas.
std::vector<CString> GridZValueLines(CGeoZGrid& grid, const CQuantityUnits& units, CProgressCtrl* progress);

// Replaces the file with the lines as a text file (ANSI, CR LF line ends) through the atomic
// write; false, with any earlier file left whole, when it cannot be written.
bool WriteTextLines(const wchar_t* path, const std::vector<CString>& lines);

// Indices of the project's grids, other than the current one, with exactly the current grid's
// origin, orientation, interval and cell counts.
std::vector<std::uint16_t> ComparableGrids(const CQJ3File& project);

} // namespace velmora::commands

/*
 * Fills, imports, exports and compares the project's elevation grids. The exports walk the cells
 * through the grid's column and row accessors and treat an unset elevation as an empty cell. The
 * two text exports only build lines in memory; WriteTextLines then turns them into bytes and
 * replaces the target file in one go. Progress bars are optional throughout.
 */
#include "velmora/commands/GridCommands.h"

#include "velmora/commands/CommandSupport.h"

#include "pemrin/QuantityUnits.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/CodePage.h"
#include "platform/mfc/Controls.h"
#include "project/PointFile.h"
#include "project/QJ3File.h"
#include "tessam/GeoPoint.h"
#include "tessam/GeoTIN.h"
#include "tessam/GeoTINIterator.h"
#include "tessam/GeoZGrid.h"

#include <cfloat>
#include <memory>
#include <string>

namespace velmora::commands {

namespace {

// Records per chunk of a GD3 file the commands write.
constexpr int kGridFileChunk = 1024;

void Step(CProgressCtrl* progress)
{
  if (progress)
    progress->StepIt();
}

} // namespace

bool HasCurrentGrid(const CQJ3File& project)
{
  return project.CurrentGrid() != nullptr;
}

bool CanLoadGridFromTin(const CQJ3File& project)
{
  return project.CurrentGrid() != nullptr && project.NumberOfTins() != 0;
}

bool CurrentGridHasData(const CQJ3File& project)
{
  CGeoZGrid* grid = project.CurrentGrid();
  return grid && grid->IsAUsefulSurface();
}

void LoadGridFromTin(CGeoZGrid& grid, CGeoTIN& tin, double colorOrigin, double colorInterval,
                     CProgressCtrl* progress)
{
  grid.SetColorInterval(colorInterval);
  grid.SetColorOffset(colorOrigin);
  // One iterator serves all the cells.
  CGeoTINIterator iterator(&tin, 0.0);
  for (int c = 0; c < grid.NCols(); ++c)
    for (int r = 0; r < grid.NRows(); ++r) {
      // The point takes northing before easting, the reverse of the usual x, y order.
      CGeoPoint centre(grid.GridCellCentreNorthing(c, r), grid.GridCellCentreEasting(c, r), 0.0);
      const double z = iterator.Elevation(centre);
      // Off the TIN the iterator gives GEO_UNSET; storing that would overwrite a cell's earlier
      // elevation.
      if (z != GEO_UNSET) {
        const float elevation = static_cast<float>(z);
        grid.SetValue(c, r, &elevation, nullptr, nullptr, nullptr, nullptr);
      }
      // Stepped for cells off the TIN too, so the bar's range has to be columns times rows.
      Step(progress);
    }
}

bool ImportGridFile(CQJ3File& project, const wchar_t* path)
{
  auto grid = std::make_unique<CGeoZGrid>();
  // Reading comes before the add, so a bad file leaves the project unchanged and the new grid is
  // freed here.
  if (!grid->Read(path))
    return false;
  return AddCurrentGrid(project, grid.release());
}

bool ExportGridToFile(const CGeoZGrid& grid, const wchar_t* path, const CString& title)
{
  // The title goes on a copy, because the grid in the project must keep its own name.
  CGeoZGrid copy(grid);
  copy.SetName(title);
  return copy.Write(path, kGridFileChunk);
}

bool ExportGridToPointFile(CGeoZGrid& grid, const wchar_t* path, const CString& title, ptfile_Error* error)
{
  CPointFile file;
  file.SetName(title);
  const std::uint16_t layer = file.CreateNewLayer(title, 6, nullptr, nullptr, 1);
  for (int c = 0; c < grid.NCols(); ++c)
    for (int r = 0; r < grid.NRows(); ++r) {
      const double z = grid.GridElevation(c, r);
      // Empty cells make no point, so the file can hold fewer points than the grid has cells.
      if (z == GEO_UNSET)
        continue;
      CGeoPoint point(grid.GridCellCentreNorthing(c, r), grid.GridCellCentreEasting(c, r), z);
      file.AddPoint(CString(), CString(), point, layer, 1, grid.GridCellUpdateTime(c, r), 0);
    }
  return file.Write(path, error) != 0;
}

std::vector<CString> GridTextLines(CGeoZGrid& grid, const CQuantityUnits& units, CProgressCtrl* progress)
{
  // Display units per metre, applied to the cell centre but not to the elevation or the second
  // value, which stay in metres.
  const double f = units.MetresToHDistance(1.0);
  const int p = units.HDistPrecision();
  const bool northFirst = units.Coords() == coords_NEE || units.Coords() == coords_XYZSouthAzimuth;
  std::vector<CString> lines;
  for (int c = 0; c < grid.NCols(); ++c)
    for (int r = 0; r < grid.NRows(); ++r) {
      const double east = grid.GridCellCentreEasting(c, r) * f;
      const double north = grid.GridCellCentreNorthing(c, r) * f;
      // FLT_MAX marks a value that is not there: an absent elevation drops the line, whereas an
      // absent second value is written as 0.
      float z = FLT_MAX, w = FLT_MAX;
      std::uint32_t u = 0;
      if (!grid.GetValue(c, r, &z, nullptr, &u, nullptr, &w))
        continue;
      Step(progress);
      if (z == FLT_MAX)
        continue;
      CString line;
      // With three decimals, metres and east first, a cell at east 500, north 1000 with elevation
      // 12.5, count 2 and no second value gives "500.000,1000.000,12.500,2,0.000".
      line.Format(L"%0.*f,%0.*f,%0.*f,%i,%0.*f\n", p, northFirst ? north : east, p, northFirst ? east : north, p,
                  static_cast<double>(z), static_cast<int>(u), p, w == FLT_MAX ? 0.0 : static_cast<double>(w));
      lines.push_back(line);
    }
  return lines;
}

std::vector<CString> GridZValueLines(CGeoZGrid& grid, const CQuantityUnits& units, CProgressCtrl* progress)
{
  const double f = units.MetresToHDistance(1.0);
  const int p = units.HDistPrecision();
  std::vector<CString> lines;
  // Rows form the outer loop here, unlike in the other exports, because each grid row becomes one
  // line of text.
  for (int r = 0; r < grid.NRows(); ++r) {
    CString line;
    for (int c = 0; c < grid.NCols(); ++c) {
      double z = grid.GridElevation(c, r);
      CString value;
      // Tested before scaling, since a scaled GEO_UNSET would no longer compare equal. An empty
      // cell still takes its place in the line, as in "1.50,NaN,2.25", so that the values after it
      // stay in their columns.
      if (z == GEO_UNSET)
        value = L"NaN";
      else {
        if (f != 1.0)
          z *= f;
        value.Format(L"%0.*f", p, z);
      }
      line += value;
      if (c + 1 < grid.NCols())
        line += L",";
      Step(progress);
    }
    lines.push_back(line + L"\n");
  }
  return lines;
}

// Nothing is put between the lines, so each must bring its own "\n". It should be a bare one: a
// line ending in "\r\n" would come out with two carriage returns.
bool WriteTextLines(const wchar_t* path, const std::vector<CString>& lines)
{
  // Text-file bytes: the ANSI code page, each line end as CR LF.
  std::string bytes;
  for (const CString& line : lines)
    for (const char c : platform::ToAnsi(line.GetString(), static_cast<std::size_t>(line.GetLength()))) {
      if (c == '\n')
        bytes.push_back('\r');
      bytes.push_back(c);
    }
  // Written whole or not at all: an export cut short leaves the file an earlier export wrote.
  return platform::WriteFileAtomically(path, bytes);
}

std::vector<std::uint16_t> ComparableGrids(const CQJ3File& project)
{
  std::vector<std::uint16_t> found;
  const std::uint16_t current = project.CurrentGridIndex();
  CGeoZGrid* grid = project.CurrentGrid();
  if (!grid)
    return found;
  for (std::uint16_t i = 0; i < project.NumberOfGrids(); ++i) {
    CGeoZGrid* other = project.Grid(i);
    if (i == current || !other)
      continue;
    // The doubles are compared exactly, without a tolerance. A match therefore means that cell (c,
    // r) covers the same ground in both grids, and a grid whose origin differs by a rounding error
    // is left out.
    if (other->OriginX() == grid->OriginX() && other->OriginY() == grid->OriginY() &&
        other->Orientation() == grid->Orientation() && other->Interval() == grid->Interval() &&
        other->NCols() == grid->NCols() && other->NRows() == grid->NRows())
      found.push_back(i);
  }
  return found;
}

} // namespace velmora::commands

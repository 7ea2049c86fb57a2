// The work of the project's point commands on the in-memory project, beneath their dialogs:
// adding and editing a point as the point dialog hands it over, importing a PT3 file, exporting
// the selected points to a PT3 file or into a scratch project for the text export.
#pragma once

#include "platform/base/String.h"
#include "zentha/GeoTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

class CPointFile;
class CProgressCtrl;
class CQJ3File;
enum ptfile_Error : std::int32_t;

namespace velmora::commands {

// Points the commands make: editor-made, with the colour index 6 and no format text.
inline constexpr std::uint32_t kCommandPointFlags = 0x40009;
inline constexpr std::uint8_t kCommandPointColor = 6;

// What the point dialog shows and returns.
struct PointEntry {
  CString name;
  CString description;
  geo_nee position{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  std::uint16_t layer = 0;
  std::vector<CString> codes; // the four extended codes
};

// The entry the new-point dialog starts from: no name or description, layer 0 and the project's
// last used extended codes.
PointEntry NewPointEntry(const CQJ3File& project);
// Adds the entry as a new point at the end of its layer, the points' cuts worked out again after;
// true when added.
bool AddCommandPoint(CQJ3File& project, const PointEntry& entry);

// The first point of the project's point selection and what the dialog shows of it; false when
// nothing is selected.
bool FirstSelectedPoint(CQJ3File& project, std::uint16_t& layer, std::uint32_t& point, PointEntry& entry);
// Writes the edited entry back: in place (keeping the point's index, flags and colour) when the layer is
// unchanged; else the point is deleted, the deleted points purged, and it is added anew at the end
// of the chosen layer with the command flags. The points' cuts are worked out again after.
bool ApplyPointEdit(CQJ3File& project, std::uint16_t layer, std::uint32_t point, const PointEntry& entry);

// Reads a PT3 file into the work object and copies all its points into the project, emptying the
// work object afterwards; false (the project untouched) when the file does not read.
bool ImportPointFile(CQJ3File& project, CPointFile& work, const wchar_t* path, ptfile_Error* error,
                     CProgressCtrl* progress);

// Names the point file and copies the project's selected points into it.
void CopySelectedPointsToFile(CQJ3File& project, CPointFile& file, const CString& name, CProgressCtrl* progress);

// Writes the project's selected points to a PT3 file named with title; false when writing fails.
bool ExportSelectedPointsToPointFile(CQJ3File& project, const wchar_t* path, const CString& title,
                                     ptfile_Error* error, CProgressCtrl* progress);

// The scratch project the text export writes from: the project's transformation (its geoid
// folder first set to geoidFolder), its name and copies of the selected points.
std::unique_ptr<CQJ3File> SelectedPointsScratchProject(CQJ3File& project, const CString& geoidFolder);

} // namespace velmora::commands

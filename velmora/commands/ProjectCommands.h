// The work beneath the project-wide commands: control points and localisation taken from and
// written to GC3 control files, the rules that enable the control-point exports and the profile
// view, the regions and layers edits taken into the project, and the Save As rule that moves a
// project's site settings to its new name. Each change returns the views' hint and undo texts.
#pragma once

#include "platform/base/String.h"
#include "velmora/commands/ImportMerges.h"

#include <cstdint>
#include <optional>
#include <vector>

class CQJ3File;
class CQJ3Region;
namespace jp_Calvoro {
class CStdTransform;
} // namespace jp_Calvoro
enum project_Error : std::int32_t;

// The answers to "Do you want to replace existing control points and localization data in the
// project?".
enum class ControlPointReplace { Yes, No, Cancel };

// Reads the GC3 file (over a working transformation whose geoid folder is `geoidFolder`), then
// asks `question` and takes its control points: Yes replaces the project's localisation and
// laser transmitters, No appends the file's control points with their horizontal and vertical
// use cleared, Cancel takes nothing. Nothing (no change, no checkpoint) on Cancel, on No when
// the file holds no control points, and when the read fails, the reader's code then in `error`
// (project_ReadError for a header that fails with none), which is project_NoError otherwise; a
// checkpoint for Yes and for No with points appended.
std::optional<ImportChange> ImportControlPointsFromGC3(CQJ3File& project, const CString& path,
                                                       const CString& geoidFolder,
                                                       const std::function<ControlPointReplace()>& question,
                                                       project_Error* error = nullptr);
// Writes the project's localisation and laser transmitters as a GC3 control file named after
// the file's title; the writer's result, and its code in `error` (project_NoError on success).
bool ExportControlPointsToGC3(CQJ3File& project, const CString& path, project_Error* error = nullptr);
// Appends the calibration points of `from` from number `first` on to the project's localisation
// (the text-file import, whose points are read after copies of the project's own).
ImportChange AppendControlPoints(CQJ3File& project, const jp_Calvoro::CStdTransform& from, int first = 0);
// The control-points sheet confirmed: the project takes the working localisation and its geoid
// folder, which also becomes `lastGeoidPath`.
ImportChange TakeControlPointEdits(CQJ3File& project, const jp_Calvoro::CStdTransform& working,
                                   CString& lastGeoidPath);
// The regions dialog confirmed: the project's regions are replaced by the edited copy.
ImportChange TakeRegionEdits(CQJ3File& project, const std::vector<CQJ3Region>& regions);
// The layers sheet confirmed: the sorted point list is rebuilt; a change when the page made one.
std::optional<ImportChange> TakeLayerEdits(CQJ3File& project, bool changed);

// The exports are enabled when the project has at least one calibration point.
bool CanExportControlPoints(CQJ3File& project);
// "View profile" is enabled with a current alignment that has a vertical element.
bool CanViewProfile(const CQJ3File& project);
// After Save As: the site settings follow the project when the path changed (compared without
// case) and the new file is a QJ3 project.
bool SaveAsMovesSiteSettings(const CString& oldPath, const CString& newPath);

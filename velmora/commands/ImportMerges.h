// The merges of a finished background import: the reader fills a separate, empty project (the
// import file); when it has finished, the user-interface thread takes its content into the open
// project according to the kind of import. Also the texts of the reader's message codes.
#pragma once

#include "platform/base/String.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class CQJ3File;

// Which merge a finished import runs.
enum ImportKind : int {
  importkind_Linework = 1,
  importkind_Points = 2,
  importkind_Tins = 3,
  importkind_Centerline = 5,
  importkind_Profile = 6,
  importkind_Sections = 7,
  importkind_Alignments = 8,
  importkind_ControlPoints = 12,
};

// What a merge changed: the views' update hint and the texts of its undo checkpoint.
struct ImportChange {
  std::uint32_t hint = 0;
  unsigned undoTextId = 0;
  unsigned redoTextId = 0;
};

// Questions a merge asks: the message-box answer to the string id's text with the given buttons
// and icon.
using ImportQuestion = std::function<int(unsigned textId, unsigned type)>;

// Points of every layer of `imported` into the project layer of the same name (created when
// missing; a layer that cannot be created is skipped), the points' cuts worked out again after.
// Nothing when `imported` holds no point,
// and then `ask` (when set) tells the user that nothing was imported.
std::optional<ImportChange> MergeImportedPoints(CQJ3File& project, CQJ3File& imported,
                                                const ImportQuestion& ask = {});
// Polylines of every layer of `imported`, vertex by vertex with their bulges, likewise.
std::optional<ImportChange> MergeImportedLinework(CQJ3File& project, CQJ3File& imported,
                                                  const ImportQuestion& ask = {});
// A copy of every TIN of `imported`.
std::optional<ImportChange> MergeImportedTins(CQJ3File& project, CQJ3File& imported);
// The imported alignments with their TINs. With `replace` or `replaceAgain` set (the first that
// is set is cleared) and a current alignment, that alignment is replaced by the imported one.
// Without any imported alignment the user is offered the LandXML log (`showLog` on OK).
std::optional<ImportChange> MergeImportedAlignments(CQJ3File& project, CQJ3File& imported, bool& replace,
                                                    bool& replaceAgain, const ImportQuestion& ask,
                                                    const std::function<void()>& showLog);
// The imported calibration points. When both localisations are calibrated the user chooses
// whether the import overrides the project's (geoid and projection dropped, the project's points
// lose their horizontal and vertical use) or not (the imported points lose theirs).
std::optional<ImportChange> MergeImportedControlPoints(CQJ3File& project, CQJ3File& imported,
                                                       const ImportQuestion& ask);

// The status text id of a reader's status code; 0 for codes that show nothing.
unsigned ImportStatusTextId(std::uint32_t code);
// The failure text of the codes a failed import reported: the text of the last code the failure
// table lists, "Import Completed!" when none is listed.
CString ImportFailureText(const std::vector<std::uint32_t>& codes);
// The command line that opens the LandXML import log of `tempFolder` (ending in a separator) in
// the text-file editor.
CString LandXmlLogCommandLine(const CString& editor, const CString& tempFolder);

// The work beneath the project document's "Alignment > Import alignment" commands that needs no
// window: reading RD3 files into the project with the name check, emptying the parts of the
// current alignment the user agreed to remove, finding the profile and section files that go
// with an SBG or Carlson centerline, planning the chained centerline import from the user's
// answers, and carrying the current alignment's profile and templates over to the imported one.
// Questions are asked through callbacks, so the document hands in its message boxes and the tests
// their answers.
#pragma once

#include "platform/base/String.h"
#include "velmora/commands/TinCommands.h"

#include <functional>
#include <vector>

class CGeoRoad;
class CQJ3File;

namespace velmora::commands {

// String ids of the questions (the texts are the program's resources).
// "A road surface with name "%s" already exists! Overwrite?"
inline constexpr unsigned kAskOverwriteRoad = 364;
inline constexpr unsigned kAskRemoveTemplates = 910;  // sections will be converted into templates
inline constexpr unsigned kAskRemoveHorizontal = 911; // the alignment has horizontal elements
inline constexpr unsigned kAskRemoveVertical = 912;   // the alignment has vertical profile information
inline constexpr unsigned kAskImportSections = 452;   // "X section file with same name found..."
inline constexpr unsigned kAskImportProfile = 453;    // "Vertical alignment file with same name found..."

// A Yes/No/Cancel question by string id; returns IDYES, IDNO or IDCANCEL.
using AlignmentQuestion = std::function<int(unsigned stringId)>;

// The paths an open dialog that allows several files returned in its buffer: one full path, or
// the folder followed by the names, each ended by a NUL and the list by a second NUL; each path
// is then the folder, `separator` (string 1271, a backslash) and the name. At most `size`
// characters are looked at.
std::vector<CString> SelectedPaths(const wchar_t* buffer, std::size_t size, const CString& separator);

struct Rd3ImportResult {
  int added = 0;        // new alignments
  int replaced = 0;     // alignments whose content a same-named file replaced
  int dropped = 0;      // files answered No
  bool stopped = false; // a file did not read, or Cancel was answered: no further file was read
  int lastError = 0;    // the RD3 reader's code of the file that did not read (georoad_Error)
  CString unreadable;   // the file that did not read; empty when every file read
};

// Reads the files in order. A file that does not read ends the import. A road named exactly
// (with case) like an alignment of the project is put in question (string 364) at the first such
// alignment: Overwrite puts the road's content into that alignment (its place and surface entry
// stay), Skip drops the road, Stop drops it and reads no further file. Other roads are added
// (layer 0xFFFF, flags 0x100). Afterwards, when an alignment was taken, the last one added is
// current (with none added, the one last overwritten) and the points' cuts are recalculated.
Rd3ImportResult ImportRD3Files(CQJ3File& project, const std::vector<CString>& paths,
                               const NameClashQuestion& ask);

// The answers' work on the current alignment: every horizontal element deleted, last first (911
// Yes); every vertical element deleted, last first (912 Yes); the template applications and then
// the templates deleted (910 Yes).
void RemoveHorizontalElements(CGeoRoad& road);
void RemoveVerticalElements(CGeoRoad& road);
void RemoveTemplates(CGeoRoad& road);

// The files that go with a centerline file: the profile file and (SBG only) the section file of
// the same name. Empty when the path's extension is not the one looked for.
struct CompanionFiles {
  CString profile;
  CString sections;
};
// SBG: "x.lin" or "x.LIN" -> "x.prf" and "x.sec".
CompanionFiles SbgCompanions(const CString& centerline);
// Carlson: "x.cl" or "x.CL" -> "x.pro" (Carlson imports no section file).
CompanionFiles CarlsonCompanions(const CString& centerline);

// Whether a file exists and can be opened for reading.
bool CanOpenForReading(const CString& path);

// What a chained centerline import does, decided from the current alignment and the answers
// before any reader starts.
struct ChainPlan {
  bool cancelled = false;        // Cancel on 911: nothing is imported, nothing changed
  bool replaceAlignment = false; // a current alignment exists: the import replaces it
  bool importProfile = false;
  bool importSections = false;
  CString profilePath;
  CString sectionPath;
  bool carryVertical = false;  // no profile is imported and the alignment had vertical elements
  bool carryTemplates = false; // no sections are imported and the alignment had template applications
};

// Steps 4 to 6 of the SBG (sbg true) or Carlson centerline import: asks 911 when the current
// alignment has horizontal elements (Yes removes them); for an existing readable profile file
// asks 453 and, on Yes when the alignment has vertical elements, 912 (Yes removes them and the
// profile is imported, No imports it keeping them, Cancel imports no profile); likewise for
// the SBG section file with 452 and 910 (templates). Cancel on 453 or 452 counts as No.
// `current` may be null (no current alignment).
ChainPlan PlanChainedCenterline(CGeoRoad* current, const CompanionFiles& companions, bool sbg,
                                const AlignmentQuestion& ask);

// Carrying the current alignment's parts over to the imported one: its vertical elements, and
// its templates followed by its template applications.
void CarryVertical(CGeoRoad& from, CGeoRoad& to);
void CarryTemplates(CGeoRoad& from, CGeoRoad& to);

} // namespace velmora::commands

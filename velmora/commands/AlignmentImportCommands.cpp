/*
 * Brings alignments into a project in two ways. RD3 files are read whole and either added or
 * written over a same-named alignment, after which one of them becomes current. For a centerline
 * file, the companion paths are derived from its name, PlanChainedCenterline asks the questions
 * and empties the parts of the current alignment given up, and the plan's flags tell which imports
 * and Carry functions are to follow.
 */
#include "velmora/commands/AlignmentImportCommands.h"

#include "platform/base/File.h"
#include "platform/gui/Controls.h"
#include "project/QJ3File.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoTemplate.h"
#include "tessam/road/GeoTemplateApplication.h"
#include "velmora/commands/CommandSupport.h"
#include "velmora/commands/NamedFileImport.h"

#include <memory>

namespace velmora::commands {

std::vector<CString> SelectedPaths(const wchar_t* buffer, std::size_t size, const CString& separator)
{
  std::vector<CString> parts;
  if (!buffer)
    return parts;
  std::size_t i = 0;
  while (i < size && buffer[i] != L'\0') {
    std::size_t end = i;
    while (end < size && buffer[end] != L'\0')
      ++end;
    parts.emplace_back(buffer + i, static_cast<int>(end - i));
    i = end + 1;
  }
  // A lone part is already a full path. With more, the first is the folder: the parts D:\a, x.rd3
  // and y.rd3 become D:\a\x.rd3 and D:\a\y.rd3 when the separator is a backslash.
  if (parts.size() <= 1)
    return parts;
  std::vector<CString> paths;
  for (std::size_t k = 1; k < parts.size(); ++k)
    paths.push_back(parts[0] + separator + parts[k]);
  return paths;
}

Rd3ImportResult ImportRD3Files(CQJ3File& project, const std::vector<CString>& paths,
                               const NameClashQuestion& ask)
{
  Rd3ImportResult result;
  const auto named = [&project](const CString& name) -> std::uint16_t {
    for (std::uint16_t i = 0; i < project.NumberOfAlignments(); ++i) {
      CGeoRoad* existing = project.Alignment(i);
      if (existing && existing->Name() == name) // exact, with case
        return i;
    }
    return kNoIndex;
  };
  CString overwritten; // the name of the alignment last overwritten in place
  // Passes the question on and remembers the last name answered with Overwrite, for choosing the
  // current alignment below. With no callback a clash counts as Skip.
  const NameClashQuestion askAndNote = [&ask, &overwritten](const CString& name) {
    const NameClashAnswer answer = ask ? ask(name) : NameClashAnswer::Skip;
    if (answer == NameClashAnswer::Overwrite)
      overwritten = name;
    return answer;
  };
  const NamedImportTally tally = ImportNamedFiles<CGeoRoad>(
      project, paths, askAndNote,
      [&result](const CString& path) -> std::unique_ptr<CGeoRoad> {
        auto road = std::make_unique<CGeoRoad>();
        georoad_Error error{};
        if (!road->Read(path.GetString(), &error)) {
          result.lastError = error;
          result.unreadable = path;
          return nullptr;
        }
        return road;
      },
      [&project, &named](const CString& name) -> CGeoRoad* {
        const std::uint16_t existing = named(name);
        return existing == kNoIndex ? nullptr : project.Alignment(existing);
      },
      [&project](std::unique_ptr<CGeoRoad> road) {
        // Ownership is given up only once the add has succeeded; otherwise the road is deleted
        // with the parameter that holds it.
        if (project.AddAlignment(road.get(), kNoLayer, kVisibleSurface, 0, 0))
          road.release();
      });
  result.added = tally.added;
  result.replaced = tally.replaced;
  result.dropped = tally.dropped;
  result.stopped = tally.unreadable || tally.stopped;
  // With no alignment taken the current one stays current. The last alignment added becomes
  // current; with none added, the one last overwritten in place does, not whichever alignment
  // happens to be the project's last.
  if (tally.added + tally.replaced == 0)
    return result;
  // Additions win over replacements: two roads added to a project of three make index 4 current.
  // With replacements only, the alignment is found again by name, which still matches because the
  // road written into it bears the same name.
  project.SetCurrentAlignmentIndex(
      tally.added > 0 ? static_cast<std::uint16_t>(project.NumberOfAlignments() - 1) : named(overwritten));
  project.RecalcPointSurfaceCuts(nullptr);
  return result;
}

void RemoveHorizontalElements(CGeoRoad& road)
{
  // A deletion that fails would otherwise repeat for ever.
  for (int n = road.NumberHorizontalElements(); n > 0; n = road.NumberHorizontalElements())
    if (!road.DeleteNthHorizontal(static_cast<unsigned>(n - 1), 1))
      break;
}

void RemoveVerticalElements(CGeoRoad& road)
{
  for (int n = road.NumberVerticalElements(); n > 0; n = road.NumberVerticalElements())
    if (!road.DeleteNthVertical(static_cast<unsigned>(n - 1)))
      break;
}

void RemoveTemplates(CGeoRoad& road)
{
  // The applications go first, while the templates they apply still exist.
  road.DeleteAllTemplateApplications();
  road.DeleteAllTemplates();
}

namespace {

// The companions of a path whose extension is `lower` or `upper` (mixed case finds none): the
// path without that extension followed by each companion extension.
CompanionFiles Companions(const CString& path, const wchar_t* lower, const wchar_t* upper,
                          const wchar_t* profile, const wchar_t* sections)
{
  CompanionFiles files;
  // The comparison takes as many characters as the lower-case form has, so both forms must be
  // equally long. With .lin and .LIN, a path ending in .Lin leaves both companion paths empty.
  const CString extension = path.Right(CString(lower).GetLength());
  if (extension != lower && extension != upper)
    return files;
  const CString stem = path.Left(path.GetLength() - extension.GetLength());
  files.profile = stem + profile;
  if (sections)
    files.sections = stem + sections;
  return files;
}

} // namespace

CompanionFiles SbgCompanions(const CString& centerline)
{
  return Companions(centerline, L".lin", L".LIN", L".prf", L".sec");
}

CompanionFiles CarlsonCompanions(const CString& centerline)
{
  return Companions(centerline, L".cl", L".CL", L".pro", nullptr);
}

bool CanOpenForReading(const CString& path)
{
  // Companions leaves a path empty when there is nothing to look for, so that case is answered
  // without asking the file system.
  if (path.IsEmpty())
    return false;
  HANDLE file = CreateFileW(path.GetString(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return false;
  CloseHandle(file);
  return true;
}

// Removals happen here, straight on the current alignment, not later from the plan. Cancel on the
// first question returns before any of them.
ChainPlan PlanChainedCenterline(CGeoRoad* current, const CompanionFiles& companions, bool sbg,
                                const AlignmentQuestion& ask)
{
  auto question = [&](unsigned id) { return ask ? ask(id) : IDNO; };
  ChainPlan plan;
  bool hadVertical = false, hadApplications = false;
  if (current) {
    if (current->NumberHorizontalElements() > 0) {
      const int answer = question(kAskRemoveHorizontal);
      if (answer == IDCANCEL) {
        plan.cancelled = true;
        return plan;
      }
      if (answer == IDYES)
        RemoveHorizontalElements(*current);
    }
    // Noted before the offers below, which may delete these very elements.
    hadVertical = current->NumberVerticalElements() > 0;
    hadApplications = current->NumberTemplateApplications() > 0;
    plan.replaceAlignment = true;
  }
  // A companion that exists is offered; on Yes, when the alignment holds that part already, the
  // removal question follows, whose Cancel leaves the companion out.
  auto offer = [&](const CString& path, unsigned offerId, bool holdsPart, unsigned removeId,
                   void (*remove)(CGeoRoad&), bool& import, CString& importPath) {
    if (!CanOpenForReading(path) || question(offerId) != IDYES)
      return;
    // Starts as Yes so that a companion is taken without a second question when there is nothing
    // to remove.
    int answer = IDYES;
    if (current && holdsPart) {
      answer = question(removeId);
      if (answer == IDYES)
        remove(*current);
    }
    if (answer != IDCANCEL) {
      import = true;
      importPath = path;
    }
  };
  offer(companions.profile, kAskImportProfile, current && current->NumberVerticalElements() > 0,
        kAskRemoveVertical, RemoveVerticalElements, plan.importProfile, plan.profilePath);
  if (sbg)
    offer(companions.sections, kAskImportSections, current && current->NumberTemplates() > 0,
          kAskRemoveTemplates, RemoveTemplates, plan.importSections, plan.sectionPath);
  // An alignment with 3 vertical elements whose profile offer is answered No has importProfile
  // false and hadVertical true, so its profile is carried over. Once a profile is to be imported,
  // carryVertical stays false, even if the old elements were kept.
  plan.carryVertical = !plan.importProfile && hadVertical;
  plan.carryTemplates = !plan.importSections && hadApplications;
  return plan;
}

void CarryVertical(CGeoRoad& from, CGeoRoad& to)
{
  to.CopyVertical(&from);
}

void CarryTemplates(CGeoRoad& from, CGeoRoad& to)
{
  // Templates are added before the applications, so that they are in place when the applications
  // that use them arrive.
  for (int i = 0; i < from.NumberTemplates(); ++i) {
    CGeoTemplate t;
    if (from.GetNthTemplate(i, &t))
      to.AddTemplate(&t);
  }
  for (int i = 0; i < from.NumberTemplateApplications(); ++i) {
    CGeoTemplateApplication a;
    if (from.GetNthTemplateApplication(i, a))
      to.AddTemplateApplication(a);
  }
}

} // namespace velmora::commands

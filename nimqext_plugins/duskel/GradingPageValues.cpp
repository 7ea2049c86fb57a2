/*
 * Converts between the grading report's data and what its two pages show, and decides when the
 * configure page may execute. The functions keep no state and touch no window, so each result
 * depends only on the arguments and the plug-in's string resources.
 */
#include "nimqext_plugins/duskel/GradingPageValues.h"

#include "nimqext_plugins/common/PluginLibrary.h"
#include "nimqext_plugins/duskel/resources/DuskelResources.h"
#include "project/QJ3File.h"
#include "project/QJ3Surface.h"

#include <cmath>

namespace gra_rpt {

CString SurfaceTypeText(int kind)
{
  switch (kind) {
  case 0:
    return L"Tin";
  case 1:
    return L"Plane";
  case 2:
    return L"Road";
  case 4:
    return L"Grid";
  default:
    return CString();
  }
}

std::vector<SurfaceEntry> SurfaceEntries(const CQJ3File* project)
{
  std::vector<SurfaceEntry> entries;
  if (!project)
    return entries;
  for (const CQJ3Surface* surface : project->Surfaces())
    if (surface)
      entries.push_back({SurfaceTypeText(static_cast<int>(surface->Type())), surface->Name()});
  return entries;
}

int FindSurfaceEntry(const std::vector<SurfaceEntry>& entries, const CString& name)
{
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (entries[i].name.CompareNoCase(name.GetString()) == 0)
      return static_cast<int>(i);
  return -1;
}

bool ExecuteButtonsEnabled(const ExecuteInputs& in)
{
  // Comparisons with NaN are false, so a NaN tolerance, idle time or cell size disables the
  // buttons. The speed trigger is tested only against the empty-edit value, so zero and negative
  // speeds pass.
  return !in.fileName.IsEmpty() && in.surfaceSelected && in.passCounts >= 0 && in.tolerance >= 0.0 &&
         in.idleSeconds >= 0.0 && in.speedTrigger != kEmptyEditValue && in.cellSize > 0.0;
}

double IdleTriggerSeconds(std::uint32_t milliseconds)
{
  return milliseconds / 1000.0;
}

std::uint32_t IdleTriggerMilliseconds(double seconds)
{
  const double ms = seconds * 1000.0;
  // Written as a negated comparison so that NaN also gives 0.
  if (!(ms > 0.0))
    return 0;
  // Clamped before the cast, because converting an out-of-range double to an integer is undefined.
  // In range, 2.5 s gives 2500 and 0.0004 s gives 0.
  if (ms >= 4294967295.0)
    return 0xFFFFFFFFu;
  return static_cast<std::uint32_t>(ms);
}

std::vector<CString> PositionStatistics(const GradingTotals& totals)
{
  const auto line = [](UINT id, std::int32_t value) {
    CString text;
    text.Format(LoadPluginString(id).GetString(), static_cast<int>(value));
    return text;
  };
  return {line(IDS_TOTAL_POSITIONS, totals.totalPositions), line(IDS_VALID_POSITIONS, totals.validPositions),
          line(IDS_DROPPED_POSITIONS, totals.droppedPositions)};
}

CString DropReasonsText(std::uint32_t reasons)
{
  CString text;
  if (reasons & kDropInvalidPoints)
    text += LoadPluginString(IDS_DROP_INVALID_POINTS) + L", ";
  if (reasons & kDropDistanceTooLarge)
    text += LoadPluginString(IDS_DROP_DISTANCE) + L", ";
  // TrimRight strips any trailing commas and blanks, not the exact pair, which removes the
  // separator left by the last reason. With no bit set the text is empty.
  text.TrimRight(L", ");
  return text;
}

} // namespace gra_rpt

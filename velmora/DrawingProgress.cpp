/*
 * Turns each report of a drawing read into a label and a position on the progress bar, which
 * arrives as an untyped context pointer and is touched only while its window exists.
 */
#include "velmora/DrawingProgress.h"

#include "project/AutocadFile.h"
#include "velmora/ProgressBar.h"
#include "velmora/StringManager.h"
#include "velmora/resources/VelmoraResource.h"

namespace velmora {

int DrawingProgressCallback(std::uint16_t stage, const wchar_t* text, double percent, void* bar)
{
  auto* progress = static_cast<CProgressBar*>(bar);
  if (!progress)
    return 1;
  UINT label = 0;
  if (stage == autocad_StageLoading)
    label = IDS_DRAWING_LOADING;
  else if (stage == autocad_StageTin)
    label = IDS_DRAWING_GENERATING_TIN;
  // A stage without a label of its own keeps the previous text and just moves the bar.
  if (label) {
    CString formatted;
    formatted.Format(ResourceString(label), text ? text : L"");
    progress->SetText(formatted);
  }
  if (::IsWindow(progress->GetSafeHwnd())) {
    progress->ShowWindow(SW_SHOW);
    progress->SetPos(static_cast<int>(percent));
  }
  return 1;
}

} // namespace velmora

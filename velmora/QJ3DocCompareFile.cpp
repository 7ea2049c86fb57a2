// The project's comparisons of its current TIN or plane with a surface read from a TN3, PL3 or
// RD3 file: the cut/fill model goes to the hand-over file and opens in a cut/fill plot.
#include "velmora/QJ3Doc.h"

#include "platform/mfc/WaitCursor.h"
#include "velmora/ProgressBar.h"
#include "velmora/StringManager.h"
#include "velmora/commands/SurfaceCompare.h"
#include "velmora/resources/CutFillResource.h"
#include "velmora/views/CutFillDoc.h"

namespace {

// No read-only box, prompt before overwriting, sizable.
constexpr DWORD kCompareFileDialogFlags = 0x800006;

} // namespace

void CQJ3Doc::OnTinCompareFile()
{
  CompareWithSurfaceFile(false);
}

void CQJ3Doc::OnPlaneCompareFile()
{
  CompareWithSurfaceFile(true);
}

void CQJ3Doc::CompareWithSurfaceFile(bool plane)
{
  CFileDialog dialog(TRUE, nullptr, nullptr, kCompareFileDialogFlags,
                     velmora::ResourceString(IDS_COMPARE_SURFACE_FILTER));
  if (dialog.DoModal() != IDOK)
    return;
  const CString path = dialog.GetPathName();
  velmora::commands::ComparisonOutcome outcome = velmora::commands::ComparisonOutcome::NoDesign;
  {
    CWaitCursor wait;
    CProgressBar progress(velmora::ResourceString(IDS_COMPARING_SURFACES), 50, 100);
    geotin_Error error{};
    const CString handOver = velmora::commands::CutFillHandOverPath();
    outcome = velmora::commands::CompareWithSurfaceFile(*m_pQJ3File, plane, path, handOver, &error, &progress);
    if (outcome == velmora::commands::ComparisonOutcome::Written ||
        outcome == velmora::commands::ComparisonOutcome::WriteFailed)
      m_nTN3Error = static_cast<std::int32_t>(error);
  }
  FinishComparison(outcome);
}

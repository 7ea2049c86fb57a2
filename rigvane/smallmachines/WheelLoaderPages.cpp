// CWheelLoader: the setup pages the machine wizard shows for a wheel loader.
#include "rigvane/smallmachines/WheelLoader.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/implement/LoaderBucket.h"
#include "rigvane/setup/GNSSRadioDlg.h"
#include "rigvane/setup/GPSImplementDlg.h"
#include "rigvane/setup/GPSPrecisionsDlg.h"
#include "rigvane/setup/RigvanePage.h"

namespace wheelloader_pages {

constexpr const wchar_t* kDualReceivers = L"GPS+GPS";
constexpr UINT kToCentreText = 14226;
constexpr UINT kToPivotText = 14228;

CString Loaded(UINT id, const wchar_t* fallback)
{
  CString text;
  if (!text.LoadString(id) || text.IsEmpty())
    text = fallback;
  return text;
}

// An antenna page of the body's main or auxiliary antenna, its offsets kept on the bucket's
// record.
CGPSImplementDlg* AntennaPage(bool main, bool singleAntenna)
{
  auto* page = new CGPSImplementDlg();
  page->m_titleID = main ? CWheelLoader::kMainAntennaTitle : CWheelLoader::kAuxAntennaTitle;
  page->m_gpsName = CWheelLoader::kBodyName;
  page->m_gpsType = CGPS::StaticIdentifier();
  page->m_antennaName = main ? CLoaderBucket::kMainAntenna : CLoaderBucket::kAuxAntenna;
  page->m_mountedOn = CWheelLoader::kBodyName;
  page->m_implementName = CWheelLoader::kBucketName;
  page->m_implementType = CWheelLoader::kBucketName;
  page->m_bitmapID = main ? CWheelLoader::kMainAntennaPicture : CWheelLoader::kAuxAntennaPicture;
  page->m_insideLabel = Loaded(kToCentreText, L"To center") + L"(2)";
  page->m_behindLabel = Loaded(kToPivotText, L"To pivot") + L"(3)";
  // The main antenna's lateral offset is entered to the left of the centre line, the auxiliary
  // one's to the right; both behind the boom pivot.
  page->m_insideSign = main ? 1 : 0;
  page->m_behindNegated = true;
  page->SetDefaults(1.0, main ? -0.6 : 0.6, -0.1, false);
  // The main page shows the body's width from the dimensions record; the auxiliary page none.
  page->m_widthFromMachine = main;
  page->m_hideWidth = !main;
  page->m_listSecondAntennas = !(main && singleAntenna);
  // The auxiliary antenna is the receiver record's second antenna: as a first one it would take
  // the main antenna's place there, and the file would read back as a single-antenna receiver.
  page->m_firstAntenna = main;
  return page;
}

} // namespace wheelloader_pages

void CWheelLoader::GetSetupPages(std::vector<CRigvanePage*>& pages, const CString& positionInput, SensorMountPoint,
                                 CMachineOptionsDlg*)
{
  using namespace wheelloader_pages;
  const bool dual = positionInput == kDualReceivers;
  pages.push_back(AntennaPage(true, !dual));
  if (dual)
    pages.push_back(AntennaPage(false, false));

  auto* precisions = new CGPSPrecisionsDlg();
  precisions->m_gpsName = kBodyName;
  precisions->m_gpsType = CGPS::StaticIdentifier();
  pages.push_back(precisions);

  auto* radio = new CGNSSRadioDlg();
  radio->m_gpsName = kBodyName;
  radio->m_gpsType = CGPS::StaticIdentifier();
  radio->m_implementName = CLoaderBucket::kMainAntenna;
  pages.push_back(radio);
}

// The dual paver's small status operations: the choice of the current screed by name.
#include "rigvane/pavers/DualPaver.h"

#include "dovrel/implement/Screed.h"
#include "platform/base/Sync.h"
#include "zentha/GeoTypes.h"

bool CDualPaver::SetCurrentScreed(const CString& name)
{
  // The UI thread chooses the screed while the event thread reads its widths: the change is
  // made between two of its passes.
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  const auto found = m_screeds.find(name);
  if (found == m_screeds.end())
    return false;
  m_currentScreedName = name;
  if (m_screed) {
    const DualPaverScreed& entry = found->second;
    m_screed->SetWidth(entry.width);
    m_screed->SetLeftWidth(entry.leftWidth == GEO_UNSET ? entry.width / 2.0 : entry.leftWidth);
  }
  return true;
}

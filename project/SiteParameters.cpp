/*
 * Creates, fills and tears down the process-wide settings object. The two constructors both end up
 * in CreateWorkingObjects, and the site-file one copies two records into members first; BuildXML
 * later writes those members back to the same two records, so a setting added to one side needs
 * its counterpart in the other. The singleton pointer has its own static mutex, while m_lock
 * covers the localization pointer, the Bluetooth devices and the firmware list. The quantity units
 * are brought up before the working objects and torn down after them.
 */
#include "project/SiteParameters.h"

#include "morvath/StdTransform.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/XMLSiteFile.h"
#include "project/LN3File.h"
#include "project/PointFile.h"
#include "project/QJ3File.h"
#include "tessam/GeoCutFillTIN.h"
#include "tessam/GeoZGrid.h"
#include "tessam/GeoZGridIterator.h"
#include "tessam/road/GeoRoadIterator.h"
#include "zentha/Paths.h"

std::atomic<CSiteParameters*> CSiteParameters::m_singleton{nullptr};
std::mutex CSiteParameters::m_singletonLock;

CSiteParameters* CSiteParameters::Instance()
{
  // Fast path without the mutex: this acquire load pairs with the release store below, so a thread
  // that sees the pointer also sees the finished object.
  if (CSiteParameters* made = m_singleton.load(std::memory_order_acquire))
    return made;
  std::lock_guard<std::mutex> hold(m_singletonLock);
  // Checked again under the lock, because two threads can both find null above; the second then
  // finds the first one's object here instead of making another. Relaxed order is enough, as the
  // mutex already orders the accesses.
  if (!m_singleton.load(std::memory_order_relaxed))
    m_singleton.store(new CSiteParameters(), std::memory_order_release);
  return m_singleton.load(std::memory_order_relaxed);
}

void CSiteParameters::DestroyInstance()
{
  CSiteParameters* made = nullptr;
  {
    std::lock_guard<std::mutex> hold(m_singletonLock);
    // The pointer is taken out under the lock but the object is deleted after its release. The
    // mutex is not recursive, so an Instance() call made on this thread during destruction would
    // otherwise deadlock.
    made = m_singleton.exchange(nullptr);
  }
  delete made;
}

CSiteParameters::CSiteParameters()
{
  CQuantityUnits::Instance();
  CreateWorkingObjects();
}

CSiteParameters::CSiteParameters(CXMLSiteFile& siteFile)
{
  m_strFilePath = siteFile.FilePath();
  CQuantityUnits::Instance(siteFile);

  XMLSiteParameters site; // prepared with the record's defaults
  // A false result does not stop the load: the members below then take whatever the record holds,
  // defaults included, and m_bSiteRecordRead keeps the outcome.
  m_bSiteRecordRead = siteFile.ExtractRecord(site, 0, nullptr);
  m_strLastMachineFile = site.LastMachineFile;
  m_strLastProjectFile = site.LastProjectFile;
  m_strCurrentResourceFile = site.CurrentResourceFile;
  m_strSiteServerName = site.SiteServerName;
  m_nSiteServerPort = site.SiteServerPort;
  m_nSiteConnectionTimeout = site.SiteConnectionTimeout;
  m_dDefaultContourInterval = site.DefaultContourInterval;
  m_dDefaultStationInterval = site.DefaultStationInterval;
  m_dDefaultPlaneGridInterval = site.DefaultPlaneGridInterval;
  m_dLastPolylineOffset = site.LastPolylineOffset;
  // Later entries of the same name replace earlier ones.
  for (const XMLComplexSlopeReference& reference : site.ComplexSlopeReferences)
    m_complexSlopeReferences[reference.Name] = {reference.Bucket, reference.Laser};
  // Unlike the slope references, devices with equal names are all kept, in file order. No lock is
  // taken because the object is still under construction.
  for (const XMLBTDeviceInfo& device : site.BluetoothDevices)
    m_btDevices.push_back({device.Name, device.Address});

  // The topography settings are taken whatever the extraction reports: fields it did not reach
  // keep their defaults.
  XMLTopoParameters topo;
  siteFile.ExtractRecord(topo, 0, nullptr);
  m_bTopoLoggingActive = topo.Active;
  m_nTopoLoggingMethod = topo.Method;
  m_nTopoTimeInterval = topo.TimeInterval;
  m_dTopoMinDistance = topo.MinDistance;
  m_dTopoElevationOffset = topo.ElevationOffset;
  m_strTopoLayer = topo.Layer;

  // Must come before the two localization calls below, since m_pLocalization is null until the
  // project exists.
  CreateWorkingObjects();
  m_pLocalization->SetApplySnakeGridDataFileToGlobalSetting(true);
  m_pLocalization->SetGeoidFolder(CString(_halvexOrvanPath()));
  // The light bar's zone width is fixed; the file's value is not taken.
  m_dLightBarZoneWidth = 0.06096;
}

void CSiteParameters::CreateWorkingObjects()
{
  m_pProject = new CQJ3File();
  // Points into the project rather than to an object of its own, so it is valid only while the
  // project lives and the destructor does not delete it separately.
  m_pLocalization = &m_pProject->Transformation();
  m_pCutFillTIN = new CGeoCutFillTIN();
  m_pGrid1 = new CGeoZGrid();
  m_pGrid2 = new CGeoZGrid();
  m_pCutFillTINIterator = new CGeoCutFillTINIterator();
  m_pGridIterator = new CGeoZGridIterator();
  m_pRoadIterator = new CGeoRoadIterator();
  m_pPointFile = new CPointFile();
  m_pLN3File = new CLN3File();
}

CSiteParameters::~CSiteParameters()
{
  // The iterators go before the surfaces they may look into, the project last.
  delete m_pRoadIterator;
  delete m_pCutFillTIN;
  delete m_pCutFillTINIterator;
  delete m_pGrid1;
  delete m_pGrid2;
  delete m_pGridIterator;
  delete m_pPointFile;
  delete m_pLN3File;
  delete m_pProject;
  // Runs for whichever CSiteParameters is destroyed, installed or not, so the shared units go with
  // it.
  CQuantityUnits::DestroyInstance();
  CSiteParameters* self = this;
  // Clears the singleton only if it still points to this object. After DestroyInstance it is
  // already null and the exchange does nothing; if another instance is installed, that one stays.
  m_singleton.compare_exchange_strong(self, nullptr);
}

jp_Calvoro::CStdTransform* CSiteParameters::Localization() const
{
  std::lock_guard<std::mutex> guard(m_lock);
  return m_pLocalization;
}

void CSiteParameters::SetLocalization(jp_Calvoro::CStdTransform& localization)
{
  std::lock_guard<std::mutex> guard(m_lock);
  // Keeps the address without taking ownership, so the object passed in must outlive its use here.
  m_pLocalization = &localization;
}

bool CSiteParameters::LocalizationIsCalibrated() const
{
  std::lock_guard<std::mutex> guard(m_lock);
  return m_pLocalization && m_pLocalization->IsCalibrated() != 0;
}

bool CSiteParameters::GetComplexSlopeReference(const CString& name, int& bucket, int& laser) const
{
  // Looks the name up with find, as operator[] would add an entry for an unknown name.
  auto found = m_complexSlopeReferences.find(name);
  if (found == m_complexSlopeReferences.end())
    return false;
  bucket = found->second.first;
  laser = found->second.second;
  return true;
}

void CSiteParameters::SetComplexSlopeReference(const CString& name, int bucket, int laser)
{
  // Adds the name or overwrites its earlier pair, so a name has one entry at a time.
  m_complexSlopeReferences[name] = {bucket, laser};
}

void CSiteParameters::RemoveComplexSlopeReference(const CString& name)
{
  m_complexSlopeReferences.erase(name);
}

void CSiteParameters::SetBTDeviceInfo(const std::vector<BTDeviceInfo>& devices)
{
  std::lock_guard<std::mutex> guard(m_lock);
  m_btDevices = devices;
}

namespace {

// An empty filter copies the whole list; otherwise the entries whose key equals it are appended.
template <class T, class Key>
void CopyFiltered(const std::vector<T>& from, std::vector<T>& to, const CString& filter, Key key)
{
  if (filter.IsEmpty()) {
    // Assignment drops what the caller's vector held, while the filtered path keeps it: with {X}
    // passed in and a list of A and B, an empty filter gives {A, B} and the filter "B" gives {X,
    // B}.
    to = from;
    return;
  }
  for (const T& entry : from)
    if (key(entry) == filter)
      to.push_back(entry);
}

} // namespace

void CSiteParameters::GetBTDeviceInfo(std::vector<BTDeviceInfo>& devices, const CString& nameFilter) const
{
  std::lock_guard<std::mutex> guard(m_lock);
  // The lambda spells out a reference return type; without it each comparison would copy the name.
  CopyFiltered(m_btDevices, devices, nameFilter, [](const BTDeviceInfo& d) -> const CString& { return d.name; });
}

void CSiteParameters::AddFirmwareID(const FirmwareVersionInfo& info)
{
  std::lock_guard<std::mutex> guard(m_lock);
  // Appends without looking for an equal entry, so reporting the same device twice leaves two
  // entries.
  m_firmwareIDs.push_back(info);
}

void CSiteParameters::GetFirmwareIDs(std::vector<FirmwareVersionInfo>& ids, const CString& deviceFilter) const
{
  std::lock_guard<std::mutex> guard(m_lock);
  CopyFiltered(m_firmwareIDs, ids, deviceFilter,
               [](const FirmwareVersionInfo& f) -> const CString& { return f.device; });
}

bool CSiteParameters::SaveParameters(const CString&)
{
  return false;
}

void CSiteParameters::BuildXML(CXMLSiteFile& siteFile)
{
  XMLTopoParameters topo;
  topo.Active = m_bTopoLoggingActive;
  topo.Method = m_nTopoLoggingMethod;
  topo.TimeInterval = m_nTopoTimeInterval;
  topo.LogPosition = 0;
  topo.MinDistance = m_dTopoMinDistance;
  topo.ElevationOffset = m_dTopoElevationOffset;
  topo.Layer = m_strTopoLayer;
  // With the recreate flag a failed rewrite already removes the old records and creates one.
  if (!siteFile.ModifyRecord(topo, true, 0)) {
    // Removes matching records until none is left, so the CreateRecord that follows does not add a
    // second one beside an old one.
    while (siteFile.RemoveRecord(topo, 0))
      ;
    siteFile.CreateRecord(topo);
  }

  XMLSiteParameters site;
  site.LastMachineFile = m_strLastMachineFile;
  site.LastProjectFile = m_strLastProjectFile;
  site.CurrentResourceFile = m_strCurrentResourceFile;
  // Written out although the site-file constructor ignores it: a changed width reaches the file,
  // but the next load starts from 0.06096 again.
  site.LightBarZoneWidth = m_dLightBarZoneWidth;
  site.SiteServerName = m_strSiteServerName;
  site.SiteServerPort = m_nSiteServerPort;
  site.SiteConnectionTimeout = m_nSiteConnectionTimeout;
  site.DefaultContourInterval = m_dDefaultContourInterval;
  site.DefaultStationInterval = m_dDefaultStationInterval;
  site.DefaultPlaneGridInterval = m_dDefaultPlaneGridInterval;
  site.LastPolylineOffset = m_dLastPolylineOffset;
  for (const auto& [name, values] : m_complexSlopeReferences)
    site.ComplexSlopeReferences.push_back({name, values.first, values.second});
  {
    // Only the device list needs the lock here; the scope ends before the file calls so that other
    // threads are not held up by them.
    std::lock_guard<std::mutex> guard(m_lock);
    for (const BTDeviceInfo& device : m_btDevices)
      site.BluetoothDevices.push_back({device.address, device.name});
  }
  if (!siteFile.ModifyRecord(site, 0)) {
    while (siteFile.RemoveRecord(site, 0))
      ;
    siteFile.CreateRecord(site);
  }

  if (CQuantityUnits* units = CQuantityUnits::Instance())
    units->BuildXML(siteFile);
}

// The site, topography, project and site-client records of the site-parameters file.
#include "pemrin/XMLSiteFile.h"

namespace {
const wchar_t* const kSite = L"SiteParameters";
const wchar_t* const kSlope = L"ComplexSlopeReference";
const wchar_t* const kBluetooth = L"BluetoothDeviceInfo";
const wchar_t* const kTopo = L"TopoParameters";
const wchar_t* const kProject = L"Project";
const wchar_t* const kClient = L"SiteMachineClient";
} // namespace

// ---- SiteParameters ----

bool CXMLSiteFile::CreateRecord(const XMLSiteParameters& r, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr node;
  if (!CreateRecordElement(parent, kSite, L"CreateRecord (SiteParameters)", node))
    return false;
  bool ok = AppendXMLStringElement(node, L"LastMachineFile", r.LastMachineFile) &&
            AppendXMLStringElement(node, L"LastProjectFile", r.LastProjectFile) &&
            AppendXMLDoubleElement(node, L"LightBarZoneWidth", r.LightBarZoneWidth) &&
            AppendXMLDoubleElement(node, L"DefaultContourInterval", r.DefaultContourInterval) &&
            AppendXMLDoubleElement(node, L"DefaultStationInterval", r.DefaultStationInterval) &&
            AppendXMLDoubleElement(node, L"DefaultPlaneGridInterval", r.DefaultPlaneGridInterval) &&
            AppendXMLStringElement(node, L"SiteServerName", r.SiteServerName) &&
            AppendXMLIntElement(node, L"SiteServerPort", r.SiteServerPort) &&
            AppendXMLIntElement(node, L"SiteConnectionTimeout", r.SiteConnectionTimeout) &&
            AppendXMLStringElement(node, L"CurrentResourceFile", r.CurrentResourceFile) &&
            AppendXMLDoubleElement(node, L"LastPolylineOffset", r.LastPolylineOffset);
  for (const XMLComplexSlopeReference& entry : r.ComplexSlopeReferences)
    ok = ok && CreateRecord(entry, node);
  for (const XMLBTDeviceInfo& entry : r.BluetoothDevices)
    ok = ok && CreateRecord(entry, node);
  return ok;
}

bool CXMLSiteFile::ExtractRecord(XMLSiteParameters& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr node;
  if (!FindRecord(parent, kSite, kSite, L"Extract Record", index, node))
    return false;
  bool ok = true;
  ok &= ExtractXMLStringElement(node, L"LastMachineFile", r.LastMachineFile);
  ok &= ExtractXMLStringElement(node, L"LastProjectFile", r.LastProjectFile);
  ok &= ExtractXMLDoubleElement(node, L"LightBarZoneWidth", r.LightBarZoneWidth);
  ok &= ExtractXMLDoubleElement(node, L"DefaultContourInterval", r.DefaultContourInterval);
  ok &= ExtractXMLDoubleElement(node, L"DefaultStationInterval", r.DefaultStationInterval);
  ok &= ExtractXMLStringElement(node, L"SiteServerName", r.SiteServerName);
  ok &= ExtractXMLIntElement(node, L"SiteServerPort", r.SiteServerPort);
  ok &= ExtractXMLIntElement(node, L"SiteConnectionTimeout", r.SiteConnectionTimeout);
  ok &= ExtractXMLStringElement(node, L"CurrentResourceFile", r.CurrentResourceFile);
  ExtractXMLDoubleElement(node, L"DefaultPlaneGridInterval", r.DefaultPlaneGridInterval);
  ExtractXMLDoubleElement(node, L"LastPolylineOffset", r.LastPolylineOffset);

  ExtractRecordList(r.ComplexSlopeReferences, node);
  ExtractRecordList(r.BluetoothDevices, node);
  return ok;
}

bool CXMLSiteFile::ModifyRecord(const XMLSiteParameters& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr node;
  if (!FindRecord(parent, kSite, kSite, L"Modify Record", index, node))
    return false;
  bool ok = true;
  ok &= ModifyXMLStringElement(node, L"LastMachineFile", r.LastMachineFile);
  ok &= ModifyXMLStringElement(node, L"LastProjectFile", r.LastProjectFile);
  ok &= ModifyXMLDoubleElement(node, L"LightBarZoneWidth", r.LightBarZoneWidth);
  ok &= ModifyXMLDoubleElement(node, L"DefaultContourInterval", r.DefaultContourInterval);
  ok &= ModifyXMLDoubleElement(node, L"DefaultStationInterval", r.DefaultStationInterval);
  ok &= ModifyXMLStringElement(node, L"SiteServerName", r.SiteServerName);
  ok &= ModifyXMLIntElement(node, L"SiteServerPort", r.SiteServerPort);
  ok &= ModifyXMLIntElement(node, L"SiteConnectionTimeout", r.SiteConnectionTimeout);
  ok &= ModifyXMLStringElement(node, L"CurrentResourceFile", r.CurrentResourceFile);
  // The two later additions are replaced whole when their element cannot be rewritten.
  for (const auto& [name, value] :
       {std::pair<const wchar_t*, double>{L"DefaultPlaneGridInterval", r.DefaultPlaneGridInterval},
        std::pair<const wchar_t*, double>{L"LastPolylineOffset", r.LastPolylineOffset}}) {
    if (!ModifyXMLDoubleElement(node, name, value)) {
      RemoveXMLElement(node, name, 0);
      ok &= AppendXMLDoubleElement(node, name, value);
    }
  }
  ok &= RewriteRecordList(r.ComplexSlopeReferences, node);
  ok &= RewriteRecordList(r.BluetoothDevices, node);
  return ok;
}

bool CXMLSiteFile::RemoveRecord(const XMLSiteParameters&, int index, IXMLDOMNodePtr parent)
{
  return RemoveRecordElement(parent, kSite, kSite, CString(), index);
}

// ---- ComplexSlopeReference (named) ----

bool CXMLSiteFile::CreateRecord(const XMLComplexSlopeReference& r, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr node;
  return CreateRecordElement(parent, kSlope, L"CreateRecord (ComplexSlopeReference)", node) &&
         AppendXMLStringElement(node, L"Name", r.Name) && AppendXMLIntElement(node, L"Bucket", r.Bucket) &&
         AppendXMLIntElement(node, L"Laser", r.Laser);
}

bool CXMLSiteFile::ExtractRecord(XMLComplexSlopeReference& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr node;
  if (!FindNamedRecord(parent, kSlope, r.Name, L"Extract Record", index, node))
    return false;
  bool ok = true;
  ok &= ExtractXMLStringElement(node, L"Name", r.Name);
  ok &= ExtractXMLIntElement(node, L"Bucket", r.Bucket);
  ok &= ExtractXMLIntElement(node, L"Laser", r.Laser);
  return ok;
}

bool CXMLSiteFile::ModifyRecord(const XMLComplexSlopeReference& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr node;
  if (!FindNamedRecord(parent, kSlope, r.Name, L"Modify Record", index, node))
    return false;
  bool ok = true;
  ok &= ModifyXMLStringElement(node, L"Name", r.Name);
  ok &= ModifyXMLIntElement(node, L"Bucket", r.Bucket);
  ok &= ModifyXMLIntElement(node, L"Laser", r.Laser);
  return ok;
}

bool CXMLSiteFile::RemoveRecord(const XMLComplexSlopeReference& r, int index, IXMLDOMNodePtr parent)
{
  return RemoveRecordElement(parent, kSlope, kSlope, r.Name, index);
}

// ---- BluetoothDeviceInfo (named) ----

bool CXMLSiteFile::CreateRecord(const XMLBTDeviceInfo& r, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr node;
  return CreateRecordElement(parent, kBluetooth, L"CreateRecord (BluetoothDeviceInfo)", node) &&
         AppendXMLStringElement(node, L"Address", r.Address) && AppendXMLStringElement(node, L"Name", r.Name);
}

bool CXMLSiteFile::ExtractRecord(XMLBTDeviceInfo& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr node;
  if (!FindNamedRecord(parent, kBluetooth, r.Name, L"Extract Record", index, node))
    return false;
  bool ok = true;
  ok &= ExtractXMLStringElement(node, L"Address", r.Address);
  ok &= ExtractXMLStringElement(node, L"Name", r.Name);
  return ok;
}

bool CXMLSiteFile::ModifyRecord(const XMLBTDeviceInfo& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr node;
  if (!FindNamedRecord(parent, kBluetooth, r.Name, L"Modify Record", index, node))
    return false;
  bool ok = true;
  ok &= ModifyXMLStringElement(node, L"Address", r.Address);
  ok &= ModifyXMLStringElement(node, L"Name", r.Name);
  return ok;
}

bool CXMLSiteFile::RemoveRecord(const XMLBTDeviceInfo& r, int index, IXMLDOMNodePtr parent)
{
  return RemoveRecordElement(parent, kBluetooth, kBluetooth, r.Name, index);
}

// ---- TopoParameters ----

bool CXMLSiteFile::CreateRecord(const XMLTopoParameters& r, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr node;
  return CreateRecordElement(parent, kTopo, L"CreateRecord (TopoParameters)", node) &&
         AppendXMLboolElement(node, L"Active", r.Active) && AppendXMLIntElement(node, L"Method", r.Method) &&
         AppendXMLIntElement(node, L"TimeInterval", r.TimeInterval) &&
         AppendXMLIntElement(node, L"LogPosition", r.LogPosition) &&
         AppendXMLDoubleElement(node, L"MinDistance", r.MinDistance) &&
         AppendXMLDoubleElement(node, L"ElevationOffset", r.ElevationOffset) &&
         AppendXMLStringElement(node, L"Layer", r.Layer);
}

bool CXMLSiteFile::ExtractRecord(XMLTopoParameters& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr node;
  if (!FindRecord(parent, kTopo, kTopo, L"Extract Record", index, node))
    return false;
  bool ok = true;
  ok &= ExtractXMLboolElement(node, L"Active", r.Active);
  ok &= ExtractXMLIntElement(node, L"Method", r.Method);
  ok &= ExtractXMLIntElement(node, L"TimeInterval", r.TimeInterval);
  ok &= ExtractXMLIntElement(node, L"LogPosition", r.LogPosition);
  ok &= ExtractXMLDoubleElement(node, L"MinDistance", r.MinDistance);
  ok &= ExtractXMLDoubleElement(node, L"ElevationOffset", r.ElevationOffset);
  ok &= ExtractXMLStringElement(node, L"Layer", r.Layer);
  return ok;
}

bool CXMLSiteFile::ModifyRecord(const XMLTopoParameters& r, bool recreateOnFailure, int index,
                                IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr node;
  if (!FindRecord(parent, kTopo, kTopo, L"Modify Record", index, node))
    return false;
  bool ok = true;
  ok &= ModifyXMLboolElement(node, L"Active", r.Active);
  ok &= ModifyXMLIntElement(node, L"Method", r.Method);
  ok &= ModifyXMLIntElement(node, L"TimeInterval", r.TimeInterval);
  ok &= ModifyXMLIntElement(node, L"LogPosition", r.LogPosition);
  ok &= ModifyXMLDoubleElement(node, L"MinDistance", r.MinDistance);
  ok &= ModifyXMLDoubleElement(node, L"ElevationOffset", r.ElevationOffset);
  ok &= ModifyXMLStringElement(node, L"Layer", r.Layer);
  return ModifyRecreating(ok, recreateOnFailure, index, r);
}

bool CXMLSiteFile::RemoveRecord(const XMLTopoParameters&, int index, IXMLDOMNodePtr parent)
{
  return RemoveRecordElement(parent, kTopo, kTopo, CString(), index);
}

// ---- Project ----

bool CXMLSiteFile::CreateRecord(const XMLProject& r, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr node;
  return CreateRecordElement(parent, kProject, L"CreateRecord (Project)", node) &&
         AppendXMLStringElement(node, L"Filename", r.Filename);
}

bool CXMLSiteFile::ExtractRecord(XMLProject& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr node;
  return FindRecord(parent, kProject, kProject, L"Extract Record", index, node) &&
         ExtractXMLStringElement(node, L"Filename", r.Filename);
}

bool CXMLSiteFile::ModifyRecord(const XMLProject& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr node;
  return FindRecord(parent, kProject, kProject, L"Modify Record", index, node) &&
         ModifyXMLStringElement(node, L"Filename", r.Filename);
}

bool CXMLSiteFile::RemoveRecord(const XMLProject&, int index, IXMLDOMNodePtr parent)
{
  return RemoveRecordElement(parent, kProject, kProject, CString(), index);
}

// ---- SiteMachineClient ----

bool CXMLSiteFile::CreateRecord(const XMLSiteMachineClient& r, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr node;
  return CreateRecordElement(parent, kClient, L"CreateRecord (SiteMachineClient)", node) &&
         AppendXMLStringElement(node, L"CurrentOperator", r.CurrentOperator) &&
         AppendXMLStringElement(node, L"CurrentActivity", r.CurrentActivity) &&
         AppendXMLStringElement(node, L"CurrentDelay", r.CurrentDelay) &&
         AppendXMLStringElement(node, L"CurrentMaterial", r.CurrentMaterial) &&
         AppendXMLDWORDElement(node, L"LastSelectedClient", r.LastSelectedClient) &&
         AppendXMLStringElement(node, L"ClientName", r.ClientName) &&
         AppendXMLDWORDElement(node, L"LastAssignedTask", r.LastAssignedTask);
}

bool CXMLSiteFile::ExtractRecord(XMLSiteMachineClient& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr node;
  if (!FindRecord(parent, kClient, kClient, L"Extract Record", index, node))
    return false;
  bool ok = true;
  ok &= ExtractXMLStringElement(node, L"CurrentOperator", r.CurrentOperator);
  ok &= ExtractXMLStringElement(node, L"CurrentActivity", r.CurrentActivity);
  ok &= ExtractXMLStringElement(node, L"CurrentDelay", r.CurrentDelay);
  ok &= ExtractXMLStringElement(node, L"CurrentMaterial", r.CurrentMaterial);
  ok &= ExtractXMLDWORDElement(node, L"LastSelectedClient", r.LastSelectedClient);
  ExtractXMLStringElement(node, L"ClientName", r.ClientName);
  ExtractXMLDWORDElement(node, L"LastAssignedTask", r.LastAssignedTask);
  return ok;
}

bool CXMLSiteFile::ModifyRecord(const XMLSiteMachineClient& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr node;
  if (!FindRecord(parent, kClient, kClient, L"Modify Record", index, node))
    return false;
  bool ok = true;
  ok &= ModifyXMLStringElement(node, L"CurrentOperator", r.CurrentOperator);
  ok &= ModifyXMLStringElement(node, L"CurrentActivity", r.CurrentActivity);
  ok &= ModifyXMLStringElement(node, L"CurrentDelay", r.CurrentDelay);
  ok &= ModifyXMLStringElement(node, L"CurrentMaterial", r.CurrentMaterial);
  ok &= ModifyXMLDWORDElement(node, L"LastSelectedClient", r.LastSelectedClient);
  ModifyXMLStringElement(node, L"ClientName", r.ClientName);
  ModifyXMLDWORDElement(node, L"LastAssignedTask", r.LastAssignedTask);
  return ok;
}

bool CXMLSiteFile::RemoveRecord(const XMLSiteMachineClient&, int index, IXMLDOMNodePtr parent)
{
  return RemoveRecordElement(parent, kClient, kClient, CString(), index);
}

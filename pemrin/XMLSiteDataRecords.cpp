// The base station, hole, import/export, point, colour and flag-set records of the
// site-parameters file.
#include "pemrin/XMLSiteFile.h"

namespace {
const wchar_t* const kBase = L"BaseStationData";
const wchar_t* const kHole = L"HoleParameters";
const wchar_t* const kWendlo = L"Wendlo";
const wchar_t* const kNEE = L"NEE";
const wchar_t* const kColour = L"Colour";
const wchar_t* const kFlags = L"Flags";
constexpr double kPositionScale = 1000000.0;

// The stored form of a position value: scaled, except the no-value mark, which stays "NULL".
double ScaledForFile(double value)
{
  return value == XML_NULL_DOUBLE ? value : value * kPositionScale;
}
double ScaledFromFile(double value)
{
  return value == XML_NULL_DOUBLE ? value : value / kPositionScale;
}
} // namespace

// ---- BaseStationData ----

bool CXMLSiteFile::CreateRecord(const XMLBaseStationData& r, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr node, radio, position;
  return CreateRecordElement(parent, kBase, L"CreateRecord (BaseStationData)", node) &&
         AppendXMLElement(node, L"Radio", radio, L"CreateRecord (Radio)") &&
         AppendXMLStringElement(radio, L"Type", r.Type) && AppendXMLIntElement(radio, L"Port", r.Port) &&
         AppendXMLIntElement(radio, L"PortIndex", r.PortIndex) &&
         AppendXMLDWORDElement(radio, L"BaudRate", r.BaudRate) &&
         AppendXMLStringElement(radio, L"CorrectionType", r.CorrectionType) &&
         AppendProtected(radio, L"GSMPin", r.GSMPin) &&
         AppendXMLElement(node, L"LastWGS84", position, L"CreateRecord (LastWGS84)") &&
         AppendXMLDoubleElement(position, L"Latitude", ScaledForFile(r.Latitude)) &&
         AppendXMLDoubleElement(position, L"Longitude", ScaledForFile(r.Longitude)) &&
         AppendXMLDoubleElement(position, L"Height", ScaledForFile(r.Height)) &&
         AppendXMLDoubleElement(node, L"AntennaHeight", r.AntennaHeight) &&
         AppendXMLStringElement(node, L"AntennaType", r.AntennaType) &&
         AppendXMLboolElement(node, L"AntennaHeightMeasuredToBase", r.AntennaHeightMeasuredToBase) &&
         AppendXMLboolElement(node, L"UseCoop", r.UseCoop) &&
         AppendXMLboolElement(node, L"UseMultiPath", r.UseMultiPath) &&
         AppendXMLboolElement(node, L"UseGlonass", r.UseGlonass) &&
         AppendXMLboolElement(node, L"UseGalileo", r.UseGalileo) &&
         AppendXMLboolElement(node, L"UseBeidou", r.UseBeidou) &&
         AppendXMLboolElement(node, L"UseQZSS", r.UseQZSS) &&
         AppendXMLStringElement(node, L"BaseDescription", r.BaseDescription);
}

bool CXMLSiteFile::ExtractRecord(XMLBaseStationData& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr node;
  if (!FindRecord(parent, kBase, kBase, L"Extract Record", index, node))
    return false;
  bool ok = true;
  ok &= ExtractXMLDoubleElement(node, L"AntennaHeight", r.AntennaHeight);
  ok &= ExtractXMLboolElement(node, L"AntennaHeightMeasuredToBase", r.AntennaHeightMeasuredToBase);
  ok &= ExtractXMLStringElement(node, L"AntennaType", r.AntennaType);
  ok &= ExtractXMLboolElement(node, L"UseCoop", r.UseCoop);
  ok &= ExtractXMLboolElement(node, L"UseMultiPath", r.UseMultiPath);
  ok &= ExtractXMLboolElement(node, L"UseGlonass", r.UseGlonass);
  ExtractXMLboolElement(node, L"UseGalileo", r.UseGalileo);
  ExtractXMLboolElement(node, L"UseBeidou", r.UseBeidou);
  ExtractXMLboolElement(node, L"UseQZSS", r.UseQZSS);
  ExtractXMLStringElement(node, L"BaseDescription", r.BaseDescription);

  IXMLDOMNodePtr radio;
  if (ExtractXMLElement(node, L"Radio", radio, L"Extract Record", 0)) {
    ok &= ExtractXMLStringElement(radio, L"Type", r.Type);
    ok &= ExtractXMLIntElement(radio, L"Port", r.Port);
    ok &= ExtractXMLIntElement(radio, L"PortIndex", r.PortIndex);
    ok &= ExtractXMLDWORDElement(radio, L"BaudRate", r.BaudRate);
    ok &= ExtractXMLStringElement(radio, L"CorrectionType", r.CorrectionType);
    ok &= ExtractProtected(radio, L"GSMPin", r.GSMPin);
  } else {
    ok = false;
  }
  IXMLDOMNodePtr position;
  if (ExtractXMLElement(node, L"LastWGS84", position, L"Extract Record", 0)) {
    for (const auto& [name, field] : {std::pair<const wchar_t*, double*>{L"Latitude", &r.Latitude},
                                      std::pair<const wchar_t*, double*>{L"Longitude", &r.Longitude},
                                      std::pair<const wchar_t*, double*>{L"Height", &r.Height}}) {
      double stored = 0.0;
      if (ExtractXMLDoubleElement(position, name, stored))
        *field = ScaledFromFile(stored);
      else
        ok = false;
    }
  } else {
    ok = false;
  }
  return ok;
}

bool CXMLSiteFile::ModifyRecord(const XMLBaseStationData& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr node;
  if (!FindRecord(parent, kBase, kBase, L"Modify Record", index, node))
    return false;
  bool ok = true;
  ok &= ModifyXMLDoubleElement(node, L"AntennaHeight", r.AntennaHeight);
  ok &= ModifyXMLboolElement(node, L"AntennaHeightMeasuredToBase", r.AntennaHeightMeasuredToBase);
  ok &= ModifyXMLStringElement(node, L"AntennaType", r.AntennaType);
  ok &= ModifyXMLboolElement(node, L"UseCoop", r.UseCoop);
  ok &= ModifyXMLboolElement(node, L"UseMultiPath", r.UseMultiPath);
  ok &= ModifyXMLboolElement(node, L"UseGlonass", r.UseGlonass);
  ok &= ModifyXMLboolElement(node, L"UseGalileo", r.UseGalileo);
  ok &= ModifyXMLboolElement(node, L"UseBeidou", r.UseBeidou);
  ok &= ModifyXMLboolElement(node, L"UseQZSS", r.UseQZSS);
  ok &= ModifyXMLStringElement(node, L"BaseDescription", r.BaseDescription);

  IXMLDOMNodePtr radio;
  if (ExtractXMLElement(node, L"Radio", radio, L"Extract Record", 0)) {
    ok &= ModifyXMLStringElement(radio, L"Type", r.Type);
    ok &= ModifyXMLIntElement(radio, L"Port", r.Port);
    ok &= ModifyXMLIntElement(radio, L"PortIndex", r.PortIndex);
    ok &= ModifyXMLDWORDElement(radio, L"BaudRate", r.BaudRate);
    ok &= ModifyXMLStringElement(radio, L"CorrectionType", r.CorrectionType);
    ok &= ModifyProtected(radio, L"GSMPin", r.GSMPin);
  } else {
    ok = false;
  }
  IXMLDOMNodePtr position;
  if (ExtractXMLElement(node, L"LastWGS84", position, L"Extract Record", 0)) {
    ok &= ModifyXMLDoubleElement(position, L"Latitude", ScaledForFile(r.Latitude));
    ok &= ModifyXMLDoubleElement(position, L"Longitude", ScaledForFile(r.Longitude));
    ok &= ModifyXMLDoubleElement(position, L"Height", ScaledForFile(r.Height));
  } else {
    ok = false;
  }
  return ok;
}

bool CXMLSiteFile::RemoveRecord(const XMLBaseStationData&, int index, IXMLDOMNodePtr parent)
{
  return RemoveRecordElement(parent, kBase, kBase, CString(), index);
}

// ---- HoleParameters ----

bool CXMLSiteFile::CreateRecord(const XMLHoleParameters& r, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr node;
  return CreateRecordElement(parent, kHole, L"CreateRecord (HoleParameters)", node) &&
         AppendXMLIntElement(node, L"HoleDirectionSource", r.HoleDirectionSource) &&
         AppendXMLDoubleElement(node, L"HoleDirection", r.HoleDirection) &&
         AppendXMLDoubleElement(node, L"HoleAngle", r.HoleAngle) &&
         AppendXMLDoubleElement(node, L"HoleSpacing", r.HoleSpacing) &&
         AppendXMLDoubleElement(node, L"HoleBurden", r.HoleBurden) &&
         AppendXMLDoubleElement(node, L"HoleExtension", r.HoleExtension) &&
         AppendXMLDoubleElement(node, L"HoleDepth", r.HoleDepth) &&
         AppendXMLDoubleElement(node, L"HoleDiameter", r.HoleDiameter) &&
         AppendXMLIntElement(node, L"HoleDepthSource", r.HoleDepthSource) &&
         AppendXMLIntElement(node, L"HoleNumbering", r.HoleNumbering) &&
         AppendXMLStringElement(node, L"HoleStartRow", r.HoleStartRow) &&
         AppendXMLStringElement(node, L"HoleStartCol", r.HoleStartCol);
}

bool CXMLSiteFile::ExtractRecord(XMLHoleParameters& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr node;
  if (!FindRecord(parent, kHole, kHole, L"Extract Record", index, node))
    return false;
  bool ok = true;
  ok &= ExtractXMLIntElement(node, L"HoleDirectionSource", r.HoleDirectionSource);
  ok &= ExtractXMLDoubleElement(node, L"HoleDiameter", r.HoleDiameter);
  ok &= ExtractXMLDoubleElement(node, L"HoleDirection", r.HoleDirection);
  ok &= ExtractXMLDoubleElement(node, L"HoleAngle", r.HoleAngle);
  ok &= ExtractXMLDoubleElement(node, L"HoleBurden", r.HoleBurden);
  ok &= ExtractXMLDoubleElement(node, L"HoleSpacing", r.HoleSpacing);
  ok &= ExtractXMLIntElement(node, L"HoleDepthSource", r.HoleDepthSource);
  ok &= ExtractXMLDoubleElement(node, L"HoleDepth", r.HoleDepth);
  ok &= ExtractXMLDoubleElement(node, L"HoleExtension", r.HoleExtension);
  ok &= ExtractXMLIntElement(node, L"HoleNumbering", r.HoleNumbering);
  ok &= ExtractXMLStringElement(node, L"HoleStartRow", r.HoleStartRow);
  ok &= ExtractXMLStringElement(node, L"HoleStartCol", r.HoleStartCol);
  return ok;
}

bool CXMLSiteFile::ModifyRecord(const XMLHoleParameters& r, bool recreateOnFailure, int index,
                                IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr node;
  if (!FindRecord(parent, kHole, kHole, L"Modify Record", index, node))
    return false;
  bool ok = true;
  ok &= ModifyXMLIntElement(node, L"HoleDirectionSource", r.HoleDirectionSource);
  ok &= ModifyXMLDoubleElement(node, L"HoleDirection", r.HoleDirection);
  ok &= ModifyXMLDoubleElement(node, L"HoleAngle", r.HoleAngle);
  ok &= ModifyXMLDoubleElement(node, L"HoleSpacing", r.HoleSpacing);
  ok &= ModifyXMLDoubleElement(node, L"HoleBurden", r.HoleBurden);
  ok &= ModifyXMLDoubleElement(node, L"HoleDepth", r.HoleDepth);
  ok &= ModifyXMLDoubleElement(node, L"HoleExtension", r.HoleExtension);
  ok &= ModifyXMLDoubleElement(node, L"HoleDiameter", r.HoleDiameter);
  ok &= ModifyXMLIntElement(node, L"HoleDepthSource", r.HoleDepthSource);
  ok &= ModifyXMLIntElement(node, L"HoleNumbering", r.HoleNumbering);
  ok &= ModifyXMLStringElement(node, L"HoleStartRow", r.HoleStartRow);
  ok &= ModifyXMLStringElement(node, L"HoleStartCol", r.HoleStartCol);
  return ModifyRecreating(ok, recreateOnFailure, index, r);
}

bool CXMLSiteFile::RemoveRecord(const XMLHoleParameters&, int index, IXMLDOMNodePtr parent)
{
  return RemoveRecordElement(parent, kHole, kHole, CString(), index);
}

// ---- Wendlo ----

bool CXMLSiteFile::CreateRecord(const XMLWendloData& r, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr node;
  return CreateRecordElement(parent, kWendlo, L"CreateRecord (Wendlo)", node) &&
         AppendXMLStringElement(node, L"LastUsed", r.LastUsed) &&
         AppendXMLboolElement(node, L"FixedWidthField", r.FixedWidthField) &&
         AppendXMLStringElement(node, L"Delimiter", r.Delimiter) &&
         AppendXMLIntElement(node, L"Justification", r.Justification) &&
         AppendXMLIntElement(node, L"Precision", r.Precision);
}

bool CXMLSiteFile::ExtractRecord(XMLWendloData& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr node;
  if (!FindRecord(parent, kWendlo, kWendlo, L"Extract Record", index, node))
    return false;
  bool ok = true;
  ok &= ExtractXMLStringElement(node, L"LastUsed", r.LastUsed);
  ok &= ExtractXMLboolElement(node, L"FixedWidthField", r.FixedWidthField);
  ok &= ExtractXMLStringElement(node, L"Delimiter", r.Delimiter);
  ok &= ExtractXMLIntElement(node, L"Justification", r.Justification);
  ok &= ExtractXMLIntElement(node, L"Precision", r.Precision);
  return ok;
}

bool CXMLSiteFile::ModifyRecord(const XMLWendloData& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr node;
  if (!FindRecord(parent, kWendlo, kWendlo, L"Modify Record", index, node))
    return false;
  bool ok = true;
  ok &= ModifyXMLStringElement(node, L"LastUsed", r.LastUsed);
  ok &= ModifyXMLboolElement(node, L"FixedWidthField", r.FixedWidthField);
  ok &= ModifyXMLStringElement(node, L"Delimiter", r.Delimiter);
  ok &= ModifyXMLIntElement(node, L"Justification", r.Justification);
  ok &= ModifyXMLIntElement(node, L"Precision", r.Precision);
  return ok;
}

bool CXMLSiteFile::RemoveRecord(const XMLWendloData&, int index, IXMLDOMNodePtr parent)
{
  return RemoveRecordElement(parent, kWendlo, kWendlo, CString(), index);
}

// ---- NEE (named) ----

bool CXMLSiteFile::CreateRecord(const XMLNEE& r, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr node;
  return CreateRecordElement(parent, kNEE, L"CreateRecord (NEE)", node) &&
         AppendXMLStringElement(node, L"Name", r.Name) &&
         AppendXMLDoubleElement(node, L"Northing", r.Northing) &&
         AppendXMLDoubleElement(node, L"Easting", r.Easting) &&
         AppendXMLDoubleElement(node, L"Elevation", r.Elevation);
}

bool CXMLSiteFile::ExtractRecord(XMLNEE& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr node;
  if (!FindNamedRecord(parent, kNEE, r.Name, L"Extract Record", index, node))
    return false;
  bool ok = true;
  ok &= ExtractXMLStringElement(node, L"Name", r.Name);
  ok &= ExtractXMLDoubleElement(node, L"Northing", r.Northing);
  ok &= ExtractXMLDoubleElement(node, L"Easting", r.Easting);
  ok &= ExtractXMLDoubleElement(node, L"Elevation", r.Elevation);
  return ok;
}

bool CXMLSiteFile::ModifyRecord(const XMLNEE& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr node;
  if (!FindNamedRecord(parent, kNEE, r.Name, L"Modify Record", index, node))
    return false;
  bool ok = true;
  ok &= ModifyXMLStringElement(node, L"Name", r.Name);
  ok &= ModifyXMLDoubleElement(node, L"Northing", r.Northing);
  ok &= ModifyXMLDoubleElement(node, L"Easting", r.Easting);
  ok &= ModifyXMLDoubleElement(node, L"Elevation", r.Elevation);
  return ok;
}

bool CXMLSiteFile::RemoveRecord(const XMLNEE& r, int index, IXMLDOMNodePtr parent)
{
  return RemoveRecordElement(parent, kNEE, kNEE, r.Name, index);
}

// ---- Colour (named) ----

bool CXMLSiteFile::CreateRecord(const XMLColour& r, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr node;
  return CreateRecordElement(parent, kColour, L"CreateRecord (Colour)", node) &&
         AppendXMLStringElement(node, L"Name", r.Name) && AppendXMLIntElement(node, L"Red", r.Red) &&
         AppendXMLIntElement(node, L"Green", r.Green) && AppendXMLIntElement(node, L"Blue", r.Blue);
}

bool CXMLSiteFile::ExtractRecord(XMLColour& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr node;
  if (!FindNamedRecord(parent, kColour, r.Name, L"Extract Record", index, node))
    return false;
  bool ok = true;
  ok &= ExtractXMLStringElement(node, L"Name", r.Name);
  ok &= ExtractXMLIntElement(node, L"Red", r.Red);
  ok &= ExtractXMLIntElement(node, L"Green", r.Green);
  ok &= ExtractXMLIntElement(node, L"Blue", r.Blue);
  return ok;
}

bool CXMLSiteFile::ModifyRecord(const XMLColour& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr node;
  if (!FindNamedRecord(parent, kColour, r.Name, L"Modify Record", index, node))
    return false;
  bool ok = true;
  ok &= ModifyXMLStringElement(node, L"Name", r.Name);
  ok &= ModifyXMLIntElement(node, L"Red", r.Red);
  ok &= ModifyXMLIntElement(node, L"Green", r.Green);
  ok &= ModifyXMLIntElement(node, L"Blue", r.Blue);
  return ok;
}

bool CXMLSiteFile::RemoveRecord(const XMLColour& r, int index, IXMLDOMNodePtr parent)
{
  return RemoveRecordElement(parent, kColour, kColour, r.Name, index);
}

// ---- flag sets ----

bool CXMLSiteFile::CreateRecord(const XMLFlags& r, IXMLDOMNodePtr parent)
{
  if (r.Name.IsEmpty())
    return SetError(L"Flags object requires Name");
  IXMLDOMNodePtr node;
  if (!CreateRecordElement(parent, r.Name, L"CreateRecord (Flags)", node))
    return false;
  for (const auto& [name, value] : r.Flags)
    if (!AppendXMLboolElement(node, name, value))
      return false;
  return true;
}

bool CXMLSiteFile::ExtractRecord(XMLFlags& r, int index, IXMLDOMNodePtr parent)
{
  if (r.Name.IsEmpty())
    return SetError(L"Flags object requires Name");
  IXMLDOMNodePtr node;
  if (!FindRecord(parent, kFlags, r.Name, L"Extract Record", index, node))
    return false;
  bool any = false;
  for (auto& [name, value] : r.Flags)
    any |= ExtractXMLboolElement(node, name, value);
  return any;
}

bool CXMLSiteFile::ModifyRecord(const XMLFlags& r, int index, IXMLDOMNodePtr parent)
{
  if (r.Name.IsEmpty())
    return SetError(L"Flags object requires Name");
  IXMLDOMNodePtr node;
  if (!FindRecord(parent, kFlags, r.Name, L"Modify Record", index, node))
    return false;
  bool ok = true;
  for (const auto& [name, value] : r.Flags)
    ok &= ModifyXMLboolElement(node, name, value);
  return ok;
}

bool CXMLSiteFile::RemoveRecord(const XMLFlags& r, int index, IXMLDOMNodePtr parent)
{
  if (r.Name.IsEmpty())
    return SetError(L"Flags object requires Name");
  return RemoveRecordElement(parent, kFlags, r.Name, CString(), index);
}

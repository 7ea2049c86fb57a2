// Machine-file records of machine geometry: points of interest, 2D and tilt offsets, blade wear,
// vehicle and range-pole dimensions, paver screeds, payloads and the agricultural scraper count.
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/RecordFields.h"

namespace rm = machinefile_removal;

// Maps a kind to the element that holds its value. Create, extract and modify all take their names
// from here, so the three agree; a number outside the known kinds gives an empty string.
CString BladeWearValueName(int kind)
{
  // The position in this table is also the index into the record's Values, so reordering the names
  // would pair values with the wrong elements. The spelling is part of the file format: a changed
  // name would no longer match elements in files already written.
  static const wchar_t* const kNames[] = {L"Above",
                                          L"Ahead",
                                          L"CuttingEdgeVeritcalDistanceFromBolts",
                                          L"CuttingEdgeHorizontalDistanceFromBolts",
                                          L"ChrodDistanceFromCuttingEdge",
                                          L"InitialCuttingEdgeSlopeDistanceFromBolts",
                                          L"CurrentCuttingEdgeSlopeDistanceFromBolts"};
  // Both ends are checked before the table is indexed: 0 gives "Above", while -1 or KindCount
  // gives the empty string.
  return kind >= 0 && kind < BladeWearAdjustment2D::KindCount ? CString(kNames[kind]) : CString();
}

// ---- XMLOffset3D (a point of interest) ----

bool CXMLMachineFile::CreateRecord(const XMLOffset3D& r, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  // Stops at the first child that cannot be appended. "StringID" is written second but read last;
  // the reads go by name, so the two orders need not agree.
  return BeginCreate(parent, L"PointOfInterest", L"CreateRecord (PointOfInterest)", n) &&
         AppendXMLStringElement(n, L"Name", r.Name) && AppendXMLIntElement(n, L"StringID", r.StringID) &&
         AppendXMLDoubleElement(n, L"Ahead", r.Ahead) && AppendXMLDoubleElement(n, L"Above", r.Above) &&
         AppendXMLDoubleElement(n, L"Right", r.Right);
}

bool CXMLMachineFile::ExtractRecord(XMLOffset3D& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  // r.Name is an input as well as a result: the name already in the record goes into the lookup
  // together with index, so a caller must set or clear it on purpose before the call.
  if (!FindNamedRecord(parent, L"PointOfInterest", L"PointOfInterest", r.Name, L"Extract Record", index, n))
    return false;
  bool result = ExtractXMLStringElement(n, L"Name", r.Name);
  // The call stands before "&& result" so that a missing value does not keep the later ones from
  // being read. The extracts and modifies below follow the same pattern.
  result = ExtractXMLDoubleElement(n, L"Ahead", r.Ahead) && result;
  result = ExtractXMLDoubleElement(n, L"Above", r.Above) && result;
  result = ExtractXMLDoubleElement(n, L"Right", r.Right) && result;
  // Read outside the result, so a point without a "StringID" still counts as complete.
  ExtractXMLIntElement(n, L"StringID", r.StringID);
  return result;
}

// Writes into an element the caller has already found and does no lookup itself, so n must be a
// valid point of interest. The result covers the name and the three distances only.
bool CXMLMachineFile::WriteNamedOffset3D(const XMLOffset3D& r, const IXMLDOMNodePtr& n)
{
  bool ok = ModifyXMLStringElement(n, L"Name", r.Name);
  ok = ModifyXMLDoubleElement(n, L"Ahead", r.Ahead) && ok;
  ok = ModifyXMLDoubleElement(n, L"Above", r.Above) && ok;
  ok = ModifyXMLDoubleElement(n, L"Right", r.Right) && ok;
  // Position 0 is removed each time because the remaining elements move up. With two "StringID"
  // elements the loop body runs twice and ends when the third removal finds nothing; with none it
  // ends at once.
  if (!ModifyXMLIntElement(n, L"StringID", r.StringID)) {
    // A "StringID" that cannot be rewritten is replaced; the repair does not count.
    while (RemoveElement(n, L"StringID", 0)) {
    }
    // Appended only after the loop has cleared the old ones, so that the point ends up with a
    // single "StringID".
    AppendXMLIntElement(n, L"StringID", r.StringID);
  }
  return ok;
}

// There is no create parameter: a point that is not found is a failure, and the caller must create
// it. Nor is there a rebuild, so after a failed field the others keep their new values.
bool CXMLMachineFile::ModifyRecord(const XMLOffset3D& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!FindNamedRecord(parent, L"PointOfInterest", L"PointOfInterest", r.Name, L"Modify Record", index, n))
    return false;
  return WriteNamedOffset3D(r, n);
}

bool CXMLMachineFile::RemoveRecord(const XMLOffset3D& r, int index, IXMLDOMNodePtr parent)
{
  // The record to remove is chosen by the text of its "Name" child, together with index; the
  // distances in r play no part.
  return RemoveByKey(rm::Offset3D, L"Name", r.Name, index, parent);
}

// ---- XMLOffset2D ----

bool CXMLMachineFile::CreateRecord(const XMLOffset2D& r, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  // Holds two distances only; there is no "Above" as there is in a point of interest.
  return BeginCreate(parent, L"Offset2D", L"CreateRecord (Offset2D)", n) &&
         AppendXMLStringElement(n, L"Name", r.Name) && AppendXMLDoubleElement(n, L"Ahead", r.Ahead) &&
         AppendXMLDoubleElement(n, L"Right", r.Right);
}

bool CXMLMachineFile::ExtractRecord(XMLOffset2D& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  // As with a point of interest, the name already in r takes part in the search.
  if (!FindNamedRecord(parent, L"Offset2D", L"Offset2D", r.Name, L"Extract Record", index, n))
    return false;
  bool result = ExtractXMLStringElement(n, L"Name", r.Name);
  result = ExtractXMLDoubleElement(n, L"Ahead", r.Ahead) && result;
  return ExtractXMLDoubleElement(n, L"Right", r.Right) && result;
}

bool CXMLMachineFile::ModifyRecord(const XMLOffset2D& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!FindNamedRecord(parent, L"Offset2D", L"Offset2D", r.Name, L"Modify Record", index, n))
    return false;
  // The name found is written back along with the two distances, and each is tried even if one
  // before it failed.
  bool ok = ModifyXMLStringElement(n, L"Name", r.Name);
  ok = ModifyXMLDoubleElement(n, L"Ahead", r.Ahead) && ok;
  return ModifyXMLDoubleElement(n, L"Right", r.Right) && ok;
}

bool CXMLMachineFile::RemoveRecord(const XMLOffset2D& r, int index, IXMLDOMNodePtr parent)
{
  // Only the name is taken from r.
  return RemoveByKey(rm::Offset2D, L"Name", r.Name, index, parent);
}

// ---- XMLTiltOffset ----

bool CXMLMachineFile::CreateRecord(const XMLTiltOffset& r, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  // The name comes first and serves as the key by which the other methods find the record again.
  return BeginCreate(parent, L"TiltOffset", L"CreateRecord (TiltOffset)", n) &&
         AppendXMLStringElement(n, L"Name", r.Name) && AppendXMLDoubleElement(n, L"Pitch", r.Pitch) &&
         AppendXMLDoubleElement(n, L"Roll", r.Roll);
}

bool CXMLMachineFile::ExtractRecord(XMLTiltOffset& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!FindNamedRecord(parent, L"TiltOffset", L"TiltOffset", r.Name, L"Extract Record", index, n))
    return false;
  // All three values are required; a missing one gives false, but those that could be read are
  // still stored in r.
  bool result = ExtractXMLStringElement(n, L"Name", r.Name);
  result = ExtractXMLDoubleElement(n, L"Pitch", r.Pitch) && result;
  return ExtractXMLDoubleElement(n, L"Roll", r.Roll) && result;
}

bool CXMLMachineFile::ModifyRecord(const XMLTiltOffset& r, int index, IXMLDOMNodePtr parent)
{
  // A tilt offset that is not found is reported as false and not created.
  IXMLDOMNodePtr n;
  if (!FindNamedRecord(parent, L"TiltOffset", L"TiltOffset", r.Name, L"Modify Record", index, n))
    return false;
  bool ok = ModifyXMLStringElement(n, L"Name", r.Name);
  ok = ModifyXMLDoubleElement(n, L"Pitch", r.Pitch) && ok;
  return ModifyXMLDoubleElement(n, L"Roll", r.Roll) && ok;
}

bool CXMLMachineFile::RemoveRecord(const XMLTiltOffset& r, int index, IXMLDOMNodePtr parent)
{
  return RemoveByKey(rm::TiltOffset, L"Name", r.Name, index, parent);
}

// ---- BladeWearAdjustment2D ----

bool CXMLMachineFile::CreateRecord(const BladeWearAdjustment2D& r, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  // The name is written before the loop below adds the values. If either the element or its name
  // fails, no value is written.
  if (!BeginCreate(parent, L"TwoDimensionalWearAdjustment", L"CreateRecord (TwoDimensionalWearAdjustment)",
                   n) ||
      !AppendXMLStringElement(n, L"Name", r.Name))
    return false;
  // One element is written per kind, in the order of the name table. The first failure ends the
  // create.
  for (int kind = 0; kind < BladeWearAdjustment2D::KindCount; ++kind)
    if (!AppendXMLDoubleElement(n, BladeWearValueName(kind), r.Values[static_cast<std::size_t>(kind)]))
      return false;
  return true;
}

bool CXMLMachineFile::ExtractRecord(BladeWearAdjustment2D& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  // The second argument is the element's tag and must match the one the create writes; the longer
  // third text is not a tag.
  if (!FindNamedRecord(parent, L"TwoDimensionalWearAdjustment", L"ExtractRecord TwoDimensionalWearAdjustment",
                       r.Name, L"Extract Record", index, n))
    return false;
  bool result = ExtractXMLStringElement(n, L"Name", r.Name);
  // Goes through all the kinds even after one is missing, so one absent value costs only its own
  // entry and the overall result. The index never goes below zero, so the cast keeps its value.
  for (int kind = 0; kind < BladeWearAdjustment2D::KindCount; ++kind)
    result = ExtractXMLDoubleElement(n, BladeWearValueName(kind), r.Values[static_cast<std::size_t>(kind)]) &&
             result;
  return result;
}

bool CXMLMachineFile::ModifyRecord(const BladeWearAdjustment2D& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!FindNamedRecord(parent, L"TwoDimensionalWearAdjustment", L"TwoDimensionalWearAdjustment", r.Name,
                       L"Modify Record", index, n))
    return false;
  bool ok = ModifyXMLStringElement(n, L"Name", r.Name);
  // Each value is rewritten under the name the create gave it, and a failure does not stop the
  // rest.
  for (int kind = 0; kind < BladeWearAdjustment2D::KindCount; ++kind)
    ok = ModifyXMLDoubleElement(n, BladeWearValueName(kind), r.Values[static_cast<std::size_t>(kind)]) && ok;
  return ok;
}

bool CXMLMachineFile::RemoveRecord(const BladeWearAdjustment2D& r, int index, IXMLDOMNodePtr parent)
{
  return RemoveByKey(rm::BladeWear, L"Name", r.Name, index, parent);
}

// ---- XMLVehicleDimensions ----

bool CXMLMachineFile::CreateRecord(const XMLVehicleDimensions& r, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  // The element is called "Dimensions", which differs from the type's name. It has no "Name"
  // child, so the record can only be found by position.
  return BeginCreate(parent, L"Dimensions", L"CreateRecord (XMLVehicleDimensions)", n) &&
         AppendXMLDoubleElement(n, L"Width", r.Width) && AppendXMLDoubleElement(n, L"Length", r.Length) &&
         AppendXMLDoubleElement(n, L"Height", r.Height);
}

bool CXMLMachineFile::ExtractRecord(XMLVehicleDimensions& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!FindRecord(parent, L"Dimensions", L"XMLVehicleDimensions", L"Extract Record", index, n))
    return false;
  bool result = ExtractXMLDoubleElement(n, L"Width", r.Width);
  result = ExtractXMLDoubleElement(n, L"Length", r.Length) && result;
  return ExtractXMLDoubleElement(n, L"Height", r.Height) && result;
}

bool CXMLMachineFile::ModifyRecord(const XMLVehicleDimensions& r, bool create, int index,
                                   IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  // Found by index alone. When there is none, the dimensions are created if the caller allows it
  // and the file is open; otherwise the result is false.
  if (!FindRecord(parent, L"Dimensions", L"XMLVehicleDimensions", L"Modify Record", index, n))
    return m_bOpen && create && CreateRecord(r, parent);
  bool ok = ModifyXMLDoubleElement(n, L"Width", r.Width);
  ok = ModifyXMLDoubleElement(n, L"Length", r.Length) && ok;
  ok = ModifyXMLDoubleElement(n, L"Height", r.Height) && ok;
  // The rebuild is given index and parent but not the element found. Screeds and payloads, which
  // occur in lists, use ReplaceIfNeeded with the element itself.
  return RebuildIfNeeded(ok, create, index, r, parent);
}

bool CXMLMachineFile::RemoveRecord(const XMLVehicleDimensions&, int index, IXMLDOMNodePtr parent)
{
  // The unnamed record only selects the overload; its values are not compared with those in the
  // file.
  return RemoveByPosition(rm::VehicleDimensions, index, parent);
}

// ---- XMLRangePoleDimensions ----

bool CXMLMachineFile::CreateRecord(const XMLRangePoleDimensions& r, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  // "MeasureToBase" is stored as an integer, so create, extract and modify must all use the
  // integer calls for it.
  return BeginCreate(parent, L"RangePoleDimensions", L"CreateRecord (RangePoleDimensions)", n) &&
         AppendXMLIntElement(n, L"MeasureToBase", r.MeasureToBase) &&
         AppendXMLDoubleElement(n, L"Height", r.Height);
}

bool CXMLMachineFile::ExtractRecord(XMLRangePoleDimensions& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!FindRecord(parent, L"RangePoleDimensions", L"RangePoleDimensions", L"Extract Record", index, n))
    return false;
  // Both values are required, and the height is read even when the first is missing.
  bool result = ExtractXMLIntElement(n, L"MeasureToBase", r.MeasureToBase);
  return ExtractXMLDoubleElement(n, L"Height", r.Height) && result;
}

bool CXMLMachineFile::ModifyRecord(const XMLRangePoleDimensions& r, bool create, int index,
                                   IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!FindRecord(parent, L"RangePoleDimensions", L"RangePoleDimensions", L"Modify Record", index, n))
    return m_bOpen && create && CreateRecord(r, parent);
  bool ok = ModifyXMLIntElement(n, L"MeasureToBase", r.MeasureToBase);
  ok = ModifyXMLDoubleElement(n, L"Height", r.Height) && ok;
  // A failure in either value reaches this step through ok, together with the caller's permission
  // to create.
  return RebuildIfNeeded(ok, create, index, r, parent);
}

bool CXMLMachineFile::RemoveRecord(const XMLRangePoleDimensions&, int index, IXMLDOMNodePtr parent)
{
  return RemoveByPosition(rm::RangePoleDimensions, index, parent);
}

// ---- XMLPaverScreed ----

bool CXMLMachineFile::CreateRecord(const XMLPaverScreed& r, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  // A screed has a name, but the methods below find it by position and not by that name, so two
  // screeds may share one.
  return BeginCreate(parent, L"Screed", L"CreateRecord (Screed)", n) &&
         AppendXMLStringElement(n, L"Name", r.Name) && AppendXMLDoubleElement(n, L"Width", r.Width) &&
         AppendXMLDoubleElement(n, L"LeftWidth", r.LeftWidth);
}

bool CXMLMachineFile::ExtractRecord(XMLPaverScreed& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!FindRecord(parent, L"Screed", L"Screed", L"Extract Record", index, n))
    return false;
  bool result = ExtractXMLStringElement(n, L"Name", r.Name);
  result = ExtractXMLDoubleElement(n, L"Width", r.Width) && result;
  // Optional: a screed without "LeftWidth" reads as complete, and its absence is not reported to
  // the caller.
  ExtractXMLDoubleElement(n, L"LeftWidth", r.LeftWidth);
  return result;
}

bool CXMLMachineFile::ModifyRecord(const XMLPaverScreed& r, bool create, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!FindRecord(parent, L"Screed", L"Screed", L"Modify Record", index, n))
    return m_bOpen && create && CreateRecord(r, parent);
  bool ok = ModifyXMLStringElement(n, L"Name", r.Name);
  ok = ModifyXMLDoubleElement(n, L"Width", r.Width) && ok;
  // Not counted in ok, which matches the read: trouble with this optional value alone does not
  // cause the whole screed to be replaced.
  ReplaceField(n, L"LeftWidth", r.LeftWidth);
  // One screed of a list is replaced alone; the others stay.
  return ReplaceIfNeeded(ok, create, index, n, r, parent);
}

bool CXMLMachineFile::RemoveRecord(const XMLPaverScreed&, int index, IXMLDOMNodePtr parent)
{
  // Removal goes by position, so the index must be worked out against the list as it stands at the
  // time of the call.
  return RemoveByPosition(rm::PaverScreed, index, parent);
}

// ---- XMLPayload ----

bool CXMLMachineFile::CreateRecord(const XMLPayload& r, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  // Height is written before width, and both are required when read.
  return BeginCreate(parent, L"Payload", L"CreateRecord (Payload)", n) &&
         AppendXMLStringElement(n, L"Name", r.Name) && AppendXMLDoubleElement(n, L"Height", r.Height) &&
         AppendXMLDoubleElement(n, L"Width", r.Width);
}

bool CXMLMachineFile::ExtractRecord(XMLPayload& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!FindRecord(parent, L"Payload", L"Payload", L"Extract Record", index, n))
    return false;
  bool result = ExtractXMLStringElement(n, L"Name", r.Name);
  result = ExtractXMLDoubleElement(n, L"Height", r.Height) && result;
  return ExtractXMLDoubleElement(n, L"Width", r.Width) && result;
}

bool CXMLMachineFile::ModifyRecord(const XMLPayload& r, bool create, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  // An index without a payload leads to a create under the parent, when allowed, and not to an
  // error.
  if (!FindRecord(parent, L"Payload", L"Payload", L"Modify Record", index, n))
    return m_bOpen && create && CreateRecord(r, parent);
  bool ok = ModifyXMLStringElement(n, L"Name", r.Name);
  ok = ModifyXMLDoubleElement(n, L"Height", r.Height) && ok;
  ok = ModifyXMLDoubleElement(n, L"Width", r.Width) && ok;
  // One payload of a list is replaced alone; the others stay.
  return ReplaceIfNeeded(ok, create, index, n, r, parent);
}

bool CXMLMachineFile::RemoveRecord(const XMLPayload&, int index, IXMLDOMNodePtr parent)
{
  // The payload's name is not used to choose which one goes.
  return RemoveByPosition(rm::Payload, index, parent);
}

// ---- XMLAgScraper ----

bool CXMLMachineFile::CreateRecord(const XMLAgScraper& r, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  // The record's single value is an unsigned DWORD count.
  return BeginCreate(parent, L"AgScraper", L"CreateRecord (XMLAgScraper)", n) &&
         AppendXMLDWORDElement(n, L"Scrapers", r.Scrapers);
}

bool CXMLMachineFile::ExtractRecord(XMLAgScraper& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!FindRecord(parent, L"AgScraper", L"XMLAgScraper", L"Extract Record", index, n))
    return false;
  // With only one value, its result is the result of the whole read.
  return ExtractXMLDWORDElement(n, L"Scrapers", r.Scrapers);
}

bool CXMLMachineFile::ModifyRecord(const XMLAgScraper& r, bool create, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!FindRecord(parent, L"AgScraper", L"XMLAgScraper", L"Modify Record", index, n))
    return m_bOpen && create && CreateRecord(r, parent);
  bool ok = ModifyXMLDWORDElement(n, L"Scrapers", r.Scrapers);
  // If the count could not be rewritten, ok is false here and the rebuild step settles the final
  // result.
  return RebuildIfNeeded(ok, create, index, r, parent);
}

bool CXMLMachineFile::RemoveRecord(const XMLAgScraper&, int index, IXMLDOMNodePtr parent)
{
  return RemoveByPosition(rm::AgScraper, index, parent);
}

// Machine-file records of paving and curbing machines: the paver with its sonic offsets and
// screeds, the curber with its molds, and the mold itself.
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/RecordFields.h"

namespace rm = machinefile_removal;
using machinefile_fields::Read;

namespace {

// Children 1 to 10 of "Paver"; all optional on reading.
constexpr auto kPaverHead = [](auto& r, auto&& f) {
  // Creating and extracting the paver both walk this list, so names and write order are kept in
  // one place. The paver's ModifyRecord doesn't use it: it names the same children by hand, and a
  // child added here needs a line there too. The record parameter is auto& so that the list binds
  // to the const record being written as well as to the one being filled.
  f(L"MainPrimaryActive", r.MainPrimaryActive, Read::Optional);
  f(L"SecondaryPrimaryActive", r.SecondaryPrimaryActive, Read::Optional);
  f(L"DefaultElevation0Velocity0", r.DefaultElevation0Velocity0, Read::Optional);
  f(L"LeftThicknessOffset", r.LeftThicknessOffset, Read::Optional);
  f(L"RightThicknessOffset", r.RightThicknessOffset, Read::Optional);
  f(L"CrossSlopeSensor", r.CrossSlopeSensor, Read::Optional);
  f(L"LeftMainSlopeSensor", r.LeftMainSlopeSensor, Read::Optional);
  f(L"RightMainSlopeSensor", r.RightMainSlopeSensor, Read::Optional);
  f(L"Source2D", r.Source2D, Read::Optional);
  f(L"CurrentScreed", r.CurrentScreed, Read::Optional);
};

// Children 13 to 25 of "Paver", after the two sonic offsets; all optional on reading.
constexpr auto kPaverTail = [](auto& r, auto&& f) {
  // These are kept apart from kPaverHead only because the two sonic offsets are written between
  // the lists. As children are looked up by name, moving a field from one list to the other
  // changes where it is stored and not whether it is found.
  f(L"InsertOffset0", r.InsertOffset0, Read::Optional);
  f(L"InsertOffset1", r.InsertOffset1, Read::Optional);
  f(L"InsertOffset2", r.InsertOffset2, Read::Optional);
  f(L"InsertOffset3", r.InsertOffset3, Read::Optional);
  f(L"InsertOffset4", r.InsertOffset4, Read::Optional);
  f(L"InsertOffset5", r.InsertOffset5, Read::Optional);
  f(L"InsertAlignment", r.InsertAlignment, Read::Optional);
  f(L"InsertType", r.InsertType, Read::Optional);
  f(L"InsertStart", r.InsertStart, Read::Optional);
  f(L"InsertEnd", r.InsertEnd, Read::Optional);
  f(L"InsertInterval", r.InsertInterval, Read::Optional);
  f(L"UseInsertCSV", r.UseInsertCSV, Read::Optional);
  f(L"RightElevationOffset", r.RightElevationOffset, Read::Optional);
};

// Create, extract and modify share these five fields. "Width" is not among them because its
// outcome is treated differently: extract reads it without letting it affect the result, and
// modify goes through ReplaceField.
constexpr auto kMoldFields = [](auto& r, auto&& f) {
  f(L"Name", r.Name, Read::Required);
  f(L"Ahead", r.Ahead, Read::Required);
  f(L"Right", r.Right, Read::Required);
  f(L"Above", r.Above, Read::Required);
  f(L"Length", r.Length, Read::Required);
};

} // namespace

// ---- XMLPaver ----

bool CXMLMachineFile::CreateRecord(const XMLPaver& r, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  // The || chain fixes the storage order: head fields, left offset, right offset, tail fields,
  // then the screeds below. It stops at the first part that cannot be written.
  if (!BeginCreate(parent, L"Paver", L"CreateRecord (Paver)", n) || !AppendFields(n, r, kPaverHead) ||
      !CreateRecord(r.LeftSonicOffset, n) || !CreateRecord(r.RightSonicOffset, n) ||
      !AppendFields(n, r, kPaverTail))
    return false;
  // The map key is the authority on a screed's name. The copy takes the key as its Name, so an
  // entry stored under "A" whose own Name says "B" is written as "A" and comes back under the same
  // key.
  for (const auto& [name, screed] : r.Screeds) {
    XMLPaverScreed keyed = screed;
    keyed.Name = name;
    if (!CreateRecord(keyed, n))
      return false;
  }
  return true;
}

// The result tells only whether the "Paver" element was found. Fields, sonic offsets and screeds
// that cannot be read don't turn it to false.
bool CXMLMachineFile::ExtractRecord(XMLPaver& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!FindRecord(parent, L"Paver", L"Paver", L"Extract Record", index, n))
    return false;
  ExtractFields(n, r, kPaverHead);
  // The sonic offsets are told apart by name among the first two "Offset2D" children.
  XMLOffset2D first;
  XMLOffset2D second;
  // The results of both calls are ignored, since the names checked below decide whether an offset
  // is used.
  ExtractRecord(first, 0, n);
  ExtractRecord(second, 1, n);
  for (const XMLOffset2D* offset : {&first, &second}) {
    // Position doesn't matter here: with "Right Sonic" stored first and "Left Sonic" second, both
    // still reach their own member. An offset with another name is dropped, and the member it
    // might have filled keeps what it held.
    if (offset->Name == L"Left Sonic")
      r.LeftSonicOffset = *offset;
    else if (offset->Name == L"Right Sonic")
      r.RightSonicOffset = *offset;
  }
  ExtractFields(n, r, kPaverTail);
  // Clearing first keeps screeds from an earlier read out of the result. The loop has no count to
  // go by and ends at the first index that yields no screed.
  r.Screeds.clear();
  for (int i = 0;; ++i) {
    XMLPaverScreed screed;
    if (!ExtractRecord(screed, i, n))
      break;
    // Keyed by name, so when two screeds in the file share a name the later one replaces the
    // earlier.
    r.Screeds[screed.Name] = screed;
  }
  return true;
}

bool CXMLMachineFile::ModifyRecord(const XMLPaver& r, bool create, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  // The search also fails when no document is open, so m_bOpen is tested again before a paver is
  // created in place of the one not found.
  if (!FindRecord(parent, L"Paver", L"Paver", L"Modify Record", index, n))
    return m_bOpen && create && CreateRecord(r, parent);
  // None of the scalar rewrites counts. A child that cannot be rewritten is replaced, so the
  // value appended is the one read back.
  ModifyXMLboolElement(n, L"MainPrimaryActive", r.MainPrimaryActive);
  ModifyXMLboolElement(n, L"SecondaryPrimaryActive", r.SecondaryPrimaryActive);
  ReplaceField(n, L"DefaultElevation0Velocity0", r.DefaultElevation0Velocity0);
  ModifyXMLDoubleElement(n, L"LeftThicknessOffset", r.LeftThicknessOffset);
  ModifyXMLDoubleElement(n, L"RightThicknessOffset", r.RightThicknessOffset);
  ModifyXMLStringElement(n, L"CrossSlopeSensor", r.CrossSlopeSensor);
  ModifyXMLStringElement(n, L"LeftMainSlopeSensor", r.LeftMainSlopeSensor);
  ModifyXMLStringElement(n, L"RightMainSlopeSensor", r.RightMainSlopeSensor);
  ReplaceField(n, L"Source2D", r.Source2D);
  ModifyXMLStringElement(n, L"CurrentScreed", r.CurrentScreed);

  // The two sonic offsets are rewritten where they stand, so that the record keeps the order it
  // was created in (they come before the inserter's fields) and a second save moves nothing. A
  // record that holds other offsets, or not these two in this order, gets the two anew.
  XMLOffset2D first;
  XMLOffset2D second;
  XMLOffset2D third;
  // The checks run from left to right and read before they write: exactly two offsets, in the
  // record's order, with different names. Both rewrites pass index 0, so only the record handed
  // over tells them apart, which is why equal names are refused. If the left rewrite succeeds and
  // the right one fails, inPlace is false and both are written anew.
  const bool inPlace = ExtractRecord(first, 0, n) && ExtractRecord(second, 1, n) &&
                       !ExtractRecord(third, 2, n) && first.Name == r.LeftSonicOffset.Name &&
                       second.Name == r.RightSonicOffset.Name && first.Name != second.Name &&
                       ModifyRecord(r.LeftSonicOffset, 0, n) && ModifyRecord(r.RightSonicOffset, 0, n);
  if (!inPlace) {
    // The index stays 0 because each removal moves the next offset into first place. Counting up
    // would skip every other one.
    while (RemoveRecord(XMLOffset2D(), 0, n)) {
    }
    CreateRecord(r.LeftSonicOffset, n);
    CreateRecord(r.RightSonicOffset, n);
  }

  ModifyXMLDoubleElement(n, L"InsertOffset0", r.InsertOffset0);
  ModifyXMLDoubleElement(n, L"InsertOffset1", r.InsertOffset1);
  ModifyXMLDoubleElement(n, L"InsertOffset2", r.InsertOffset2);
  ModifyXMLDoubleElement(n, L"InsertOffset3", r.InsertOffset3);
  ModifyXMLDoubleElement(n, L"InsertOffset4", r.InsertOffset4);
  ModifyXMLDoubleElement(n, L"InsertOffset5", r.InsertOffset5);
  ModifyXMLStringElement(n, L"InsertAlignment", r.InsertAlignment);
  ModifyXMLIntElement(n, L"InsertType", r.InsertType);
  ModifyXMLDoubleElement(n, L"InsertStart", r.InsertStart);
  ModifyXMLDoubleElement(n, L"InsertEnd", r.InsertEnd);
  ModifyXMLDoubleElement(n, L"InsertInterval", r.InsertInterval);
  ModifyXMLboolElement(n, L"UseInsertCSV", r.UseInsertCSV);
  ReplaceField(n, L"RightElevationOffset", r.RightElevationOffset);

  // Screeds are not matched one by one: the stored ones all go and the map is written out again.
  // This also drops screeds that are no longer in the map, and keeps the screeds behind the other
  // children even when the offsets above were appended anew.
  while (RemoveRecord(XMLPaverScreed(), 0, n)) {
  }
  bool ok = true;
  for (const auto& [name, screed] : r.Screeds) {
    XMLPaverScreed keyed = screed;
    keyed.Name = name;
    // CreateRecord stands before "&& ok" so that the remaining screeds are still written after one
    // has failed.
    ok = CreateRecord(keyed, n) && ok;
  }
  // Without create a failure is only reported, and the element stays with the screeds that could
  // be written.
  if (ok || !create)
    return ok;
  // A screed that could not be written rebuilds the whole paver, whatever the index.
  while (RemoveRecord(r, 0, parent)) {
  }
  return CreateRecord(r, parent);
}

// The record argument only selects the overload; its contents are not looked at, and the position
// alone decides which paver goes.
bool CXMLMachineFile::RemoveRecord(const XMLPaver&, int index, IXMLDOMNodePtr parent)
{
  return RemoveByPosition(rm::Paver, index, parent);
}

// ---- XMLCurber ----

bool CXMLMachineFile::CreateRecord(const XMLCurber& r, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  // Both scalar children come before the molds, and a failure of either ends the create before any
  // mold is written.
  if (!BeginCreate(parent, L"Curber", L"CreateRecord (Curber)", n) ||
      !AppendXMLStringElement(n, L"CurrentMold", r.CurrentMold) ||
      !AppendXMLDoubleElement(n, L"FrontElevationOffset", r.FrontElevationOffset))
    return false;
  // As with the paver's screeds, the map key overrides the mold's own Name, so a later read files
  // it under the same key.
  for (const auto& [name, mold] : r.Molds) {
    XMLMold keyed = mold;
    keyed.Name = name;
    if (!CreateRecord(keyed, n))
      return false;
  }
  return true;
}

bool CXMLMachineFile::ExtractRecord(XMLCurber& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!FindRecord(parent, L"Curber", L"Curber", L"Extract Record", index, n))
    return false;
  // Only "CurrentMold" decides the result. The elevation offset and the molds are read as far as
  // they are there, even when "CurrentMold" is not.
  bool result = ExtractXMLStringElement(n, L"CurrentMold", r.CurrentMold);
  ExtractXMLDoubleElement(n, L"FrontElevationOffset", r.FrontElevationOffset);
  // The map is emptied first so that it ends up with the file's molds only. Reading stops at the
  // first index for which no mold can be extracted, and a repeated name keeps the last mold read.
  r.Molds.clear();
  for (int i = 0;; ++i) {
    XMLMold mold;
    if (!ExtractRecord(mold, i, n))
      break;
    r.Molds[mold.Name] = mold;
  }
  return result;
}

bool CXMLMachineFile::ModifyRecord(const XMLCurber& r, bool create, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!FindRecord(parent, L"Curber", L"Curber", L"Modify Record", index, n))
    return m_bOpen && create && CreateRecord(r, parent);
  // "CurrentMold" and the molds count towards success; the outcome of the elevation offset is
  // ignored.
  bool ok = ModifyXMLStringElement(n, L"CurrentMold", r.CurrentMold);
  ReplaceField(n, L"FrontElevationOffset", r.FrontElevationOffset);
  // Removing all molds before writing the map avoids duplicates and drops the ones the map no
  // longer holds. Index 0 is reused because the rest move up after each removal.
  while (RemoveRecord(XMLMold(), 0, n)) {
  }
  for (const auto& [name, mold] : r.Molds) {
    XMLMold keyed = mold;
    keyed.Name = name;
    // The call comes before "&& ok", so one failed mold doesn't keep the later ones from being
    // written.
    ok = CreateRecord(keyed, n) && ok;
  }
  return RebuildIfNeeded(ok, create, index, r, parent);
}

bool CXMLMachineFile::RemoveRecord(const XMLCurber&, int index, IXMLDOMNodePtr parent)
{
  return RemoveByPosition(rm::Curber, index, parent);
}

// ---- XMLMold ----

bool CXMLMachineFile::CreateRecord(const XMLMold& r, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  // "Width" is written last and must succeed here, although a read does without it.
  return BeginCreate(parent, L"Mold", L"CreateRecord (Mold)", n) && AppendFields(n, r, kMoldFields) &&
         AppendXMLDoubleElement(n, L"Width", r.Width);
}

bool CXMLMachineFile::ExtractRecord(XMLMold& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!FindRecord(parent, L"Mold", L"Mold", L"Extract Record", index, n))
    return false;
  // The five shared fields decide the result. "Width" is read after them whatever they gave, and
  // its own outcome is dropped, so a mold without it still counts as read.
  bool result = ExtractFields(n, r, kMoldFields);
  ExtractXMLDoubleElement(n, L"Width", r.Width);
  return result;
}

bool CXMLMachineFile::ModifyRecord(const XMLMold& r, bool create, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!FindRecord(parent, L"Mold", L"Mold", L"Modify Record", index, n))
    return m_bOpen && create && CreateRecord(r, parent);
  bool ok = ModifyFields(n, r, kMoldFields);
  // Unlike in extract, "Width" counts here. It is attempted even when the shared fields failed,
  // because the call stands to the left of "&& ok".
  ok = ReplaceField(n, L"Width", r.Width) && ok;
  return ReplaceIfNeeded(ok, create, index, n, r, parent);
}

bool CXMLMachineFile::RemoveRecord(const XMLMold&, int index, IXMLDOMNodePtr parent)
{
  return RemoveByPosition(rm::Mold, index, parent);
}

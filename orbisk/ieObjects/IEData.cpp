/*
 * Owns the content of an import or export run: a list of datasets and the dictionaries their
 * objects rely on. Attach methods replace a dictionary, and three of the getters make an empty one
 * on first request. DivideAndAddDatasets walks the data dictionary and clones the objects of a
 * source into new datasets by code. The methods that add a single item to a dictionary look for
 * its name first, so ownership passes only when they return true. File extensions come from two
 * tables searched by type number.
 */
#include "orbisk/ieObjects/IEData.h"

#include "orbisk/ieObjects/HeaderInfo.h"
#include "orbisk/ieObjects/IEAlignmentParts.h"
#include "orbisk/ieObjects/IECodes.h"
#include "orbisk/ieObjects/IEDataDictionary.h"
#include "orbisk/ieObjects/IEDataset.h"
#include "orbisk/ieObjects/IELayer.h"
#include "orbisk/ieObjects/IELocalization.h"
#include "orbisk/ieObjects/IEOwnedPointer.h"
#include "orbisk/ieObjects/IERoadTemplates.h"
#include "orbisk/ieObjects/IEUtils.h"

// Shared by all data objects. ClearStopRequest leaves it alone, so while it is true
// IsStopRequested answers true for each of them, whatever their own request says.
std::atomic<bool> CIEData::m_bStopProcess{false};

namespace {
// Both ends of the range are included; a single type has first equal to last.
struct TExtension {
  int first;
  int last;
  const wchar_t* ext;
};

// Types sharing one extension are listed as ranges or one by one.
constexpr TExtension kExportExtensions[] = {
    {0, 0, L".txt"},   {1, 1, L".shp"},   {2, 2, L".mif"},    {3, 3, L".tab"},    {4, 4, L".dxf"},
    {5, 5, L".dwg"},   {80, 80, L".dwg"}, {6, 6, L".dgn"},    {8, 8, L".hxq"},    {9, 9, L".wb4"},
    {10, 10, L".wb5"}, {22, 22, L".wb5"}, {11, 11, L".qvt6"}, {24, 24, L".qvt6"}, {12, 14, L".pnt"},
    {15, 15, L".css"}, {16, 16, L".csu"}, {17, 17, L".chk"},  {18, 18, L".ptl"},  {19, 19, L".mgn"},
    {20, 20, L".xml"}, {41, 41, L".xml"}, {21, 21, L".cr5"},  {23, 23, L".qvt7"}, {26, 26, L".xss"},
    {27, 27, L".xst"}, {29, 29, L".GC3"}, {31, 31, L".RW5"},  {32, 32, L".RAW"},  {35, 35, L".xtl"},
    {36, 36, L".crf"}, {38, 39, L".csv"}, {46, 46, L".csv"},  {40, 40, L".tdd"},  {42, 42, L".dbf"},
    {43, 43, L".cor"}, {45, 45, L".txt"}, {48, 48, L".txt"},  {63, 64, L".txt"},  {66, 66, L".txt"},
    {47, 47, L".fbk"}, {49, 49, L".gt"},  {58, 58, L".las"},  {59, 59, L".360"},  {69, 69, L".360"},
    {60, 60, L".vgp"}, {61, 62, L".kof"}, {71, 71, L".ln3"},  {76, 76, L".cxs"},  {78, 78, L".pxy"},
    {79, 79, L".Geo"},
};

// Import numbers are independent of export numbers: 18 gives .xml here but .ptl in the export
// table, so a type must be looked up in its own table.
constexpr TExtension kImportExtensions[] = {
    {1, 1, L".shp"},   {2, 2, L".mif"},   {3, 3, L".tab"},   {4, 4, L".dxf"},   {5, 5, L".dwg"},
    {68, 68, L".dwg"}, {6, 6, L".dgn"},   {8, 8, L".hxq"},   {18, 18, L".xml"}, {32, 32, L".xml"},
    {19, 19, L".cr5"}, {20, 20, L".hal"}, {21, 21, L".xst"}, {23, 23, L".GC3"}, {28, 28, L".xtl"},
    {31, 31, L".tdd"}, {33, 33, L".dbf"}, {46, 46, L".360"}, {52, 52, L".360"}, {47, 47, L".vgp"},
    {48, 48, L".kof"}, {49, 49, L".txt"}, {64, 64, L".cxs"}, {66, 66, L".pxy"}, {67, 67, L".Geo"},
};

// The first matching range wins, so ranges within a table must not overlap. Export type 13 lies in
// 12 to 14 and gives .pnt; export type 7 lies in no range and gives an empty string.
template <std::size_t N> qelv_text::CQelvStringT<wchar_t> Extension(const TExtension (&table)[N], int type)
{
  for (const TExtension& entry : table)
    if (type >= entry.first && type <= entry.last)
      return qelv_text::CQelvStringT<wchar_t>(entry.ext);
  return {};
}

// A new dataset named so, with a copy of the source's extent when it has one.
CIEDataset* DatasetLike(const qelv_text::CQelvStringT<wchar_t>& name, const CIEDataset& source)
{
  auto* dataset = new CIEDataset(name, 0, false);
  CIEDataset copy(source); // the header information only
  // The new dataset gets a header object of its own, because the local copy goes out of scope on
  // return.
  CHeaderInfo* header = new CHeaderInfo(*copy.GetHeaderInfo());
  dataset->SetHeaderInfo(header);
  return dataset;
}
} // namespace

CIEData::CIEData(const TIESettings& settings) : m_Settings(settings) {}

CIEData::~CIEData()
{
  // Datasets go before the dictionaries: the code values of their objects refer to descriptions
  // that the data dictionary destroys.
  IEDeleteAll(m_Datasets);
  delete m_pDataDictionary;
  delete m_pRoadTemplates;
  delete m_pLocalization;
  delete m_pDrawDictionary;
  delete m_pAlignmentParts;
}

// ---- datasets ----

void CIEData::AddDataset(CIEDataset* dataset)
{
  m_Datasets.Add(dataset);
}

CIEDataset* CIEData::GetDatasetAt(int index)
{
  return IEElementInRange(m_Datasets, index);
}

const CIEDataset* CIEData::GetDatasetAt(int index) const
{
  return IEElementInRange(m_Datasets, index);
}

void CIEData::SetCurDataset(int index)
{
  if (index >= 0 && index < m_Datasets.GetSize())
    m_nCurDataset = index;
}

CIEDataset* CIEData::GetCurDataset(bool doNotCreate)
{
  // This runs before the test for an empty list, so the index is already 0 when the first dataset
  // is made below. With 2 datasets, an index of 2 also falls back to 0.
  if (m_nCurDataset >= m_Datasets.GetSize())
    m_nCurDataset = 0;
  if (m_Datasets.IsEmpty()) {
    if (doNotCreate)
      return nullptr;
    m_Datasets.Add(new CIEDataset(Text(L"STOPGAP"), 0, false));
  }
  return m_Datasets[m_nCurDataset];
}

// Takes one pass over the source per code used, then one for uncoded objects. With objects coded
// A, A and B, and none, dataset A gets two clones, B gets one, and the dataset named like the
// source gets one. Codes come from this data's dictionary, so one that is not listed there gets no
// dataset.
void CIEData::DivideAndAddDatasets(const CIEDataset* source)
{
  if (!source)
    return;
  CIEDataDictionary* dictionary = GetIEDataDictionary();
  // The walk uses the dictionary's shared cursor, so nothing inside the loop may call Reset or
  // otherwise move that cursor, or codes would be skipped or repeated.
  dictionary->Reset();
  while (const CIECodeDescription* description = dictionary->GetNextCodeDescription()) {
    if (!source->IsCodeDefinitionUsed(description))
      continue;
    CIEDataset* dataset = DatasetLike(description->GetName(), *source);
    for (int i = 0;
         i < source->GetNumberOfElements(IE_ALL_OBJECTS_TOO, IIEStateInterface::STATE_ANY, false, false);
         ++i) {
      const CIEObject* object = source->GetObjectAt(i);
      const CIECodeValues* code = object ? object->FindCode(description->GetName(), false) : nullptr;
      if (!code)
        continue;
      CIEObject* clone = object->clone();
      // The values are copied from the source object's code, not the clone's, so they remain
      // readable after the clone's codes are removed. An object with several codes is cloned anew
      // for each.
      auto* single = new CIECodeValues(code->GetDescription());
      *single = *code;
      clone->RemoveAllCodes();
      clone->AddCode(single);
      dataset->Add(clone);
    }
    AddDataset(dataset);
  }
  if (!source->IsObjectWithoutCodes())
    return;
  CIEDataset* uncoded = DatasetLike(source->GetName(), *source);
  for (int i = 0;
       i < source->GetNumberOfElements(IE_ALL_OBJECTS_TOO, IIEStateInterface::STATE_ANY, false, false); ++i) {
    const CIEObject* object = source->GetObjectAt(i);
    // Objects with any code were handled above, whereas these would otherwise appear in none of
    // the new datasets.
    if (object && object->GetNumberOfCodes() == 0)
      uncoded->Add(object->clone());
  }
  AddDataset(uncoded);
}

int CIEData::GetNumberOfObjectsInAllDatasets() const
{
  int count = 0;
  // AddDataset keeps null entries, so they are skipped here.
  for (const CIEDataset* dataset : m_Datasets)
    if (dataset)
      count += dataset->GetNumberOfElements(IE_ALL_OBJECTS_TOO, IIEStateInterface::STATE_ANY, false, false);
  return count;
}

// ---- dictionaries ----

namespace {
// Null is ignored, so attaching cannot be used to clear a dictionary. Replacing one destroys the
// old object, and pointers obtained earlier from the getters must not be used afterwards.
template <class T> void Attach(T*& held, T* object)
{
  if (object)
    IEReplaceOwned(held, object);
}
// Takes the member by reference so that the new object is stored in it and later calls return the
// same one. It needs a default constructor; the road templates dictionary is built with two
// arguments in AddIERoadTemplateToDictionary instead.
template <class T> T* MadeWhenMissing(T*& held)
{
  if (!held)
    held = new T;
  return held;
}
} // namespace

void CIEData::AttachIEDataDictionary(CIEDataDictionary* dictionary)
{
  Attach(m_pDataDictionary, dictionary);
}

void CIEData::AttachIERoadTemplatesDictionary(CIERoadTemplatesDictionary* dictionary)
{
  Attach(m_pRoadTemplates, dictionary);
}

void CIEData::AttachIELocalization(CIELocalization* localization)
{
  Attach(m_pLocalization, localization);
}

void CIEData::AttachIELayars(CIEDrawDictionary* dictionary)
{
  Attach(m_pDrawDictionary, dictionary);
}

void CIEData::AttachIEAlignmentPartsDictionary(CIEAlignmentPartsDictionary* dictionary)
{
  Attach(m_pAlignmentParts, dictionary);
}

CIEDataDictionary* CIEData::GetIEDataDictionary()
{
  return MadeWhenMissing(m_pDataDictionary);
}

CIEDrawDictionary* CIEData::GetIEDrawDictionary()
{
  return MadeWhenMissing(m_pDrawDictionary);
}

CIEAlignmentPartsDictionary* CIEData::GetIEAlignmentPartsDictionary()
{
  return MadeWhenMissing(m_pAlignmentParts);
}

bool CIEData::AddCodeToIEDataDictionary(CIECodeDescription* description)
{
  if (!description)
    return false;
  CIEDataDictionary* dictionary = GetIEDataDictionary();
  // Checked before adding because AddCodeDescription would displace the description already held
  // under this name. On false the caller still owns its description.
  if (dictionary->FindCodeDiscription(description->GetName()))
    return false;
  dictionary->AddCodeDescription(description);
  return true;
}

bool CIEData::AddIERoadTemplateToDictionary(CIERoadTemplate* roadTemplate)
{
  if (!roadTemplate)
    return false;
  // A dictionary made here measures offsets from the previous segment and heights relative to
  // the centre line, as a template read without further information does.
  if (!m_pRoadTemplates)
    m_pRoadTemplates = new CIERoadTemplatesDictionary(false, false);
  if (m_pRoadTemplates->FindRoadTemplate(roadTemplate->GetName()))
    return false;
  m_pRoadTemplates->AddRoadTemplate(roadTemplate);
  return true;
}

bool CIEData::AddIEAlignmentPartToDictionary(IIEAlignmentPart* part)
{
  if (!part)
    return false;
  CIEAlignmentPartsDictionary* dictionary = GetIEAlignmentPartsDictionary();
  if (dictionary->FindAlignmentPart(part->GetType(), part->GetName()))
    return false;
  // The count is compared before and after because AddAlignmentPart may leave the part out; an
  // unchanged count returns false, and the caller keeps the part.
  const int before = dictionary->GetNumberOfElements(part->GetType());
  dictionary->AddAlignmentPart(part);
  return dictionary->GetNumberOfElements(part->GetType()) > before;
}

// ---- files ----

void CIEData::AddFileNameToExported(const Text& path)
{
  if (!IEUtils::IsStringInStringArray(m_CreatedFiles, path))
    m_CreatedFiles.Add(path);
}

CIEData::Text CIEData::GetExtForExportType(EExportType type)
{
  return Extension(kExportExtensions, type);
}

CIEData::Text CIEData::GetExtForImportType(EImportType type)
{
  return Extension(kImportExtensions, type);
}

/*
 * Turns a fixed English name into its string-table text in two steps: name to id through a map,
 * then id to text through LoadString. The constructor fills the map from a constant list, and both
 * lookups are const, so the map does not change afterwards. GetTransString relies on GetResourceID
 * returning 0 for an unknown name.
 */
#include "rigvane/views/POINameToTransStr.h"

namespace {

struct NameId {
  const wchar_t* name;
  UINT id;
};

// The names in the order the table lists them ("Mold" a second time after "Cab").
constexpr NameId kPointNames[] = {
    {L"Fixed Blade", 13140},
    {L"Rotating Blade", 13140},
    {L"Vodozori Blade", 13140},
    {L"Blade", 13140},
    {L"Mold", 13923},
    {L"AsphaltTable", 13116},
    {L"Bucket", 13183},
    {L"Loader Bucket", 13183},
    {L"Cutting Head", 13328},
    {L"Screed", 13889},
    {L"Primary", 13785},
    {L"Scraper", 13887},
    {L"CuttingWheel", 13332},
    {L"None", CPOIName_To_TransStr::kNoneId},
    {L"Body", 13910},
    {L"Body Middle", 13912},
    {L"Body Left", 13911},
    {L"Body Right", 13913},
    {L"Implement Middle", 13668},
    {L"Implement Left", 13568},
    {L"Implement Right", 13848},
    {L"Implement Left and Right", 13920},
    {L"Left and Right Edge", 13569},
    {L"Left Right Sonic Edge", 13574},
    {L"Pole", 13924},
    {L"Cab", 13914},
    {L"Mold", 13923},
    {L"Left", 13568},
    {L"Dual Curber", 13915},
    {L"Dual Sensors", 13916},
    {L"Range Pole", 13925},
    {L"Rear Left", 13926},
    {L"Rear Right", 13927},
    {L"FrontRightBumper", 13917},
    {L"Scraper - Front", 13918},
    {L"Scraper - Rear", 13928},
    {L"MixerDrum", 13871},
    {L"Drill Feeder", 13361},
    {L"Drill Collar", 13362},
    {L"Drill Tip", 13367},
    {L"Excavator bucket base", 14335},
    {L"Payload", 14454},
};

} // namespace

CPOIName_To_TransStr::CPOIName_To_TransStr()
{
  // Assigning through operator[] lets a repeated name overwrite its earlier entry. Both "Mold"
  // rows carry 13923, so their order does not matter.
  for (const NameId& entry : kPointNames)
    m_table[entry.name] = entry.id;
}

CPOIName_To_TransStr::~CPOIName_To_TransStr() = default;

UINT CPOIName_To_TransStr::GetResourceID(const CString& name) const
{
  // Using find keeps an unknown name out of the map, where operator[] would insert it.
  const auto found = m_table.find(name);
  return found == m_table.end() ? 0 : found->second;
}

CString CPOIName_To_TransStr::GetTransString(const CString& name) const
{
  // "Loader Bucket" gives 13183 and loads that text, while "None" has to be caught before the
  // load.
  const UINT id = GetResourceID(name);
  if (id == kNoneId)
    return L"None";
  CString text;
  if (id != 0)
    text.LoadString(id);
  return text;
}

/*
 * Fills a drop-down list from the templates applied to a road and keeps one record for each entry
 * it adds. Initialise collects signed references, sorts them, drops repeats and turns each into a
 * record; selecting, reading and filtering then work on the records through the entries' item
 * data. The list holds plain pointers to records owned by m_records, so an entry must lose its
 * pointer or be deleted before its record is freed.
 */
#include "tessam/controls/RoadFeatureCombo.h"

#include "pemrin/ControlBinding.h"
#include "platform/mfc/MessageMap.h"
#include "tessam/GeoDefs.h"
#include "tessam/TessamStrings.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoTemplate.h"
#include "tessam/road/GeoTemplateApplication.h"

#include <algorithm>
#include <cwchar>
#include <utility>

namespace {

// Feature names are taken with at most this many characters.
constexpr int kFeatureNameLength = 32;

// -1, 0 or 1 by the side an index stands for.
int SideOf(std::int32_t index)
{
  return (index > 0) - (index < 0);
}

std::unique_ptr<geotemp_RoadFeature> MakeRecord(const CRoadFeatureReference& reference)
{
  auto record = std::make_unique<geotemp_RoadFeature>();
  const CString name = reference.index == 0 ? CString(kCentreLineFeatureName) : reference.name;
  std::wcsncpy(record->name, name.GetString(), kFeatureNameLength);
  // wcsncpy writes no terminator when the name fills all 32 characters, so the array needs 33 and
  // the last is set here.
  record->name[kFeatureNameLength] = 0;
  if (reference.index == 0) {
    record->elementIndex = -1;
    record->side = geodef_BothSides;
    record->type = geotemp_None;
  } else {
    // Undoes the signed, one-based index: -3 becomes element 2 on the left, 3 becomes element 2 on
    // the right.
    record->elementIndex = std::abs(reference.index) - 1;
    record->side = reference.index < 0 ? geodef_LeftSide : geodef_RightSide;
    record->type = geotemp_Feature;
  }
  return record;
}

} // namespace

// ----- CRoadFeatureReference ------------------------------------------------------------------

bool CRoadFeatureReference::operator==(const CRoadFeatureReference& other) const
{
  return name == other.name && type == other.type && SideOf(index) == SideOf(other.index);
}

bool CRoadFeatureReference::operator<(const CRoadFeatureReference& other) const
{
  if (index != other.index)
    return index < other.index;
  return name.Compare(other.name) < 0;
}

// ----- CRoadFeatureCombo ----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CRoadFeatureCombo, VU21ComboBox)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CRoadFeatureCombo::CRoadFeatureCombo() = default;

CRoadFeatureCombo::~CRoadFeatureCombo()
{
  FreeItemData();
}

void CRoadFeatureCombo::FreeItemData()
{
  // Clears the pointers while the records still exist. With the window gone there is no list to
  // update, and only the records go.
  if (m_hWnd && ::IsWindow(m_hWnd)) {
    const int count = GetCount();
    for (int i = 0; i < count; ++i)
      SetItemDataPtr(i, nullptr);
  }
  m_records.clear();
}

void CRoadFeatureCombo::FreeRecord(const geotemp_RoadFeature* record)
{
  std::erase_if(m_records, [record](const auto& owned) { return owned.get() == record; });
}

void CRoadFeatureCombo::Initialise(CGeoRoad* road)
{
  m_road = road;
  FreeItemData();
  ResetContent();
  if (!road)
    return;

  m_features.clear();
  m_features.emplace_back(CString(kCentreLineFeatureName), static_cast<std::int16_t>(geotemp_Feature), 0);
  const int applications = road->NumberTemplateApplications();
  for (int i = 0; i < applications; ++i) {
    CString templateName;
    double station = 0.0;
    int side = 0;
    int templateIndex = -1;
    if (!road->GetNthTemplateApplication(i, templateName, station, side, &templateIndex) || templateIndex < 0)
      continue;
    CGeoTemplate t;
    if (!road->GetNthTemplate(templateIndex, &t))
      continue;
    for (int k = 0; k < t.NumberElements(); ++k) {
      CString name;
      if (!t.GetElementFeatureName(k, name) || name.IsEmpty())
        continue;
      // Cut before comparing, so names that differ only after 32 characters count as the same
      // name.
      name = name.Left(kFeatureNameLength);
      const auto type = static_cast<std::int16_t>(t.GetElementType(k));
      // Adding 1 keeps element 0 apart from the centre line's 0. Applied to both sides, element 0
      // gives -1 and 1.
      if (side == geodef_LeftSide || side == geodef_BothSides)
        m_features.emplace_back(name, type, -(k + 1));
      if (side == geodef_RightSide || side == geodef_BothSides)
        m_features.emplace_back(name, type, k + 1);
    }
  }
  std::stable_sort(m_features.begin(), m_features.end());
  // One entry per feature, the first in that order: elements of one name on one side need not be
  // neighbours in it (another name may lie at an index between them).
  std::vector<CRoadFeatureReference> distinct;
  // For one name and type, the outermost element survives on the left and the innermost on the
  // right: -5 and -2 keep -5, while 2 and 5 keep 2.
  for (CRoadFeatureReference& feature : m_features)
    if (std::find(distinct.begin(), distinct.end(), feature) == distinct.end())
      distinct.push_back(std::move(feature));
  m_features = std::move(distinct);

  const CString left = TessamString(IDS_TESSAM_LEFT);
  const CString right = TessamString(IDS_TESSAM_RIGHT);
  for (const CRoadFeatureReference& reference : m_features) {
    CString text;
    if (reference.index == 0)
      text = TessamString(IDS_TESSAM_CENTERLINE);
    else
      text.Format(L"%s - %s", reference.name.GetString(), (reference.index < 0 ? left : right).GetString());
    const int entry = AddString(text, 0, 0);
    if (entry < 0)
      continue;
    // The record sits behind a unique_ptr, so its address holds when m_records grows and moves its
    // pointers.
    m_records.push_back(MakeRecord(reference));
    SetItemDataPtr(entry, m_records.back().get());
    if (reference.index == 0)
      VU21ComboBox::SetCurSel(entry);
  }
}

int CRoadFeatureCombo::SetCurSel(int side, const CString& name)
{
  // Compares with the names in the records, not with the shown text: the centre line is found by
  // geodef_BothSides and kCentreLineFeatureName. A name over 32 characters matches nothing, since
  // the records hold cut names.
  const int count = GetCount();
  for (int i = 0; i < count; ++i) {
    const auto* record = static_cast<const geotemp_RoadFeature*>(GetItemDataPtr(i));
    if (record && record->side == side && name == record->name) {
      VU21ComboBox::SetCurSel(i);
      return 1;
    }
  }
  return 0;
}

int CRoadFeatureCombo::LoadCurSel(geotemp_RoadFeature* feature)
{
  const int selection = GetCurSel();
  if (selection < 0)
    return 0;
  const auto* record = static_cast<const geotemp_RoadFeature*>(GetItemDataPtr(selection));
  if (!record || !feature)
    return 0;
  *feature = *record;
  return 1;
}

void CRoadFeatureCombo::KeepOnlySide(std::int32_t side)
{
  // Runs from the end because a deletion moves the later entries down by one. The entry goes
  // before its record, so the list does not point at freed memory.
  for (int i = GetCount() - 1; i >= 0; --i) {
    auto* record = static_cast<geotemp_RoadFeature*>(GetItemDataPtr(i));
    if (record && record->side == side)
      continue;
    DeleteString(static_cast<UINT>(i));
    FreeRecord(record);
  }
}

// Entries removed here come back only through Initialise; ShowRightOnly after this leaves the list
// empty.
void CRoadFeatureCombo::ShowLeftOnly()
{
  KeepOnlySide(geodef_LeftSide);
}

void CRoadFeatureCombo::ShowRightOnly()
{
  KeepOnlySide(geodef_RightSide);
}

void CRoadFeatureCombo::OnDestroy()
{
  // Runs while the window still exists, so the item data can be cleared before the base class
  // handles the message.
  FreeItemData();
  VU21ComboBox::OnDestroy();
}

void DDX_RoadFeatureControl(CDataExchange* pDX, int nIDC, CRoadFeatureCombo& rControl)
{
  control_binding::Exchange(pDX, nIDC, rControl);
}

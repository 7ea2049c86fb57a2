// CRoadFeatureCombo: a drop-down list of the lines of a road a user can pick, built from the road's
// applied templates: every distinct named element per side, and the centre line. The list shows
// the left features from the outermost element inward, "Centerline", then the right features from
// the innermost outward. Each entry carries a geotemp_RoadFeature record as its item data (owned
// by the combo); LoadCurSel hands the chosen one back. The control it is bound to must not sort.
#pragma once

#include "pemrin/ComboBox.h"
#include "platform/base/String.h"
#include "tessam/road/GeoRoadFeature.h"

#include <cstdint>
#include <memory>
#include <vector>

class CGeoRoad;
class CDataExchange;

// One candidate entry: a named element on one side, or the centre line.
class CRoadFeatureReference {
public:
  CRoadFeatureReference() = default;
  CRoadFeatureReference(const CString& name, std::int16_t type, std::int32_t index)
      : type(type), name(name), index(index)
  {
  }

  // Same name (case counts), same kind, and indices on the same side (both left, both right or
  // both the centre line): one feature however many elements carry its name on that side.
  bool operator==(const CRoadFeatureReference& other) const;
  // By index, then by name.
  bool operator<(const CRoadFeatureReference& other) const;

  std::int16_t type = 0; // geotemp_ElementType of the element carrying the name; 25 for the centre line
  CString name;
  std::int32_t index = 0; // -(k + 1) for element k on the left, k + 1 on the right, 0 the centre line
};

class CRoadFeatureCombo : public VU21ComboBox {
public:
  CRoadFeatureCombo();
  ~CRoadFeatureCombo() override;

  // Rebuilds the entries from the road's template applications (the centre line only for a road
  // without usable templates; nothing for a null road) and selects the centre line.
  void Initialise(CGeoRoad* road);

  using VU21ComboBox::SetCurSel;
  // Selects the first entry of that side and exactly that name: 1, or 0 (selection unchanged).
  int SetCurSel(int side, const CString& name);
  // Copies the selected entry's record: 1, or 0 without a selection.
  int LoadCurSel(geotemp_RoadFeature* feature);
  // Keep only the entries of one side (the centre line goes too).
  void ShowLeftOnly();
  void ShowRightOnly();

  const std::vector<CRoadFeatureReference>& Features() const { return m_features; }

protected:
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  // Frees every entry's record (the entries' item data become null while the list still has
  // them).
  void FreeItemData();
  void FreeRecord(const geotemp_RoadFeature* record);
  void KeepOnlySide(std::int32_t side);

  CGeoRoad* m_road = nullptr;
  std::vector<CRoadFeatureReference> m_features;
  // The entries' records. The combo keeps them itself rather than finding them through the list
  // when it goes: the list may have gone before the combo's own destruction message.
  std::vector<std::unique_ptr<geotemp_RoadFeature>> m_records;
};

void DDX_RoadFeatureControl(CDataExchange* pDX, int nIDC, CRoadFeatureCombo& rControl);

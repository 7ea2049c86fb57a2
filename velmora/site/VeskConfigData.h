// The site connections list's row record (one shown site client), its cell texts, the column
// captions and the row comparisons the list sorts with.
#pragma once

#include "platform/mfc/Afx.h"
#include "tessam/road/GeoRoadIterator.h"
#include "zentha/GeoTypes.h"

#include <cstdint>

class CQuantityUnits;

struct VeskConfigData {
  explicit VeskConfigData(uint32_t id = 0) : clientId(id) {}

  uint32_t clientId = 0;
  CString name, ipText, typeText, subType;
  CString operatorName, taskName, activityText, materialName;
  CString lastChat;
  CString activeProject, designSurface, alignment, asBuiltSurface;
  double designOffset = 0.0;
  uint32_t statusFlags = 0;
  uint32_t qualityFlags = 0;
  geo_nee gridPosition{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  double station = GEO_UNSET;
  double offset = GEO_UNSET;
  uint32_t transferId = 0;
  CString transferFile;
  int32_t transferProgress = 0; // 0 none, 1-99 per cent, 100 completed, 101 cancelled
  bool canMessage = false, canRemote = false, canMonitor3D = false;
  CGeoRoadIterator roadIterator;

  bool HasPosition() const
  {
    return gridPosition.north != GEO_UNSET && gridPosition.east != GEO_UNSET && gridPosition.elev != GEO_UNSET;
  }
  bool TransferRunning() const { return !transferFile.IsEmpty() && transferProgress >= 1 && transferProgress <= 99; }
};

namespace connections {

constexpr int kColumns = 23;
enum Column : int {
  colName = 1,
  colIp = 2,
  colDesignOffset = 11,
  colQuality = 14,
  colNorth = 15,
  colEast = 16,
  colElevation = 17,
  colStationing = 18,
  colOffset = 19,
  colTransferFile = 20,
  colTransferProgress = 21,
  colLastChat = 22,
};
// Status bit of a machine inside an avoidance area; the cell colours.
constexpr uint32_t kAvoidanceFlag = 0x2000;
constexpr COLORREF kAvoidanceColour = RGB(255, 0, 0);
constexpr COLORREF kUnreadColour = RGB(63, 255, 63);

// The caption of a column; columns 15-17 follow the coordinate mode (1: "East", "North",
// "Elevation"; 2 and 3: "X", "Y", "Z"; any other: "North", "East", "Elevation").
CString ColumnCaption(int column, int coordinateMode);
// The text of the position quality flags.
CString PositionQualityText(uint32_t qualityFlags);
// "", "Transfer Completed", "Transfer Cancelled" or the per cent.
CString TransferProgressText(int32_t progress);
// The text of a cell; a column outside 0-22 gives an empty text.
CString ColumnText(const VeskConfigData& row, int column, const CQuantityUnits& units);

} // namespace connections

// One row's sort key: its cell text (lower-cased) and its position before the sort.
struct VeskConfigDataSortKey {
  CString text;
  size_t position = 0;
};

// The comparison the list sorts with: `compare` (the ascending or the descending compare; null:
// none) applied to two rows' keys of `sortColumn`.
class VeskConfigDataSortBase {
public:
  using Compare = bool (*)(const VeskConfigDataSortKey& a, const VeskConfigDataSortKey& b);
  virtual ~VeskConfigDataSortBase() = default;
  virtual bool operator()(const VeskConfigDataSortKey& a, const VeskConfigDataSortKey& b) const
  {
    return compare(a, b);
  }
  // Texts compared ordinally; equal texts by position, lower first.
  static bool Ascending(const VeskConfigDataSortKey& a, const VeskConfigDataSortKey& b);
  // The reverse: equal texts higher position first.
  static bool Descending(const VeskConfigDataSortKey& a, const VeskConfigDataSortKey& b);

  int sortColumn = -1;
  Compare compare = nullptr;
};

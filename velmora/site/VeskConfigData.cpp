#include "velmora/site/VeskConfigData.h"

#include "pemrin/QuantityUnits.h"
#include "velmora/StringManager.h"
#include "velmora/resources/SiteConnectionsResource.h"

#include <cwchar>

namespace connections {
namespace {

CString Text(UINT id)
{
  return velmora::ResourceString(id);
}

CString Distance(const CQuantityUnits& units, double value, bool vertical, int decimals)
{
  wchar_t buffer[64] = {};
  if (vertical)
    units.FormatVDistance(value, decimals, buffer, 64);
  else
    units.FormatHDistance(value, decimals, buffer, 64);
  return buffer;
}

CString Stationing(const CQuantityUnits& units, double value)
{
  wchar_t buffer[64] = {};
  units.FormatStationing(value, units.DistancePrecision(), buffer, 64);
  return buffer;
}

} // namespace

CString ColumnCaption(int column, int coordinateMode)
{
  if (column < 0 || column >= kColumns)
    return CString();
  if (column >= colNorth && column <= colElevation) {
    if (coordinateMode == 1) {
      const UINT swapped[] = {IDS_CONNECTIONS_COLUMN_FIRST + colEast, IDS_CONNECTIONS_COLUMN_FIRST + colNorth,
                              IDS_CONNECTIONS_COLUMN_FIRST + colElevation};
      return Text(swapped[column - colNorth]);
    }
    if (coordinateMode == 2 || coordinateMode == 3)
      return Text(static_cast<UINT>(IDS_CONNECTIONS_X + column - colNorth));
  }
  return column == 0 ? CString() : Text(static_cast<UINT>(IDS_CONNECTIONS_COLUMN_FIRST + column));
}

CString PositionQualityText(uint32_t flags)
{
  if (flags & 0x1) {
    if (flags & 0x80000)
      return Text((flags & 0x100000) ? IDS_QUALITY_RTK_PZGPS : IDS_QUALITY_RTK_FIXED);
    if (flags & 0x40000)
      return Text(IDS_QUALITY_RTK_FLOAT);
    if (flags & 0x20000)
      return Text(IDS_QUALITY_DGPS);
    if (flags & 0x10000)
      return Text(IDS_QUALITY_AUTONOMOUS);
    return Text(IDS_QUALITY_NO_POSITION);
  }
  return (flags & 0x2) ? Text(IDS_QUALITY_TRACKING) : CString();
}

CString TransferProgressText(int32_t progress)
{
  if (progress == 0)
    return CString();
  if (progress == 100)
    return Text(IDS_TRANSFER_COMPLETED);
  if (progress == 101)
    return Text(IDS_TRANSFER_CANCELLED);
  CString text;
  text.Format(Text(IDS_TRANSFER_PERCENT), progress);
  return text;
}

CString ColumnText(const VeskConfigData& row, int column, const CQuantityUnits& units)
{
  CString out;
  switch (column) {
  case 1: return row.name;
  case 2: return row.ipText;
  case 3: return row.typeText;
  case 4: return row.subType;
  case 5: return row.operatorName;
  case 6: return row.taskName;
  case 7: return row.materialName;
  case 8: return row.activityText;
  case 9: return row.activeProject;
  case 10: return row.designSurface;
  case colDesignOffset:
    return row.designSurface.IsEmpty() ? Distance(units, GEO_UNSET, true, 1)
                                       : Distance(units, row.designOffset, true, units.DistancePrecision());
  case 12: return row.alignment;
  case 13: return row.asBuiltSurface;
  case colQuality: return PositionQualityText(row.qualityFlags);
  case colNorth: return units.FormatXOrdinate(row.gridPosition, out, 0, 1);
  case colEast: return units.FormatYOrdinate(row.gridPosition, out, 0, 1);
  case colElevation: return units.FormatZOrdinate(row.gridPosition, out, 0, 1);
  case colStationing: return Stationing(units, row.station);
  case colOffset: return Distance(units, row.offset, false, units.DistancePrecision());
  case colTransferFile: return row.transferFile;
  case colTransferProgress: return TransferProgressText(row.transferProgress);
  case colLastChat: return row.lastChat;
  default: return CString();
  }
}

} // namespace connections

bool VeskConfigDataSortBase::Ascending(const VeskConfigDataSortKey& a, const VeskConfigDataSortKey& b)
{
  const int order = std::wcscmp(a.text.GetString(), b.text.GetString());
  return order != 0 ? order < 0 : a.position < b.position;
}

bool VeskConfigDataSortBase::Descending(const VeskConfigDataSortKey& a, const VeskConfigDataSortKey& b)
{
  return Ascending(b, a);
}

#include "wendlo/IEJobRecords.h"

int TIECommonDefinitions::FormatCodeFor(EImportType type)
{
  switch (type) {
  case IMPORT_DXF:
    return 10;
  case IMPORT_LANDXML:
    return 18;
  case IMPORT_KOF:
    return 59;
  case IMPORT_DC_RAW:
    return 39;
  case IMPORT_CARLSON_ROAD:
    return 77;
  case IMPORT_CARLSON_LOCALIZATION:
    return 78;
  default:
    return 74;
  }
}

#include "ravenda/RavendaExports.h"

#include "ravenda/Importers/CarlsonLocalizationImporter.h"
#include "ravenda/Importers/CarlsonRoadImporter.h"
#include "ravenda/Importers/DXFImporter.h"
#include "ravenda/Importers/KofPtsAndLineImporter.h"
#include "ravenda/Importers/LandXMLImporter.h"
#include "ravenda/Importers/SBGPXYFileImporter.h"
#include "ravenda/Importers/SBGRoadsImporter.h"
#include "ravenda/Importers/TrimbleDCRawDataImporter.h"

#include <new>

namespace {

// The road importers allocate through the interchange library's class allocator, which throws
// when memory runs out; the factory answers null then, as for the others.
template <class Importer>
IImporter* MakeRoadImporter(CIEData* data, const qelv_text::CQelvStringT<wchar_t>& path)
{
  try {
    return new Importer(data, path);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

} // namespace

extern "C" IImporter* MakeImporter(CIEData* data, const qelv_text::CQelvStringT<wchar_t>& path,
                                   EImportType type)
{
  switch (type) {
  case IMPORT_DXF:
    return new (std::nothrow) CDXFImporter(data, path);
  case IMPORT_KOF:
    return new (std::nothrow) CKofPtsAndLineImporter(data, path);
  case IMPORT_LANDXML:
    return new (std::nothrow) CLandXMLImporter(data, path);
  case IMPORT_SBG_ROAD:
    return MakeRoadImporter<CSBGRoadsImporter>(data, path);
  case IMPORT_CARLSON_ROAD:
    return MakeRoadImporter<CCarlsonRoadImporter>(data, path);
  case IMPORT_SBG_PXY:
    return new (std::nothrow) CSBGPXYFileImporter(data, path);
  case IMPORT_DC_RAW:
    return new (std::nothrow) CTrimbleDCRawDataImporter(data, path);
  case IMPORT_CARLSON_LOCALIZATION:
    return new (std::nothrow) CCarlsonLocalizationImporter(data, path);
  default:
    // The other types have no importer in the plug-in.
    return nullptr;
  }
}

extern "C" void RegisterMakeImporterExplicitLoading() {}

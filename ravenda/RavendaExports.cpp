#include "ravenda/RavendaExports.h"

#include "ravenda/Importers/DXFImporter.h"
#include "ravenda/Importers/KofPtsAndLineImporter.h"
#include "ravenda/Importers/LandXMLImporter.h"

#include <new>

extern "C" IImporter* MakeImporter(CIEData* data, const qelv_text::CQelvStringT<wchar_t>& path, EImportType type)
{
  switch (type) {
  case IMPORT_DXF:
    return new (std::nothrow) CDXFImporter(data, path);
  case IMPORT_KOF:
    return new (std::nothrow) CKofPtsAndLineImporter(data, path);
  case IMPORT_LANDXML:
    return new (std::nothrow) CLandXMLImporter(data, path);
  default:
    // The LandXML, SBG, Trimble DC and Carlson importers are not part of the plug-in yet.
    return nullptr;
  }
}

extern "C" void RegisterMakeImporterExplicitLoading() {}

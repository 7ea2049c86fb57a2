#include "ravenda/RavendaExports.h"

#include "ravenda/Importers/KofPtsAndLineImporter.h"
#include "ravenda/Importers/TrimbleDCRawDataImporter.h"

#include <new>

extern "C" IImporter* MakeImporter(CIEData* data, const qelv_text::CQelvStringT<wchar_t>& path, EImportType type)
{
  switch (type) {
  case IMPORT_KOF:
    return new (std::nothrow) CKofPtsAndLineImporter(data, path);
  case IMPORT_DC_RAW:
    return new (std::nothrow) CTrimbleDCRawDataImporter(data, path);
  default:
    // The DXF, LandXML, SBG, Trimble DC and Carlson importers are not part of the plug-in yet.
    return nullptr;
  }
}

extern "C" void RegisterMakeImporterExplicitLoading() {}

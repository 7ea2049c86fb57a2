// The two entries of the field-data parser plug-in, both with C linkage and the only symbols the
// library exports: the importer factory, and an empty function the program calls once so that
// the library is one of its load-time dependencies.
#pragma once

#include "orbisk/ieObjects/IEImportExport.h"

#define RAVENDA_EXPORT __attribute__((visibility("default")))

extern "C" {

// A new importer for the type (4, 18, 48, 65, 66, 69, 70, 71 as their importers exist), made with
// the data and the path and reading nothing yet; null for every other type. The caller owns it.
RAVENDA_EXPORT IImporter* MakeImporter(CIEData* data, const qelv_text::CQelvStringT<wchar_t>& path,
                                       EImportType type);
// Does nothing.
RAVENDA_EXPORT void RegisterMakeImporterExplicitLoading();
}

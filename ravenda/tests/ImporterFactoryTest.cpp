/*
 * Checks which import types the plug-in's factory answers and what the framework returns when it
 * answers with null. The tests ask MakeImporter directly and then hand the same function to
 * ImportInTheSameThread, so the pointer and the result code are seen side by side. Making an
 * importer is kept apart from reading: one can be made for a path that does not exist, and the
 * open failure comes from the import. Further tests cover the library's exported names and a
 * setter reached through a subclass.
 */
#include "orbisk/ieObjects/IEData.h"
#include "ravenda/RavendaExports.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <memory>

namespace {

// Exposes the importer's layer-name setter, which the framework alone calls.
class LayerNameProbe : public CImporterImpl {
public:
  // Null data and an empty text are enough here, since the tests call the setter and the getter
  // and start no import on the probe.
  LayerNameProbe() : CImporterImpl(nullptr, Text()) {}
  bool Set(const wchar_t* name) { return SetCurrXSectLayerName(Text(name)); }
  const Text& Name() const { return m_strCurrXSectLayerName; }

protected:
  EIEResult Import() override { return IER_OK; }
};

} // namespace

TEST(ImporterFactory, TypesWithoutAnImporterGiveNoneAndTheFrameworkAnswersMinus11)
{
  CIEData data{TIESettings()};
  for (const int type : {3, 5, 19, 67, 68, 72, 0, -1, 1000}) {
    SCOPED_TRACE(type);
    EXPECT_EQ(MakeImporter(&data, L"/x.txt", static_cast<EImportType>(type)), nullptr);
    EXPECT_EQ(IImporter::ImportInTheSameThread(&data, L"/x.txt", static_cast<EImportType>(type),
                                               &MakeImporter, IImporter::Text()),
              IER_FORMAT_NOT_SUPPORTED);
  }
}

TEST(ImporterFactory, KofFilesGetTheKofImporterWhichReadsNothingYet)
{
  CIEData data{TIESettings()};
  // The caller owns what the factory returns, so the test holds it in a unique_ptr.
  std::unique_ptr<IImporter> importer(MakeImporter(&data, L"/does/not/exist.kof", IMPORT_KOF));
  ASSERT_NE(importer, nullptr);
  EXPECT_EQ(data.GetNumberOfDatasets(), 0);
  EXPECT_EQ(IImporter::ImportInTheSameThread(&data, L"/does/not/exist.kof", IMPORT_KOF, &MakeImporter,
                                             IImporter::Text()),
            IER_FILE_OPEN_FAILED);
}

TEST(ImporterFactory, TheRegistrationEntryDoesNothing)
{
  for (int i = 0; i < 3; ++i)
    RegisterMakeImporterExplicitLoading();
  CIEData data{TIESettings()};
  EXPECT_EQ(MakeImporter(&data, L"/x", static_cast<EImportType>(3)), nullptr);
}

TEST(ImporterFactory, AnEmptyLayerNameIsRefusedAndTheOldOneKept)
{
  LayerNameProbe probe;
  EXPECT_TRUE(probe.Set(L"L1"));
  EXPECT_FALSE(probe.Set(L""));
  EXPECT_EQ(probe.Name(), CString(L"L1"));
}

TEST(ImporterFactory, TheLibraryExportsItsTwoEntriesByName)
{
  // RTLD_NOW resolves the library's undefined functions at load, so one that is missing fails here
  // and not at a later call.
  void* library = dlopen(RAVENDA_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  EXPECT_NE(dlsym(library, "MakeImporter"), nullptr);
  EXPECT_NE(dlsym(library, "RegisterMakeImporterExplicitLoading"), nullptr);
  // The importers' own code stays inside.
  EXPECT_EQ(dlsym(library, "_ZN22CKofPtsAndLineImporter6ImportEv"), nullptr);
  dlclose(library);
}

TEST(ImporterFactory, FieldFormatTypesGetImportersThatOpenNothingUntilImport)
{
  for (const EImportType type :
       {IMPORT_SBG_ROAD, IMPORT_SBG_PXY, IMPORT_DC_RAW, IMPORT_CARLSON_LOCALIZATION}) {
    SCOPED_TRACE(static_cast<int>(type));
    CIEData data{TIESettings()};
    std::unique_ptr<IImporter> importer(MakeImporter(&data, L"/does/not/exist", type));
    ASSERT_NE(importer, nullptr);
    EXPECT_EQ(data.GetNumberOfDatasets(), 0);
    EXPECT_EQ(
        IImporter::ImportInTheSameThread(&data, L"/does/not/exist", type, &MakeImporter, IImporter::Text()),
        IER_FILE_OPEN_FAILED);
  }
}

// The parser plug-in stand-in's importers and exporters, made by MakeImporter and MakeExporter
// as a real plug-in makes them. Import type 65 is a layered road file offering layers "L1" and
// "L2"; type 4 reads a point; other types have no importer. Export type 0 writes the current
// dataset's object names into a text file in three steps; type 1 never steps; other types have
// no exporter. A hook set by the test runs after each export step on the job's thread.
#include "orbisk/ieObjects/IEDataset.h"
#include "orbisk/ieObjects/IEImportExport.h"
#include "orbisk/ieObjects/IEPoints.h"
#include "platform/base/Path.h"

#include <fstream>
#include <memory>

using TStepHook = void (*)(int step, void* context);

namespace {
using Text = qelv_text::CQelvStringT<wchar_t>;

TStepHook g_hook = nullptr;
void* g_hookContext = nullptr;

class TestImporter : public CImporterImpl {
public:
  TestImporter(CIEData* data, const Text& path) : CImporterImpl(data, path)
  {
    m_arrXSectLayerNames.Add(Text(L"L1"));
    m_arrXSectLayerNames.Add(Text(L"L2"));
  }

protected:
  // The dataset is named after the chosen layer; the point after the file read.
  EIEResult Import() override
  {
    CIEDataset* dataset = m_pData->GetCurDataset(false);
    dataset->SetName(m_strCurrXSectLayerName.IsEmpty() ? Text(L"no layer") : m_strCurrXSectLayerName);
    auto* point = new CIEDesignPoint;
    point->SetName(m_strFileName);
    dataset->Add(point);
    return IER_OK;
  }
};

class TextExporter : public CExporterImpl {
public:
  TextExporter(CIEData* data, const Text& path) : CExporterImpl(data, path) {}

protected:
  int GetNumberOfSteps() override { return 3; }
  bool SingleStep() override
  {
    m_nCurrentStep = m_nCurrentStep < 0 ? 0 : m_nCurrentStep + 1;
    if (m_nCurrentStep == 0) {
      // Through the platform's path mapping, as the suite's own file routines go.
      m_file = std::make_unique<std::ofstream>(platform::MapPath(std::wstring(m_strFileName.GetString())));
      if (!*m_file) {
        m_eResult = IER_FILE_OPEN_FAILED;
        return false;
      }
      m_pData->AddFileNameToExported(m_strFileName);
    } else if (m_nCurrentStep == 1) {
      const CIEDataset* dataset = m_pData->GetCurDataset(true);
      for (int i = 0; dataset && i < dataset->GetNumberOfElements(IE_ALL_OBJECTS,
                                                                  IIEStateInterface::STATE_ANY, false, false);
           ++i)
        *m_file << platform::PathToUtf8(dataset->GetObjectAt(i)->GetName().GetString()) << '\n';
    } else {
      m_file.reset();
    }
    if (g_hook)
      g_hook(m_nCurrentStep, g_hookContext);
    return m_nCurrentStep < 2;
  }

private:
  std::unique_ptr<std::ofstream> m_file;
};

class IdleExporter : public CExporterImpl {
public:
  IdleExporter(CIEData* data, const Text& path) : CExporterImpl(data, path) {}

protected:
  int GetNumberOfSteps() override { return 0; }
  bool SingleStep() override { return false; }
};
} // namespace

extern "C" __attribute__((visibility("default"))) IImporter* MakeImporter(CIEData* data, const Text& path,
                                                                          EImportType type)
{
  return type == IMPORT_SBG_ROAD || type == IMPORT_DXF ? new TestImporter(data, path) : nullptr;
}

extern "C" __attribute__((visibility("default"))) IExporter* MakeExporter(CIEData* data, const Text& path,
                                                                          EExportType type)
{
  if (type == EXPORT_TEXT)
    return new TextExporter(data, path);
  if (type == EXPORT_SHAPEFILE)
    return new IdleExporter(data, path);
  return nullptr;
}

extern "C" __attribute__((visibility("default"))) void SetExportStepHook(TStepHook hook, void* context)
{
  g_hook = hook;
  g_hookContext = context;
}

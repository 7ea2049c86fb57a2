// The project document's background import: the import reaches the document through a small
// host that merges into the project, updates the views and takes the undo checkpoint.
#include "velmora/QJ3Doc.h"

#include "platform/base/Path.h"
#include "velmora/AppSettings.h"
#include "velmora/BackgroundImport.h"
#include "velmora/VelmoraApp.h"
#include "velmora/commands/ImportMerges.h"

class CQJ3Doc::ImportHost : public IImportHost {
public:
  explicit ImportHost(CQJ3Doc& doc) : m_doc(doc) {}
  CQJ3File& ImportTargetProject() override { return *m_doc.m_pQJ3File; }
  void ImportMerged(std::uint32_t hint, unsigned undoTextId, unsigned redoTextId) override
  {
    m_doc.UpdateAllViews(nullptr, hint);
    m_doc.PushUndoState(undoTextId, redoTextId);
  }
  int ImportMessageBox(const CString& text, unsigned type) override { return AfxMessageBox(text, type); }
  void ShowLandXmlLog() override { m_doc.ShowLandXmlLog(); }

private:
  CQJ3Doc& m_doc;
};

CBackgroundImport& CQJ3Doc::BackgroundImport()
{
  if (!m_import)
    m_import = std::make_unique<CBackgroundImport>(std::make_unique<ImportHost>(*this));
  return *m_import;
}

void CQJ3Doc::ShowLandXmlLog()
{
  CMyVelmoraApp* app = GetTheApp();
  if (!app || !app->Settings())
    return;
  wchar_t temp[MAX_PATH + 1] = {};
  ::GetTempPathW(MAX_PATH, temp);
  RunProgram(LandXmlLogCommandLine(app->Settings()->textFileEditor, temp), 0);
}

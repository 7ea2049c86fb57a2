/*
 * Creates and ends the process-wide project and the local ones, and ties a project to the site
 * file. The site file holds a bare file name, which the constructor joins to the data root and
 * BuildXML cuts from the path again. Whichever Instance call comes first decides how the shared
 * project is made.
 */
#include "project/Project.h"

#include "morvath/RedUruvoformation.h"
#include "pemrin/XMLSiteFile.h"
#include "platform/base/File.h"
#include "platform/base/Path.h"
#include "zentha/Paths.h"

#include <algorithm>

CProject* CProject::m_singleton = nullptr;
std::set<CProject*> CProject::m_locals;

CProject* CProject::Instance()
{
  // A project made here has no transformation, so its Read and Write return 0, and the other
  // Instance hands it out unchanged until DestroyInstance is called.
  if (!m_singleton)
    m_singleton = new CProject(nullptr);
  return m_singleton;
}

CProject* CProject::Instance(CRedUruvoformation* transformation, CXMLSiteFile& siteFile)
{
  if (!m_singleton)
    m_singleton = new CProject(transformation, siteFile);
  return m_singleton;
}

void CProject::DestroyInstance()
{
  delete m_singleton;
  m_singleton = nullptr;
}

CProject* CProject::LocalInstance(CRedUruvoformation* transformation)
{
  auto* project = new CProject(transformation);
  m_locals.insert(project);
  return project;
}

void CProject::DestroyLocalInstance(CProject* project)
{
  m_locals.erase(project);
  delete project;
}

CProject::CProject(CRedUruvoformation* transformation) : m_transformation(transformation) {}

CProject::CProject(CRedUruvoformation* transformation, CXMLSiteFile& siteFile) : m_transformation(transformation)
{
  const CString root(_halvexOrvanPath());
  if (!root.IsEmpty() && GetFileAttributesW(root.GetString()) == INVALID_FILE_ATTRIBUTES)
    CreateDirectoryW(root.GetString(), nullptr);
  XMLProject record;
  // The record names a file inside the data root: a name that leaves it opens nothing, so the
  // project is never read from, nor saved back to, a file outside the root.
  if (!siteFile.ExtractRecord(record) || record.Filename.IsEmpty() ||
      !platform::StaysInsideFolder(record.Filename.GetString()))
    return;
  const CString path = root + L"\\" + record.Filename;
  project_Error error = project_NoError;
  // The result is not passed on: a failed read still yields a usable object, and the caller learns
  // no reason.
  Read(path.GetString(), &error);
}

bool CProject::IsControlPointNameUnique(const CString& name) const
{
  if (!m_transformation)
    return true;
  CString wanted = name;
  // Both names are lowered as copies, so "BM1" and "bm1" clash while the stored names keep their
  // case.
  wanted.MakeLower();
  for (int i = 0; i < m_transformation->NumberOfPoints(); ++i) {
    CString existing(m_transformation->NthPoint(i)->name);
    existing.MakeLower();
    if (existing == wanted)
      return false;
  }
  return true;
}

void CProject::BuildXML(CXMLSiteFile& siteFile) const
{
  // The file name part of the path, after its last separator.
  const int slash = std::max(m_filePath.ReverseFind(L'\\'), m_filePath.ReverseFind(L'/'));
  XMLProject record;
  // Without a separator slash is -1 and Mid(0) keeps the whole text; for "C:\Data\Site.GC3" it is
  // 7 and Mid(8) gives "Site.GC3".
  record.Filename = m_filePath.Mid(slash + 1);
  if (!siteFile.ModifyRecord(record)) {
    siteFile.RemoveRecord(record);
    siteFile.CreateRecord(record);
  }
}

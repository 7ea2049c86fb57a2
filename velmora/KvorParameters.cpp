/*
 * Keeps one parameter object installed through two pointers, the base's m_singleton and s_instance
 * here, and moves its contents between memory and a site XML file. The object counts as installed
 * only while both pointers are equal, so they are set together.
 */
#include "velmora/KvorParameters.h"

#include "pemrin/XMLSiteFile.h"

CKvorParameters* CKvorParameters::s_instance = nullptr;

CKvorParameters::CKvorParameters() = default;

CKvorParameters::CKvorParameters(CXMLSiteFile& siteFile) : CSiteParameters(siteFile) {}

CKvorParameters::~CKvorParameters()
{
  // A separately made object leaves the installed one's pointer alone when it is destroyed.
  if (s_instance == this)
    s_instance = nullptr;
}

CKvorParameters* CKvorParameters::Instance()
{
  if (m_singleton && s_instance && m_singleton == s_instance)
    return s_instance;
  if (m_singleton)
    CSiteParameters::DestroyInstance();
  delete s_instance; // a program instance no longer installed
  s_instance = new CKvorParameters();
  m_singleton = s_instance;
  return s_instance;
}

CKvorParameters* LoadSiteParameters(const CString& path)
{
  CXMLSiteFile siteFile;
  if (!siteFile.ReadFromFile(path))
    siteFile.NewDocument();
  if (CSiteParameters::m_singleton) {
    if (CKvorParameters::s_instance && CSiteParameters::m_singleton == CKvorParameters::s_instance)
      return CKvorParameters::s_instance;
    CSiteParameters::DestroyInstance();
  }
  delete CKvorParameters::s_instance;
  CKvorParameters::s_instance = new CKvorParameters(siteFile);
  CSiteParameters::m_singleton = CKvorParameters::s_instance;
  return CKvorParameters::s_instance;
}

void SaveSiteParameters(const CString& path, CKvorParameters& parameters)
{
  const CString own = parameters.GetFilePath();
  const CString target = path.IsEmpty() ? own : path;
  if (target.IsEmpty())
    return;
  CXMLSiteFile siteFile;
  // Building into the file's present document, not a new one, keeps content that BuildXML leaves
  // untouched.
  if (!siteFile.ReadFromFile(own))
    siteFile.NewDocument();
  parameters.WriteInto(siteFile);
  // With an empty path and no change nothing is written; a different target is written even when
  // unchanged.
  if (target != own || siteFile.Changed())
    siteFile.WriteToFile(target, true);
}

// CKvorParameters: the program's own site-parameter object, installed as the libraries' one
// site-parameter singleton. It is filled from the per-user site-parameters file at start-up and
// written back to it at the end of the run.
#pragma once

#include "project/SiteParameters.h"

class CKvorParameters : public CSiteParameters {
public:
  // The installed program instance; a default one is made and installed when there is none (a
  // singleton of another kind is replaced).
  static CKvorParameters* Instance();

  CKvorParameters();
  explicit CKvorParameters(CXMLSiteFile& siteFile);
  ~CKvorParameters() override;

  // The parameters written into the site document (the base's records and unit records).
  void WriteInto(CXMLSiteFile& siteFile) { BuildXML(siteFile); }

private:
  friend CKvorParameters* LoadSiteParameters(const CString& path);
  static CKvorParameters* s_instance;
};

// Reads the site-parameters file (an unreadable or missing one gives an empty document with the
// file's path) and installs a program instance made from it; while a program instance is
// installed it is returned as it is and the file is not used.
CKvorParameters* LoadSiteParameters(const CString& path);
// Writes the parameters into the file they were read from (an empty `path`) or into `path`: the
// file's document with the parameters built into it, written when it is another file or when
// building changed the document.
void SaveSiteParameters(const CString& path, CKvorParameters& parameters);

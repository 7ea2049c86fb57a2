// The version information of a program or library file of the suite: its product version
// numbers and the texts stored with them, and one-call questions on loaded modules
// (`VersionHelper`). The language selection reads the version of each language library
// with it.
#pragma once

#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

#include <vector>

namespace qelv_util {

class VersionInfo {
public:
  // Version 1.0.0.1 and empty texts until a read succeeds.
  VersionInfo();

  // Reads the version information of a file: false when the path is empty or the file has
  // none. The numbers come from the product version of the fixed information (major.minor in
  // the most significant half, schema version and build in the least); the product name,
  // internal name and product version texts from the first translation, when there is one.
  bool InitVersionInfo(const CString& path);
  // The same for the file of a loaded module.
  bool InitVersionInfo(HINSTANCE module);

  int GetMajorVersion() const { return m_major; }
  int GetMinorVersion() const { return m_minor; }
  int GetSchemaVersion() const { return m_schemaVersion; }
  int GetBuild() const { return m_build; }
  CString GetProductName() const { return m_productName; }
  CString GetInternalName() const { return m_internalName; }
  CString GetProductVersion() const { return m_productVersion; }

  // Texts looked up in the block at each call; empty when absent or nothing was read.
  CString GetFileVersion() const;
  CString GetCopyright() const;
  CString GetFileDescription() const;
  CString GetComment() const;
  // The build time in seconds since 1970 from the "BuildDate" text; 0 when absent.
  LONGLONG GetBuildDate() const;

  // "<product name> MM.mm.SS.BB" (two digits at least for each number).
  CString GetVersionString() const;
  // "<major>.<minor>".
  CString GetVersionMajorMinor() const;

  // Equal major and minor numbers (schema version and build are not compared).
  bool operator==(const VersionInfo& other) const;
  // Reads the module's information; false when that fails, else the comparison above.
  bool operator==(HINSTANCE module) const;

private:
  CString QueryString(const wchar_t* key) const;

  int m_major = 1;
  int m_minor = 0;
  int m_schemaVersion = 0;
  int m_build = 1;
  CString m_productName;
  CString m_internalName;
  CString m_productVersion;
  CString m_translation; // "llllcccc": language and code page of the first translation
  std::vector<BYTE> m_block;
};

namespace VersionHelper {

// "<major>.<minor>" of the module, or empty when it has no version information.
CString GetVersionMajorMinor(HINSTANCE module);
// The module's "FileVersion" text, or empty.
CString GetFileVersion(HINSTANCE module);
// Both modules have version information with equal major and minor numbers.
bool FileVersionsMatch(HINSTANCE a, HINSTANCE b);

} // namespace VersionHelper

} // namespace qelv_util

// The program's extended version information, read once per run from the version resource
// of the running executable: the product version numbers, the standard texts and the four
// entries the build writes ("ReleaseLine", "BuildDate" as seconds since 1970 UTC,
// "GitBranch", "GitCommitSHA1"). The About box shows it.
#pragma once

#include "platform/base/String.h"

#include <vector>

class CAppVersionInfo {
public:
  CAppVersionInfo() = default;

  // Fills the object from the running executable; false when it has no readable path or
  // no version resource. Called once: a second load appends to the version text and the
  // build date.
  bool Load();
  // The same from a given file.
  bool LoadFrom(const CString& path);
  // One string entry of the loaded block for the translation key; empty when absent.
  CString QueryString(const CString& entry) const;
  // The text behind the About box's "Info" button.
  CString FormatExtended() const;
  // The program's version as it names itself in the files it writes ("CreatedBy" of a machine
  // file's header): the four product version numbers, "1.2.3.0"; empty until a block gave them.
  CString ApplicationVersionText() const;

  int major = 1;
  int minor = 0;
  int build = 0;
  int revision = 1;
  CString productName;
  CString internalName;
  CString legalCopyright;
  CString versionText;
  CString fileDescription;
  CString fileVersion;
  CString originalFileName;
  CString branch;
  CString commit;
  CString buildDate;
  CString releaseLine;

private:
  std::vector<BYTE> m_block;
  // The product version numbers came from a block (not the defaults above).
  bool m_numbersRead = false;
  CString m_translation;
};

// The build date text: `seconds` since 1970 UTC in local time as "%b %d, %Y @ %I:%M%p"
// (at most 22 characters; empty when the result would not fit).
CString FormatBuildDate(long long seconds);

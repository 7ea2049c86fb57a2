/*
 * Fills a resource string with path, file type and error code and shows it in an exclamation box;
 * the string's placeholders must take two strings and an integer in that order.
 */
#include "velmora/ExportFailure.h"

#include "platform/mfc/WinApp.h"
#include "velmora/StringManager.h"
#include "velmora/resources/VelmoraResource.h"

namespace velmora {

void SayExportFailed(const CString& path, const wchar_t* type, int code)
{
  CString text;
  text.Format(ResourceString(IDS_EXPORT_FAILED), static_cast<LPCWSTR>(path), type, code);
  AfxMessageBox(text, MB_ICONEXCLAMATION | MB_OK);
}

void SayImportFailed(const CString& path, const wchar_t* type, int code)
{
  CString text;
  text.Format(ResourceString(IDS_IMPORT_FAILED), static_cast<LPCWSTR>(path), type, code);
  AfxMessageBox(text, MB_ICONEXCLAMATION | MB_OK);
}

} // namespace velmora

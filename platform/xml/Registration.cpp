/*
 * Makes the XML classes creatable through the COM layer and, separately, discoverable in the
 * registry. RegisterClasses links each class identifier and ProgID to a factory function inside
 * the process, and runs during static initialisation. RegisterServer only writes
 * ProgID-to-identifier text and registers no factory, so it does not replace the first step.
 */
#include "platform/xml/MsXml.h"

#include "platform/base/Registry.h"
#include "platform/xml/DomDocument.h"
#include "platform/xml/SaxReader.h"

#include <libxml/parser.h>

#include <mutex>
#include <vector>

namespace platform::xml {

// Several static initialisers call this, in no fixed order between files; call_once lets the first
// one do the work. The constant true exists so that a call can initialise a constant.
bool RegisterClasses()
{
  static std::once_flag once;
  std::call_once(once, [] {
    // libxml2's global state is set up here, before a factory can be reached.
    xmlInitParser();
    platform::com::RegisterClass(MSXML2::CLSID_DOMDocument, &DomDocument::Create3, {L"Msxml2.DOMDocument"});
    platform::com::RegisterClass(MSXML2::CLSID_DOMDocument30, &DomDocument::Create3,
                                 {L"Msxml2.DOMDocument.3.0"});
    platform::com::RegisterClass(MSXML2::CLSID_DOMDocument60, &DomDocument::Create6,
                                 {L"Msxml2.DOMDocument.6.0"});
    platform::com::RegisterClass(MSXML2::CLSID_FreeThreadedDOMDocument, &DomDocument::Create3,
                                 {L"Msxml2.FreeThreadedDOMDocument"});
    platform::com::RegisterClass(MSXML2::CLSID_SAXXMLReader, &SaxReader::Create, {L"Msxml2.SAXXMLReader"});
    platform::com::RegisterClass(MSXML2::CLSID_SAXXMLReader30, &SaxReader::Create,
                                 {L"Msxml2.SAXXMLReader.3.0"});
    platform::com::RegisterClass(MSXML2::CLSID_SAXXMLReader60, &SaxReader::Create,
                                 {L"Msxml2.SAXXMLReader.6.0"});
  });
  return true;
}

namespace {

struct ProgIdEntry {
  const wchar_t* progId;
  const CLSID* clsid;
};

const ProgIdEntry kProgIds[] = {
    {L"MSXML2.DOMDocument", &MSXML2::CLSID_DOMDocument},
    {L"MSXML2.DOMDocument.3.0", &MSXML2::CLSID_DOMDocument30},
    {L"MSXML2.DOMDocument.6.0", &MSXML2::CLSID_DOMDocument60},
    {L"MSXML2.SAXXMLReader", &MSXML2::CLSID_SAXXMLReader},
    {L"MSXML2.SAXXMLReader.3.0", &MSXML2::CLSID_SAXXMLReader30},
    {L"MSXML2.SAXXMLReader.6.0", &MSXML2::CLSID_SAXXMLReader60},
};

} // namespace

// Stops at the first failure and leaves earlier entries written; running it again overwrites them.
HRESULT RegisterServer()
{
  for (const ProgIdEntry& e : kProgIds) {
    std::wstring path = std::wstring(e.progId) + L"\\CLSID";
    HKEY key = nullptr;
    LSTATUS rc = RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                 &key, nullptr);
    if (rc != 0)
      return HRESULT_FROM_WIN32(static_cast<DWORD>(rc));
    std::wstring text = platform::com::GuidToString(*e.clsid);
    // Copied character by character because WCHAR and wchar_t may differ in size. The size passed
    // below is in bytes and includes the terminating zero.
    std::vector<WCHAR> data(text.begin(), text.end());
    data.push_back(0);
    rc = RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.data()),
                        static_cast<DWORD>(data.size() * sizeof(WCHAR)));
    // Closed before rc is examined, so the key is not left open on failure.
    RegCloseKey(key);
    if (rc != 0)
      return HRESULT_FROM_WIN32(static_cast<DWORD>(rc));
  }
  return S_OK;
}

namespace {
// Registration when the library is loaded.
const bool kRegisteredOnLoad = RegisterClasses();
} // namespace

} // namespace platform::xml

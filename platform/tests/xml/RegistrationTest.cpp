/*
 * Runs RegisterServer against a registry held in a temporary file, reads back the class identifier
 * stored for the ProgID, and creates a document from it. Each change of the environment variable
 * is followed by a registry reload, and the former value is put back at the end.
 */
#include "XmlTestSupport.h"

#include "platform/base/Registry.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace xmltest;

TEST(Registration, ProgIdClassIdentifierInTheRegistryCreatesTheDocument)
{
  TempDir dir;
  const char* before = std::getenv("VELMORA_REGISTRY_FILE");
  // Copied now, because setenv may overwrite the storage that getenv returned.
  std::string saved = before ? before : "";
  setenv("VELMORA_REGISTRY_FILE", (dir / "registry.dat").c_str(), 1);
  platform::RegistryReloadForTest();

  ASSERT_EQ(platform::xml::RegisterServer(), S_OK);
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, L"MSXML2.DOMDocument\\CLSID", 0, KEY_READ, &key), 0);
  WCHAR text[128] = {};
  DWORD size = sizeof(text);
  DWORD type = 0;
  ASSERT_EQ(RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<LPBYTE>(text), &size), 0);
  RegCloseKey(key);
  EXPECT_EQ(type, REG_SZ);
  std::wstring value(text);
  // 32 hex digits, 4 dashes and 2 braces make 38.
  ASSERT_EQ(value.size(), 38u); // the braced form, dashes at 9, 14, 19 and 24
  EXPECT_EQ(value[9], L'-');
  EXPECT_EQ(value[24], L'-');
  CLSID clsid;
  ASSERT_EQ(CLSIDFromString(text, &clsid), S_OK);
  MSXML2::IXMLDOMDocumentPtr doc;
  EXPECT_EQ(doc.CreateInstance(clsid, nullptr, CLSCTX_ALL), S_OK);

  if (before)
    setenv("VELMORA_REGISTRY_FILE", saved.c_str(), 1);
  else
    unsetenv("VELMORA_REGISTRY_FILE");
  platform::RegistryReloadForTest();
}

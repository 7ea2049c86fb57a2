// What the program's site-client tests share: a plain machine file (a header with a name) as the
// bytes a machine publishes as its host object or as a file the machine factory reads, the
// virtual machine the site client keeps for a client, and serving the thread's queue until a
// condition holds (the site notifications arrive as posted messages).
#pragma once

#include "pemrin/XMLMachineFile.h"
#include "platform/ras/Ras.h"
#include "platform/mfc/Afx.h"
#include "rigvane/site/SiteMachineClient.h"
#include "testsupport/ServeQueue.h"
#include "velmora/TarvelloConnection.h"
#include "velmora/tests/MachineFileBytes.h"
#include "vesk/tests/support/ClientHarness.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace velmora::test {

inline std::unique_ptr<CXMLMachineFile> PlainMachineFile(const wchar_t* name)
{
  auto file = std::make_unique<CXMLMachineFile>();
  file->NewDocument();
  XMLMachine header;
  header.Name = name;
  file->CreateHeader(header);
  return file;
}

using ::MachineFileBytes;

inline CVirtualMachine* SiteVirtualMachineOf(CSiteMachineClient* site, std::uint32_t id)
{
  qelv_vesk::CVeskListsLock lock(site);
  return site->GetClientVirtualMachine(site->GetVeskMachineFromClientId(id));
}

// The program's site client for an office test: an empty connection table, no dial-up entries,
// the instance made with fast settings and its data folder set. Null when one exists already.
inline CSiteMachineClient* StartOfficeSiteClient(const std::filesystem::path& data,
                                                  const qelv_vesk::VeskClientSettings& settings = vesk_test::FastClientSettings())
{
  ClearTarvelloConnectionTable();
  platform::ras::SetRasBackEnd(platform::ras::MakeEmptyRasBackEnd());
  if (CSiteMachineClient::Instance())
    return nullptr;
  CSiteMachineClient::CreateInstance(settings, nullptr, L"unit-office");
  CSiteMachineClient* site = CSiteMachineClient::Instance();
  if (site)
    site->SetOrvanPath(data.wstring());
  return site;
}

// Points the project's site-server record at a server on 127.0.0.1, as client "office".
inline void PointProjectAtServer(const CString& key, std::uint16_t port)
{
  TarvelloConnectionParams& record = FindTarvelloConnectionParams(key);
  record.serverAddress[0] = L"127.0.0.1";
  record.serverPort[0] = port;
  record.clientName = L"office";
  record.UpdateValid();
}

// Serves the thread's queue until `done` holds; false after 10 s without it.
using testsupport::ServeUntil;

} // namespace velmora::test

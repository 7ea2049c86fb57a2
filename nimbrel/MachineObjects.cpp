// The machine-object lookups of the server (over connection 1, the machine-object connection)
// and what turns a stored object into a machine.
#include "nimbrel/MachineObjects.h"

#include "nimbrel/OleDate.h"
#include "nimbrel/ProcedureCall.h"
#include "nimbrel/TarvelloServerImpl.h"
#include "pemrin/XMLMachineFile.h"
#include "platform/base/CodePage.h"
#include "rigvane/machine/MachineFactory.h"
#include "rigvane/machine/PointOfInterestName.h"
#include "rigvane/machine/VirtualMachine.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace Nimbrel {

namespace {

// The bytes of a stored object as column 1 holds them. Only a byte array (VT_ARRAY | VT_UI1) is
// an object: a NULL, a text or a number gives none. ActualSize bytes are taken; where the array
// holds fewer, the rest stays zero (so the text ends there).
std::string StoredObjectBytes(const FieldPtr& column)
{
  const _variant_t value = column->GetValue();
  if (value.vt != (VT_ARRAY | VT_UI1) || value.parray == nullptr)
    return {};
  const LONG_PTR size = column->GetActualSize();
  if (size <= 0)
    return {};
  std::string bytes(static_cast<std::size_t>(size), '\0');
  LONG lower = 0;
  LONG upper = -1;
  void* data = nullptr;
  if (FAILED(SafeArrayGetLBound(value.parray, 1, &lower)) || FAILED(SafeArrayGetUBound(value.parray, 1, &upper)) ||
      FAILED(SafeArrayAccessData(value.parray, &data)))
    return {};
  const LONG_PTR held = static_cast<LONG_PTR>(upper) - lower + 1;
  std::memcpy(bytes.data(), data, static_cast<std::size_t>(std::min(held, size)));
  SafeArrayUnaccessData(value.parray);
  return bytes;
}

// The process's ANSI code page to wide text.
std::wstring FromAnsi(const std::string& text)
{
  if (text.empty())
    return {};
  const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (length <= 0)
    return {};
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

} // namespace

CVirtualMachine* MachineFromStoredObject(const std::string& bytes)
{
  const std::string text = bytes.substr(0, std::min(bytes.size(), std::strlen(bytes.c_str())));
  if (text.empty())
    return nullptr;
  const std::wstring xml = FromAnsi(text);
  auto file = std::make_unique<CXMLMachineFile>();
  if (!file->ReadFromString(CString(xml.c_str())))
    return nullptr;
  XMLMachine header;
  // A document without a machine is no machine object: the factory would otherwise make a
  // default machine out of nothing.
  if (!file->ExtractHeader(header, false))
    return nullptr;
  return CMachineFactory::Instance()->CreateVirtualMachine(header.Name, file.get());
}

void AppendPointsOfInterest(CMachine& machine, std::vector<cPointOfInterest>& points)
{
  std::vector<PointOfInterestName> names;
  machine.GetPOINames(names);
  for (const PointOfInterestName& name : names) {
    if (name.poiName.IsEmpty())
      continue;
    points.push_back({std::wstring(name.implementName.GetString()), std::wstring(name.poiName.GetString())});
  }
}

CVirtualMachine* cTarvelloServerImpl::LookUpVirtualMachine(const wchar_t* procedure, const wchar_t* trace,
                                                           std::uint32_t id, std::int64_t time)
{
  if (!IsOpen(connections[1]))
    return nullptr;
  std::string text;
  bool first = true;
  cProcedure call{procedure,
                  adCmdStoredProc,
                  true,
                  {{L"SiteId", adSmallInt, 2, _variant_t(SiteParameter())},
                   {L"", adInteger, 4, _variant_t(static_cast<int>(id))},
                   {L"", adDBDate, 8, cOleDate(time).ToVariant()}},
                  {_variant_t(0), _variant_t(1)}};
  // Only the first row's object counts; the others are stepped over. After an error the lookup
  // goes on with what it read.
  RunProcedure(connections[1], commandTimeout, trace, call, [&](const std::vector<FieldPtr>& c) {
    if (!first)
      return;
    first = false;
    text = StoredObjectBytes(c[1]);
  });
  return MachineFromStoredObject(text);
}

CVirtualMachine* cTarvelloServerImpl::GetClientVirtualMachine(std::uint32_t clientId, std::int64_t time)
{
  return LookUpVirtualMachine(L"slo.uspClientGetMachineObject",
                              L"cTarvelloServerImpl::GetClientVirtualMachine", clientId, time);
}

CVirtualMachine* cTarvelloServerImpl::GetMachineVirtualMachine(std::uint32_t machineId, std::int64_t time)
{
  return LookUpVirtualMachine(L"slo.uspMachineGetMachineObject",
                              L"cTarvelloServerImpl::GetMachineVirtualMachine", machineId, time);
}

long cTarvelloServer::GetMachinePointsOfInterest(std::vector<cPointOfInterest>& points,
                                                 std::uint32_t machineId, std::int64_t time)
{
  std::unique_ptr<CVirtualMachine> machine(m_impl->GetMachineVirtualMachine(machineId, time));
  if (!machine)
    return 1;
  AppendPointsOfInterest(*machine, points);
  return 0;
}

} // namespace Nimbrel

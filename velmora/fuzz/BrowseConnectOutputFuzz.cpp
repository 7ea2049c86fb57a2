// Fuzz target for the data options page's reading of an ODBC browse answer: any text (UTF-16LE
// units, the driver manager's form) is searched for the server or the database key and its
// braced value list split into names, or refused. A refusal leaves no names; every name taken is
// non-empty, holds no comma and no blank at either end, and splitting the names joined again
// gives the same names.
//
// Built by `make fuzz` (build-fuzz/bin/browseconnectoutput_fuzz); seeded with the answers in
// fuzz/seeds/browseconnectoutput/.
#include "velmora/dialogs/ProductionDataOptionsDlg.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

bool BrowseFuzzNameIsClean(const CString& name)
{
  return !name.IsEmpty() && name.Find(L',') < 0 && name[0] != L' ' && name[name.GetLength() - 1] != L' ';
}

void BrowseFuzzCheck(const std::vector<CString>& names, bool listed)
{
  if (!listed && !names.empty())
    std::abort();
  for (const CString& name : names)
    if (!BrowseFuzzNameIsClean(name))
      std::abort();
  if (names.empty())
    return;
  CString joined;
  for (const CString& name : names) {
    joined += name;
    joined += L", ";
  }
  std::vector<CString> again;
  if (!CProductionDataOptionsDlg::SplitValueList(joined, again) || again != names)
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  // The page takes at most the browse buffer's length.
  const std::size_t units = std::min<std::size_t>(size / 2, CProductionDataOptionsDlg::kBrowseOutputLength);
  std::wstring text;
  for (std::size_t i = 0; i < units; ++i) {
    const wchar_t unit = static_cast<wchar_t>(data[2 * i] | (data[2 * i + 1] << 8));
    text.push_back(unit == 0 ? L' ' : unit);
  }
  const CString output(text.c_str());
  for (const wchar_t* key : {L"SERVER:Server=", L"DATABASE:Database="}) {
    std::vector<CString> names = {L"left over"};
    const bool listed = CProductionDataOptionsDlg::ParseBrowseOutput(output, key, names);
    BrowseFuzzCheck(names, listed);
  }
  std::vector<CString> split = {L"left over"};
  const bool any = CProductionDataOptionsDlg::SplitValueList(output, split);
  if (!any && !split.empty())
    std::abort();
  BrowseFuzzCheck(split, true);
  return 0;
}

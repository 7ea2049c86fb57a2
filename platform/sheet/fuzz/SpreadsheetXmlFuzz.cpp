// Fuzz target for the workbook reader of the spreadsheet stand-in: any bytes are a workbook file.
// Reading must fail with a reason or succeed; a workbook read is saved again, and that file must
// read back to the same workbook (its saved bytes equal), so nothing read is lost or invented by
// the writer. Nothing may fault.
//
// Built with the other fuzz targets by `make fuzz` (clang, -DVELMORA_FUZZ=ON, folder build-fuzz);
//   build-fuzz/bin/spreadsheetxml_fuzz -max_total_time=600 corpus/
// with the corpus seeded from the workbooks `VELMORA_FUZZ_SEEDS=corpus platform_sheet_tests`
// leaves in corpus/spreadsheetxml.
#include "platform/sheet/Workbook.h"
#include "testsupport/FuzzScratch.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  fuzz::ScratchFile input(L"spreadsheetxml", L"xls", data, size);
  if (!input.Written())
    return 0;
  platform::sheet::Workbook book;
  std::wstring error;
  if (!platform::sheet::ReadWorkbook(input.Path(), &book, &error)) {
    if (error.empty() || !book.sheets.empty())
      __builtin_trap();
    return 0;
  }
  const std::string saved = platform::sheet::WorkbookXml(book);
  fuzz::ScratchFile again(L"spreadsheetxml_saved", L"xls",
                          reinterpret_cast<const std::uint8_t*>(saved.data()), saved.size());
  if (!again.Written())
    return 0;
  platform::sheet::Workbook back;
  if (!platform::sheet::ReadWorkbook(again.Path(), &back, &error) ||
      platform::sheet::WorkbookXml(back) != saved)
    __builtin_trap();
  return 0;
}

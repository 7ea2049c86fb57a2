// The stand-in for the outside spreadsheet program that reports fill through automation. It is no
// separate program here: an in-process class registered under the program's ProgID, whose
// objects answer by name (late binding) the calls reports make and keep each workbook as an XML
// spreadsheet file (Workbook.h), which they read and write directly.
//
//   Application   Workbooks (get), DisplayAlerts (get/put), Quit()
//   Workbooks     Open(path, ...) -> Workbook, Item(index or path name), Count (get), Close()
//   Workbook      Worksheets / Sheets (get), Save(), Close([SaveChanges]), Name, FullName (get)
//   Worksheets    Item(1-based index or name), Count (get)
//   Worksheet     Name (get/put), Index (get), Copy([Before], [After]), Delete(),
//                 Range(address [, address]), Cells(row, column), PageSetup (get)
//   Range         Value (get/put), NumberFormat (get/put), HorizontalAlignment (get/put),
//                 Font (get), Interior (get), Row, Column, Count, Address (get)
//   Font          Bold (get/put)
//   Interior      Color (get/put)
//   PageSetup     PrintArea (get/put)
//
// Behaviour the reports rely on, as the program has it: sheet positions count from 1; a copy
// goes before or after the sheet given and is named "<name> (2)"; sheet names follow the
// program's rules (CheckSheetName) and a refused name is an automation error; text written as a
// value that reads as a number is stored as a number; a date value stays a date; reading a
// format of several cells gives their common value, or null when they differ; an unsaved
// workbook is discarded by Close without SaveChanges, by Workbooks.Close and by Quit. Alerts are
// never shown (DisplayAlerts is kept only to be read back). Not offered: formulas (text starting
// with '=' stays text), reading the values of several cells at once, array values, copying a
// sheet into a new workbook or another open one, and print areas of several ranges.
//
// Failures are automation exceptions (DISP_E_EXCEPTION with the code and a description in
// EXCEPINFO): DISP_E_BADINDEX for a sheet that is not there, E_INVALIDARG for a refused name,
// address or value, STG_E_FILENOTFOUND for a workbook file that is missing, E_FAIL for one that is
// not a readable workbook, STG_E_WRITEFAULT for a failed save (the earlier file stays whole), and
// E_FAIL for a call on an object whose workbook was closed or whose sheet was deleted.
#pragma once

#include "platform/com/Com.h"

namespace platform::sheet {

// The ProgID reports create the application by.
inline constexpr const wchar_t* kApplicationProgId = L"Excel.Application";

struct SpreadsheetApplication;
VELMORA_DECLARE_UUID(SpreadsheetApplication, "078bd59a-9564-477b-a1fb-8b916e06d2c2")
constexpr CLSID CLSID_SpreadsheetApplication = __uuidof(SpreadsheetApplication);

// Registers the application class with the COM layer (idempotent). Called when the library
// loads; every file that includes this header calls it too, so a program that only creates the
// class by its ProgID still links and registers it.
bool RegisterClasses();
inline const bool kClassesRegistered = RegisterClasses();

} // namespace platform::sheet

// The print dialog: the system's one printer (which writes PDF files) and the file it writes,
// the page range, the copies and collation, and print to file.
#include "platform/gui/CommDlg.h"

#include "platform/base/Path.h"
#include "platform/gui/CommDlgInternal.h"
#include "platform/gui/GdiPrint.h"
#include "platform/gui/MessageBox.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

using namespace platform::gui;
using platform::gui::commdlg::Item;

// Named apart: the layer's sources are compiled together, and the other standard dialogs have
// helpers of the same names.
namespace platform::gui::printdlg {

// PrintDlgW checks the caller's structure and hands it to Run, which copies the starting choices
// into a PrintDialog, shows a modal dialog built in memory and, on OK, writes the result back.
// While the dialog is up its controls hold the edits; OnOk checks them and moves them into the
// PrintDialog, which hangs on the window's user data. The caller's structure is written only by
// ReturnPrinter and ReturnChoices, so Cancel leaves it as it was. CreateDevNames and ReadDevNames
// turn the printer and output names into a global memory block and back.
constexpr const wchar_t* kPdfDriverName = L"pdf";
// Longest text a DEVNAMES block holds in this system (an output path).
constexpr size_t kMaxDevNameChars = 4096;

// The choices the dialog edits, taken from the caller's PRINTDLGW and given back on OK.
struct PrintDialog {
  // Borrowed from the caller for the length of the dialog; read there for the flags and the page
  // limits.
  PRINTDLGW* pd = nullptr;
  std::wstring output;
  DWORD range = PD_ALLPAGES; // PD_ALLPAGES, PD_PAGENUMS or PD_SELECTION
  // A page of 0xFFFF means none given and is shown as a blank field.
  WORD fromPage = 0, toPage = 0, copies = 1;
  bool collate = false, toFile = false;
};

// Null until WM_INITDIALOG has stored the pointer, so a message that arrives earlier finds no
// state.
PrintDialog* StateOf(HWND dialog)
{
  return reinterpret_cast<PrintDialog*>(GetWindowLongPtrW(dialog, GWLP_USERDATA));
}

std::wstring ItemText(HWND dialog, int id)
{
  // Zero-filled, so a failed read gives an empty text. A longer text is cut to 4095 characters and
  // the terminator, which is also the longest text CreateDevNames accepts.
  wchar_t text[kMaxDevNameChars] = {};
  GetDlgItemTextW(dialog, id, text, static_cast<int>(kMaxDevNameChars));
  return text;
}

// Focus moves after the message box has closed, so that the user lands in the field to correct.
// The dialog stays open because the callers return without ending it.
void Warn(HWND dialog, int focusId, const std::wstring& text)
{
  MessageBoxW(dialog, text.c_str(), L"Print", MB_OK | MB_ICONWARNING);
  SetFocus(GetDlgItem(dialog, focusId));
}

void SetEnabled(HWND dialog, int id, bool enabled)
{
  EnableWindow(GetDlgItem(dialog, id), enabled ? TRUE : FALSE);
}

// A field left blank by 0xFFFF makes GetDlgItemInt report failure later, so TakePages asks for a
// number instead of reading a page 0.
void SetPage(HWND dialog, int id, WORD page)
{
  if (page == 0xFFFF)
    SetDlgItemTextW(dialog, id, L"");
  else
    SetDlgItemInt(dialog, id, page, FALSE);
}

void Init(HWND dialog, PrintDialog& d)
{
  // Stored first, so that the WM_COMMAND messages the calls below set off already find the state.
  SetWindowLongPtrW(dialog, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&d));
  const DWORD flags = d.pd->Flags;
  // Entry 0 is the right selection in each case, since ChosenOutput has turned away a caller that
  // names another printer.
  SendDlgItemMessageW(dialog, kPrintNameComboId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kPdfPrinterName));
  SendDlgItemMessageW(dialog, kPrintNameComboId, CB_SETCURSEL, 0, 0);
  SetDlgItemTextW(dialog, kPrintWhereId, d.output.c_str());
  // CheckRadioButton clears the ids from the first to the last and sets one, so the three radio
  // ids have to lie in one run with no other control's id between them.
  CheckRadioButton(dialog, kPrintAllId, kPrintPagesId,
                   d.range == PD_PAGENUMS    ? kPrintPagesId
                   : d.range == PD_SELECTION ? kPrintSelectionId
                                             : kPrintAllId);
  SetPage(dialog, kPrintFromId, d.fromPage);
  SetPage(dialog, kPrintToId, d.toPage);
  // Without page numbers the two fields go grey together with their radio button; otherwise typing
  // in them would select a range the caller ruled out.
  const bool pages = !(flags & PD_NOPAGENUMS);
  for (int id : {kPrintPagesId, kPrintFromId, kPrintToId})
    SetEnabled(dialog, id, pages);
  SetEnabled(dialog, kPrintSelectionId, !(flags & PD_NOSELECTION));
  SetDlgItemInt(dialog, kPrintCopiesId, d.copies, FALSE);
  CheckDlgButton(dialog, kPrintCollateId, d.collate ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, kPrintToFileId, d.toFile ? BST_CHECKED : BST_UNCHECKED);
  SetEnabled(dialog, kPrintToFileId, !(flags & PD_DISABLEPRINTTOFILE));
  if (flags & PD_HIDEPRINTTOFILE)
    ShowWindow(GetDlgItem(dialog, kPrintToFileId), SW_HIDE);
}

// The folder of the output exists (the file itself is made when printing starts).
bool OutputFolderExists(const std::wstring& output)
{
  if (output.empty())
    return false;
  const std::filesystem::path path(platform::MapPath(output.c_str()));
  std::error_code ec;
  // A text ending in a slash names no file and fails. A bare name such as "a.pdf" has no parent
  // path, so the current folder is tested. The error code overload turns a failed lookup into
  // false instead of an exception.
  return path.has_filename() &&
         std::filesystem::is_directory(path.parent_path().empty() ? "." : path.parent_path(), ec);
}

// Takes the path into the state only once its folder is known to exist; on failure the old path
// stays and the user is back in the field.
bool TakeOutput(HWND dialog, PrintDialog& d)
{
  const std::wstring output = ItemText(dialog, kPrintWhereId);
  if (!OutputFolderExists(output)) {
    Warn(dialog, kPrintWhereId, L"The printer cannot write \"" + output + L"\": its folder does not exist.");
    return false;
  }
  d.output = output;
  return true;
}

bool TakeCopies(HWND dialog, PrintDialog& d)
{
  BOOL ok = FALSE;
  const UINT copies = GetDlgItemInt(dialog, kPrintCopiesId, &ok, FALSE);
  // Blank or non-numeric text clears ok. The upper limit is tested on the full UINT, before the
  // cast to WORD could wrap a large number into a small one.
  if (!ok || copies < 1 || copies > static_cast<UINT>(kPrintMaxCopies)) {
    Warn(dialog, kPrintCopiesId,
         L"Enter a number of copies between 1 and " + std::to_wstring(kPrintMaxCopies) + L".");
    return false;
  }
  d.copies = static_cast<WORD>(copies);
  d.collate = IsDlgButtonChecked(dialog, kPrintCollateId) == BST_CHECKED;
  return true;
}

// Both ends count as printed pages. With limits 1 and 20, 3 to 3 passes, while 5 to 3, 0 to 4 and
// 18 to 21 are refused.
bool TakePages(HWND dialog, PrintDialog& d)
{
  BOOL fromOk = FALSE, toOk = FALSE;
  const UINT from = GetDlgItemInt(dialog, kPrintFromId, &fromOk, FALSE);
  const UINT to = GetDlgItemInt(dialog, kPrintToId, &toOk, FALSE);
  // The limits are the caller's; Run has already refused a pair with the minimum above the
  // maximum.
  const UINT low = d.pd->nMinPage, high = d.pd->nMaxPage;
  if (!fromOk || !toOk || from < low || to > high || from > to) {
    Warn(dialog, fromOk ? kPrintToId : kPrintFromId,
         L"Enter pages between " + std::to_wstring(low) + L" and " + std::to_wstring(high) +
             L", the first not after the last.");
    return false;
  }
  d.fromPage = static_cast<WORD>(from);
  d.toPage = static_cast<WORD>(to);
  return true;
}

// Reads the controls in the order of the checks and ends the dialog only when they all pass. A
// refused attempt may leave some choices already taken, which does no harm: the next OK reads them
// again, and Cancel discards the whole state.
void OnOk(HWND dialog, PrintDialog& d)
{
  d.range = IsDlgButtonChecked(dialog, kPrintPagesId) == BST_CHECKED       ? PD_PAGENUMS
            : IsDlgButtonChecked(dialog, kPrintSelectionId) == BST_CHECKED ? PD_SELECTION
                                                                           : PD_ALLPAGES;
  // The short circuit shows one warning at a time. The page fields are checked only when the page
  // range is chosen, so blank fields don't block printing all pages.
  if (!TakeOutput(dialog, d) || !TakeCopies(dialog, d) || (d.range == PD_PAGENUMS && !TakePages(dialog, d)))
    return;
  d.toFile = IsDlgButtonChecked(dialog, kPrintToFileId) == BST_CHECKED;
  EndDialog(dialog, IDOK);
}

void OnCommand(HWND dialog, PrintDialog& d, int id, int code)
{
  // Init also changes these fields, and that sends EN_CHANGE too. Requiring the focus limits the
  // switch to the user's own typing; without it the dialog could open with the page range chosen
  // instead of the caller's range.
  if ((id == kPrintFromId || id == kPrintToId) && code == EN_CHANGE && GetFocus() == GetDlgItem(dialog, id))
    CheckRadioButton(dialog, kPrintAllId, kPrintPagesId, kPrintPagesId); // typing a page chooses pages
  else if (id == IDOK)
    OnOk(dialog, d);
  else if (id == IDCANCEL)
    EndDialog(dialog, IDCANCEL);
}

INT_PTR CALLBACK PrintDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)
{
  PrintDialog* d = StateOf(dialog);
  switch (msg) {
  case WM_INITDIALOG:
    // The parameter is the PrintDialog on Run's stack, which outlives the window because the
    // dialog is modal.
    Init(dialog, *reinterpret_cast<PrintDialog*>(lParam));
    return TRUE;
  case WM_COMMAND:
    if (d)
      OnCommand(dialog, *d, LOWORD(wParam), HIWORD(wParam));
    return TRUE;
  default:
    return FALSE;
  }
}

// A label goes into the template just before the control it names, because its underlined letter
// moves the focus to the next control that can take it.
void AddLabel(DialogTemplate& t, const wchar_t* text, RECT r)
{
  t.items.push_back(Item(WC_STATICW, text, -1, SS_LEFT, r));
}

void AddPrinterGroup(DialogTemplate& t)
{
  t.items.push_back(Item(WC_BUTTONW, L"Printer", -1, BS_GROUPBOX, RECT{10, 8, 430, 108}));
  AddLabel(t, L"&Name:", RECT{22, 33, 90, 49});
  t.items.push_back(Item(WC_COMBOBOXW, L"", kPrintNameComboId, CBS_DROPDOWNLIST | WS_TABSTOP | WS_GROUP,
                         RECT{96, 30, 418, 130}));
  AddLabel(t, L"&Where:", RECT{22, 63, 90, 79});
  t.items.push_back(
      Item(WC_EDITW, L"", kPrintWhereId, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, RECT{96, 60, 418, 82}));
  t.items.push_back(Item(WC_BUTTONW, L"Print to fi&le", kPrintToFileId, BS_AUTOCHECKBOX | WS_TABSTOP,
                         RECT{96, 86, 250, 104}));
}

void AddRangeGroup(DialogTemplate& t)
{
  t.items.push_back(Item(WC_BUTTONW, L"Print range", -1, BS_GROUPBOX, RECT{10, 116, 226, 226}));
  // WS_GROUP starts the radio group here. The two buttons below leave it out, so choosing one of
  // the three clears the others.
  t.items.push_back(Item(WC_BUTTONW, L"&All", kPrintAllId, BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP,
                         RECT{22, 138, 214, 156}));
  t.items.push_back(
      Item(WC_BUTTONW, L"&Selection", kPrintSelectionId, BS_AUTORADIOBUTTON, RECT{22, 162, 214, 180}));
  t.items.push_back(Item(WC_BUTTONW, L"&Pages", kPrintPagesId, BS_AUTORADIOBUTTON, RECT{22, 190, 86, 208}));
  AddLabel(t, L"&from:", RECT{88, 192, 122, 208});
  // WS_GROUP here ends the radio group, which keeps the arrow keys of the radio buttons out of the
  // page fields.
  t.items.push_back(Item(WC_EDITW, L"", kPrintFromId, WS_BORDER | WS_TABSTOP | WS_GROUP | ES_NUMBER,
                         RECT{122, 188, 162, 210}));
  AddLabel(t, L"&to:", RECT{166, 192, 182, 208});
  t.items.push_back(
      Item(WC_EDITW, L"", kPrintToId, WS_BORDER | WS_TABSTOP | ES_NUMBER, RECT{182, 188, 218, 210}));
}

void AddCopiesGroup(DialogTemplate& t)
{
  t.items.push_back(Item(WC_BUTTONW, L"Copies", -1, BS_GROUPBOX, RECT{236, 116, 430, 226}));
  AddLabel(t, L"Number of &copies:", RECT{248, 141, 360, 157});
  t.items.push_back(Item(WC_EDITW, L"", kPrintCopiesId, WS_BORDER | WS_TABSTOP | WS_GROUP | ES_NUMBER,
                         RECT{364, 138, 418, 160}));
  t.items.push_back(
      Item(WC_BUTTONW, L"C&ollate", kPrintCollateId, BS_AUTOCHECKBOX | WS_TABSTOP, RECT{248, 176, 418, 194}));
}

// The order of the groups is the tab order. Positions are relative to the 440 by 272 frame, so a
// larger group means moving the ones below it and the buttons.
DialogTemplate BuildTemplate()
{
  DialogTemplate t = commdlg::Frame(L"Print", 440, 272);
  AddPrinterGroup(t);
  AddRangeGroup(t);
  AddCopiesGroup(t);
  t.items.push_back(
      Item(WC_BUTTONW, L"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, RECT{256, 238, 338, 262}));
  t.items.push_back(
      Item(WC_BUTTONW, L"Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, RECT{348, 238, 430, 262}));
  return t;
}

// Lets an error path store the code and return FALSE in one statement.
BOOL Fail(DWORD code)
{
  commdlg::SetError(code);
  return FALSE;
}

// The printer and output the caller names, or the default ones; an error code, or 0.
DWORD ChosenOutput(const PRINTDLGW& pd, std::wstring& output)
{
  if (!pd.hDevNames) {
    output = DefaultPdfOutput(nullptr);
    return 0;
  }
  std::wstring device;
  if (!ReadDevNames(pd.hDevNames, device, output))
    return CDERR_INITIALIZATION;
  // The name has to match exactly, letter case included.
  if (device != kPdfPrinterName)
    return PDERR_PRINTERNOTFOUND;
  // A block may name the printer and leave the output empty; it then gets the same default as a
  // caller with no block.
  if (output.empty())
    output = DefaultPdfOutput(nullptr);
  return 0;
}

// Gives the printer, and its DC when asked for, back to the caller; an error code, or 0.
DWORD ReturnPrinter(PRINTDLGW& pd, const std::wstring& output)
{
  // Both new objects are made before the caller's block is touched, so on failure hDevNames is
  // still the caller's own. A null here can also mean that the output path is too long.
  HGLOBAL names = CreateDevNames(kPdfPrinterName, output.c_str());
  if (!names)
    return CDERR_MEMALLOCFAILURE;
  // A request for an information context gets the same PDF device context as a request for a full
  // one.
  if (pd.Flags & (PD_RETURNDC | PD_RETURNIC)) {
    pd.hDC = CreatePdfDC(output.c_str());
    if (!pd.hDC) {
      GlobalFree(names);
      return PDERR_CREATEICFAILURE;
    }
  }
  // The old block is released and replaced; from here the caller owns the new block, and the DC if
  // one was made.
  if (pd.hDevNames)
    GlobalFree(pd.hDevNames);
  pd.hDevNames = names;
  return 0;
}

void ReturnChoices(PRINTDLGW& pd, const PrintDialog& d)
{
  // The old answers are cleared first, as a bit the user has switched off would otherwise survive
  // the OR below. The caller's other flags stay.
  pd.Flags &= ~static_cast<DWORD>(PD_PAGENUMS | PD_SELECTION | PD_COLLATE | PD_PRINTTOFILE);
  pd.Flags |= d.range | (d.collate ? PD_COLLATE : 0u) | (d.toFile ? PD_PRINTTOFILE : 0u);
  // For the other ranges the caller's page numbers stay as they were.
  if (d.range == PD_PAGENUMS) {
    pd.nFromPage = d.fromPage;
    pd.nToPage = d.toPage;
  }
  pd.nCopies = d.copies;
}

// Answers with the default printer and shows no dialog. Handles passed in are refused, so
// ReturnPrinter has no old block to free on this path.
BOOL ReturnDefault(PRINTDLGW& pd)
{
  if (pd.hDevNames || pd.hDevMode)
    return Fail(PDERR_RETDEFFAILURE);
  const DWORD error = ReturnPrinter(pd, DefaultPdfOutput(nullptr));
  return error ? Fail(error) : TRUE;
}

PrintDialog StartingChoices(PRINTDLGW& pd, std::wstring output)
{
  PrintDialog d;
  d.pd = &pd;
  d.output = std::move(output);
  // A range the caller asks for and forbids at once falls back to all pages, so the dialog never
  // opens with a disabled radio button chosen.
  d.range = (pd.Flags & PD_PAGENUMS) && !(pd.Flags & PD_NOPAGENUMS)     ? PD_PAGENUMS
            : (pd.Flags & PD_SELECTION) && !(pd.Flags & PD_NOSELECTION) ? PD_SELECTION
                                                                        : PD_ALLPAGES;
  d.fromPage = pd.nFromPage;
  d.toPage = pd.nToPage;
  // Clamped before the cast: 0 becomes 1, and anything above the maximum becomes the maximum, so
  // the dialog opens with a number that TakeCopies accepts.
  d.copies = static_cast<WORD>(pd.nCopies < 1                 ? 1
                               : pd.nCopies > kPrintMaxCopies ? kPrintMaxCopies
                                                              : pd.nCopies);
  d.collate = pd.Flags & PD_COLLATE;
  d.toFile = pd.Flags & PD_PRINTTOFILE;
  return d;
}

// The tests that need no dialog come first, so a bad request fails before a window appears.
BOOL Run(PRINTDLGW* pd)
{
  if (pd->Flags & PD_PRINTSETUP)
    return Fail(PDERR_SETUPFAILURE);
  if (pd->Flags & PD_RETURNDEFAULT)
    return ReturnDefault(*pd);
  // The limits matter only when pages can be chosen; equal limits, a document of one page, are
  // accepted.
  if (!(pd->Flags & PD_NOPAGENUMS) && pd->nMinPage > pd->nMaxPage)
    return Fail(PDERR_INITFAILURE);
  std::wstring output;
  if (const DWORD error = ChosenOutput(*pd, output))
    return Fail(error);
  PrintDialog d = StartingChoices(*pd, std::move(output));
  const INT_PTR r = DialogBoxFromTemplate(nullptr, BuildTemplate(), pd->hwndOwner, &PrintDialogProc,
                                          reinterpret_cast<LPARAM>(&d));
  if (r == -1)
    return Fail(CDERR_DIALOGFAILURE);
  // Cancel returns FALSE with the last error still 0 from PrintDlgW, which is how a caller tells
  // it from a failure.
  if (r != IDOK)
    return FALSE;
  // The printer goes back before the choices, since it is the step that can fail; on failure the
  // flags, pages and copies keep the caller's values.
  if (const DWORD error = ReturnPrinter(*pd, d.output))
    return Fail(error);
  ReturnChoices(*pd, d);
  return TRUE;
}

} // namespace platform::gui::printdlg

// A non-empty environment setting wins over the title and is used as the whole path. Otherwise the
// title becomes a file name in the temporary folder: "a/b:c" gives "a_b_c.pdf", and a null or
// empty title gives "Untitled.pdf".
std::wstring platform::gui::DefaultPdfOutput(const wchar_t* title)
{
  // Wide texts and paths meet in UTF-8: the wide forms of std::filesystem::path convert in the
  // plain locale, which takes no letter beyond ASCII ("Straße") and throws on one.
  if (const char* env = std::getenv("VELMORA_PRINT_PDF"); env && *env)
    return platform::PathFromUtf8(env);
  std::wstring name = title && *title ? title : L"Untitled";
  for (wchar_t& c : name)
    if (c == L'/' || c == L'\\' || c == L':')
      c = L'_'; // a title never chooses a folder
  std::error_code ec;
  const std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
  // With no usable temporary folder the file goes to /tmp.
  const std::filesystem::path file =
      (ec ? std::filesystem::path("/tmp") : temp) / platform::PathToUtf8(name + L".pdf");
  return platform::PathFromUtf8(file.string());
}

// Lays out the header and then the driver, device and output texts, each with its terminator. With
// a header of H characters, device "Ab" and output "/t.pdf", "pdf" starts at H, the device at H+4
// and the output at H+7, and the block is H+14 long. The caller owns the block; null means a text
// was too long or memory ran out.
HGLOBAL platform::gui::CreateDevNames(const wchar_t* device, const wchar_t* output)
{
  const std::wstring texts[3] = {printdlg::kPdfDriverName, device ? device : L"", output ? output : L""};
  size_t chars = sizeof(DEVNAMES) / sizeof(wchar_t);
  for (const std::wstring& text : texts) {
    // The limit also keeps the offsets within a WORD: three texts take at most 3 * 4096 = 12288
    // characters after the header.
    if (text.size() >= printdlg::kMaxDevNameChars)
      return nullptr;
    chars += text.size() + 1;
  }
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, chars * sizeof(wchar_t));
  auto* names = static_cast<DEVNAMES*>(GlobalLock(block));
  if (!names) {
    if (block)
      GlobalFree(block);
    return nullptr;
  }
  auto* base = reinterpret_cast<wchar_t*>(names);
  WORD* offsets[3] = {&names->wDriverOffset, &names->wDeviceOffset, &names->wOutputOffset};
  // Offsets count characters from the start of the block, not bytes, so the header size is divided
  // by the character size.
  size_t at = sizeof(DEVNAMES) / sizeof(wchar_t);
  for (int i = 0; i < 3; ++i) {
    *offsets[i] = static_cast<WORD>(at);
    std::wmemcpy(base + at, texts[i].c_str(), texts[i].size() + 1);
    at += texts[i].size() + 1;
  }
  names->wDefault = DN_DEFAULTPRN;
  GlobalUnlock(block);
  return block;
}

// The block comes from the caller, so its offsets are checked against its real size before a text
// is read. On false, device and output may already have been overwritten.
bool platform::gui::ReadDevNames(HGLOBAL devNames, std::wstring& device, std::wstring& output)
{
  const SIZE_T chars = devNames ? GlobalSize(devNames) / sizeof(wchar_t) : 0;
  const auto* names = static_cast<const DEVNAMES*>(devNames ? GlobalLock(devNames) : nullptr);
  if (!names)
    return false;
  if (chars < sizeof(DEVNAMES) / sizeof(wchar_t)) {
    GlobalUnlock(devNames);
    return false;
  }
  const auto* base = reinterpret_cast<const wchar_t*>(names);
  // A text is inside the block and ends there.
  auto text = [&](WORD offset, std::wstring& out) {
    // An offset into the header or past the end names no text.
    if (offset < sizeof(DEVNAMES) / sizeof(wchar_t) || offset >= chars)
      return false;
    const size_t n = wcsnlen(base + offset, chars - offset);
    out.assign(base + offset, n);
    // wcsnlen stops at the end of the block. With 20 characters and offset 12 it returns 8 when no
    // terminator follows, and 8 < 8 refuses the text.
    return n < chars - offset;
  };
  const bool ok = text(names->wDeviceOffset, device) && text(names->wOutputOffset, output);
  GlobalUnlock(devNames);
  return ok;
}

BOOL PrintDlgW(LPPRINTDLGW pd)
{
  // Cleared first, so that an error from an earlier call isn't taken for this one's.
  commdlg::SetError(0);
  // A larger size is accepted, and only the known fields are used.
  if (!pd || pd->lStructSize < sizeof(PRINTDLGW)) {
    commdlg::SetError(CDERR_STRUCTSIZE);
    return FALSE;
  }
  return printdlg::Run(pd);
}

/*
 * Answers automation calls through a tree of small objects, from the application down to a cell's
 * font, over one shared model in memory. CreateApplication makes the root; a get or a method on
 * one object makes the next, with a target derived from its own, so several objects may stand for
 * the same sheet. A call passes the check in Part::Member and then reaches its handler, which
 * edits the model directly; cell changes and format reads go through CellsPart. Files are read in
 * Open and written in Save, so edits stay in memory until a save.
 */
#include "platform/sheet/Spreadsheet.h"

#include "platform/base/Path.h"
#include "platform/com/Dispatch.h"
#include "platform/sheet/Workbook.h"

#include <cmath>
#include <filesystem>
#include <functional>
#include <mutex>
#include <system_error>

namespace platform::sheet {

namespace {

using platform::com::DispatchCall;

constexpr const wchar_t* kSource = L"Spreadsheet";
// Open enforces this limit against the books now in App::books, so closing one makes room for
// another.
constexpr std::size_t kMaxOpenBooks = 64;
constexpr std::uint32_t kNoFill = 0xFFFFFF; // what a cell without fill reports as its colour

// One open file. The WorkbookObjects, sheets and ranges made from it share this record, so a
// change through one is seen by the others.
struct Book {
  // The path as the caller of Open wrote it, not the resolved form; Save, Name and FullName use
  // this text.
  std::wstring path;
  Workbook content;
  bool open = true;
};

struct App {
  bool displayAlerts = true;
  std::vector<std::shared_ptr<Book>> books;

  // Taking the book off the list would not stop the objects that still share it; the cleared flag
  // does, because Target::Alive tests it before their next call. Content that was not saved goes
  // with the last of those references.
  void Close(const std::shared_ptr<Book>& book)
  {
    book->open = false;
    std::erase(books, book);
  }
};

// What a sheet-level object works on; its calls fail once the workbook is closed or the sheet
// deleted.
struct Target {
  // Shared ownership keeps the application state alive while any object made from it remains, even
  // after the client has released the application object itself.
  std::shared_ptr<App> app;
  std::shared_ptr<Book> book;
  std::shared_ptr<Sheet> sheet; // null above the sheets

  bool Alive(std::wstring* why) const
  {
    // The application and the workbooks collection have no book, so their calls pass this check
    // even after Quit.
    if (!book)
      return true;
    if (!book->open) {
      *why = L"The workbook has been closed.";
      return false;
    }
    // The sheet is tested after the book, so a closed workbook is the reason reported when both
    // hold.
    if (sheet && sheet->deleted) {
      *why = L"The sheet has been deleted.";
      return false;
    }
    return true;
  }
};

// Hands a new object to the caller, who then holds its only reference.
template <class T> HRESULT ReturnNew(DispatchCall& call, T* object)
{
  const HRESULT hr = call.ReturnObject(object);
  // Runs on failure as well: if the object could not be handed over, this drops the creating
  // reference and the object goes.
  object->Release();
  return hr;
}

// Selects the bool constructor of _variant_t, so clients receive VT_BOOL with the COM values -1
// and 0 and not an integer.
_variant_t Bool(bool value)
{
  return _variant_t(value);
}

// The objects of the workbook model: each checks its target before every call.
template <class Derived> class Part : public platform::com::AutomationObject<Derived> {
protected:
  explicit Part(Target target) : target_(std::move(target)) { this->Members().SetSource(kSource); }

  // Registers a handler behind the liveness check, so handlers may use target_.book and
  // target_.sheet without testing them again. A new member should be added through this and not
  // directly through Members(), or it would run on closed books and deleted sheets.
  void Member(const wchar_t* name, WORD kinds, UINT minArgs, UINT maxArgs,
              std::function<HRESULT(DispatchCall&)> handler)
  {
    this->Members().Add(name, kinds, minArgs, maxArgs,
                        [this, handler = std::move(handler)](DispatchCall& call) {
                          std::wstring why;
                          if (!target_.Alive(&why))
                            return call.Raise(E_FAIL, why);
                          return handler(call);
                        });
  }

  // Derived handlers read this copy of the pointers; the book and sheet behind them are shared,
  // not copied.
  Target target_;
};

constexpr WORD kGet = DISPATCH_PROPERTYGET;
constexpr WORD kGetPut = DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT;
constexpr WORD kMethod = DISPATCH_METHOD;
// Members that clients reach both as methods and as indexed properties.
constexpr WORD kMethodGet = DISPATCH_METHOD | DISPATCH_PROPERTYGET;

// ---- cells ------------------------------------------------------------------------------------

class CellsPart {
public:
  CellsPart(const Target& target, std::vector<Area> areas) : target_(target), areas_(std::move(areas)) {}

  std::uint64_t CellCount() const
  {
    // Overlapping areas count more than once: "A1:B2,B2" gives 4 + 1 = 5 although it covers four
    // cells. The sum is 64 bits wide because areas can span large parts of a sheet.
    std::uint64_t n = 0;
    for (const Area& a : areas_)
      n += a.CellCount();
    return n;
  }

  // Changes every cell of the areas; a cell left with no value and the default format goes.
  HRESULT Change(DispatchCall& call, const std::function<void(Cell&)>& change)
  {
    const std::uint64_t count = CellCount();
    std::map<std::pair<std::uint32_t, std::uint32_t>, Cell>& cells = target_.sheet->cells;
    std::uint64_t added = 0;
    // The size is tested before the loops so that an oversized range is refused without walking
    // its cells.
    if (count <= kMaxCells)
      for (const Area& a : areas_)
        for (std::uint32_t r = a.top; r <= a.bottom; ++r)
          for (std::uint32_t c = a.left; c <= a.right; ++c)
            added += cells.count({r, c}) ? 0 : 1;
    // Everything is checked before the first cell is touched, so a refused change leaves the sheet
    // as it was. The added count is an upper bound: it counts a missing cell once for each area
    // covering it, and also counts cells that the change would leave blank.
    if (count > kMaxCells || target_.book->content.CellCount() + added > kMaxCells)
      return call.Raise(E_OUTOFMEMORY, L"The range has more cells than a workbook may hold.");
    for (const Area& a : areas_)
      for (std::uint32_t r = a.top; r <= a.bottom; ++r)
        for (std::uint32_t c = a.left; c <= a.right; ++c) {
          // Creates a default cell where none is stored, so `change` can work on any position.
          // With overlapping areas it runs again on the same cell, so it should give the same
          // result when repeated, as storing a fixed value does.
          auto at = cells.try_emplace({r, c}).first;
          change(at->second);
          // Keeps the map sparse: clearing the value of an unformatted cell removes its entry, and
          // formatting a blank cell back to the default leaves nothing behind. This is what keeps
          // the cell limits tied to cells that hold something.
          if (at->second == Cell{})
            cells.erase(at);
        }
    return S_OK;
  }

  // The common value of `read` over the cells, or null when they differ.
  HRESULT Common(DispatchCall& call, const std::function<_variant_t(const Cell&)>& read)
  {
    if (CellCount() > kMaxCells)
      return call.Raise(E_OUTOFMEMORY, L"The range has more cells than a workbook may hold.");
    // Stands in for positions with no entry, so missing cells take part in the comparison with
    // default formats. A bold A1 beside an unstored B1 therefore reads as differing.
    const Cell blank;
    std::optional<_variant_t> first;
    for (const Area& a : areas_)
      for (std::uint32_t r = a.top; r <= a.bottom; ++r)
        for (std::uint32_t c = a.left; c <= a.right; ++c) {
          const auto found = target_.sheet->cells.find({r, c});
          _variant_t v = read(found == target_.sheet->cells.end() ? blank : found->second);
          if (!first) {
            first = v;
          } else if (*first != v) {
            // The first difference settles the answer, so the remaining cells are not read.
            // VT_NULL is the automation null, distinct from VT_EMPTY, which an empty cell's value
            // gives.
            VARIANT null;
            VariantInit(&null);
            null.vt = VT_NULL;
            return call.Return(null);
          }
        }
    // Safe to dereference as long as the areas hold at least one cell, which ParseAddress and the
    // Cells method ensure for the ranges they lead to.
    return call.Return(*first);
  }

  const std::vector<Area>& Areas() const { return areas_; }

private:
  Target target_;
  std::vector<Area> areas_;
};

class FontObject final : public Part<FontObject> {
public:
  // The areas are copied from the range, so the font keeps working on the same positions after the
  // client releases the range.
  FontObject(const Target& target, std::vector<Area> areas) : Part(target), cells_(target, std::move(areas))
  {
    Member(L"Bold", kGetPut, 0, 0, [this](DispatchCall& call) {
      if (!call.IsPut())
        return cells_.Common(call, [](const Cell& c) { return Bool(c.format.bold); });
      // The put value is converted before any cell is visited, so a value that does not convert
      // changes nothing.
      bool bold = false;
      HRESULT hr = call.ValueBoolean(&bold);
      return FAILED(hr) ? hr : cells_.Change(call, [bold](Cell& c) { c.format.bold = bold; });
    });
  }

private:
  CellsPart cells_;
};

class InteriorObject final : public Part<InteriorObject> {
public:
  InteriorObject(const Target& target, std::vector<Area> areas)
      : Part(target), cells_(target, std::move(areas))
  {
    Member(L"Color", kGetPut, 0, 0, [this](DispatchCall& call) {
      // A cell without fill and one filled with 16777215 read alike here, so a mix of the two
      // gives 16777215 and not null. The colour goes out as a double.
      if (!call.IsPut())
        return cells_.Common(
            call, [](const Cell& c) { return _variant_t(double(c.format.interior.value_or(kNoFill))); });
      double colour = 0;
      HRESULT hr = call.ValueNumber(&colour);
      if (FAILED(hr))
        return hr;
      // Written as a negated range test so that NaN, for which both comparisons are false, is
      // refused too. The range must come first, because casting a double outside the range of
      // uint32_t is undefined. A value of 255.5 passes the range but casts to 255, which differs,
      // and is refused.
      if (!(colour >= 0 && colour <= 0xFFFFFF) ||
          colour != static_cast<double>(static_cast<std::uint32_t>(colour)))
        return call.Raise(E_INVALIDARG, L"A colour is a whole number from 0 to 16777215.");
      const auto rgb = static_cast<std::uint32_t>(colour);
      return cells_.Change(call, [rgb](Cell& c) { c.format.interior = rgb; });
    });
  }

private:
  CellsPart cells_;
};

// The reverse of CellValueOf for reading. Error cells go out as their text, so a client sees a
// string and not a VT_ERROR variant.
_variant_t ValueVariant(const CellValue& v)
{
  switch (v.kind) {
  case ValueKind::Text:
  case ValueKind::Error:
    return _variant_t(v.text.c_str());
  case ValueKind::Number:
    return _variant_t(v.number);
  case ValueKind::Date:
    // The explicit type matters: without it the same double would go out as a plain number and the
    // client would lose the date.
    return _variant_t(v.number, VT_DATE);
  case ValueKind::Boolean:
    return Bool(v.number != 0);
  case ValueKind::Empty:
    break;
  }
  return _variant_t();
}

// The cell value a written variant gives; DISP_E_TYPEMISMATCH for one that has none.
HRESULT CellValueOf(DispatchCall& call, CellValue* out)
{
  const VARIANT& v = call.Value();
  *out = CellValue{};
  switch (v.vt) {
  // Writing empty or null leaves the default value set above, which clears the cell's value while
  // Change keeps its format.
  case VT_EMPTY:
  case VT_NULL:
    return S_OK;
  case VT_BSTR: {
    std::wstring text(platform::com::BstrView(v.bstrVal));
    // The length is checked before the number test, so an overlong run of digits is refused as
    // well.
    if (text.size() > kMaxTextLength)
      return call.Raise(E_INVALIDARG, L"A cell holds at most 32767 characters.");
    if (text.empty())
      return S_OK;
    // Text that reads as a number loses its spelling: " 007 " is stored as the number 7. Text such
    // as "=A1" does not parse and stays text.
    if (NumberFromText(text, &out->number)) {
      out->kind = ValueKind::Number;
    } else {
      out->kind = ValueKind::Text;
      out->text = std::move(text);
    }
    return S_OK;
  }
  case VT_BOOL:
    out->kind = ValueKind::Boolean;
    // Booleans share the number field as 1 or 0; ValueVariant turns them back by testing for
    // nonzero.
    out->number = v.boolVal != VARIANT_FALSE ? 1 : 0;
    return S_OK;
  case VT_DATE: {
    // Tested here because a VT_DATE is a double and could hold values outside the range a workbook
    // keeps.
    if (!IsWorkbookDate(v.date))
      return call.Raise(E_INVALIDARG, L"A workbook holds dates from 1899-12-31 to 9999-12-31 only.");
    out->kind = ValueKind::Date;
    out->number = v.date;
    return S_OK;
  }
  case VT_DISPATCH:
  case VT_UNKNOWN:
  case VT_ERROR:
    return DISP_E_TYPEMISMATCH;
  default: {
    // An array carries VT_ARRAY added to its element type, so an array of strings does not match
    // the VT_BSTR case above and has to be caught here.
    if (v.vt & VT_ARRAY)
      return DISP_E_TYPEMISMATCH;
    HRESULT hr = call.ValueNumber(&out->number);
    if (FAILED(hr))
      return hr;
    // NaN and infinities can arrive as ordinary VT_R8 values, so a successful conversion is not
    // enough.
    if (!std::isfinite(out->number))
      return call.Raise(E_INVALIDARG, L"A cell holds finite numbers only.");
    out->kind = ValueKind::Number;
    return S_OK;
  }
  }
}

class RangeObject final : public Part<RangeObject> {
public:
  // The areas are fixed at creation, so the object refers to positions and not to cells: it may
  // cover blanks, and it sees whatever is stored there at the time of each call.
  RangeObject(const Target& target, std::vector<Area> areas) : Part(target), cells_(target, std::move(areas))
  {
    // The optional argument (the form of the value) changes nothing here.
    Member(L"Value", kGetPut, 0, 1, [this](DispatchCall& call) { return Value(call); });
    Member(L"NumberFormat", kGetPut, 0, 0, [this](DispatchCall& call) {
      if (!call.IsPut())
        return cells_.Common(call, [](const Cell& c) {
          // The default format is stored as an empty string and read back as "General".
          return _variant_t(c.format.numberFormat.empty() ? L"General" : c.format.numberFormat.c_str());
        });
      std::wstring format;
      HRESULT hr = call.ValueText(&format);
      if (FAILED(hr))
        return hr;
      if (format.size() > 255)
        return call.Raise(E_INVALIDARG, L"A number format has at most 255 characters.");
      // Stored as empty so that the cell can equal a default Cell again and be dropped by Change.
      if (format == L"General")
        format.clear();
      return cells_.Change(call, [&format](Cell& c) { c.format.numberFormat = format; });
    });
    Member(L"HorizontalAlignment", kGetPut, 0, 0, [this](DispatchCall& call) {
      // The enum values are the client's own constants, so reading is a plain cast; writing has to
      // go through AlignFromConstant because a client may pass any integer.
      if (!call.IsPut())
        return cells_.Common(call,
                             [](const Cell& c) { return _variant_t(static_cast<int>(c.format.align)); });
      LONG constant = 0;
      Align align = Align::General;
      HRESULT hr = call.ValueInteger(&constant);
      if (FAILED(hr))
        return hr;
      if (!AlignFromConstant(constant, &align))
        return call.Raise(E_INVALIDARG, L"That is not a horizontal alignment.");
      return cells_.Change(call, [align](Cell& c) { c.format.align = align; });
    });
    Member(L"Font", kGet, 0, 0,
           [this](DispatchCall& call) { return ReturnNew(call, new FontObject(target_, cells_.Areas())); });
    Member(L"Interior", kGet, 0, 0, [this](DispatchCall& call) {
      return ReturnNew(call, new InteriorObject(target_, cells_.Areas()));
    });
    Member(L"Row", kGet, 0, 0, [this](DispatchCall& call) {
      // Takes the first area as it was given, not the topmost one: for "C5,A1" the row is 5 and
      // the column 3.
      return call.Return(_variant_t(static_cast<int>(cells_.Areas()[0].top)));
    });
    Member(L"Column", kGet, 0, 0, [this](DispatchCall& call) {
      return call.Return(_variant_t(static_cast<int>(cells_.Areas()[0].left)));
    });
    Member(L"Count", kGet, 0, 0, [this](DispatchCall& call) {
      // Sent as a double because the 64-bit count may exceed what an int holds.
      return call.Return(_variant_t(static_cast<double>(cells_.CellCount())));
    });
    // Always the absolute form; the arguments that choose another are not offered.
    Member(L"Address", kGet, 0, 0, [this](DispatchCall& call) {
      std::wstring text;
      // Areas are joined by commas in their given order, for example "$A$1:$B$2,$D$4", a form that
      // ParseAddress reads back.
      for (const Area& a : cells_.Areas())
        text += (text.empty() ? L"" : L",") + AreaAddress(a);
      return call.Return(_variant_t(text.c_str()));
    });
  }

private:
  HRESULT Value(DispatchCall& call)
  {
    if (!call.IsPut()) {
      // The count must be exactly one, so the same cell named twice, as in "A1,A1", is refused as
      // well.
      if (cells_.CellCount() != 1)
        return call.Raise(E_NOTIMPL, L"The values of several cells are not read at once; read each cell.");
      const Area& a = cells_.Areas()[0];
      const auto found = target_.sheet->cells.find({a.top, a.left});
      // A cell with no entry reads as VT_EMPTY, the same as a stored cell that has formatting but
      // no value.
      return call.Return(found == target_.sheet->cells.end() ? _variant_t()
                                                             : ValueVariant(found->second.value));
    }
    CellValue value;
    HRESULT hr = CellValueOf(call, &value);
    // A refused value returns before Change runs, so a failed write leaves the whole range
    // untouched.
    if (hr != S_OK)
      return hr;
    return cells_.Change(call, [&value](Cell& c) { c.value = value; });
  }

  CellsPart cells_;
};

// ---- sheets -----------------------------------------------------------------------------------

class PageSetupObject final : public Part<PageSetupObject> {
public:
  explicit PageSetupObject(const Target& target) : Part(target)
  {
    Member(L"PrintArea", kGetPut, 0, 0, [this](DispatchCall& call) {
      Sheet& sheet = *target_.sheet;
      // The temporary string from AreaAddress lives to the end of this statement, long enough for
      // _variant_t to copy its characters. With no print area set, the client gets an empty
      // string.
      if (!call.IsPut())
        return call.Return(_variant_t(sheet.printArea ? AreaAddress(*sheet.printArea).c_str() : L""));
      // An empty text or false clears the print area.
      const VARIANT& v = call.Value();
      // False has to be caught before ValueText, which would treat the variant as a value to be
      // turned into text.
      if (v.vt == VT_BOOL && v.boolVal == VARIANT_FALSE) {
        sheet.printArea.reset();
        return S_OK;
      }
      std::wstring text;
      HRESULT hr = call.ValueText(&text);
      if (FAILED(hr))
        return hr;
      if (text.empty()) {
        sheet.printArea.reset();
        return S_OK;
      }
      std::vector<Area> areas;
      // Parsing goes into a local list, so a bad address leaves the earlier print area in place.
      if (!ParseAddress(text, &areas) || areas.size() != 1)
        return call.Raise(E_INVALIDARG, L"The print area \"" + text + L"\" is not one range of cells.");
      sheet.printArea = areas[0];
      return S_OK;
    });
  }
};

class WorksheetObject final : public Part<WorksheetObject> {
public:
  explicit WorksheetObject(const Target& target) : Part(target)
  {
    Member(L"Name", kGetPut, 0, 0, [this](DispatchCall& call) {
      if (!call.IsPut())
        return call.Return(_variant_t(target_.sheet->name.c_str()));
      std::wstring name, why;
      HRESULT hr = call.ValueText(&name);
      if (FAILED(hr))
        return hr;
      // Passing this sheet as `self` lets it keep its own name or change just the case of its
      // letters, while another sheet's name is refused.
      if (!CheckSheetName(target_.book->content, name, target_.sheet.get(), &why))
        return call.Raise(E_INVALIDARG, L"The sheet cannot be named \"" + name + L"\": " + why);
      target_.sheet->name = name;
      return S_OK;
    });
    Member(L"Index", kGet, 0, 0, [this](DispatchCall& call) {
      // Worked out on each call, since copying and deleting move sheets about. The first sheet has
      // IndexOf 0 and reports 1.
      return call.Return(_variant_t(target_.book->content.IndexOf(target_.sheet.get()) + 1));
    });
    Member(L"Copy", kMethod, 0, 2, [this](DispatchCall& call) { return Copy(call); });
    Member(L"Delete", kMethod, 0, 0, [this](DispatchCall& call) {
      Workbook& book = target_.book->content;
      if (book.sheets.size() == 1)
        return call.Raise(E_FAIL, L"A workbook must keep at least one sheet.");
      book.sheets.erase(book.sheets.begin() + book.IndexOf(target_.sheet.get()));
      // target_ still holds the sheet after the erase, so the flag can be set. Ranges and fonts
      // made earlier share the same Sheet, and the flag makes their later calls fail.
      target_.sheet->deleted = true;
      return call.Return(Bool(true));
    });
    Member(L"Range", kMethodGet, 1, 2, [this](DispatchCall& call) { return Range(call); });
    Member(L"Cells", kMethodGet, 2, 2, [this](DispatchCall& call) {
      LONG row = 0, column = 0;
      HRESULT hr = call.Integer(0, &row);
      if (SUCCEEDED(hr))
        hr = call.Integer(1, &column);
      if (FAILED(hr))
        return hr;
      // Checked while the numbers are still signed; a negative row cast to an unsigned type would
      // become a huge one.
      if (row < 1 || row > static_cast<LONG>(kMaxRow) || column < 1 || column > static_cast<LONG>(kMaxColumn))
        return call.Raise(E_INVALIDARG, L"The cell is outside the sheet.");
      const auto r = static_cast<std::uint32_t>(row), c = static_cast<std::uint32_t>(column);
      return ReturnNew(call, new RangeObject(target_, {Area{r, c, r, c}}));
    });
    Member(L"PageSetup", kGet, 0, 0,
           [this](DispatchCall& call) { return ReturnNew(call, new PageSetupObject(target_)); });
  }

  const Target& GetTarget() const { return target_; }

private:
  // The sheet object an argument names, when it is a live sheet of this workbook.
  WorksheetObject* SheetArgument(const VARIANT& v) const
  {
    if (v.vt != VT_DISPATCH || !v.pdispVal)
      return nullptr;
    auto* other = dynamic_cast<WorksheetObject*>(v.pdispVal);
    std::wstring why;
    if (!other || other->target_.book != target_.book || !other->target_.Alive(&why))
      return nullptr;
    return other;
  }

  HRESULT Copy(DispatchCall& call)
  {
    Workbook& book = target_.book->content;
    const bool before = call.Has(0), after = call.Has(1);
    // True both when neither argument is given and when both are, so one test refuses the two
    // cases.
    if (before == after)
      return call.Raise(E_INVALIDARG, L"A copy goes either before or after one sheet of this workbook.");
    WorksheetObject* place = SheetArgument(call.Arg(before ? 0 : 1));
    if (!place)
      return call.Raise(E_INVALIDARG, L"A copy goes before or after a sheet of this same workbook.");
    if (book.sheets.size() >= kMaxSheets)
      return call.Raise(E_OUTOFMEMORY, L"The workbook has as many sheets as it may hold.");
    if (book.CellCount() + target_.sheet->cells.size() > kMaxCells)
      return call.Raise(E_OUTOFMEMORY, L"The copy would hold more cells than a workbook may.");
    // A copy of the whole Sheet, so cells and print area are duplicated and later edits on either
    // side stay apart.
    auto copy = std::make_shared<Sheet>(*target_.sheet);
    // Named before it is inserted; otherwise the search for a free name would meet the copy under
    // its source's name.
    copy->name = CopyName(book, target_.sheet->name);
    // With sheets A, B and C, a copy before B goes to position 1 and a copy after B to position 2.
    // The place is known to be a live sheet of this book, so IndexOf finds it.
    const int at = book.IndexOf(place->target_.sheet.get()) + (after ? 1 : 0);
    book.sheets.insert(book.sheets.begin() + at, std::move(copy));
    return S_OK;
  }

  HRESULT Range(DispatchCall& call)
  {
    std::vector<Area> all;
    for (UINT i = 0; i < call.Count(); ++i) {
      std::wstring address;
      HRESULT hr = call.Text(i, &address);
      if (FAILED(hr))
        return hr;
      std::vector<Area> areas;
      if (!ParseAddress(address, &areas))
        return call.Raise(E_INVALIDARG, L"\"" + address + L"\" is not a cell address.");
      all.insert(all.end(), areas.begin(), areas.end());
    }
    // Each argument may itself be a range: "D4" with "B7:C9" spans rows 4 to 9 and columns 2 to 4,
    // giving B4:D9.
    if (call.Count() == 2) {
      // Two corners: the rectangle spanning both.
      Area span = all[0];
      for (const Area& a : all)
        span = Area{std::min(span.top, a.top), std::min(span.left, a.left), std::max(span.bottom, a.bottom),
                    std::max(span.right, a.right)};
      all = {span};
    }
    return ReturnNew(call, new RangeObject(target_, std::move(all)));
  }
};

class WorksheetsObject final : public Part<WorksheetsObject> {
public:
  explicit WorksheetsObject(const Target& target) : Part(target)
  {
    Member(L"Item", kMethodGet, 1, 1, [this](DispatchCall& call) {
      const Workbook& book = target_.book->content;
      std::shared_ptr<Sheet> sheet;
      // The variant's type decides, not its content: the string "2" looks for a sheet named 2,
      // while the number 2 takes the second sheet.
      if (call.Arg(0).vt == VT_BSTR) {
        sheet = book.Find(platform::com::BstrView(call.Arg(0).bstrVal));
      } else {
        LONG index = 0;
        HRESULT hr = call.Integer(0, &index);
        if (FAILED(hr))
          return hr;
        // The test for at least 1 comes first, so a negative index is not cast to a large size_t.
        // A failed test leaves `sheet` null, which is reported below.
        if (index >= 1 && static_cast<std::size_t>(index) <= book.sheets.size())
          sheet = book.sheets[static_cast<std::size_t>(index - 1)];
      }
      if (!sheet)
        return call.Raise(DISP_E_BADINDEX, L"Subscript out of range: there is no such sheet.");
      return ReturnNew(call, new WorksheetObject(Target{target_.app, target_.book, sheet}));
    });
    Member(L"Count", kGet, 0, 0, [this](DispatchCall& call) {
      return call.Return(_variant_t(static_cast<int>(target_.book->content.sheets.size())));
    });
  }
};

// ---- workbooks and the application ------------------------------------------------------------

class WorkbookObject final : public Part<WorkbookObject> {
public:
  explicit WorkbookObject(const Target& target) : Part(target)
  {
    // Both names give the same collection through one handler; the strings are literals, so the
    // pointers stay valid.
    for (const wchar_t* name : {L"Worksheets", L"Sheets"})
      Member(name, kGet, 0, 0,
             [this](DispatchCall& call) { return ReturnNew(call, new WorksheetsObject(target_)); });
    Member(L"Save", kMethod, 0, 0, [this](DispatchCall& call) { return Save(call); });
    // Close(SaveChanges, Filename, RouteWorkbook): saved only when asked to.
    Member(L"Close", kMethod, 0, 3, [this](DispatchCall& call) {
      bool save = false;
      if (call.Has(0)) {
        HRESULT hr = call.Boolean(0, &save);
        if (FAILED(hr))
          return hr;
      }
      // Refused before anything is saved or closed, so the workbook remains usable after the
      // error.
      if (call.Has(1))
        return call.Raise(E_NOTIMPL, L"A workbook is saved under its own name only.");
      if (save) {
        HRESULT hr = Save(call);
        // A failed save returns before the close, so the edits are still there and the client can
        // try again.
        if (hr != S_OK)
          return hr;
      }
      target_.app->Close(target_.book);
      return S_OK;
    });
    Member(L"Name", kGet, 0, 0, [this](DispatchCall& call) {
      const std::wstring& path = target_.book->path;
      const std::size_t slash = path.find_last_of(L"\\/");
      // Adding 1 skips the separator: "C:\Reports\May.xml" gives "May.xml", and a path with no
      // separator is returned whole.
      return call.Return(_variant_t(path.substr(slash == std::wstring::npos ? 0 : slash + 1).c_str()));
    });
    Member(L"FullName", kGet, 0, 0,
           [this](DispatchCall& call) { return call.Return(_variant_t(target_.book->path.c_str())); });
  }

private:
  HRESULT Save(DispatchCall& call)
  {
    std::wstring error;
    if (!SaveWorkbook(target_.book->content, target_.book->path, &error))
      return call.Raise(STG_E_WRITEFAULT, error);
    return S_OK;
  }
};

// Gives different spellings of one file the same key, so that "a/../b.xml" and "b.xml" match. The
// overload with an error code does not report file system errors by throwing; when it fails, the
// mapped path itself is the key.
std::wstring FileKey(const std::wstring& path)
{
  std::error_code ec;
  const std::filesystem::path mapped = platform::MapPath(path);
  const std::filesystem::path canonical = std::filesystem::weakly_canonical(mapped, ec);
  // Back through UTF-8: the wide form of std::filesystem::path throws on a letter beyond ASCII.
  return platform::PathFromUtf8((ec ? mapped : canonical).string());
}

class WorkbooksObject final : public Part<WorkbooksObject> {
public:
  explicit WorkbooksObject(const Target& target) : Part(target)
  {
    // Open(Filename, UpdateLinks, ReadOnly, ...): the arguments after the name change nothing.
    Member(L"Open", kMethod, 1, 15, [this](DispatchCall& call) { return Open(call); });
    Member(L"Count", kGet, 0, 0, [this](DispatchCall& call) {
      return call.Return(_variant_t(static_cast<int>(target_.app->books.size())));
    });
    Member(L"Item", kMethodGet, 1, 1, [this](DispatchCall& call) {
      const auto& books = target_.app->books;
      std::shared_ptr<Book> book;
      if (call.Arg(0).vt == VT_BSTR) {
        const std::wstring_view name = platform::com::BstrView(call.Arg(0).bstrVal);
        // The loop runs to the end, so when books from different folders share a file name the one
        // opened last is returned.
        for (const auto& b : books) {
          const std::size_t slash = b->path.find_last_of(L"\\/");
          if (platform::com::EqualsNoCase(b->path.substr(slash == std::wstring::npos ? 0 : slash + 1), name))
            book = b;
        }
      } else {
        LONG index = 0;
        HRESULT hr = call.Integer(0, &index);
        if (FAILED(hr))
          return hr;
        if (index >= 1 && static_cast<std::size_t>(index) <= books.size())
          book = books[static_cast<std::size_t>(index - 1)];
      }
      if (!book)
        return call.Raise(DISP_E_BADINDEX, L"Subscript out of range: there is no such workbook.");
      return ReturnNew(call, new WorkbookObject(Target{target_.app, book, nullptr}));
    });
    // Closes every workbook, unsaved changes dropped.
    Member(L"Close", kMethod, 0, 0, [this](DispatchCall&) {
      while (!target_.app->books.empty())
        target_.app->Close(target_.app->books.front());
      return S_OK;
    });
  }

private:
  HRESULT Open(DispatchCall& call)
  {
    std::wstring path;
    HRESULT hr = call.Text(0, &path);
    if (FAILED(hr))
      return hr;
    App& app = *target_.app;
    const std::wstring key = FileKey(path);
    // Opening a file that is already open gives a new object on the same Book, unsaved edits
    // included. This comes before the limit test, so it works even with 64 books open.
    for (const auto& b : app.books)
      if (FileKey(b->path) == key)
        return ReturnNew(call, new WorkbookObject(Target{target_.app, b, nullptr}));
    if (app.books.size() >= kMaxOpenBooks)
      return call.Raise(E_OUTOFMEMORY, L"As many workbooks are open as may be.");
    std::error_code ec;
    // The error code overload returns false when the file cannot be examined, so that case is
    // reported as not found too.
    if (!std::filesystem::is_regular_file(platform::MapPath(path), ec))
      return call.Raise(STG_E_FILENOTFOUND, L"'" + path + L"' could not be found.");
    auto book = std::make_shared<Book>();
    book->path = path;
    std::wstring error;
    if (!ReadWorkbook(path, &book->content, &error))
      return call.Raise(E_FAIL, error);
    // Added to the list after a successful read, so a file that fails to load leaves no
    // half-filled book behind and takes up no place.
    app.books.push_back(book);
    return ReturnNew(call, new WorkbookObject(Target{target_.app, book, nullptr}));
  }
};

class ApplicationObject final : public Part<ApplicationObject> {
public:
  ApplicationObject() : Part(Target{std::make_shared<App>(), nullptr, nullptr})
  {
    Member(L"Workbooks", kGet, 0, 0,
           [this](DispatchCall& call) { return ReturnNew(call, new WorkbooksObject(target_)); });
    // Alerts are never shown; the setting is kept to be read back.
    Member(L"DisplayAlerts", kGetPut, 0, 0, [this](DispatchCall& call) {
      if (!call.IsPut())
        return call.Return(Bool(target_.app->displayAlerts));
      // Converts straight into the shared state, so each application-level object sees the same
      // setting.
      return call.ValueBoolean(&target_.app->displayAlerts);
    });
    // Ends the program: every workbook closes, unsaved changes dropped.
    Member(L"Quit", kMethod, 0, 0, [this](DispatchCall&) {
      while (!target_.app->books.empty())
        target_.app->Close(target_.app->books.front());
      return S_OK;
    });
  }
};

// The object starts with a creating reference and QueryInterface adds the caller's own. Releasing
// the first leaves the caller as sole owner, or destroys the object when the interface is not
// supported.
HRESULT CreateApplication(REFIID iid, void** object)
{
  auto* app = new ApplicationObject;
  const HRESULT hr = app->QueryInterface(iid, object);
  app->Release();
  return hr;
}

} // namespace

bool RegisterClasses()
{
  // Initialisers in several source files may call this before main in no fixed order, so the flag
  // sits inside the function, where it is ready at the first call.
  static std::once_flag once;
  std::call_once(once, [] {
    platform::com::RegisterClass(CLSID_SpreadsheetApplication, &CreateApplication, {kApplicationProgId});
  });
  return true;
}

namespace {
// The result is of no interest; initialising the constant is what makes the call run at load time.
const bool kRegisteredAtLoad = RegisterClasses();
} // namespace

} // namespace platform::sheet

#include "platform/com/Bstr.h"

#include "platform/base/CodePage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <memory>
#include <new>

namespace {

// Storage: a UINT character count, then the characters and a terminator.
struct BstrHeader {
  UINT length;
  UINT reserved;
};

BSTR AllocRaw(UINT length)
{
  std::size_t bytes = sizeof(BstrHeader) + (static_cast<std::size_t>(length) + 1) * sizeof(wchar_t);
  auto* header = static_cast<BstrHeader*>(std::calloc(1, bytes));
  if (!header)
    return nullptr;
  header->length = length;
  return reinterpret_cast<BSTR>(header + 1);
}

BstrHeader* HeaderOf(BSTR b)
{
  return reinterpret_cast<BstrHeader*>(b) - 1;
}

} // namespace

BSTR SysAllocString(const wchar_t* text)
{
  if (!text)
    return nullptr;
  return SysAllocStringLen(text, static_cast<UINT>(std::wcslen(text)));
}

BSTR SysAllocStringLen(const wchar_t* text, UINT length)
{
  BSTR b = AllocRaw(length);
  if (b && text)
    std::wmemcpy(b, text, length);
  return b;
}

BSTR SysAllocStringByteLen(const char* text, UINT bytes)
{
  UINT chars = (bytes + sizeof(wchar_t) - 1) / sizeof(wchar_t);
  BSTR b = AllocRaw(chars);
  if (!b)
    return nullptr;
  if (text)
    std::memcpy(b, text, bytes);
  HeaderOf(b)->reserved = bytes;
  return b;
}

void SysFreeString(BSTR text)
{
  if (text)
    std::free(HeaderOf(text));
}

INT SysReAllocString(BSTR* target, const wchar_t* text)
{
  if (!target)
    return FALSE;
  BSTR fresh = SysAllocString(text);
  if (text && !fresh)
    return FALSE;
  SysFreeString(*target);
  *target = fresh;
  return TRUE;
}

INT SysReAllocStringLen(BSTR* target, const wchar_t* text, UINT length)
{
  if (!target)
    return FALSE;
  BSTR fresh = SysAllocStringLen(text, length);
  if (!fresh)
    return FALSE;
  SysFreeString(*target);
  *target = fresh;
  return TRUE;
}

UINT SysStringLen(BSTR text)
{
  return text ? HeaderOf(text)->length : 0;
}

UINT SysStringByteLen(BSTR text)
{
  if (!text)
    return 0;
  const BstrHeader* h = HeaderOf(text);
  return h->reserved ? h->reserved : h->length * static_cast<UINT>(sizeof(wchar_t));
}

namespace platform::com {

// Each byte of an invalid or truncated sequence becomes its own U+FFFD (platform::FromUtf8
// folds a truncated sequence into one); callers see this count, so the decoder stays local.
std::wstring WideFromUtf8(std::string_view s)
{
  static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  std::wstring out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    bool ok = extra >= 0 && i + static_cast<std::size_t>(extra) < s.size();
    char32_t cp = ok ? static_cast<char32_t>(c & (extra == 0 ? 0x7F : (0x3F >> extra))) : 0;
    for (int k = 1; ok && k <= extra; ++k) {
      auto cc = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      ok = (cc & 0xC0) == 0x80;
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (ok && (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)))
      ok = false;
    if (!ok) {
      out.push_back(L'\xFFFD');
      ++i;
      continue;
    }
    out.push_back(static_cast<wchar_t>(cp));
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

// A surrogate pair met in the wide text is joined into one character, as everywhere else.
std::string Utf8FromWide(std::wstring_view w)
{
  return platform::ToUtf8(w.data(), w.size());
}

BSTR AllocBstr(std::wstring_view text)
{
  BSTR b = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  if (!b)
    throw std::bad_alloc();
  return b;
}

bool EqualsNoCase(std::wstring_view a, std::wstring_view b)
{
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i])))
      return false;
  return true;
}

} // namespace platform::com

using platform::com::AllocBstr;
using platform::com::BstrView;

// ---- _bstr_t ----

_bstr_t::Data::~Data()
{
  SysFreeString(wide);
}

_bstr_t::_bstr_t(const char* text)
{
  if (text) {
    data_ = std::make_shared<Data>();
    data_->wide = AllocBstr(platform::com::WideFromUtf8(text));
  }
}

_bstr_t::_bstr_t(const wchar_t* text)
{
  if (text) {
    data_ = std::make_shared<Data>();
    data_->wide = AllocBstr(text);
  }
}

_bstr_t::_bstr_t(std::wstring_view text)
{
  data_ = std::make_shared<Data>();
  data_->wide = AllocBstr(text);
}

_bstr_t::_bstr_t(BSTR text, bool copy)
{
  if (copy && !text)
    return;
  data_ = std::make_shared<Data>();
  data_->wide = copy ? AllocBstr(BstrView(text)) : text;
}

_bstr_t& _bstr_t::operator=(const char* text)
{
  return *this = _bstr_t(text);
}
_bstr_t& _bstr_t::operator=(const wchar_t* text)
{
  return *this = _bstr_t(text);
}

_bstr_t& _bstr_t::operator+=(const _bstr_t& other)
{
  std::wstring joined(view());
  joined.append(other.view());
  return *this = _bstr_t(std::wstring_view(joined));
}

_bstr_t _bstr_t::operator+(const _bstr_t& other) const
{
  _bstr_t result(*this);
  result += other;
  return result;
}

_bstr_t operator+(const wchar_t* a, const _bstr_t& b)
{
  return _bstr_t(a) + b;
}
_bstr_t operator+(const char* a, const _bstr_t& b)
{
  return _bstr_t(a) + b;
}

_bstr_t::operator const char*() const
{
  if (!data_ || !data_->wide)
    return nullptr;
  if (!data_->narrow)
    data_->narrow = std::make_unique<std::string>(platform::com::Utf8FromWide(view()));
  return data_->narrow->c_str();
}

_bstr_t::operator char*() const
{
  return const_cast<char*>(static_cast<const char*>(*this));
}

UINT _bstr_t::length() const noexcept
{
  return data_ ? SysStringLen(data_->wide) : 0;
}

std::wstring_view _bstr_t::view() const noexcept
{
  return data_ ? BstrView(data_->wide) : std::wstring_view();
}

BSTR _bstr_t::copy(bool copy) const
{
  if (!data_ || !data_->wide)
    return nullptr;
  return copy ? AllocBstr(view()) : data_->wide;
}

void _bstr_t::Assign(BSTR text)
{
  *this = _bstr_t(text, true);
}

void _bstr_t::Attach(BSTR text)
{
  *this = _bstr_t(text, false);
}

BSTR _bstr_t::Detach()
{
  if (!data_)
    return nullptr;
  BSTR result;
  if (data_.use_count() == 1) {
    result = data_->wide;
    data_->wide = nullptr;
  } else {
    result = copy(true);
  }
  data_.reset();
  return result;
}

_bstr_t::Data& _bstr_t::Unique()
{
  if (!data_) {
    data_ = std::make_shared<Data>();
  } else if (data_.use_count() > 1) {
    auto fresh = std::make_shared<Data>();
    fresh->wide = data_->wide ? AllocBstr(view()) : nullptr;
    data_ = fresh;
  }
  data_->narrow.reset();
  return *data_;
}

BSTR& _bstr_t::GetBSTR()
{
  Data& d = Unique();
  if (!d.wide)
    d.wide = AllocBstr(std::wstring_view());
  return d.wide;
}

BSTR* _bstr_t::GetAddress()
{
  Data& d = Unique();
  SysFreeString(d.wide);
  d.wide = nullptr;
  return &d.wide;
}

int _bstr_t::Compare(const _bstr_t& other) const noexcept
{
  // A null string equals an empty one, as BSTR semantics have it.
  return view().compare(other.view());
}

// ---- CComBSTR ----

CComBSTR::CComBSTR(int length) : m_str(SysAllocStringLen(nullptr, static_cast<UINT>(std::max(length, 0)))) {}

CComBSTR::CComBSTR(int length, const wchar_t* text)
    : m_str(SysAllocStringLen(text, static_cast<UINT>(std::max(length, 0))))
{
}

CComBSTR::CComBSTR(int length, const char* text)
{
  std::wstring w =
      platform::com::WideFromUtf8(std::string_view(text ? text : "", text ? std::max(length, 0) : 0));
  m_str = AllocBstr(w);
}

CComBSTR::CComBSTR(const wchar_t* text) : m_str(SysAllocString(text)) {}

CComBSTR::CComBSTR(const char* text)
{
  if (text)
    m_str = AllocBstr(platform::com::WideFromUtf8(text));
}

CComBSTR::CComBSTR(std::wstring_view text) : m_str(AllocBstr(text)) {}

CComBSTR::CComBSTR(REFGUID guid) : m_str(AllocBstr(platform::com::GuidToString(guid))) {}

CComBSTR::CComBSTR(const CComBSTR& other) : m_str(other.Copy()) {}

CComBSTR::CComBSTR(CComBSTR&& other) noexcept : m_str(other.m_str)
{
  other.m_str = nullptr;
}

CComBSTR::~CComBSTR()
{
  SysFreeString(m_str);
}

CComBSTR& CComBSTR::operator=(const CComBSTR& other)
{
  if (std::addressof(*this) != std::addressof(other)) {
    BSTR fresh = other.Copy();
    SysFreeString(m_str);
    m_str = fresh;
  }
  return *this;
}

CComBSTR& CComBSTR::operator=(CComBSTR&& other) noexcept
{
  if (std::addressof(*this) != std::addressof(other)) {
    SysFreeString(m_str);
    m_str = other.m_str;
    other.m_str = nullptr;
  }
  return *this;
}

CComBSTR& CComBSTR::operator=(const wchar_t* text)
{
  if (text != m_str) {
    BSTR fresh = SysAllocString(text);
    SysFreeString(m_str);
    m_str = fresh;
  }
  return *this;
}

CComBSTR& CComBSTR::operator=(const char* text)
{
  return *this = CComBSTR(text);
}

BSTR CComBSTR::Copy() const
{
  return m_str ? AllocBstr(BstrView(m_str)) : nullptr;
}

HRESULT CComBSTR::CopyTo(BSTR* target) const
{
  if (!target)
    return E_POINTER;
  *target = Copy();
  return (m_str && !*target) ? E_OUTOFMEMORY : S_OK;
}

void CComBSTR::Attach(BSTR text) noexcept
{
  if (text != m_str) {
    SysFreeString(m_str);
    m_str = text;
  }
}

BSTR CComBSTR::Detach() noexcept
{
  BSTR s = m_str;
  m_str = nullptr;
  return s;
}

void CComBSTR::Empty() noexcept
{
  SysFreeString(m_str);
  m_str = nullptr;
}

HRESULT CComBSTR::Append(const wchar_t* text, int length)
{
  if (length < 0)
    return E_INVALIDARG;
  if (!text && length > 0)
    return E_POINTER;
  std::wstring joined(BstrView(m_str));
  joined.append(text ? text : L"", static_cast<std::size_t>(length));
  BSTR fresh = SysAllocStringLen(joined.data(), static_cast<UINT>(joined.size()));
  if (!fresh)
    return E_OUTOFMEMORY;
  SysFreeString(m_str);
  m_str = fresh;
  return S_OK;
}

HRESULT CComBSTR::Append(const CComBSTR& other)
{
  return AppendBSTR(other.m_str);
}
HRESULT CComBSTR::Append(const wchar_t* text)
{
  return text ? Append(text, static_cast<int>(std::wcslen(text))) : S_OK;
}
HRESULT CComBSTR::Append(wchar_t ch)
{
  return Append(&ch, 1);
}
HRESULT CComBSTR::Append(const char* text)
{
  if (!text)
    return S_OK;
  std::wstring w = platform::com::WideFromUtf8(text);
  return Append(w.data(), static_cast<int>(w.size()));
}
HRESULT CComBSTR::AppendBSTR(BSTR text)
{
  std::wstring_view v = BstrView(text);
  return Append(v.data(), static_cast<int>(v.size()));
}

HRESULT CComBSTR::AppendBytes(const char* bytes, int length)
{
  if (length < 0)
    return E_INVALIDARG;
  UINT old = ByteLength();
  std::string joined(reinterpret_cast<const char*>(m_str), old);
  joined.append(bytes ? bytes : "", bytes ? static_cast<std::size_t>(length) : 0);
  BSTR fresh = SysAllocStringByteLen(joined.data(), static_cast<UINT>(joined.size()));
  if (!fresh)
    return E_OUTOFMEMORY;
  SysFreeString(m_str);
  m_str = fresh;
  return S_OK;
}

HRESULT CComBSTR::ToLower()
{
  for (UINT i = 0; i < Length(); ++i)
    m_str[i] = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(m_str[i])));
  return S_OK;
}

HRESULT CComBSTR::ToUpper()
{
  for (UINT i = 0; i < Length(); ++i)
    m_str[i] = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(m_str[i])));
  return S_OK;
}

CComBSTR& CComBSTR::operator+=(const CComBSTR& other)
{
  if (FAILED(Append(other)))
    throw std::bad_alloc();
  return *this;
}

CComBSTR& CComBSTR::operator+=(const wchar_t* text)
{
  if (FAILED(Append(text)))
    throw std::bad_alloc();
  return *this;
}

bool CComBSTR::operator==(const CComBSTR& other) const noexcept
{
  return BstrView(m_str) == BstrView(other.m_str);
}

bool CComBSTR::operator==(const wchar_t* text) const noexcept
{
  if (!text || !m_str)
    return (text == nullptr) == (m_str == nullptr);
  return BstrView(m_str) == std::wstring_view(text);
}

bool CComBSTR::operator<(const CComBSTR& other) const noexcept
{
  return BstrView(m_str) < BstrView(other.m_str);
}

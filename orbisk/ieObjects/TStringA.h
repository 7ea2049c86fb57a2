// A growable 8-bit text that always ends with one zero byte, for writers of 8-bit files.
#pragma once

#include "platform/brastel/Brastel.h"
#include "platform/brastel/QelvString.h"

#include <vector>

namespace IEUtils {

class TStringA {
public:
  QELV_DECLARE_ALLOCATION

  TStringA();
  TStringA(const TStringA& other) = default;
  TStringA& operator=(const TStringA& other) = default;
  ~TStringA() = default;

  // Bytes before the terminator.
  int length() const noexcept { return static_cast<int>(m_bytes.size()) - 1; }
  bool empty() const noexcept { return length() <= 0; }
  char* data() noexcept { return m_bytes.data(); }
  const char* data() const noexcept { return m_bytes.data(); }

  void Add(const char* text);
  // Appends the text in the system's ANSI code page.
  void Add(const qelv_text::CQelvStringT<wchar_t>& text);
  void AddLeft(char c);
  void AddLeft(const char* text);
  // Moves the first min(n, length) bytes into `target` (replacing its text) and returns how
  // many moved; a negative n moves none.
  int Extract(TStringA& target, int n);
  // Pads with `c` up to `length` bytes; a longer text is left alone.
  void FillWith(int length, char c);

private:
  std::vector<char> m_bytes; // always ends with the terminator
};

} // namespace IEUtils

// The exceptions of the XML data-binding runtime: a base kind carrying a wide message and the
// three kinds the generated classes and their readers raise.
#pragma once

#include <exception>
#include <string>

namespace xmlbind {

class CLtException : public std::exception {
public:
  explicit CLtException(std::wstring message);
  const std::wstring& Message() const { return m_message; }
  // The message with the kind of the failure in front.
  std::wstring GetFullMessage() const;
  const char* what() const noexcept override { return m_utf8.c_str(); }
  virtual const wchar_t* Kind() const { return L"Error"; }

private:
  std::wstring m_message;
  std::string m_utf8;
};

// A value that does not fit its type (an unknown enumeration text, a number or date-time that
// does not parse or does not fit).
class CLtInvalidValueException : public CLtException {
public:
  using CLtException::CLtException;
  const wchar_t* Kind() const override { return L"Invalid value"; }
};

// An operation on an object in the wrong state (an unset optional property read).
class CLtInvalidStateException : public CLtException {
public:
  using CLtException::CLtException;
  const wchar_t* Kind() const override { return L"Invalid state"; }
};

// A document that does not follow its schema (missing, unexpected or surplus content).
class CLtValidationException : public CLtException {
public:
  using CLtException::CLtException;
  const wchar_t* Kind() const override { return L"Validation"; }
};

// printf-style wide formatting with the Windows meaning of %s (a wide string).
std::wstring FormatString(const wchar_t* format, ...);

} // namespace xmlbind

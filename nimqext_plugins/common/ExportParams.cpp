/*
 * Stores the export settings as decimal and UTF-8 text in an element tree and reads them back.
 * Loading passes each number through ReadDecimal, which accepts a text only as a whole, so a
 * damaged number is refused rather than half read.
 */
#include "nimqext_plugins/common/ExportParams.h"

#include "nimqext/MXML.h"
#include "nimqext_plugins/common/TextConversion.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace NIMQ_PLUGIN_NS {

namespace {

constexpr char kExportParams[] = "ExportParams";
constexpr char kFileName[] = "FileName";
constexpr char kFormat[] = "Format";

bool IsBlank(char c)
{
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

bool ReadDecimal(const char* text, int& value)
{
  if (text == nullptr)
    return false;
  while (IsBlank(*text))
    ++text;
  // strtol reports 0 for a text without digits, so a digit must follow the optional sign: "" and
  // "+ 5" stop here.
  const char* digits = text + ((*text == '+' || *text == '-') ? 1 : 0);
  if (*digits < '0' || *digits > '9')
    return false;
  // strtol sets errno on overflow but never clears it; a stale ERANGE would refuse a good number.
  errno = 0;
  char* end = nullptr;
  const long parsed = std::strtol(text, &end, 10);
  // Where long has 64 bits, 3000000000 parses without ERANGE and only the INT_MAX comparison
  // refuses it.
  if (errno == ERANGE || parsed < INT_MIN || parsed > INT_MAX)
    return false;
  while (IsBlank(*end))
    ++end;
  // For "12a" the parse ends at 'a', so the text is refused; for " 12 " the trailing blank is
  // skipped first.
  if (*end != '\0')
    return false;
  value = static_cast<int>(parsed);
  return true;
}

bool SaveExportParams(nimq_ext::MXMLElement& parent, const CString& fileName, int format,
                      const std::vector<ExportOption>& options)
{
  nimq_ext::MXMLElement* params = parent.AppendElement(kExportParams);
  if (params == nullptr)
    return false;
  nimq_ext::MXMLElement* name = params->AppendElement(kFileName);
  nimq_ext::MXMLElement* index = params->AppendElement(kFormat);
  if (name == nullptr || index == nullptr)
    return false;
  const std::string utf8 = WideToUtf8(fileName);
  // An empty name adds no text, but its element is still written.
  if (!utf8.empty() && !name->AppendText(utf8.c_str()))
    return false;
  if (!index->AppendTextFormatted("%d", format))
    return false;
  for (const ExportOption& option : options) {
    nimq_ext::MXMLElement* element = params->AppendElement(option.element);
    if (element == nullptr || !element->AppendTextFormatted("%d", *option.flag ? 1 : 0))
      return false;
  }
  return true;
}

bool LoadExportParams(const nimq_ext::MXMLElement& parent, CString& fileName, int& format,
                      const std::vector<ExportOption>& options)
{
  const nimq_ext::MXMLElement* params = parent.FindChild(kExportParams);
  if (params == nullptr)
    return false;
  const nimq_ext::MXMLElement* name = params->FindChild(kFileName);
  if (name == nullptr || name->GetText() == nullptr)
    return false;
  const nimq_ext::MXMLElement* index = params->FindChild(kFormat);
  int readFormat = 0;
  if (index == nullptr || !ReadDecimal(index->GetText(), readFormat))
    return false;
  // Assignments start only after both required values are read, which is why the number waits in
  // readFormat.
  fileName = Utf8ToWide(name->GetText());
  format = readFormat;
  for (const ExportOption& option : options) {
    const nimq_ext::MXMLElement* element = params->FindChild(option.element);
    int value = 0;
    if (element != nullptr && ReadDecimal(element->GetText(), value))
      *option.flag = value == 1;
  }
  return true;
}

} // namespace NIMQ_PLUGIN_NS

/*
 * Links file names to formats through their extensions. ExtensionOf and ExtensionEntries do the
 * text work; DefaultExtension and FormatOfFile build on them.
 */
#include "nimqext_plugins/common/FormatChoice.h"

#include <algorithm>

namespace NIMQ_PLUGIN_NS {

CString FileDialogFilter(const std::vector<ExportFormat*>& formats)
{
  CString filter;
  for (const ExportFormat* format : formats) {
    if (format != nullptr)
      filter += format->Filter();
  }
  return filter;
}

std::vector<CString> ExtensionEntries(const CString& extensions)
{
  std::vector<CString> entries;
  int start = 0;
  // With "csv, txt" the first pass takes "csv" and sets start to 4; the second finds no comma,
  // takes " txt", trims it and sets start to 9, past the length of 8.
  while (start <= extensions.GetLength()) {
    int comma = extensions.Find(L',', start);
    if (comma < 0)
      comma = extensions.GetLength();
    CString entry = extensions.Mid(start, comma - start);
    entry.Trim();
    if (!entry.IsEmpty())
      entries.push_back(entry);
    start = comma + 1;
  }
  return entries;
}

CString ExtensionOf(const CString& path)
{
  const int slash = std::max(path.ReverseFind(L'\\'), path.ReverseFind(L'/'));
  const int dot = path.ReverseFind(L'.');
  // ReverseFind gives -1 when nothing is found, so a name without a dot ends here, as does
  // C:\a.b\file with its dot at 4 and slash at 6.
  if (dot <= slash)
    return CString();
  return path.Mid(dot + 1);
}

CString DefaultExtension(const std::vector<ExportFormat*>& formats, int chosenIndex, const CString& fileName)
{
  const bool chosen = chosenIndex >= 0 && static_cast<std::size_t>(chosenIndex) < formats.size();
  if (chosen)
    return ExtensionOf(fileName);
  if (formats.empty() || formats.front() == nullptr)
    return CString();
  const std::vector<CString> entries = ExtensionEntries(formats.front()->Extensions());
  return entries.empty() ? CString() : entries.front();
}

int FormatOfFile(const std::vector<ExportFormat*>& formats, const CString& path)
{
  const CString extension = ExtensionOf(path);
  if (extension.IsEmpty())
    return -1;
  for (std::size_t i = 0; i < formats.size(); ++i) {
    // A null entry is skipped but still counted, so the result stays a valid index into `formats`.
    if (formats[i] == nullptr)
      continue;
    for (const CString& entry : ExtensionEntries(formats[i]->Extensions())) {
      if (entry.CompareNoCase(extension) == 0)
        return static_cast<int>(i);
    }
  }
  return -1;
}

} // namespace NIMQ_PLUGIN_NS

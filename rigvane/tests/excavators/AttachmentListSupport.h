// What the attachments page tests share: an attachment of a name and size, the page list's
// column texts, a row selected as a click selects it, and the record's attachment names.
#pragma once

#include "pemrin/machinefile/XMLBoomRecords.h"
#include "rigvane/excavators/ExcavatorBucketsDlg.h"

#include <string>
#include <vector>

namespace attachmentlisttest {

inline XMLExcavatorAttachment Attachment(const wchar_t* name, double width = 1.0, double length = 1.5)
{
  XMLExcavatorAttachment a;
  a.Name = name;
  a.Width = width;
  a.Length = length;
  return a;
}

inline std::vector<std::wstring> Column(CExcavatorBucketsDlg& page, int column)
{
  std::vector<std::wstring> texts;
  for (int row = 0; row < page.List().GetItemCount(); ++row)
    texts.emplace_back(page.List().GetItemText(row, column).GetString());
  return texts;
}

inline void SelectRow(CExcavatorBucketsDlg& page, int row)
{
  page.List().SetItemState(-1, 0, LVIS_SELECTED);
  page.List().SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
}

inline std::vector<std::wstring> Names(const XMLExcavator& excavator)
{
  std::vector<std::wstring> names;
  for (const XMLExcavatorAttachment& a : excavator.Attachments)
    names.emplace_back(a.Name.GetString());
  return names;
}

} // namespace attachmentlisttest

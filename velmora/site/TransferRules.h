// The rules of the file transfer page that hold without its window: which controls the data
// choice and the set-active check enable, the send flags of the data and of the options, the
// name of the transfer copy, and what each progress report does to the page. The page applies
// them to its controls; the tests check them as tables.
#pragma once

#include "platform/mfc/Afx.h"

#include <cstdint>
#include <vector>

class CQJ3File;
struct qj3def_FileHeader;

namespace site_transfer {

enum DataChoice { CompleteProject = 0, SelectedData = 1, OtherFile = 2 };

// The enabled state of the page's choice-dependent controls.
struct Enables {
  bool combo = false, browse = false, selectData = false;
  bool setActive = false, overwriteProject = false, overwriteSurfaces = false, removePoints = false,
       removeLinework = false;
  bool operator==(const Enables&) const = default;
};
// The checked state of the five option checks.
struct Checks {
  bool setActive = true, overwriteProject = false, overwriteSurfaces = false, removePoints = false,
       removeLinework = false;
};

// A new data choice: everything off but set-active, then what the choice adds (the option rule
// for another file).
Enables ChoiceEnables(int choice, bool setActiveChecked, const CString& extension);
// The option rule (a click of the set-active check, a new file): the four options follow the
// check; for another file each also needs its extension, and the set-active check itself is
// enabled only for the extensions of design data.
void ApplyOptionRule(Enables& enables, int choice, bool setActiveChecked, const CString& extension);
// The set-active flag and the overwrite flags of the enabled, checked options; none unless the
// set-active check is enabled and checked.
std::uint32_t OptionFlags(const Enables& enables, const Checks& checks);

// The extension of a path's last component from its last dot, upper-cased ("" without a dot).
CString UpperExtension(const CString& path);
// The last component of a path without its extension.
CString BaseName(const CString& path);

// The data flags of another file by its extension, first match in the order TN3, RD3, PL3, GD3,
// PT3, GC3, LN3; `isProject` is set for "QJ3" (whose flags come from its header), and 0 is
// returned for it and for any other extension.
std::uint32_t ExtensionFlags(const CString& upperExtension, bool& isProject);
// The data flags a project file's header counts (surfaces, alignments, grids, points, control
// points, polylines).
std::uint32_t HeaderFlags(const qj3def_FileHeader& header);
// The data flags of a selection made with the project wizard.
std::uint32_t SelectedDataFlags(CQJ3File& data);

// "name(sender_DDMMYYYY_HHMMSS)" of the local time; without a time the date reads 0 and the
// time -1. The result is one safe file-name component.
CString CopyName(const CString& name, const CString& sender, const SYSTEMTIME* local);
// The text as one file-name component: separators, reserved and control characters become
// '_', a leading dot too, an empty text "_", and at most 200 characters are kept.
CString SafeFileComponent(const CString& text);
// The sender of a transfer: the own client name without its colons.
CString SenderName(const CString& ownName);

// What a progress report does to the page.
struct ProgressStep {
  bool setPosition = false;
  int position = 0;
  UINT text = 0;
  bool ends = false; // button "Send", wizard buttons Back and Finish
};
ProgressStep ProgressFor(unsigned percent, bool cancelled);

// The bytes of a file; false when it cannot be read or holds more than `limit` bytes.
bool ReadFileBytes(const CString& path, std::vector<std::uint8_t>& bytes, std::uint64_t limit);
// Creates the file exclusively (never over an existing file or link), readable by the owner
// alone, and writes the bytes; on any failure the partial file is removed and false returned.
bool WriteExclusiveFile(const CString& path, const std::vector<std::uint8_t>& bytes);

} // namespace site_transfer

// The loop of the commands that read files one after another into the project, each file's
// object checked by its name against the project's objects of the same kind (TN3 surfaces, RD3
// alignments). Included by those commands' sources only.
#pragma once

#include "platform/base/String.h"
#include "project/QJ3File.h"
#include "velmora/commands/TinCommands.h"

#include <functional>
#include <memory>
#include <vector>

namespace velmora::commands {

// What the loop did with the files.
struct NamedImportTally {
  int added = 0;           // objects added to the project
  int replaced = 0;        // project objects whose content a same-named file replaced
  int dropped = 0;         // files answered Skip
  bool unreadable = false; // a file did not read (without `unread`, no further file was read)
  bool stopped = false;    // Stop was answered: no further file was read
};

// Reads the files in order with `read` (null when the file does not read, which ends the loop;
// when `unread` is given the file is handed to it instead and the loop goes on with the next).
// An object for which `find` gives the project's object of its name is put in question: Overwrite
// copies its content into that object and marks the project modified, Skip drops it, Stop drops
// it and ends the loop (no question asked counts as Skip). Any other object goes to `add`.
template <class Item>
NamedImportTally ImportNamedFiles(CQJ3File& project, const std::vector<CString>& paths,
                                  const NameClashQuestion& ask,
                                  const std::function<std::unique_ptr<Item>(const CString& path)>& read,
                                  const std::function<Item*(const CString& name)>& find,
                                  const std::function<void(std::unique_ptr<Item>)>& add,
                                  const std::function<void(const CString& path)>& unread = nullptr)
{
  NamedImportTally tally;
  for (const CString& path : paths) {
    std::unique_ptr<Item> item = read(path);
    if (!item) {
      tally.unreadable = true;
      if (unread) {
        unread(path);
        continue;
      }
      break;
    }
    const CString name = item->Name();
    Item* same = find(name);
    if (!same) {
      add(std::move(item));
      ++tally.added;
      continue;
    }
    const NameClashAnswer answer = ask ? ask(name) : NameClashAnswer::Skip;
    if (answer == NameClashAnswer::Overwrite) {
      *same = *item;
      project.SetModifiedFlag(1);
      ++tally.replaced;
    } else if (answer == NameClashAnswer::Stop) {
      tally.stopped = true;
      break;
    } else {
      ++tally.dropped;
    }
  }
  return tally;
}

} // namespace velmora::commands

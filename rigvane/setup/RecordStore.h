// How the setup pages write a record back to the machine file: modify it in place, and when that
// fails, create it anew, first removing none, the first or every matching record. Removal loops
// stop after kMaximumRemovals records, so a file whose removal keeps answering success cannot
// hold a page in a loop; a walk reading records by index stops after kMaximumRecords.
//
// Templates over the file type, so that any machine file (or a test's stand-in with the same
// ModifyRecord, RemoveRecord and CreateRecord overloads) serves.
#pragma once

namespace record_store {

// The most records one removal loop takes out.
inline constexpr int kMaximumRemovals = 1000;

// The most records a page reads by index in one walk: a bound against a file that never ends.
inline constexpr int kMaximumRecords = 10000;

// What goes before creating a record that cannot be modified.
enum class Replace {
  CreateOnly,  // nothing is removed
  RemoveFirst, // the first matching record is removed
  RemoveEvery, // every matching record is removed (at most kMaximumRemovals)
};

// Calls `remove` until it answers false or has answered true kMaximumRemovals times; returns the
// number of true answers.
template <class Remove> int RepeatRemoval(Remove&& remove)
{
  int removed = 0;
  while (removed < kMaximumRemovals && remove())
    ++removed;
  return removed;
}

// Removes the records matching `record` at `index` one by one, at most kMaximumRemovals.
template <class File, class Record> int RemoveEvery(File& file, const Record& record, int index = 0)
{
  return RepeatRemoval([&] { return file.RemoveRecord(record, index); });
}

// Modifies the first matching record; when that fails, removes as `replace` says and creates
// the record. True when the record was modified or created.
template <class File, class Record> bool ModifyOrCreate(File& file, const Record& record, Replace replace)
{
  if (file.ModifyRecord(record, 0))
    return true;
  if (replace == Replace::RemoveFirst)
    file.RemoveRecord(record, 0);
  else if (replace == Replace::RemoveEvery)
    RemoveEvery(file, record);
  return file.CreateRecord(record);
}

} // namespace record_store

// Replacing a file as one step.
//
// Every writer of the system's files (design files, XML files, the registry, logs closed
// at exit) saves through this routine, so that a failed or interrupted save leaves the
// previous file exactly as it was:
// - the new content goes to a temporary file in the target's own folder, under an
//   unpredictable name (".<name>.<random>.tmp", the name cut short when the whole would exceed
//   the longest name the file system takes, so every name it accepts can be saved), created
//   with O_EXCL | O_NOFOLLOW so that no planted file or link is ever written through;
// - when the content is complete, the file's data is synced, the temporary is renamed over
//   the target and the folder is synced, so the rename itself survives a power cut;
// - on any failure, or when the writer is dropped without `Commit`, the temporary is
//   removed and the target is untouched.
// The target's cached pages are released when the replacement starts (see ReleaseCachedPages),
// so a large save reuses them instead of holding the file in memory twice.
// A process killed in the middle leaves the old file intact and, at worst, one stray
// temporary beside it, which the next save of that file removes (a writer keeps its temporary
// locked while it lives, so only the temporaries of dead writers are taken).
//
// The mode (before the process umask) applies to a new file. A file that already exists keeps
// its permission bits (a 0600 file stays 0600), except that a caller asking for a private file
// (no access for group or others, as for secrets) gets one whatever the earlier file allowed.
// A path holding a NUL is refused (ERROR_INVALID_NAME) before it is mapped, as the file calls
// would cut it there and name another file.
#pragma once

#include "platform/base/WinTypes.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

class AtomicFile {
public:
  AtomicFile() = default;
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Starts a replacement of `path` (a Linux path). False, with the last error set, when the
  // temporary cannot be created (missing folder, no permission).
  bool Open(const std::string& path, unsigned mode = 0644);
  // The same for a path as the system's code spells it (drive letters, `\`).
  bool Open(LPCWSTR windowsPath, unsigned mode = 0644);
  bool Open(const std::wstring& windowsPath, unsigned mode = 0644);

  bool IsOpen() const { return fd_ >= 0; }
  // The temporary's descriptor, for callers that write with POSIX calls.
  int Fd() const { return fd_; }
  // A handle to the temporary for the Win32 file calls (`WriteFile`, `SetFilePointer`,
  // `ReadFile`, `CFile`); it stays owned by this object and closes with it.
  HANDLE Handle();
  // The file being replaced.
  const std::string& TargetPath() const { return target_; }

  // Writes all of `size` bytes at the current position; false (last error set) on failure,
  // after which `Commit` fails too.
  bool Write(const void* data, size_t size);
  bool Write(std::string_view bytes) { return Write(bytes.data(), bytes.size()); }
  // Writes all of `size` bytes at `offset` (rewriting bytes already written, a header filled in
  // behind its content) without moving the current position; a failure fails `Commit` too.
  bool WriteAt(const void* data, size_t size, unsigned long long offset);

  // Makes the new content the file: syncs, renames over the target, syncs the folder.
  // False, with the last error set and the target untouched, when any step fails or an
  // earlier write failed.
  bool Commit();
  // The same, but only when no file of the target's name exists yet: a file another writer
  // put there first is kept (false, ERROR_FILE_EXISTS), so writers racing to create one file
  // agree on its content.
  bool CommitIfAbsent();
  // Makes the new content the file without waiting for a journal commit, for a store written
  // on every small change (the registry): the temporary's data is written out and waited for,
  // then the temporary is renamed over the target, and the folder is not synced. Every reader,
  // in any process, sees the whole new file at once; a killed process leaves the old or the new
  // file; after a power cut the file is the old or the new one (the data reaches the device
  // before the rename can reach the journal), though the last changes may be lost until
  // `SyncCommittedFile` has run, as a settings store that flushes lazily loses them.
  bool CommitLazily();
  // Drops the temporary; the target is untouched. Also done by the destructor.
  void Abandon();

private:
  enum class Durability { Synced, DataWritten };
  void CloseDescriptor();
  // Syncs the temporary (or only writes its data out); false (temporary dropped, last error
  // set) on failure.
  bool Finish(Durability durability = Durability::Synced);
  // Gives the temporary the target's name and closes it; false (temporary dropped, last error
  // set) on failure.
  bool RenameOverTarget();
  // Writes all of `size` bytes at the position, or at `*offset` when given; a failure is kept
  // for `Commit`.
  bool Put(const void* data, size_t size, const unsigned long long* offset);
  bool Fail(int error);

  int fd_ = -1;
  HANDLE handle_ = nullptr;
  bool failed_ = false;
  std::string target_;
  std::string temporary_;
};

// Replaces `path` with `bytes` through an AtomicFile. False (last error set) on failure,
// with the earlier file unchanged.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, unsigned mode = 0644);
bool WriteFileAtomically(LPCWSTR windowsPath, std::string_view bytes, unsigned mode = 0644);
bool WriteFileAtomically(const std::wstring& windowsPath, std::string_view bytes, unsigned mode = 0644);

// Forces a file replaced by `CommitLazily` (its data and its name in the folder) to disk. False
// (last error set) when the file cannot be opened or synced.
bool SyncCommittedFile(const std::string& path);

} // namespace platform

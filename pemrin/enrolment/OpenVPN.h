// Installs a VPN client configuration into the VPN client's configuration folder through the
// worker program "HalvexInstallConfig", which is installed beside this library and started
// directly. The configuration (it holds the client's key) is first written to a private folder
// of its own (mode 0700, the file 0600) inside the user's temporary folder; the worker copies it
// to the destination, and the temporary file and folder go afterwards.
//
// Worker contract: two arguments, the source file and the destination path; it places a copy of
// the source at the destination (replacing an older file) and exits with 0 on success, with
// another code on failure.
#pragma once

#include <cstddef>
#include <string>

class OpenVPN {
public:
  OpenVPN() = default;
  OpenVPN(const OpenVPN&) = default;
  OpenVPN& operator=(const OpenVPN&) { return *this; }

  // True when the worker reported success. Never throws.
  static bool InstallConfig(const std::wstring& folder, const std::wstring& fileName, const std::string& config);

  // The user's temporary folder, ending in a separator. Throws std::runtime_error "failed to get
  // path to temporary directory".
  static std::string GetTemporaryDirectory();
  // Writes `contents` under `fileName` into a new private folder in the temporary folder, every
  // line feed not already preceded by a carriage return stored as CR LF; returns the file's path.
  // Throws std::runtime_error when the folder or the file cannot be made or written whole; nothing
  // of it is left then.
  static std::string WriteTemporaryFile(const std::string& fileName, const std::string& contents);
  // Deletes a file. Throws std::runtime_error "failed to delete file '<path>'".
  static void DeleteFileW(const std::string& path);
  // `"source" "destination"` as wide text into `out` (of `size` characters, cut to fit).
  static void BuildParameters(const std::string& source, const std::string& destination, wchar_t* out,
                              std::size_t size);
  // The worker program: the setting when one is made, else "HalvexInstallConfig" beside this
  // library.
  static std::wstring WorkerPath();
  static void SetWorkerPath(const std::wstring& path);
};

// Creates every folder along `path` ('\' and '/' separate folders); failures (folders that
// exist already, a drive prefix) are ignored.
void CheckCreateDirectoryPath(const wchar_t* path);

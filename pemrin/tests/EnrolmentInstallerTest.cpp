// The VPN configuration installer with its real worker program, the Base64 codec and the
// folder creation.
#include "pemrin/enrolment/Base64.h"
#include "pemrin/enrolment/OpenVPN.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class Installer : public ::testing::Test {
protected:
  void SetUp() override
  {
    m_folder = fs::path(::testing::TempDir()) / ("velmora-installer-" + std::to_string(::getpid()));
    fs::remove_all(m_folder);
    fs::create_directories(m_folder);
  }
  void TearDown() override
  {
    OpenVPN::SetWorkerPath(L"");
    fs::remove_all(m_folder);
  }
  // The private folders the installer of this process left in the temporary folder (another
  // test program may be installing beside it).
  static int TemporaryLeftovers()
  {
    const std::string own = "vpnconfig-" + std::to_string(::getpid()) + "-";
    int n = 0;
    for (const auto& e : fs::directory_iterator(OpenVPN::GetTemporaryDirectory()))
      n += e.path().filename().string().rfind(own, 0) == 0 ? 1 : 0;
    return n;
  }
  static std::string Read(const fs::path& p)
  {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path m_folder;
};

// Runs the worker on a source and a destination and gives its exit code (-1 when it did not end by
// itself). Run by root, whom no file mode keeps from reading, the worker runs as the unprivileged
// user, so a source file without read permission is one it cannot open.
int RunWorkerUnprivileged(const fs::path& source, const fs::path& destination)
{
  const std::string worker = fs::path(OpenVPN::WorkerPath()).string();
  const pid_t child = ::fork();
  if (child == 0) {
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
      ::_exit(126);
    ::execl(worker.c_str(), worker.c_str(), source.c_str(), destination.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
    return -1;
  return WEXITSTATUS(status);
}

} // namespace

// A source the worker cannot read is a failed copy: the installed configuration stays as it was.
TEST_F(Installer, WorkerThatCannotReadTheSourceKeepsTheInstalledFile)
{
  if (::geteuid() == 0) {
    // The test runner's temporary folder is private to its owner: the unprivileged worker must
    // be let through it to reach the source and the destination.
    for (const fs::path& folder : {fs::path(::testing::TempDir()), m_folder})
      fs::permissions(folder, fs::perms::others_exec, fs::perm_options::add);
  }
  const fs::path config = m_folder / "config";
  fs::create_directories(config);
  fs::permissions(config, fs::perms::all); // the unprivileged worker may replace files in it
  const fs::path installed = config / "site.ovpn";
  std::ofstream(installed) << "client\r\nkey\r\n";
  const fs::path source = m_folder / "new.ovpn";
  std::ofstream(source) << "second\r\n";
  fs::permissions(source, fs::perms::none);
  EXPECT_EQ(RunWorkerUnprivileged(source, installed), 1);
  EXPECT_EQ(Read(installed), "client\r\nkey\r\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(config), fs::directory_iterator()), 1);
  fs::permissions(source, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_EQ(RunWorkerUnprivileged(source, installed), 0) << "a readable source is installed";
  EXPECT_EQ(Read(installed), "second\r\n");
}

TEST_F(Installer, WorkerSuccessInstallsTheFileWithCrLfLines)
{
  const int before = TemporaryLeftovers();
  const fs::path config = m_folder / "OpenVPN" / "config";
  std::ofstream(m_folder / "old") << "x";
  ASSERT_TRUE(OpenVPN::InstallConfig(config.wstring(), L"Dozer 12 (North Site).ovpn", "client\nkey\r\nend\n"));
  const fs::path installed = config / "Dozer 12 (North Site).ovpn";
  EXPECT_EQ(Read(installed), "client\r\nkey\r\nend\r\n");
  EXPECT_EQ(fs::status(installed).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none)
      << "the configuration holds the client's key";
  ASSERT_TRUE(OpenVPN::InstallConfig(config.wstring(), L"Dozer 12 (North Site).ovpn", "second"));
  EXPECT_EQ(Read(installed), "second") << "an older file is replaced";
  EXPECT_EQ(TemporaryLeftovers(), before);
}

TEST_F(Installer, WorkerFailureGivesFalseAndLeavesNoTemporaryFile)
{
  const int before = TemporaryLeftovers();
  std::ofstream(m_folder / "blocked") << "a file where the folder should be";
  EXPECT_FALSE(OpenVPN::InstallConfig((m_folder / "blocked").wstring(), L"c.ovpn", "client\n"));
  EXPECT_EQ(TemporaryLeftovers(), before);
  OpenVPN::SetWorkerPath((m_folder / "no-such-worker").wstring());
  EXPECT_FALSE(OpenVPN::InstallConfig(m_folder.wstring(), L"c.ovpn", "client\n"));
  EXPECT_FALSE(fs::exists(m_folder / "c.ovpn"));
  EXPECT_EQ(TemporaryLeftovers(), before);
}

// The worker maps the destination as every file call does (a drive letter names its folder), and a
// worker killed half-way through its copy (by the system, as its files may not grow past 4 KiB)
// leaves the installed configuration whole.
TEST_F(Installer, WorkerMapsDrivesAndACopyCutShortLeavesTheInstalledFileWhole)
{
  ::setenv("VELMORA_DRIVE_Q", (m_folder / "q").c_str(), 1);
  ASSERT_TRUE(OpenVPN::InstallConfig(L"Q:\\OpenVPN\\config", L"site.ovpn", "client\n"));
  ::unsetenv("VELMORA_DRIVE_Q");
  const fs::path config = m_folder / "q" / "OpenVPN" / "config";
  const fs::path installed = config / "site.ovpn";
  ASSERT_EQ(Read(installed), "client\r\n");
  const fs::path limited = m_folder / "limited-worker";
  std::ofstream(limited) << "#!/bin/sh\nulimit -f 4\nexec '" << fs::path(OpenVPN::WorkerPath()).string()
                         << "' \"$@\"\n";
  fs::permissions(limited, fs::perms::owner_all);
  OpenVPN::SetWorkerPath(limited.wstring());
  EXPECT_FALSE(OpenVPN::InstallConfig(config.wstring(), L"site.ovpn", std::string(8000, 'k')));
  EXPECT_EQ(Read(installed), "client\r\n");
  // The killed worker's temporary goes with the next install of that file.
  OpenVPN::SetWorkerPath(L"");
  ASSERT_TRUE(OpenVPN::InstallConfig(config.wstring(), L"site.ovpn", "third"));
  EXPECT_EQ(Read(installed), "third");
  EXPECT_EQ(std::distance(fs::directory_iterator(config), fs::directory_iterator()), 1);
}

// A temporary copy that could not be written whole (the disk full, or, here, the process's files
// held to 4 KiB) is no configuration to install: the worker would copy the cut copy and the
// enrolment would be acknowledged with half a key.
TEST_F(Installer, TemporaryCopyCutShortIsNotInstalledAndLeavesNothingBehind)
{
  const int before = TemporaryLeftovers();
  const fs::path config = m_folder / "OpenVPN" / "config";
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto signal = std::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails instead
  rlimit limited = saved;
  limited.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  const bool installed = OpenVPN::InstallConfig(config.wstring(), L"site.ovpn", std::string(8000, 'k'));
  std::string written;
  bool thrown = false;
  try {
    written = OpenVPN::WriteTemporaryFile("t.ovpn", std::string(8000, 'k'));
  } catch (const std::runtime_error&) {
    thrown = true;
  }
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, signal);
  if (!written.empty())
    fs::remove_all(fs::path(written).parent_path());
  EXPECT_FALSE(installed);
  EXPECT_FALSE(fs::exists(config / "site.ovpn"));
  EXPECT_TRUE(thrown) << "a temporary file that cannot be written whole is a failure";
  EXPECT_EQ(TemporaryLeftovers(), before) << "the cut copy holds part of the key";
}

TEST_F(Installer, TemporaryFileIsPrivateAndDeletionFailureIsReported)
{
  const std::string path = OpenVPN::WriteTemporaryFile("t.ovpn", "a\nb");
  EXPECT_EQ(Read(path), "a\r\nb");
  EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(fs::status(fs::path(path).parent_path()).permissions(), fs::perms::owner_all);
  OpenVPN::DeleteFileW(path);
  fs::remove(fs::path(path).parent_path());
  try {
    OpenVPN::DeleteFileW(path);
    ADD_FAILURE() << "deleting a missing file throws";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "failed to delete file '" + path + "'");
  }
  wchar_t parameters[1024];
  OpenVPN::BuildParameters("/tmp/a b", "/x/c.ovpn", parameters, 1024);
  EXPECT_STREQ(parameters, L"\"/tmp/a b\" \"/x/c.ovpn\"");
  OpenVPN::BuildParameters("abc", "d", parameters, 4);
  EXPECT_STREQ(parameters, L"\"ab") << "cut to the buffer, terminator included";
}

TEST(Base64, DecodesCompleteStreamsAndNamesEachFault)
{
  EXPECT_TRUE(Base64Decode("").empty());
  EXPECT_EQ(Base64Decode("TWFu"), (std::vector<unsigned char>{'M', 'a', 'n'}));
  EXPECT_EQ(Base64Decode("TQ=="), (std::vector<unsigned char>{'M'}));
  EXPECT_EQ(Base64Decode("TWE="), (std::vector<unsigned char>{'M', 'a'}));
  EXPECT_EQ(Base64Decode("+/+/"), (std::vector<unsigned char>{0xfb, 0xff, 0xbf}));
  struct Case {
    const char* text;
    const char* error;
  };
  const Case faults[] = {
      {"T", "unexpected end base64 block sequence"},
      {"TWFuT", "unexpected end base64 block sequence"},
      {"TQ", "unexpected end of base64 stream"},
      {"TQ=", "unexpected end of base64 stream"},
      {"TQ=a", "expecting '=' for base64 stream"},
      {"TWFu TWFu", "unexpected input in base64 string"},
      {"TWFu\n", "unexpected input in base64 string"},
      {"TQ==TWFu", "unexpected input in base64 string"},
  };
  for (const Case& c : faults) {
    try {
      Base64Decode(c.text);
      ADD_FAILURE() << c.text << " decoded";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), c.error) << c.text;
    }
  }
}

TEST(Base64, EncodingRoundTrips)
{
  for (std::size_t n = 0; n < 8; ++n) {
    std::vector<unsigned char> bytes;
    for (std::size_t i = 0; i < n; ++i)
      bytes.push_back(static_cast<unsigned char>(i * 97 + 200));
    const std::string text = Base64Encode(bytes);
    EXPECT_EQ(text.size() % 4, 0u);
    EXPECT_EQ(Base64Decode(text), bytes);
  }
  EXPECT_EQ(Base64Encode({'M'}), "TQ==");
}

TEST_F(Installer, CreatesEveryFolderAlongThePath)
{
  const std::wstring path = (m_folder / L"a").wstring() + L"\\b/c\\";
  CheckCreateDirectoryPath(path.c_str());
  CheckCreateDirectoryPath(path.c_str()); // existing folders are no fault
  EXPECT_TRUE(fs::is_directory(m_folder / "a" / "b" / "c"));
  CheckCreateDirectoryPath(nullptr);
}

#include "platform/base/AtomicFile.h"

#include "platform/base/File.h"
#include "platform/base/Handle.h"
#include "platform/base/Path.h"
#include "platform/base/WinError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <linux/magic.h>
#include <sstream>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class AtomicFileTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    dir_ = fs::temp_directory_path() / ("atomicfile-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  static std::string Read(const fs::path& p)
  {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static void Put(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
  // Names in the folder other than `keep`.
  std::vector<std::string> Others(const std::string& keep) const
  {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir_))
      if (e.path().filename() != keep)
        out.push_back(e.path().filename().string());
    return out;
  }

  fs::path dir_;
};

TEST_F(AtomicFileTest, ReplacesContentAndLeavesNoTemporary)
{
  const fs::path target = dir_ / "site.qj3";
  Put(target, "old content");
  ASSERT_TRUE(platform::WriteFileAtomically(target.string(), "new"));
  EXPECT_EQ(Read(target), "new");
  EXPECT_TRUE(Others("site.qj3").empty());
}

TEST_F(AtomicFileTest, ALazyCommitReplacesTheFileAtOnceAndASyncForcesItLater)
{
  const fs::path target = dir_ / "registry.dat";
  Put(target, "old content");
  // A reader that opened the old file keeps reading it whole while the new one takes the name.
  std::ifstream reader(target, std::ios::binary);
  platform::AtomicFile file;
  ASSERT_TRUE(file.Open(target.string(), 0600));
  ASSERT_TRUE(file.Write("new content"));
  ASSERT_TRUE(file.CommitLazily());
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(Read(target), "new content");
  std::ostringstream old;
  old << reader.rdbuf();
  EXPECT_EQ(old.str(), "old content");
  EXPECT_TRUE(Others("registry.dat").empty());
  EXPECT_TRUE(platform::SyncCommittedFile(target.string()));

  EXPECT_FALSE(platform::SyncCommittedFile((dir_ / "gone").string()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // Dropped before its commit, a lazy writer leaves the file as it was.
  ASSERT_TRUE(file.Open(target.string()));
  ASSERT_TRUE(file.Write("partial"));
  file.Abandon();
  EXPECT_FALSE(file.CommitLazily());
  EXPECT_EQ(Read(target), "new content");
  EXPECT_TRUE(Others("registry.dat").empty());
}

TEST_F(AtomicFileTest, CreatesAMissingFileWithTheGivenMode)
{
  const fs::path target = dir_ / "key";
  const mode_t old = ::umask(022);
  ASSERT_TRUE(platform::WriteFileAtomically(target.string(), "secret", 0600));
  ::umask(old);
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(AtomicFileTest, MissingFolderFailsWithPathNotFound)
{
  SetLastError(0);
  EXPECT_FALSE(platform::WriteFileAtomically((dir_ / "nowhere" / "f.bin").string(), "x"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST_F(AtomicFileTest, AbandonedWriterKeepsTheOldFile)
{
  const fs::path target = dir_ / "plan.pl3";
  Put(target, "kept");
  {
    platform::AtomicFile file;
    ASSERT_TRUE(file.Open(target.string()));
    ASSERT_TRUE(file.Write("half written"));
  } // dropped without Commit
  EXPECT_EQ(Read(target), "kept");
  EXPECT_TRUE(Others("plan.pl3").empty());
}

// Pages of the file at `path` held in the page cache.
std::size_t CachedPages(const fs::path& path)
{
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return 0;
  struct stat st;
  ::fstat(fd, &st);
  const std::size_t size = static_cast<std::size_t>(st.st_size),
                    page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  void* map = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
  ::close(fd);
  if (map == MAP_FAILED)
    return 0;
  std::vector<unsigned char> resident((size + page - 1) / page);
  std::size_t cached = 0;
  if (::mincore(map, size, resident.data()) == 0)
    for (unsigned char r : resident)
      cached += r & 1;
  ::munmap(map, size);
  return cached;
}

TEST_F(AtomicFileTest, StartingAReplacementReleasesTheCachedPagesOfTheOldFileAndKeepsItsContent)
{
  // A saved file (synced to disk), read back so that it is cached: once a replacement starts, its
  // pages are no longer held in memory, and the old content is still there when the replacement
  // is dropped. File systems that keep files in memory (tmpfs) cannot release them.
  const fs::path target = dir_ / "surface.tn3";
  const std::string old(std::size_t(4) << 20, 'x');
  ASSERT_TRUE(platform::WriteFileAtomically(target.string(), old));
  ASSERT_EQ(Read(target), old);
  struct statfs where;
  ASSERT_EQ(::statfs(dir_.c_str(), &where), 0);
  const bool inMemory = where.f_type == TMPFS_MAGIC || where.f_type == RAMFS_MAGIC;
  if (!inMemory) {
    ASSERT_GT(CachedPages(target), 0u);
  }
  {
    platform::AtomicFile file;
    ASSERT_TRUE(file.Open(target.string()));
    if (!inMemory) {
      EXPECT_EQ(CachedPages(target), 0u);
    }
    ASSERT_TRUE(file.Write("new"));
  } // dropped without Commit
  EXPECT_EQ(Read(target), old);

  // A link at the target is replaced as a name; the file it points to keeps its pages.
  const fs::path pointed = dir_ / "elsewhere.tn3", link = dir_ / "link.tn3";
  ASSERT_TRUE(platform::WriteFileAtomically(pointed.string(), old));
  ASSERT_EQ(Read(pointed), old);
  fs::create_symlink(pointed, link);
  const std::size_t before = CachedPages(pointed);
  platform::AtomicFile file;
  ASSERT_TRUE(file.Open(link.string()));
  EXPECT_EQ(CachedPages(pointed), before);
}

TEST_F(AtomicFileTest, CommitIfAbsentKeepsTheFileAnotherWriterMadeFirst)
{
  const fs::path target = dir_ / "user.key";
  platform::AtomicFile first, second;
  ASSERT_TRUE(first.Open(target.string(), 0600));
  ASSERT_TRUE(second.Open(target.string(), 0600));
  ASSERT_TRUE(first.Write("first key"));
  ASSERT_TRUE(second.Write("second key"));
  EXPECT_TRUE(first.CommitIfAbsent());
  SetLastError(0);
  EXPECT_FALSE(second.CommitIfAbsent());
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
  EXPECT_EQ(Read(target), "first key");
  EXPECT_TRUE(Others("user.key").empty()) << "both temporaries are gone";
}

TEST_F(AtomicFileTest, Win32HandleWritesAndRewritesInPlace)
{
  const fs::path target = dir_ / "road.rd3";
  platform::AtomicFile file;
  ASSERT_TRUE(file.Open(target.string()));
  HANDLE h = file.Handle();
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(h, "HEADER--body", 12, &written, nullptr));
  ASSERT_TRUE(file.Write("+tail")); // the descriptor and the handle share one position
  ASSERT_EQ(SetFilePointer(h, 0, nullptr, FILE_BEGIN), 0u);
  ASSERT_TRUE(WriteFile(h, "header", 6, &written, nullptr)); // header rewritten at the end
  ASSERT_TRUE(file.Commit());
  EXPECT_EQ(Read(target), "header--body+tail");
  EXPECT_FALSE(file.IsOpen());
}

TEST_F(AtomicFileTest, DoesNotWriteThroughAPlantedLink)
{
  // Whatever name the temporary gets, creation never follows an existing entry: a link
  // planted under the target's own name is replaced, not written through.
  const fs::path victim = dir_ / "victim";
  Put(victim, "untouched");
  const fs::path target = dir_ / "out.xml";
  fs::create_symlink(victim, target);
  ASSERT_TRUE(platform::WriteFileAtomically(target.string(), "data"));
  EXPECT_EQ(Read(victim), "untouched");
  EXPECT_FALSE(fs::is_symlink(target));
  EXPECT_EQ(Read(target), "data");
}

// Runs `body` in a child whose files may not grow past 4 KiB (the lowered limit and its SIGXFSZ
// stay there); true when the child reported success.
template <class Body> bool UnderFileSizeLimit(Body body)
{
  const pid_t child = ::fork();
  if (child < 0)
    return false;
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::_exit(body() ? 0 : 3);
  }
  int status = 0;
  return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(AtomicFileTest, WriteCutShortByAFileSizeLimitKeepsTheOldFile)
{
  const fs::path target = dir_ / "points.pt3";
  Put(target, "previous save");
  EXPECT_FALSE(UnderFileSizeLimit([&] {
    return platform::WriteFileAtomically(target.string(), std::string(100000, 'x'));
  })) << "the failed write is reported";
  EXPECT_EQ(Read(target), "previous save");
  EXPECT_TRUE(Others("points.pt3").empty()) << "the temporary is removed";
}

TEST_F(AtomicFileTest, WriteAtRewritesInPlaceWithoutMovingThePosition)
{
  const fs::path target = dir_ / "project.qj3";
  platform::AtomicFile file;
  ASSERT_TRUE(file.Open(target.string()));
  ASSERT_TRUE(file.Write("????body"));
  ASSERT_TRUE(file.WriteAt("HEAD", 4, 0)); // a header filled in behind its content
  ASSERT_TRUE(file.Write("+tail"));        // still appends at the end
  ASSERT_TRUE(file.WriteAt("B", 1, 4));
  ASSERT_TRUE(file.Commit());
  EXPECT_EQ(Read(target), "HEADBody+tail");
}

TEST_F(AtomicFileTest, FailedWriteAtFailsTheCommitAndKeepsTheOldFile)
{
  const fs::path target = dir_ / "surface.tn3";
  Put(target, "previous save");
  // The child reports success if either the positional write past the limit or the commit
  // after it claims to have worked.
  EXPECT_FALSE(UnderFileSizeLimit([&] {
    platform::AtomicFile file;
    if (!file.Open(target.string()) || !file.Write("small"))
      return true;
    const bool wrote = file.WriteAt("x", 1, 1 << 20);
    const bool committed = file.Commit();
    return wrote || committed;
  })) << "the positional write and the commit after it both fail";
  EXPECT_EQ(Read(target), "previous save");
  EXPECT_TRUE(Others("surface.tn3").empty()) << "the temporary is removed";
}

// Starts a save of `target` in a child that writes `block` over and over, and kills it once it has
// written `before` blocks: the save stops in the middle, leaving its temporary.
void KillASaveHalfWay(const fs::path& target, const std::string& block, int before)
{
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(ready[0]);
    platform::AtomicFile file;
    if (!file.Open(target.string()))
      ::_exit(2);
    for (int i = 1;; ++i) { // never finishes: killed while writing
      file.Write(block);
      if (i == before) {
        const char c = 1;
        (void)!::write(ready[1], &c, 1);
      }
    }
  }
  ::close(ready[1]);
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1) << "the child started writing";
  ::close(ready[0]);
  ::kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
}

TEST_F(AtomicFileTest, ProcessKilledInTheMiddleOfALargeWriteLeavesTheOldFileIntact)
{
  const fs::path target = dir_ / "large.tn3";
  const std::string previous(1 << 20, 'p');
  Put(target, previous);
  KillASaveHalfWay(target, std::string(1 << 20, 'n'), 9);
  EXPECT_EQ(Read(target), previous);
}

// The permission bits of `path`.
unsigned ModeOf(const fs::path& path)
{
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST_F(AtomicFileTest, AReplacedFileKeepsItsModeAndAPrivateSaveStaysPrivate)
{
  const struct {
    unsigned before, asked, after;
  } cases[] = {
      {0600, 0644, 0600}, // a private file stays private
      {0664, 0644, 0664}, // rights its owner granted stay
      {0640, 0600, 0600}, // a caller saving a secret closes it to others
      {0444, 0644, 0444},
  };
  const mode_t umask = ::umask(022);
  for (const auto& c : cases) {
    const fs::path target = dir_ / "machine.xml";
    Put(target, "old");
    ASSERT_EQ(::chmod(target.c_str(), c.before), 0);
    EXPECT_TRUE(platform::WriteFileAtomically(target.string(), "new", c.asked));
    EXPECT_EQ(ModeOf(target), c.after) << std::oct << c.before << " saved with " << c.asked;
    EXPECT_EQ(Read(target), "new");
    fs::remove(target);
  }
  ::umask(umask);
}

TEST_F(AtomicFileTest, TheNextSaveRemovesTheTemporariesOfKilledSavesOnly)
{
  const fs::path target = dir_ / "site.qj3";
  Put(target, "old");
  KillASaveHalfWay(target, "half", 1);
  const auto firstLeft = Others("site.qj3");
  ASSERT_EQ(firstLeft.size(), 1u) << "the killed save left its temporary";
  KillASaveHalfWay(target, "half", 1);
  const auto secondLeft = Others("site.qj3");
  ASSERT_EQ(secondLeft.size(), 1u) << "the next save removed it, and left its own when killed";
  EXPECT_NE(secondLeft, firstLeft);
  // Look-alikes that are no temporary of this file's saves, and a live writer's temporary.
  const std::vector<std::string> lookalikes = {".site.qj3.tmp", ".site.qj3.0123456789abcdeg.tmp",
                                               ".other.qj3.0123456789abcdef.tmp",
                                               "site.qj3.0123456789abcdef.tmp"};
  for (const std::string& name : lookalikes)
    Put(dir_ / name, "keep");
  platform::AtomicFile live;
  ASSERT_TRUE(live.Open(target.string()));
  ASSERT_TRUE(live.Write("live"));

  ASSERT_TRUE(platform::WriteFileAtomically(target.string(), "new"));
  EXPECT_EQ(Read(target), "new");
  const auto left = Others("site.qj3");
  EXPECT_EQ(left.size(), lookalikes.size() + 1) << "the killed save's temporary is gone";
  for (const std::string& name : lookalikes)
    EXPECT_NE(std::find(left.begin(), left.end(), name), left.end()) << name;
  EXPECT_TRUE(live.Commit()) << "the live writer's temporary was left alone";
  EXPECT_EQ(Read(target), "live");
}

TEST_F(AtomicFileTest, APathHoldingANulIsRefusedAndNothingIsWritten)
{
  const std::string cut = (dir_ / "a").string() + std::string(1, '\0') + "/../b";
  SetLastError(0);
  EXPECT_FALSE(platform::WriteFileAtomically(cut, "x"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));

  const std::wstring wide = platform::PathFromUtf8(dir_.string()) + std::wstring(L"\\..\0x", 5);
  platform::AtomicFile file;
  SetLastError(0);
  EXPECT_FALSE(file.Open(wide));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
  EXPECT_FALSE(platform::WriteFileAtomically(wide, "x"));
  EXPECT_TRUE(fs::is_empty(dir_));
  EXPECT_TRUE(Others("").empty());
}

} // namespace

TEST(AtomicFileNames, EveryNameTheFileSystemTakesIsSavedAndItsStrayTemporariesRemoved)
{
  const fs::path dir = fs::temp_directory_path() / ("atomicfile-names-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const long nameMax = ::pathconf(dir.c_str(), _PC_NAME_MAX);
  ASSERT_GT(nameMax, 30);
  const size_t longest = static_cast<size_t>(nameMax);
  for (const size_t length : {size_t{1}, size_t{200}, longest - 22, longest - 21, size_t{250}, longest}) {
    SCOPED_TRACE(length);
    const std::string name(length, 'n');
    const fs::path target = dir / name;
    // A temporary a killed save of this name left behind, cut as the routine cuts it.
    const std::string stray = "." + name.substr(0, std::min(length, longest - 22)) + ".0123456789abcdef.tmp";
    std::ofstream(dir / stray) << "stray";
    ASSERT_TRUE(platform::WriteFileAtomically(target.string(), "content " + name)) << GetLastError();
    std::ifstream in(target, std::ios::binary);
    std::string read((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(read, "content " + name);
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir))
      left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{name}) << "no temporary left, the stray one removed";
    fs::remove(target);
  }
  fs::remove_all(dir);
}

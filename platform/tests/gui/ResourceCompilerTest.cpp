// The resource compiler run on small scripts: errors name the file and line, stop the run with
// a failure status and leave no output; dependencies are written for the build.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Runs the velmora_rc program on scripts written to a temporary directory and checks its exit
// status, its messages and the files it leaves. The fixture makes a fresh directory for a test,
// Compile writes test.rc there and starts the compiler through a shell, and Read and OutputExists
// look at out.cpp and out.d afterwards. Runs within one test share that directory, so an earlier
// output stays unless the compiler removes it. The program is sought in VELMORA_BUILD_BIN, or else
// beside the running test, whose path is cut at its last slash.
std::string BuildBin()
{
  if (const char* bin = std::getenv("VELMORA_BUILD_BIN"))
    return bin;
  char exe[PATH_MAX] = {};
  // readlink adds no terminator, so the string is built from the returned count; a failure gives
  // an empty path.
  const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  const std::string path(exe, n > 0 ? static_cast<size_t>(n) : 0);
  return path.substr(0, path.rfind('/'));
}

struct RunResult {
  // Stays -1 when the pipe cannot be opened or the command is ended by a signal, so it differs
  // from each status the tests expect.
  int status = -1;
  std::string output; // standard error and output together
};

class ResourceCompiler : public ::testing::Test {
protected:
  void SetUp() override
  {
    // The process id and test name keep tests that run at the same time out of each other's
    // directories.
    dir_ = fs::temp_directory_path() / ("velmora_rc_test_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  void Write(const std::string& name, const std::string& text)
  {
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // compiler starts. Binary mode keeps line ends and UTF-16 bytes as given.
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }

  RunResult Compile(const std::string& script)
  {
    Write("test.rc", script);
    // Changing directory first lets the script be passed as plain test.rc, the name the expected
    // messages start with. After 20 seconds timeout ends a hanging run with status 124, which no
    // test accepts.
    const std::string command = "cd '" + dir_.string() + "' && timeout 20 '" + BuildBin() +
                                "/velmora_rc' -o out.cpp --depfile out.d test.rc 2>&1";
    RunResult run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
      return run;
    std::array<char, 256> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe))
      run.output += buffer.data();
    // pclose waits for the command and returns an encoded wait status, not the exit code; an exit
    // code of 1 must be unpacked with WEXITSTATUS.
    const int raw = ::pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
  }

  bool OutputExists() const { return fs::exists(dir_ / "out.cpp"); }
  std::string Read(const std::string& name) const
  {
    // A missing file reads as an empty string, so a search in it fails and no exception is thrown.
    std::ifstream in(dir_ / name);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  fs::path dir_;
};

} // namespace

TEST_F(ResourceCompiler, ErrorsNameFileAndLine)
{
  struct Case {
    const char* script;
    const char* location; // "file:line:"
    const char* message;
  };
  const Case cases[] = {
      {"STRINGTABLE\nBEGIN\n  1 \"a\"\n", "test.rc:3:", "END expected"},
      {"1 DIALOG 0, 0, 10, 10\nBEGIN\n  PUSHBUTTON \"x\", IDC_NOPE, 0, 0, 10, 10\nEND\n",
       "test.rc:3:", "undefined symbol 'IDC_NOPE'"},
      {"STRINGTABLE\nBEGIN\n  1 \"a\"\n  1 \"b\"\nEND\n", "test.rc:4:", "string 1 is already defined"},
      {"STRINGTABLE\nBEGIN\n  70000 \"a\"\nEND\n", "test.rc:3:", "does not fit in 16 bits"},
      {"STRINGTABLE\nBEGIN\n  1 \"open\nEND\n", "test.rc:3:", "unterminated string"},
      {"\n10 BITMAP \"missing.bmp\"\n", "test.rc:2:", "cannot open"},
      {"10 BITMAP \"test.rc\"\n", "test.rc:1:", "is not a BMP file"},
      {"LANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US\nLANGUAGE LANG_GERMAN, SUBLANG_GERMAN\n",
       "test.rc:2:", "one language"},
      {"1 ACCELERATORS\nBEGIN\n  \"^C\", 5, VIRTKEY\nEND\n", "test.rc:3:", "cannot be VIRTKEY"},
      {"1 ACCELERATORS\nBEGIN\n  \"c\", 5\n  \"d\", 6, SHIFT\nEND\n",
       "test.rc:4:", "VIRTKEY accelerators only"},
      {"1 DIALOGEX 0, 0, 10, 10\nBEGIN\n  BUTTONX \"a\", 1, 0, 0, 1, 1\nEND\n",
       "test.rc:3:", "unknown control statement 'BUTTONX'"},
      {"// fine\n/* open\n comment\n", "test.rc:2:", "unterminated comment"},
      {"1 MENU\nBEGIN\n  MENUITEM \"a\", 1\nEND\n1 MENU\nBEGIN\n  MENUITEM \"b\", 2\nEND\n",
       "test.rc:5:", "already defined at"},
      {"1 MENU\nBEGIN\n  POPUP \"&File\"\n  BEGIN\n  END\nEND\n", "test.rc:3:", "has no items"},
      {"#define WIDE (10 / (2 - 2))\n1 DIALOG 0, 0, WIDE, 10\nBEGIN\nEND\n",
       "test.rc:2:", "division by zero"},
      {"#define MAKE(a) a\n1 DIALOG 0, 0, MAKE(1), 10\nBEGIN\nEND\n", "test.rc:2:", "function-like macro"},
      {"#if 1\nSTRINGTABLE BEGIN 1 \"a\" END\n", "test.rc:2:", "#if without #endif"},
      {"1 DIALOG AUTO\nBEGIN\n  EDITTEXT 5, 0, 0, 10, 10\nEND\n", "test.rc:3:", "expected"},
      {"1 DIALOG 0, 0, 10, 10\nBEGIN\n  EDITTEXT 70000, 0, 0, 10, 10\nEND\n", "test.rc:3:", "use DIALOGEX"},
      {"#include \"nowhere.h\"\n", "test.rc:1:", "cannot find include file 'nowhere.h'"},
      {"1 DIALOG AUTO\nBEGIN\n  EDITTEXT 4\n  EDITTEXT 5 SAMEROW LABEL \"x\"\nEND\n",
       "test.rc:4:", "LABEL is for a control that starts a row"},
      {"1 ACCELERATORS\nBEGIN\n  \"^\xC3\xA9\", 5\nEND\n", "test.rc:3:", "must be followed by a letter"},
      {"1 ACCELERATORS\nBEGIN\nEND\n", "test.rc:2:", "has no entries"},
  };
  for (const Case& c : cases) {
    const RunResult run = Compile(c.script);
    // Exactly 1 is required, so a timeout (124) or a program the shell cannot find (127) does not
    // pass as a reported error.
    EXPECT_EQ(run.status, 1) << c.script << "\n" << run.output;
    // The added space demands that the message follows the line number directly, as in "test.rc:3:
    // ".
    EXPECT_NE(run.output.find(std::string(c.location) + " "), std::string::npos) << c.script << "\n"
                                                                                 << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << c.script << "\n" << run.output;
    EXPECT_FALSE(OutputExists()) << c.script;
  }
}

TEST_F(ResourceCompiler, ErrorInAnIncludedFileNamesThatFile)
{
  // The #error stands on the header's second line, while the script includes the header on its
  // first; the expected ids.h:2 tells the two apart.
  Write("ids.h", "#define IDD_ONE 1\n#error ids are out of date\n");
  const RunResult run = Compile("#include \"ids.h\"\nIDD_ONE DIALOG 0, 0, 10, 10\nBEGIN\nEND\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("ids.h:2: #error ids are out of date"), std::string::npos) << run.output;
}

// Both runs use one directory. The first must succeed and leave out.cpp, otherwise its absence
// after the second run, which lacks END, would prove nothing.
TEST_F(ResourceCompiler, FailedRunRemovesEarlierOutput)
{
  ASSERT_EQ(Compile("STRINGTABLE BEGIN 1 \"a\" END\n").status, 0);
  ASSERT_TRUE(OutputExists());
  EXPECT_EQ(Compile("STRINGTABLE BEGIN 1 \"a\"\n").status, 1);
  EXPECT_FALSE(OutputExists());
}

TEST_F(ResourceCompiler, HeadersGiveDirectivesOnlyAndDependenciesAreListed)
{
  // A header's own C declarations are not script text; conditional blocks are honoured;
  // system includes, compiler queries and character constants do not disturb the script;
  // #pragma once stops a second inclusion.
  Write("resource.h",
        "#pragma once\n#include <map>\n#include \"more.h\"\n#define IDB_LOGO 300\n"
        "int NotAResource(void);\n#ifdef NOT_DEFINED\n#define IDS_X 2\n#else\n"
        "#define IDS_X (IDB_LOGO - 290)\n#endif\n#define SEPARATOR '\\\\'\n"
        "#if defined(__cplusplus) || __has_include(<map>) || SEPARATOR != 92\n#error wrong\n#endif\n");
  Write("more.h", "#pragma once\n#include \"resource.h\"\n#define IDS_Y (IDS_X + 1)\n");
  // The data holds zero bytes, so its length of 58 is given; without it the string would stop at
  // the first zero.
  std::ofstream(dir_ / "logo.bmp", std::ios::binary)
      << std::string("BM\x3a\0\0\0\0\0\0\0\x36\0\0\0(\0\0\0\1\0\0\0\1\0\0\0\1\0\x18\0\0\0\0\0\4\0\0\0"
                     "\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\xff\xff\xff\0",
                     58);
  const RunResult run =
      Compile("#include \"resource.h\"\n#include \"resource.h\"\n#include <windows.h>\n"
              "IDB_LOGO BITMAP \"logo.bmp\"\nSTRINGTABLE BEGIN IDS_X \"ten\" IDS_Y \"eleven\" END\n");
  ASSERT_EQ(run.status, 0) << run.output;
  // IDS_X is 300 - 290 = 10 and IDS_Y is 10 + 1 = 11. The last number in a string's entry is its
  // length: 3 for "ten", 6 for "eleven".
  const std::string source = Read("out.cpp");
  EXPECT_NE(source.find("{10, L\"ten\", 3},"), std::string::npos) << source;
  EXPECT_NE(source.find("{11, L\"eleven\", 6},"), std::string::npos) << source;
  // The bitmap's entry: type 2, name 300.
  EXPECT_NE(source.find("{2, nullptr, 300, nullptr, kResource"), std::string::npos) << source;
  const std::string deps = Read("out.d");
  EXPECT_NE(deps.find("out.cpp:"), std::string::npos) << deps;
  // Inputs are expected with their full paths, including more.h, which is reached only through
  // resource.h, and the bitmap.
  for (const char* file : {"test.rc", "resource.h", "more.h", "logo.bmp"})
    EXPECT_NE(deps.find((dir_ / file).string()), std::string::npos) << file << "\n" << deps;
}

TEST_F(ResourceCompiler, DamagedScriptsFailCleanly)
{
  // The test script with its files, damaged at random: every run ends with success or a
  // located error, never a crash or a hang.
  for (const char* file : {"resource.h", "tiny.bmp", "tiny.ico", "tiny.cur", "tiny.wav"})
    fs::copy_file(fs::path(VELMORA_TEST_DATA) / file, dir_ / file);
  std::ifstream in(fs::path(VELMORA_TEST_DATA) / "test.rc");
  const std::string original((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The undamaged script must compile, or failures of the damaged ones would say nothing.
  ASSERT_EQ(Compile(original).status, 0);
  // A fixed seed repeats the same damage in each run of the test, so a failing round can be
  // reproduced.
  std::mt19937 random(99);
  const std::string alphabet = ",|(){}\"-0123456789ABEGINDNOT\n/*\\ ";
  for (int round = 0; round < 120; ++round) {
    std::string script = original;
    // Each edit removes up to 12 characters or inserts one. Three edits remove at most 36, so the
    // original must be longer than that to keep the remainder by script.size() valid.
    for (int edit = 0; edit < 3; ++edit) {
      const size_t at = random() % script.size();
      if (random() % 2)
        script.erase(at, 1 + random() % 12);
      else
        script.insert(at, 1, alphabet[random() % alphabet.size()]);
    }
    const RunResult run = Compile(script);
    ASSERT_TRUE(run.status == 0 || run.status == 1) << run.status << "\n" << run.output << "\n" << script;
    if (run.status == 1) {
      // Damage in the script can also surface while a header is read, so either file name is
      // accepted.
      EXPECT_TRUE(std::regex_search(run.output, std::regex(R"((test\.rc|resource\.h):[0-9]+: )")))
          << run.output;
    }
  }
}

TEST_F(ResourceCompiler, ScriptSavedAsUtf16IsRead)
{
  const std::u16string script =
      u"\uFEFFSTRINGTABLE\r\nBEGIN\r\n  1 \"Gr\u00FC\u00DFe \U0001F600\"\r\nEND\r\n";
  std::string bytes;
  // Low byte first makes this UTF-16 little-endian; the leading U+FEFF becomes the bytes FF FE.
  for (char16_t c : script) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  const RunResult run = Compile(bytes);
  ASSERT_EQ(run.status, 0) << run.output;
  // The length is 7 because the surrogate pair for U+1F600 becomes one character. The \U escapes
  // have a fixed eight digits, so the "e" after DF is not read as a further digit.
  EXPECT_NE(Read("out.cpp").find("{1, L\"Gr\\U000000FC\\U000000DFe \\U0001F600\", 7},"),
            std::string::npos)
      << Read("out.cpp");
}

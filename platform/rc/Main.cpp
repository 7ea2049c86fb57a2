// velmora_rc: the resource compiler of the suite.
//
//   velmora_rc [-I dir]... [-D NAME[=value]]... -o out.cpp [--depfile out.d] script.rc
//
// Reads a resource script (UTF-8, or UTF-16 with a byte-order mark) and writes a C++ source
// file that, compiled into a program or library, registers the script's resources with that
// module when it loads. Errors are reported as "file:line: message" and end the run with exit
// status 1 (any earlier output is removed).
//
// The script language is a subset of the window system's resource-script language, with one
// addition, the automatic dialog layout (platform/rc/README.md has the full description):
//
//   #include "resource.h"              symbolic ids from #define lines; simple arithmetic
//   LANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US        accepted; one language per script
//   STRINGTABLE BEGIN  IDS_HELLO "Hello"  END
//   IDD_X DIALOGEX 0, 0, 161, 181     DIALOG/DIALOGEX in dialog units, with STYLE, EXSTYLE,
//   CAPTION "Title"                    CAPTION, FONT, MENU, CLASS and the control statements
//   FONT 8, "MS Sans Serif"            CONTROL, LTEXT, RTEXT, CTEXT, PUSHBUTTON, DEFPUSHBUTTON,
//   BEGIN ... END                      EDITTEXT, COMBOBOX, LISTBOX, GROUPBOX, CHECKBOX,
//                                      AUTOCHECKBOX, RADIOBUTTON, AUTORADIOBUTTON, STATE3,
//                                      AUTO3STATE, SCROLLBAR, ICON
//   IDD_Y DIALOGEX AUTO [width]        controls without coordinates, laid out in rows
//   BEGIN
//     EDITTEXT IDC_HOST LABEL "Host:"
//     BUTTONS  DEFPUSHBUTTON "OK", IDOK   PUSHBUTTON "Cancel", IDCANCEL
//   END
//   IDR_M MENU / MENUEX                POPUP, MENUITEM, SEPARATOR; GRAYED, INACTIVE, CHECKED,
//                                      MENUBREAK, MENUBARBREAK, HELP
//   IDR_A ACCELERATORS                 "N", ID, VIRTKEY, CONTROL | "^C", ID | VK_F5, ID, VIRTKEY
//   IDB_X BITMAP "x.bmp"   IDI_X ICON "x.ico"   IDC_X CURSOR "x.cur"   IDW_X WAVE "x.wav"
//   IDR_X RCDATA "file" | BEGIN 1, 2L, "text" END      IDR_X <TYPE> "file"
//   VS_VERSION_INFO VERSIONINFO ...    becomes the embedded version record
//   // and /* */ comments
#include "platform/base/AtomicFile.h"
#include "platform/rc/RcEmit.h"
#include "platform/rc/RcLayout.h"
#include "platform/rc/RcLexer.h"
#include "platform/rc/RcParser.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {

struct Options {
  std::vector<std::string> includeDirs;
  std::vector<std::pair<std::string, std::string>> defines;
  std::string output;
  std::string depfile;
  std::string script;
};

bool ParseArguments(int argc, char** argv, Options& o)
{
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const auto value = [&](const std::string& flag) -> std::string {
      if (a.size() > flag.size())
        return a.substr(flag.size());
      return ++i < argc ? argv[i] : std::string();
    };
    if (a.rfind("-I", 0) == 0) {
      o.includeDirs.push_back(value("-I"));
    } else if (a.rfind("-D", 0) == 0) {
      const std::string d = value("-D");
      const size_t eq = d.find('=');
      o.defines.emplace_back(d.substr(0, eq), eq == std::string::npos ? "1" : d.substr(eq + 1));
    } else if (a == "-o") {
      o.output = value("-o");
    } else if (a == "--depfile") {
      o.depfile = value("--depfile");
    } else if (!a.empty() && a[0] != '-' && o.script.empty()) {
      o.script = a;
    } else {
      return false;
    }
  }
  return !o.output.empty() && !o.script.empty();
}

// Writes through a temporary file so that a failed run leaves no half-written output.
void WriteFile(const std::string& path, const std::string& text)
{
  {
    // An unchanged output keeps its time stamp, so the build compiles it again only when needed.
    std::ifstream existing(path, std::ios::binary);
    std::ostringstream old;
    old << existing.rdbuf();
    if (existing && old.str() == text)
      return;
  }
  if (!platform::WriteFileAtomically(path, text))
    throw std::runtime_error("cannot write '" + path + "'");
}

} // namespace

int main(int argc, char** argv)
{
  Options options;
  if (!ParseArguments(argc, argv, options)) {
    std::cerr
        << "usage: velmora_rc [-I dir]... [-D NAME[=value]]... -o out.cpp [--depfile out.d] script.rc\n";
    return 2;
  }
  try {
    velmora_rc::Preprocessor pre(options.includeDirs);
    for (const auto& [name, value] : options.defines)
      pre.Define(name, value);
    velmora_rc::Parser parser(pre.Run(options.script));
    velmora_rc::Script script = parser.Parse();
    for (auto& entry : script.dialogs)
      velmora_rc::LayOutDialog(entry.second);
    std::ostringstream source;
    velmora_rc::EmitSource(script, std::filesystem::path(options.script).filename().string(), source);
    WriteFile(options.output, source.str());
    if (!options.depfile.empty()) {
      std::vector<std::string> deps = pre.Files();
      deps.insert(deps.end(), script.referencedFiles.begin(), script.referencedFiles.end());
      std::ostringstream dep;
      velmora_rc::EmitDepfile(options.output, deps, dep);
      WriteFile(options.depfile, dep.str());
    }
  } catch (const velmora_rc::RcError& e) {
    std::cerr << e.what() << "\n";
    std::error_code ignored;
    std::filesystem::remove(options.output, ignored);
    return 1;
  } catch (const std::exception& e) {
    std::cerr << options.script << ": " << e.what() << "\n";
    std::error_code ignored;
    std::filesystem::remove(options.output, ignored);
    return 1;
  }
  return 0;
}

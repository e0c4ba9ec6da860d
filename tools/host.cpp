// The host tool: loads the add-on library the way the host database program does, prints
// its name, description and command table, and executes one command with a MOL file.
//
//   host [--library <path>] [--mode 0|1|2] [--close-boxes] [<command ID> <MOL file>]
//
// Options come in any order, before or after the command, each at most once; "--" ends them.
// Without a command the tool prints the add-on's table only. Everything is read before
// anything is done: an unknown option, an option given twice or without its value, a command
// ID that is no 32-bit decimal number, or a command without its MOL file (or one more
// argument) stops it with the usage line, changing nothing. The arguments are read as the
// system gives them (on Windows its wide command line, so that a path may hold any letter);
// the MOL file's path goes to the add-on in the system's code page, as the host passes it, so
// a path that code page cannot hold is refused.
// With --close-boxes the add-on's "Error" boxes are answered with OK as a user would, their
// text printed (Windows builds: an unattended run, such as the tests', must not wait for a
// user).
// With --mode the add-on runs on settings of its own in a fresh private store (a folder
// natively, a key of its own on Windows), removed at exit: the search mode given and no
// asking first. The user's settings are never read or changed then. With TBX_BROWSER_LOG set
// the Windows build opens no browser: a stand-in prints and notes each address.
// Exit status: 0, 1 when the command answers false (its last error printed), 2 when the tool
// cannot run (arguments, settings, the add-on).
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "addon/hostlib.h"
#include "addon/varneskoptform.h"
#include "gui/winobj/msgdialog.h"
#include "platform/dialogdriver.h"
#include "platform/files.h"
#include "platform/codepage.h"
#include "platform/msgbox.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/unicode.h"

#ifdef _WIN32
#include "platform/browser.h"
#include "platform/testsupport/browserstandin.h"
#endif

#ifndef TBX_ADDON_NAME
#define TBX_ADDON_NAME "tarbenix"
#endif

namespace {

const char* ObligatoryText(uint8_t V) {
  switch (V) {
  case 0:
    return "add-on invalid";
  case 1:
    return "command invalid";
  case 2:
    return "valid";
  default:
    return "?";
  }
}

void PrintCommands(TAddOnLibrary& Lib) {
  int32_t count = Lib.GetCommandsCount();
  std::printf("Commands: %d\n", count);
  for (int32_t i = 0; i < count; ++i) {
    char name[256] = {}, in[256] = {}, out[256] = {}, desc[512] = {}, help[260] = {};
    TAddOnCommandInfoRec rec{};
    rec.Size = sizeof rec;
    rec.CmdName = name;
    rec.CmdNameSize = sizeof name;
    rec.InParamTypes = in;
    rec.InParamTypesSize = sizeof in;
    rec.OutParamTypes = out;
    rec.OutParamTypesSize = sizeof out;
    rec.Description = desc;
    rec.DescriptionSize = sizeof desc;
    rec.HelpFileName = help;
    rec.HelpFileNameSize = sizeof help;
    if (!Lib.GetCommandInfo(i, &rec)) {
      std::printf("  [%d] no command\n", i);
      continue;
    }
    if (std::strcmp(name, "-") == 0) {
      std::printf("  [%d] ---- (ID %d)\n", i, rec.CmdID);
      continue;
    }
    std::printf("  [%d] ID %d \"%s\": %s\n", i, rec.CmdID, name, desc);
    std::printf("       bitmap %d, in \"%s\", out \"%s\", batch %d, update %d, help topic %u, "
                "help file \"%s\", %s, always enabled %d\n",
                rec.BmpID, in, out, rec.Batch, rec.Update, rec.HelpTopic, help,
                ObligatoryText(rec.Obligatory), rec.AlwaysEnabled);
  }
}

// MolFile: the path in the system's code page, as the add-on takes it.
int Execute(TAddOnLibrary& Lib, int32_t CmdID, std::string MolFile, bool CloseBoxes) {
  void* in[] = {MolFile.data()};
  void** out = nullptr;
  std::printf("Execute command %d on %s\n", CmdID,
              plat::Utf16ToUtf8(plat::AnsiToWide(MolFile)).c_str());
  std::unique_ptr<plat::TDialogDriver> boxes;
  if (CloseBoxes)
    boxes = std::make_unique<plat::TDialogDriver>(u"Error", [](plat::TDialogControls& D) {
      std::printf("  box \"Error\": %s\n", plat::Utf16ToUtf8(D.Text(MsgDialogTextId)).c_str());
      D.Click(plat::id::Ok);
    });
  bool ok = Lib.ExecuteCommand(CmdID, nullptr, in, &out);
  std::printf("  answer: %s\n", ok ? "true" : "false");
  if (!ok) std::printf("  last error: %s\n", Lib.LastErrorText().c_str());
  if (out) {
    std::printf("  out-parameters returned\n");
    Lib.DestroyOutParams(0, false, out);
  }
  // A command that answers false fails the tool, as it fails the host's command.
  return ok ? 0 : 1;
}

// A registry double word, as the settings store integers and switches.
plat::TRegValue DwordValue(uint32_t V) {
  plat::TRegValue r;
  r.Type = plat::reg::Dword;
  for (int i = 0; i < 4; ++i) r.Data.push_back(uint8_t(V >> (8 * i)));
  return r;
}

// Settings of this run only: a private store holding the mode and "do not ask".
bool UsePrivateSettings(int32_t Mode) {
  return plat::RegUseTemporaryStore() &&
         plat::RegWriteValue(plat::TRegRoot::CurrentUser, VarneskRegKey, SearchModeValueName,
                             DwordValue(uint32_t(Mode))) &&
         plat::RegWriteValue(plat::TRegRoot::CurrentUser, VarneskRegKey, AskValueName,
                             DwordValue(0));
}

#ifdef _WIN32
// With TBX_BROWSER_LOG set, the browser the search opens is a stand-in that notes each
// address in that file and prints it (as tools/nobrowser does natively), and shows nothing.
std::unique_ptr<plat::test::TBrowserStandIn> BrowserStandIn() {
  const char* log = std::getenv("TBX_BROWSER_LOG");
  if (!log || !*log) return nullptr;
  plat::ComInitThread(); // for the whole run
  const std::string file = log;
  return std::make_unique<plat::test::TBrowserStandIn>([file](const std::u16string& Url) {
    const std::string url = plat::Utf16ToUtf8(Url);
    std::printf("  browser: %s\n", url.c_str());
    if (std::FILE* f = std::fopen(file.c_str(), "a")) {
      std::fprintf(f, "%s\n", url.c_str());
      std::fclose(f);
    }
  });
}
#endif

const char* const Usage =
    "usage: host [--library <path>] [--mode 0|1|2] [--close-boxes] [<command ID> <MOL file>]";

// What the command line asks for.
struct TArguments {
  std::optional<std::u16string> Library;
  std::optional<int32_t> Mode;
  bool CloseBoxes = false;
  std::optional<int32_t> CmdID;
  std::u16string MolFile;
};

// A command ID: an optional "-" and decimal digits, the whole text, within 32 bits.
std::optional<int32_t> ParseCommandID(std::u16string_view Text) {
  std::string digits;
  for (char16_t c : Text) {
    if (c > 0x7F) return std::nullopt;
    digits.push_back(static_cast<char>(c));
  }
  int32_t v = 0;
  const char* end = digits.data() + digits.size();
  if (digits.empty() || digits[0] == '+') return std::nullopt;
  auto [ptr, ec] = std::from_chars(digits.data(), end, v, 10);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return v;
}

// Reads the whole command line (the arguments after the program's name); on a fault names
// it in Error and answers none.
std::optional<TArguments> ReadArguments(const std::vector<std::u16string>& Args,
                                        std::u16string& Error) {
  TArguments a;
  std::vector<std::u16string_view> positional;
  bool options = true;
  for (size_t i = 0; i < Args.size(); ++i) {
    const std::u16string_view arg = Args[i];
    const bool hasValue = i + 1 < Args.size();
    if (options && arg == u"--") {
      options = false;
    } else if (options && (arg == u"--library" || arg == u"--mode")) {
      if (arg == u"--library" ? a.Library.has_value() : a.Mode.has_value()) {
        Error = std::u16string(arg) + u" is given twice";
        return std::nullopt;
      }
      if (!hasValue) {
        Error = std::u16string(arg) + u" needs a value";
        return std::nullopt;
      }
      const std::u16string_view value = Args[++i];
      if (arg == u"--library") {
        a.Library = std::u16string(value);
      } else {
        if (value.size() != 1 || value[0] < u'0' || value[0] > u'2') {
          Error = u"--mode takes 0, 1 or 2, not \"" + std::u16string(value) + u"\"";
          return std::nullopt;
        }
        a.Mode = value[0] - u'0';
      }
    } else if (options && arg == u"--close-boxes") {
      if (a.CloseBoxes) {
        Error = u"--close-boxes is given twice";
        return std::nullopt;
      }
      a.CloseBoxes = true;
    } else if (options && arg.size() > 1 && arg[0] == u'-' && (arg[1] < u'0' || arg[1] > u'9')) {
      // (A "-" and a digit begin a command ID, read below.)
      Error = u"unknown option \"" + std::u16string(arg) + u"\"";
      return std::nullopt;
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.size() > 2) {
    Error = u"one command ID and one MOL file at most, not " +
            plat::Utf8ToUtf16(std::to_string(positional.size())) + u" arguments";
    return std::nullopt;
  }
  if (positional.size() == 1) {
    Error = ParseCommandID(positional[0])
                ? u"the command " + std::u16string(positional[0]) + u" needs a MOL file"
                : u"the MOL file \"" + std::u16string(positional[0]) +
                      u"\" needs a command ID before it";
    return std::nullopt;
  }
  if (positional.size() == 2) {
    a.CmdID = ParseCommandID(positional[0]);
    if (!a.CmdID) {
      Error = u"the command ID \"" + std::u16string(positional[0]) +
              u"\" is no 32-bit decimal number";
      return std::nullopt;
    }
    a.MolFile = std::u16string(positional[1]);
  }
  return a;
}

} // namespace

int main() {
  std::u16string error;
  const std::optional<TArguments> args = ReadArguments(plat::ProcessParams(), error);
  if (!args) {
    std::fprintf(stderr, "host: %s\n%s\n", plat::Utf16ToUtf8(error).c_str(), Usage);
    return 2;
  }
  // The add-on takes the MOL file's path in the system's code page.
  bool lost = false;
  const std::string molFile = plat::WideToCodePage(args->MolFile, plat::SystemCP, '?', &lost);
  if (lost) {
    std::fprintf(stderr,
                 "host: the MOL file's path %s holds letters the system's code page (%u) cannot "
                 "hold, and the add-on takes its path in that code page\n",
                 plat::Utf16ToUtf8(args->MolFile).c_str(), plat::SystemCodePage());
    return 2;
  }
  std::u16string dir = plat::ThisModuleFileName();
  dir.erase(dir.find_last_of(u"\\/") + 1);
  const std::u16string library = args->Library ? *args->Library : dir + u"" TBX_ADDON_NAME;
  if (args->Mode && !UsePrivateSettings(*args->Mode)) {
    std::fprintf(stderr, "host: cannot write the private settings\n");
    return 2;
  }

  TAddOnLibrary lib(library);
  if (!lib.Ready()) {
    std::fprintf(stderr, "host: cannot load the add-on %s: %s\n",
                 plat::Utf16ToUtf8(library).c_str(),
                 plat::Utf16ToUtf8(plat::LastModuleError()).c_str());
    return 2;
  }
  char name[256] = {}, desc[1024] = {};
  lib.GetNameAndDescription(name, sizeof name, desc, sizeof desc);
  std::printf("Add-on: %s\nDescription: %s\n", name, desc);
  PrintCommands(lib);

#ifdef _WIN32
  const auto browser = BrowserStandIn();
#endif
  if (args->CmdID) return Execute(lib, *args->CmdID, molFile, args->CloseBoxes);
  return 0;
}

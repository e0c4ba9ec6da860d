// The host tool: loads the add-on library the way the host database program does, prints
// its name, description and command table, and executes one command with a MOL file.
//
//   host [--library <path>] [--mode 0|1|2] [--close-boxes] [<command ID> <MOL file>]
//
// With --close-boxes the add-on's "Error" boxes are answered with OK as a user would, their
// text printed (Windows builds: an unattended run, such as the tests', must not wait for a
// user).
// With --mode the add-on runs on settings of its own in a fresh private store (a folder
// natively, a key of its own on Windows), removed at exit: the search mode given and no
// asking first. The user's settings are never read or changed then. With TBX_BROWSER_LOG set
// the Windows build opens no browser: a stand-in prints and notes each address.
// Exit status: 0, 1 when the command answers false (its last error printed), 2 when the tool
// cannot run (arguments, settings, the add-on).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "addon/hostlib.h"
#include "addon/varneskoptform.h"
#include "gui/winobj/msgdialog.h"
#include "platform/dialogdriver.h"
#include "platform/files.h"
#include "platform/msgbox.h"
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

int Execute(TAddOnLibrary& Lib, int32_t CmdID, std::string MolFile, bool CloseBoxes) {
  void* in[] = {MolFile.data()};
  void** out = nullptr;
  std::printf("Execute command %d on %s\n", CmdID, MolFile.c_str());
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

} // namespace

int main(int argc, char** argv) {
  std::u16string dir = plat::ThisModuleFileName();
  dir.erase(dir.find_last_of(u"\\/") + 1);
  std::u16string library = dir + u"" TBX_ADDON_NAME;
  int arg = 1;
  if (argc > arg + 1 && std::strcmp(argv[arg], "--library") == 0) {
    library = plat::Utf8ToUtf16(argv[arg + 1]);
    arg += 2;
  }
  if (argc > arg + 1 && std::strcmp(argv[arg], "--mode") == 0) {
    const char* m = argv[arg + 1];
    if (std::strlen(m) != 1 || m[0] < '0' || m[0] > '2') {
      std::fprintf(stderr, "host: --mode takes 0, 1 or 2, not \"%s\"\n", m);
      return 2;
    }
    if (!UsePrivateSettings(m[0] - '0')) {
      std::fprintf(stderr, "host: cannot write the private settings\n");
      return 2;
    }
    arg += 2;
  }
  bool closeBoxes = false;
  if (argc > arg && std::strcmp(argv[arg], "--close-boxes") == 0) {
    closeBoxes = true;
    ++arg;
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
  if (argc - arg >= 2) return Execute(lib, std::atoi(argv[arg]), argv[arg + 1], closeBoxes);
  return 0;
}

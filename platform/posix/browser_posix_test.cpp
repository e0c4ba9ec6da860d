/*
 * Drives OpenBrowserWindow with a shell script standing in for the browser. The fixture writes the
 * script into a directory of its own, puts BROWSER back afterwards, and polls for the script's
 * output, since the program is started without being waited for.
 */
#include "platform/browser.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/exception.h"

namespace {

// Points BROWSER at a script that records its argument count and arguments.
class BrowserStandIn : public testing::Test {
protected:
  void SetUp() override {
    const char* old = std::getenv("BROWSER");
    // A variable that was unset must be unset again, not left empty.
    FHadOld = old != nullptr;
    if (old) FOld = old;
    FDir = testing::TempDir() + "browser_standin_" + std::to_string(::getpid());
    ::mkdir(FDir.c_str(), 0700);
    FScript = FDir + "/browser";
    FOut = FDir + "/args";
    std::ofstream s(FScript);
    // The script writes to a temporary file and then renames it, so a reader finds either no
    // output or all of it.
    s << "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } > \"$0.tmp\"\n"
         "mv \"$0.tmp\" \""
      << FOut << "\"\n";
    s.close();
    ::chmod(FScript.c_str(), 0700);
  }
  void TearDown() override {
    if (FHadOld)
      ::setenv("BROWSER", FOld.c_str(), 1);
    else
      ::unsetenv("BROWSER");
    std::remove(FOut.c_str());
    std::remove(FScript.c_str());
    ::rmdir(FDir.c_str());
  }
  // What the script wrote, once it has written it.
  std::string Recorded() {
    // Up to 1000 tries 10 ms apart, about ten seconds in all.
    for (int i = 0; i < 1000; ++i) {
      std::ifstream f(FOut);
      if (f) {
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return "(nothing)";
  }

  bool FHadOld = false;
  std::string FOld, FDir, FScript, FOut;
};

} // namespace

TEST_F(BrowserStandIn, TheAddressIsOneArgumentUntouchedByAnyShell) {
  ::setenv("BROWSER", FScript.c_str(), 1);
  // A shell would split this at the semicolon and run the substitutions; a recorded count of 1
  // shows that none did.
  const std::u16string url = u"https://example.org/a?x=1&y=$(touch pwned);echo `id` 'q' \"r\"";
  plat::OpenBrowserWindow(url);
  EXPECT_EQ(Recorded(), "1\nhttps://example.org/a?x=1&y=$(touch pwned);echo `id` 'q' \"r\"\n");
}

TEST_F(BrowserStandIn, AProgramThatCannotStartIsAnError) {
  ::setenv("BROWSER", (FDir + "/no-such-browser").c_str(), 1);
  EXPECT_THROW(plat::OpenBrowserWindow(u"https://example.org/"), Exception);
}

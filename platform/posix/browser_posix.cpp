// The stand-in of the browser application: the user's browser program, started directly
// (never through a shell) with the address as its one argument.
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/browser.h"
#include "platform/exception.h"
#include "platform/unicode.h"

extern char** environ;

namespace plat {

namespace {

// Started programs not yet reaped; reaped at the next start so none stays a zombie long.
std::mutex StartedLock;
std::vector<pid_t> Started;

void ReapFinished() {
  for (auto it = Started.begin(); it != Started.end();) {
    int status = 0;
    pid_t r = ::waitpid(*it, &status, WNOHANG);
    if (r == *it || (r < 0 && errno == ECHILD))
      it = Started.erase(it);
    else
      ++it;
  }
}

} // namespace

void OpenBrowserWindow(const std::u16string& Url) {
  const char* named = std::getenv("BROWSER");
  std::string program = named && *named ? named : "xdg-open";
  std::string url = Utf16ToUtf8(Url);
  std::vector<char*> argv{program.data(), url.data(), nullptr};

  std::lock_guard<std::mutex> g(StartedLock);
  ReapFinished();
  pid_t pid = 0;
  int rc = ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
  if (rc != 0)
    throw Exception(u"Cannot start the web browser \"" + Utf8ToUtf16(program) + u"\": " +
                    Utf8ToUtf16(std::strerror(rc)));
  Started.push_back(pid);
}

bool ComInitThread() { return false; }
void ComDoneThread() {}
bool ComRegisterClassObject(const TGuid&, IUnknownIntf*, uint32_t& Cookie) {
  Cookie = 0;
  return false;
}
void ComRevokeClassObject(uint32_t) {}

} // namespace plat

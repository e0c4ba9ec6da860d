/*
 * Generates stereo marks inside the process by reading a molfile and asking CIPLetter about each
 * atom. The marks wait in a table under a numeric handle until disposed; counting, reading and
 * disposing look the handle up under one mutex. The last error is kept per thread.
 */
#include "chemcalc/propsstandin.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "chemcalc/stereogeom.h"
#include "chemfiles/molfiletext.h"
#include "chemfiles/sdfmol.h"
#include "platform/codepage.h"

namespace {

struct TMarkItem {
  int32_t NumAtom;
  std::string Mark;
};

// Handles are numbers handed out once; an unknown one answers -1.
std::mutex lock;
std::map<intptr_t, std::vector<TMarkItem>> marks;
// Starts at 1, since a null handle means failure.
intptr_t nextHandle = 1;
// Plain text: a thread-local object with a destructor would hold the library loaded.
thread_local const char* lastError = "";

std::unique_ptr<TMolecule> ReadMolecule(const char* MolOrFile, int32_t FromFile) {
  if (!MolOrFile) return nullptr;
  try {
    return MolfileToMol(plat::AnsiToWide(MolOrFile), FromFile != 0, m2sNoExpand);
  } catch (const EZYXException&) {
    return nullptr;
  }
}

TSMHandle TBX_STDCALL GenMarks(const char* MolOrFile, int32_t FromFile, int32_t) {
  std::unique_ptr<TMolecule> m = ReadMolecule(MolOrFile, FromFile);
  if (!m) {
    // A later success does not clear this, so the text has meaning only after a null handle.
    lastError = "Cannot read the structure";
    return nullptr;
  }
  std::vector<TMarkItem> items;
  for (int32_t i = 1; i <= m->AtomsCount(); ++i) {
    const char16_t c = CIPLetter(m.get(), i);
    if (c == u'R' || c == u'S' || c == u'r' || c == u's') items.push_back({i, std::string(1, char(c))});
  }
  // Reading and marking are done before the lock is taken; it covers just the table and the
  // counter.
  std::lock_guard<std::mutex> g(lock);
  const intptr_t h = nextHandle++;
  marks[h] = std::move(items);
  return reinterpret_cast<TSMHandle>(h);
}

TSMHandle TBX_STDCALL GenerateMarks(const char* MolOrFile, int32_t FromFile) {
  return GenMarks(MolOrFile, FromFile, DefaultStereoMarkOptions);
}

int32_t TBX_STDCALL Count(TSMHandle H) {
  std::lock_guard<std::mutex> g(lock);
  auto it = marks.find(reinterpret_cast<intptr_t>(H));
  return it == marks.end() ? -1 : int32_t(it->second.size());
}

int32_t TBX_STDCALL Item(TSMHandle H, int32_t Index, int32_t* NumAtom, char* Buf, int32_t Size) {
  std::lock_guard<std::mutex> g(lock);
  auto it = marks.find(reinterpret_cast<intptr_t>(H));
  if (it == marks.end() || Index < 0 || Index >= int32_t(it->second.size()) || !Buf || Size < 1)
    return -1;
  const TMarkItem& m = it->second[size_t(Index)];
  if (NumAtom) *NumAtom = m.NumAtom;
  // Size includes the terminator: "R" needs 2, and a Size of 1 gives an empty text.
  const size_t n = std::min(m.Mark.size(), size_t(Size - 1));
  std::memcpy(Buf, m.Mark.data(), n);
  Buf[n] = '\0';
  return 0;
}

void TBX_STDCALL Dispose(TSMHandle H) {
  std::lock_guard<std::mutex> g(lock);
  // An unknown or already disposed handle changes nothing.
  marks.erase(reinterpret_cast<intptr_t>(H));
}

TPropsBool TBX_STDCALL LastError(char* Buf, int32_t Size) {
  if (!Buf || Size < 1) return 0;
  const size_t n = std::min(std::strlen(lastError), size_t(Size - 1));
  std::memcpy(Buf, lastError, n);
  Buf[n] = '\0';
  return 1;
}

// Accepted without effect: GenMarks ignores its options too, so the marks do not depend on them.
TPropsBool TBX_STDCALL ChangeOptions(int32_t) { return 1; }

TPropsEntries MakeStandIn() {
  TPropsEntries e;
  e.GenerateStereoMarks = &GenerateMarks;
  e.GenStereoMarksWithOptions = &GenMarks;
  e.GetSMCount = &Count;
  e.GetSMItem = &Item;
  e.DisposeSM = &Dispose;
  e.GetLastSMError = &LastError;
  e.ChangeStereoOptions = &ChangeOptions;
  return e;
}

const TPropsEntries StandIn = MakeStandIn();

} // namespace

const TPropsEntries* PropsStandInEntries() { return &StandIn; }

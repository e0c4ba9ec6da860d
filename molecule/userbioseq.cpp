/*
 * Loads the user's residues and groups from one file in the private settings folder.
 * LoadUserBioSeqFile reads the file under a lock, checks its signature and then takes the residue
 * chunk and the group chunk in that order. UserAcidsTemplates runs it for the residues alone,
 * publishes the result in an atomic pointer and is offered to the molecule code through a hook.
 * InitUserBioSeq must come first, since without its locks nothing is read.
 */
#include "molecule/userbioseq.h"

#include "containers/zyxlocks.h"
#include "core/basestream.h"
#include "core/bufstreams.h"
#include "core/zyxstr.h"
#include "core/zyxwinutils.h"
#include "platform/files.h"
#include "molecule/moleculeproxy.h"

namespace {

enum : uint8_t { kPartPresent = 0x01 };
inline constexpr char16_t kPrivateSubFolder[] = u"QUORLE";

TZYXCriticalSection* GFileCS = nullptr;                     // owned by the module
TZYXProtectPointerCriticalSection* GUserGuard = nullptr;    // owned by the module
std::atomic<void*> GUserAcids{nullptr};                     // a TBsqMolUserAcidsTemplates

// Reads one part's chunk: the part is loaded when wanted and present.
template <class T, class Make>
void LoadPart(TBaseStream& S, std::unique_ptr<T>* Var, bool RaiseE, Make&& Load) {
  uint8_t flags = 0;
  S.StartLoad(flags);
  // An absent or unwanted part is still opened and closed as a chunk, so that the stream stands at
  // the next part afterwards.
  if (Var && !*Var && (flags & kPartPresent)) {
    try {
      *Var = Load();
      // A loader can return an object although the stream failed midway; such a half-read part is
      // dropped.
      if (!S.Valid()) Var->reset();
    } catch (...) {
      Var->reset();
      if (RaiseE) throw;
    }
  }
  S.EndLoad();
}

} // namespace

// Linear search with an exact comparison, so case and trailing blanks count; the first match wins
// and 0 means none.
TAcidID TBsqMolUserAcidsTemplates::FindIDByAbbrev(std::u16string_view Abbr) {
  for (int32_t i = 0; i < Count(); ++i)
    if (auto* u = At(i) ? dynamic_cast<TUserBioTemplateInfo*>(At(i)->ExtInfo.get()) : nullptr)
      if (u->Abbr3L == Abbr) return At(i)->FACID;
  return 0;
}

std::u16string BioSeqPrivateDir() {
  if (PrivateDirHook) return PrivateDirHook();
  return GetMakerDataDir(kPrivateSubFolder, {}, fiUserAppData, false);
}

std::u16string PrivateFileName(std::u16string_view Name) {
  // AddBackslash with the platform's separator: the same on Windows, and a name the POSIX
  // stand-ins can open.
  std::u16string dir = TrimStr(BioSeqPrivateDir());
  if (!dir.empty() && dir.back() != plat::PathDelim) dir += plat::PathDelim;
  return dir + std::u16string(Name);
}

std::u16string UserBioSeqFileName() { return PrivateFileName(UserBioSeqFileNameOnly); }

void LoadUserBioSeqFile(std::unique_ptr<TBioSeqMolTemplates>* UserAcids,
                        TBioSeqMolTemplatesClass UserAcidsClass,
                        std::unique_ptr<TBioMolGroupsTemplates>* UserGroups, bool RaiseE,
                        TBioMolGroupsTemplatesClass UserGroupsClass) {
  bool wantAcids = UserAcids && !*UserAcids && UserAcidsClass;
  bool wantGroups = UserGroups && !*UserGroups && UserGroupsClass;
  if (!GFileCS || (!wantAcids && !wantGroups)) return;
  GFileCS->Enter();
  // Leaves the lock on every return and throw. The stream is declared later and so destroyed
  // earlier, while the lock is still held.
  struct TLeave {
    TZYXCriticalSection* C;
    ~TLeave() { C->Leave(); }
  } leave{GFileCS};
  TBufStream s(UserBioSeqFileName(), 2 | 0x100, TemplateFileBufSize);
  if (s.Status() != 0) return;
  try {
    RequireTemplateSignature(s, UserBioSeqFileSignature, UserBioSeqFileVersion);
  } catch (...) {
    if (RaiseE) throw;
    return;
  }
  s.StartLoad();
  LoadPart(s, wantAcids ? UserAcids : nullptr, RaiseE, [&] { return UserAcidsClass(s); });
  LoadPart(s, wantGroups ? UserGroups : nullptr, RaiseE, [&] { return UserGroupsClass(s); });
  s.EndLoad();
}

TBsqMolUserAcidsTemplates* UserAcidsTemplates() {
  if (GUserGuard && GUserGuard->EnterIfNil()) {
    struct TLeave {
      TZYXProtectPointerCriticalSection* G;
      ~TLeave() { G->Leave(); }
    } leave{GUserGuard};
    std::unique_ptr<TBioSeqMolTemplates> acids;
    // Even with RaiseE off, the StartLoad and EndLoad calls can throw, perhaps after the residues
    // were read.
    try {
      LoadUserBioSeqFile(&acids, LoadTemplatesOfClass<TBsqMolUserAcidsTemplates>, nullptr, false,
                         nullptr);
    } catch (...) {
      acids.reset(); // stream damage around the chunks
    }
    // Stored as a TBioSeqMolTemplates pointer, so each cast back from void* must name that type
    // first. After a failed load this stores null, which lets the next call try again.
    GUserAcids.store(acids.release(), std::memory_order_release);
  }
  return dynamic_cast<TBsqMolUserAcidsTemplates*>(
      static_cast<TBioSeqMolTemplates*>(GUserAcids.load(std::memory_order_acquire)));
}

namespace {
IUserAcidsTemplates* UserAcidsIntf() { return UserAcidsTemplates(); }
} // namespace

void InitUserBioSeq() {
  if (!GFileCS) GFileCS = new TZYXCriticalSection();
  if (!GUserGuard) GUserGuard = new TZYXProtectPointerCriticalSection(&GUserAcids);
  BsqUserAcidsTemplatesHook = UserAcidsIntf;
}

// The hook goes first, so no new call comes through it while the residues are deleted. Pointers
// handed out earlier are invalid afterwards.
void DoneUserBioSeq() {
  BsqUserAcidsTemplatesHook = nullptr;
  delete static_cast<TBioSeqMolTemplates*>(GUserAcids.exchange(nullptr));
  FreeAndNilObj(GUserGuard);
  FreeAndNilObj(GFileCS);
}

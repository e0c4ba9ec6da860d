/*
 * Checks the molecule search options from outside: their presets, the per-thread current settings,
 * and the binary, text and registry forms. Most tests start from CreateDefault, change some
 * options, send the object through one form and compare what comes back with EqualTo or the
 * getters. A null object stands for the calling thread's settings, so tests that change those run
 * on a thread of their own and leave the main thread's values alone. The registry is shared
 * instead, so the test that writes to it puts the default values back at its end.
 */
#include "molecule/molsrch_opt.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "containers/zyxlocks.h"
#include "core/memstreams.h"
#include "core/zyxstr.h"
#include "molecule/moleculs.h"
#include "platform/registry.h"

namespace {

std::vector<uint8_t> OptBytes(TMemStream& S) {
  return std::vector<uint8_t>(S.RawMemory(), S.RawMemory() + S.GetSize());
}

// Counts items from 1. A number past the last item gives an empty string, which TextForm uses to
// show that the text ends at item 20.
std::u16string Item(const std::u16string& Text, int32_t N) {
  return ExtractWord(N, Text, TCharSet(u";"));
}

// Runs F on a thread of its own, whose settings start fresh.
template <class F>
void OnNewThread(F&& Fn) {
  // The join comes before the return, so the body has finished, with its expectations recorded,
  // when the caller goes on. CurrentSettingsLiveInTheThreadsStore needs this, because it calls
  // DoneZyxLocks straight after.
  std::thread t(std::forward<F>(Fn));
  t.join();
}

} // namespace

TEST(MolSearchOptions, DefaultServerAndCurrentSettings) {
  auto d = TMolSearchOptions::CreateDefault();
  EXPECT_TRUE(d->UseStereo());
  EXPECT_FALSE(d->UseEZStereo());
  EXPECT_TRUE(d->SSSearchSeveralFragments());
  EXPECT_FALSE(d->UseSepHWhenSearch());
  EXPECT_TRUE(d->SSSearchNotChargedOnCharged());
  EXPECT_EQ(d->DBSearchTautSearchAction(), 1000);
  EXPECT_TRUE(d->SearchStructuresInReactions());
  // The server preset is checked for the E/Z switch, which is off in the plain default.
  EXPECT_TRUE(TMolSearchOptions::CreateForServerUse()->UseEZStereo());

  OnNewThread([] {
    // A fresh thread's settings differ from the default in three options.
    auto c = TMolSearchOptions::Create();
    EXPECT_FALSE(c->SSSearchSeveralFragments());
    EXPECT_TRUE(c->UseSepHWhenSearch());
    EXPECT_FALSE(c->SSSearchNotChargedOnCharged());
    auto d = TMolSearchOptions::CreateDefault();
    d->SetSSSearchSeveralFragments(false);
    d->SetUseSepHWhenSearch(true);
    d->SetSSSearchNotChargedOnCharged(false);
    EXPECT_TRUE(c->EqualTo(d.get()));
    // EqualTo with null compares against the calling thread's settings, and CreateCopy of null
    // copies them. Both hold here because nothing has changed this thread's values since it
    // started.
    EXPECT_TRUE(c->EqualTo(nullptr));
    EXPECT_TRUE(TMolSearchOptions::CreateCopy(nullptr)->EqualTo(c.get()));
  });
}

TEST(MolSearchOptions, NilMeansTheCallingThreadsSettings) {
  OnNewThread([] {
    EXPECT_TRUE(SearchOptSearchStructuresInReactions(nullptr));
    // The reactions switch has no per-thread value: setting it through null has no effect, and
    // reading it through null still gives true.
    SetSearchOptSearchStructuresInReactions(nullptr, false);
    EXPECT_TRUE(SearchOptSearchStructuresInReactions(nullptr));

    SetSearchOptUseEZStereo(nullptr, true);
    SetSearchOptDBSearchTautSearchAction(nullptr, 1002);
    SetSearchOptCheckStereoForAllAtoms(nullptr, true);
    // The current settings are spread over two per-thread records: the E/Z switch lands in
    // GlobalMolParams, the tautomer action and the all-atoms check in MolSrchGlobalParams.
    EXPECT_TRUE(GlobalMolParams().UseEZStereo);
    EXPECT_EQ(MolSrchGlobalParams().DBSearchTautSearchAction, 1002);
    EXPECT_TRUE(MolSrchGlobalParams().CheckStereoForAllAtoms);
    // The inner thread starts with E/Z stereo off although the outer one has just turned it on, so
    // settings are not inherited from the starting thread.
    OnNewThread([] { EXPECT_FALSE(SearchOptUseEZStereo(nullptr)); });

    // CopyTo(nil) makes the object's values current; a later Create reproduces them.
    auto o = TMolSearchOptions::CreateDefault();
    o->SwitchAllStereoOptions(false);
    o->SetSSSFindAtLeastOne(true);
    o->SetSearchStructuresInReactions(false);
    // The object has the reactions switch off, but CopyTo cannot carry that over. That is why
    // Create below reports it on, and why the object equals the current settings only after its
    // own switch is turned on.
    o->CopyTo(nullptr);
    EXPECT_FALSE(SearchOptUseStereo(nullptr));
    EXPECT_TRUE(SearchOptSSSFindAtLeastOne(nullptr));
    auto again = TMolSearchOptions::Create();
    EXPECT_FALSE(again->UseStereo());
    EXPECT_TRUE(again->SSSFindAtLeastOne());
    EXPECT_TRUE(again->SearchStructuresInReactions());
    EXPECT_FALSE(o->EqualTo(nullptr)); // the reactions switch counts as on there
    o->SetSearchStructuresInReactions(true);
    EXPECT_TRUE(o->EqualTo(nullptr));
  });
}

TEST(MolSearchOptions, StereoSwitches) {
  auto o = TMolSearchOptions::CreateDefault();
  EXPECT_TRUE(o->StereoOptionsTurnOn());
  // With RS off, and E/Z and hindered rotation off by default, the answer becomes false even
  // though UseStereo was left on. Turning on hindered rotation alone makes it true again.
  o->SetUseRSStereo(false);
  EXPECT_FALSE(o->StereoOptionsTurnOn());
  o->SetUseHinderedRotationStereo(true);
  EXPECT_TRUE(o->StereoOptionsTurnOn());
  o->SwitchAllStereoOptions(false);
  EXPECT_FALSE(o->UseStereo() || o->UseEZStereo() || o->UseRSStereo() ||
               o->DirectedStereoWedges() || o->UseHinderedRotationStereo());
  o->SwitchAllStereoOptions(true);
  EXPECT_TRUE(o->UseStereo() && o->UseEZStereo() && o->UseRSStereo() && o->DirectedStereoWedges() &&
              o->UseHinderedRotationStereo());
}

TEST(MolSearchOptions, StoredForm) {
  TMemStream s;
  TMolSearchOptions::CreateDefault()->Store(s);
  // A word-flags chunk: length (counting itself), flags 0x3A8D, the action 1000.
  std::vector<uint8_t> bytes = OptBytes(s);
  ASSERT_GE(bytes.size(), 6u);
  // The last six bytes are compared, which leaves out the length in front. Numbers are
  // little-endian: 0x3A8D is stored as 8D 3A, and 1000, which is 0x3E8, as E8 03 00 00.
  std::vector<uint8_t> tail(bytes.end() - 6, bytes.end());
  EXPECT_EQ(tail, (std::vector<uint8_t>{0x8D, 0x3A, 0xE8, 0x03, 0x00, 0x00}));

  // Every option survives a round trip, the second word included.
  auto o = TMolSearchOptions::CreateDefault();
  o->SetUseSepHWhenSSSearch(true);
  o->SetSSNoBondTypeOptimization(true);
  o->SetTreatNwithoutWedgesAsChiral(true);
  o->SetSearchStructuresInReactions(false);
  o->SetConsiderThinStereoEndOnly(true);
  o->SetDBSearchTautSearchAction(1003);
  TMemStream t;
  o->Store(t);
  std::vector<uint8_t> b = OptBytes(t);
  std::vector<uint8_t> second(b.end() - 4, b.end());
  // 0x19 has three bits set, for the three second-word options changed above. The reactions switch
  // is stored inverted: its bit is set because the option was turned off.
  EXPECT_EQ(second, (std::vector<uint8_t>{0x19, 0, 0, 0}));
  t.Seek(0);
  auto back = TMolSearchOptions::Load(t);
  EXPECT_TRUE(back->EqualTo(o.get()));
  EXPECT_FALSE(back->SearchStructuresInReactions());

  // Without the second word its five options are off.
  TMemStream u;
  // Writes by hand a chunk holding one flags word and the action, with no second word. The
  // reactions switch still loads as on, since a missing bit means on for that option.
  u.StartStoreW(0x1000 | 0x0001 | 0x0400);
  u.WriteInt32(1001);
  u.EndStore();
  u.Seek(0);
  auto plain = TMolSearchOptions::Load(u);
  EXPECT_TRUE(plain->UseStereo());
  EXPECT_TRUE(plain->UseSepHWhenSSSearch());
  EXPECT_FALSE(plain->UseRSStereo());
  EXPECT_FALSE(plain->TreatNwithoutWedgesAsChiral() || plain->CheckStereoForAllAtoms() ||
               plain->SSSFindAtLeastOne() || plain->ConsiderThinStereoEndOnly());
  EXPECT_TRUE(plain->SearchStructuresInReactions());
  EXPECT_EQ(plain->DBSearchTautSearchAction(), 1001);
}

TEST(MolSearchOptions, TextForm) {
  auto d = TMolSearchOptions::CreateDefault();
  std::u16string s = d->GetAsStr();
  EXPECT_TRUE(StrStartsWith(s, u"UseStereo:ON;UseEZStereo:OFF;UseRSStereo:ON;"
                               u"DirectedStereoWedges:ON;"));
  // The action is written as a word, not a number: 1000 gives Given. A value without a word, such
  // as 1004, leaves the text after the colon empty.
  EXPECT_EQ(Item(s, 13), u"DBSearchTautSearchAction:Given");
  EXPECT_EQ(Item(s, 20), u"ConsiderThinEndOnly:OFF");
  EXPECT_EQ(Item(s, 21), u"");
  EXPECT_NE(s.back(), u';');
  d->SetDBSearchTautSearchAction(1004);
  EXPECT_EQ(Item(d->GetAsStr(), 13), u"DBSearchTautSearchAction:");

  // Every option comes back from its text.
  auto o = TMolSearchOptions::CreateDefault();
  o->SwitchAllStereoOptions(false);
  o->SetSSSFindAtLeastOne(true);
  o->SetSearchStructuresInReactions(false);
  o->SetDBSearchTautSearchAction(1001);
  // The target starts from the defaults, which differ from the source in several options, so the
  // two can be equal only if the text carried the changes over.
  auto p = TMolSearchOptions::CreateDefault();
  EXPECT_TRUE(p->FillFromStr(o->GetAsStr()));
  EXPECT_TRUE(p->EqualTo(o.get()));
}

TEST(MolSearchOptions, FillFromStrAndItsMessages) {
  auto o = TMolSearchOptions::CreateDefault();
  std::u16string err = u"old";
  // Names and values match in any letter case, a space before a name is ignored and empty items
  // are skipped. The old message text is cleared on success.
  EXPECT_TRUE(o->FillFromStr(u"usestereo:off; DBSearchTautSearchAction:all;;", &err));
  EXPECT_EQ(err, u"");
  EXPECT_FALSE(o->UseStereo());
  EXPECT_EQ(o->DBSearchTautSearchAction(), 1002);
  EXPECT_TRUE(o->UseRSStereo()); // not named: kept

  struct Case {
    const char16_t* Text;
    bool WithMsg;
    bool Ok;
    const char16_t* Msg;
  };
  // A bad value, such as one with a space after the colon, fails only when a message string is
  // passed; an unknown name fails either way. ON is a proper value but not for the action, so that
  // case reports the name. An item without a colon fails with an empty message.
  const Case cases[] = {
      {u"UseStereo: ON", true, false, u"Incorrect ON/OFF value in search parameter: UseStereo: ON"},
      {u"UseStereo: ON", false, true, u""},
      {u"UseStereo:ON;Bogus:ON", true, false,
       u"Unknown or incorrect name of search parameter: BOGUS"},
      {u"bogus:on", false, false, u""},
      {u"ConsiderThinStereoEndOnly:ON", true, false,
       u"Unknown or incorrect name of search parameter: CONSIDERTHINSTEREOENDONLY"},
      {u"DBSearchTautSearchAction:ON", true, false,
       u"Unknown or incorrect name of search parameter: DBSEARCHTAUTSEARCHACTION"},
      {u"DBSearchTautSearchAction:Often", true, false,
       u"Incorrect ON/OFF value in search parameter: DBSearchTautSearchAction:Often"},
      {u"UseStereo", true, false, u""},
      {u"  ;  ", true, true, u""},
      {u"considerthinendonly:On", true, true, u""},
  };
  for (const Case& c : cases) {
    auto x = TMolSearchOptions::CreateDefault();
    // The message starts as x, so a case that expects an empty one also shows that the call
    // cleared it.
    std::u16string msg = u"x";
    bool ok = x->FillFromStr(c.Text, c.WithMsg ? &msg : nullptr);
    std::u16string text = c.Text;
    EXPECT_EQ(ok, c.Ok) << std::string(text.begin(), text.end());
    if (c.WithMsg) {
      std::u16string expected = c.Msg;
      EXPECT_EQ(msg, expected) << std::string(text.begin(), text.end());
    }
  }
  auto x = TMolSearchOptions::CreateDefault();
  // Without a message string the bad first value does not stop the parsing: the second item is
  // still applied.
  EXPECT_TRUE(x->FillFromStr(u"UseStereo: ON;UseEZStereo:on"));
  EXPECT_TRUE(x->UseStereo());
  EXPECT_TRUE(x->UseEZStereo());
}

TEST(MolSearchOptions, RegistryValues) {
  auto o = TMolSearchOptions::CreateDefault();
  o->SetSSSearchOnlyMarkush(true);
  o->SetUseEZStereo(true);
  o->SetDirectedStereoWedges(false);
  o->SetSSSearchNotChargedOnCharged(false);
  o->SetDBSearchTautSearchAction(1003);
  o->SetSSSFindAtLeastOne(true); // has no registry value
  o->WriteINI();

  const std::u16string base =
      std::u16string(CompanyRegKey) + u"\\Common Settings\\Databases\\Search";
  // Gives -1 when the value is missing, is not a DWORD or is not four bytes long, so -1 stands for
  // absent below. The bytes are joined lowest first: EB 03 00 00 gives 235 + 3 * 256 = 1003.
  auto dword = [](const std::u16string& Key, const char16_t* Name) -> int64_t {
    auto v = plat::RegReadValue(plat::TRegRoot::CurrentUser, Key, Name);
    if (!v || v->Type != plat::reg::Dword || v->Data.size() != 4) return -1;
    return v->Data[0] | v->Data[1] << 8 | v->Data[2] << 16 | v->Data[3] << 24;
  };
  EXPECT_EQ(dword(base + u"\\Markush", u"SSSearchOnlyMarkush"), 1);
  EXPECT_EQ(dword(base + u"\\Markush", u"StrSearchOnlyMarkush"), 0);
  EXPECT_EQ(dword(base, u"SSSearchFixedBondsInAromatic"), 1);
  // Some registry names differ from the option names: DirectedStereoWedges is kept as
  // UseDirectedStereo, and the hindered rotation switch as UseHinderedStereo.
  EXPECT_EQ(dword(base + u"\\Stereo", u"UseDirectedStereo"), 0);
  EXPECT_EQ(dword(base + u"\\Stereo", u"UseEZStereo"), 1);
  EXPECT_EQ(dword(base + u"\\Stereo", u"UseHinderedStereo"), 0);
  EXPECT_EQ(dword(base + u"\\Stereo", u"UseRSStereo"), 1);
  EXPECT_EQ(dword(base + u"\\Stereo", u"UseStereo"), 1);
  EXPECT_EQ(dword(base, u"DBSearchTautSearchAction"), 1003);
  EXPECT_EQ(dword(base + u"\\Stereo", u"SSSearchNotChargedOnCharged"), 0);
  EXPECT_EQ(dword(base, u"SSSFindAtLeastOne"), -1);

  auto back = TMolSearchOptions::CreateFromRegistry();
  EXPECT_TRUE(back->SSSearchOnlyMarkush());
  EXPECT_TRUE(back->UseEZStereo());
  EXPECT_FALSE(back->DirectedStereoWedges());
  EXPECT_FALSE(back->SSSearchNotChargedOnCharged());
  EXPECT_EQ(back->DBSearchTautSearchAction(), 1003);
  // Off again, because this option was never written and so keeps its starting value.
  EXPECT_FALSE(back->SSSFindAtLeastOne());

  // A value that is no Boolean leaves the current value.
  plat::RegWriteValue(plat::TRegRoot::CurrentUser, base + u"\\Stereo", u"UseStereo",
                      plat::TRegValue{plat::reg::Dword, {7, 0, 0, 0}});
  auto kept = TMolSearchOptions::CreateDefault();
  kept->SetUseStereo(false);
  kept->ReadINI();
  EXPECT_FALSE(kept->UseStereo());
  EXPECT_TRUE(kept->UseEZStereo()); // the values around it are read
  // Overwrites the 7 and the changed options, since these values lie in the current user's
  // registry and outlive the test's objects.
  TMolSearchOptions::CreateDefault()->WriteINI();
}

TEST(MolSearchOptions, CurrentSettingsLiveInTheThreadsStore) {
  // The locks are set up before the threads look up their objects by name and are released after
  // both threads have been joined.
  InitZyxLocks();
  OnNewThread([] {
    SetSearchOptUseEZStereo(nullptr, true);
    SetSearchOptSSNoBondTypeOptimization(nullptr, true);
    // The named thread object and the accessor must give the same address, so a setting changed
    // through one is seen through the other.
    EXPECT_EQ(GetThreadObject(u"moleculs.GlobalMolParams"), &GlobalMolParams());
    EXPECT_EQ(GetThreadObject(u"molsrch_opt.MolSrchGlobalParams"), &MolSrchGlobalParams());
    EXPECT_TRUE(SearchOptUseEZStereo(nullptr));
    EXPECT_TRUE(SearchOptSSNoBondTypeOptimization(nullptr));
    OnNewThread([] {
      EXPECT_FALSE(SearchOptUseEZStereo(nullptr));
      EXPECT_FALSE(SearchOptSSNoBondTypeOptimization(nullptr));
    });
  });
  DoneZyxLocks();
}

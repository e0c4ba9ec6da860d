/*
 * Checks how the library's modules start and stop by listening on, or throwing from,
 * StartupTraceHook. Record appends "+name" or "-name" to one global trace, which the order test
 * filters and compares with the expected sequence. The failure tests throw from the hook while a
 * chosen module starts, call the guarded start-up, and then call TarbenixShutdown and
 * ClearStartupFailure before anything starts again. Scoped helpers hold the hook and the library,
 * so the order of their declarations matters.
 */
#include "addon/startup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "addon/addonexp.h"
#include "chemcalc/propsstandin.h"
#include "core/zyxreg.h"
#include "gui/styling/styler_testutil.h"
#include "molecule/elements.h"
#include "molecule/explabels.h"
#include "molecule/residueids.h"
#include "platform/testsupport/scopedset.h"

namespace {

// Global because the hook is a plain function pointer, which leaves Record no object to keep its
// entries in.
std::vector<std::string> gTrace;

void Record(std::string_view Module, bool Starting) {
  gTrace.push_back(std::string(Starting ? "+" : "-") + std::string(Module));
}

// The positions of Wanted in the trace, in trace order.
std::vector<std::string> Only(const std::vector<std::string>& Trace,
                              const std::vector<std::string>& Wanted) {
  std::vector<std::string> r;
  // Keeps order and duplicates, so comparing the result with Wanted checks the sequence and that
  // each entry came once. From "+zyxsys", "+elements", "+biosubmol" the first test's list keeps
  // the last two.
  for (const std::string& t : Trace)
    if (std::find(Wanted.begin(), Wanted.end(), t) != Wanted.end()) r.push_back(t);
  return r;
}

struct TTraced {
  TTraced() { gTrace.clear(); }
  plat::test::TScopedSet<TStartupTraceHook> Hook{StartupTraceHook, Record};
};

} // namespace

TEST(Startup, MoleculeModulesStartInLoadOrderOnceAndStopInReverse) {
  // Declared before library, so the hook is in place for the first start and is removed only after
  // library is destroyed.
  TTraced traced;
  plat::test::TScopedStart library(TarbenixStartup, TarbenixShutdown);
  const std::vector<std::string> order = {"elements",     "biosubmol", "bioseqtemplates",
                                          "bioseqgroups", "userbioseq", "valence",
                                          "fromtext",     "radicals"};
  std::vector<std::string> starts, stops;
  for (const std::string& m : order) starts.push_back("+" + m);
  // Builds the mirror image of the start order: "-radicals" comes first and "-elements" last.
  for (auto it = order.rbegin(); it != order.rend(); ++it) stops.push_back("-" + *it);
  EXPECT_EQ(Only(gTrace, starts), starts);
  EXPECT_EQ(gTrace.front(), "+zyxsys");
  EXPECT_EQ(gTrace.back(), "+addonexp");

  // A second request changes nothing, and undoing it stops nothing.
  TElementCollection* table = ElementTable;
  TLabelMoleculeHook labels = LabelMoleculeHook;
  ASSERT_NE(labels, nullptr);
  ASSERT_NE(RightLabelMoleculeHook, nullptr); // labels drawn to the right of their atom
  // Emptied here so that the front and back checks after the final stop see shut-down entries
  // only.
  gTrace.clear();
  TarbenixStartup();
  EXPECT_TRUE(gTrace.empty());
  EXPECT_EQ(ElementTable, table);
  EXPECT_EQ(LabelMoleculeHook, labels);
  // Undoes only the second request; the one held by library keeps the modules running.
  TarbenixShutdown();
  EXPECT_TRUE(gTrace.empty());
  EXPECT_NE(ElementTable, nullptr);

  // Residue IDs 55 and 137 are in no list.
  for (TAcidID id : {TAcidID(55), TAcidID(137)})
    for (const TDynAcidIDArray* l : {&TableAcidIDs(), &NonStdAcidIDs(), &StdAcidIDs()})
      EXPECT_EQ(std::count(l->begin(), l->end(), id), 0) << id;

  library.Stop();
  EXPECT_EQ(Only(gTrace, stops), stops);
  EXPECT_EQ(gTrace.front(), "-addonexp");
  EXPECT_EQ(gTrace.back(), "-zyxsys");
  EXPECT_EQ(ElementTable, nullptr);
  EXPECT_EQ(LabelMoleculeHook, nullptr);
  EXPECT_EQ(RightLabelMoleculeHook, nullptr);
}

// The product has no property stand-in: without the company library it gives no stereo
// marks. Only the native build, which has no such library at all, sets one.
TEST(Startup, ThePropertyStandInServesOnlyTheNativeBuild) {
  plat::test::TScopedStart library(TarbenixStartup, TarbenixShutdown);
#ifdef _WIN32
  EXPECT_EQ(PropsLibraryStandIn, nullptr);
#else
  EXPECT_EQ(PropsLibraryStandIn, PropsStandInEntries());
#endif
  // On the native build this shows that the stop clears what the start set.
  library.Stop();
  EXPECT_EQ(PropsLibraryStandIn, nullptr);
}

TEST(Startup, AFailedStartLeavesTheHostRunningAndTheExportsAnsweringFalse) {
  // One module from the start of the load order and the last one, so the failure comes with few
  // and with nearly all modules started.
  for (const char* failing : {"elements", "addonexp"}) {
    SCOPED_TRACE(failing);
    // Static because a lambda that captures cannot become the hook's function pointer. It is
    // initialized once only, hence the separate assignment for each round.
    static std::string fail;
    fail = failing;
    plat::test::TScopedSet failingStart(StartupTraceHook,
                                        [](std::string_view Module, bool Starting) {
                                          if (Starting && Module == fail)
                                            throw EFail(u"The element table could not be read");
                                        });
    EXPECT_FALSE(TarbenixStartupGuarded());
    failingStart.Restore();
    EXPECT_EQ(aoGetCommandsCount(), 0);
    TAddOnCommandInfoRec rec{};
    rec.Size = sizeof rec;
    EXPECT_FALSE(aoGetCommandInfo(0, &rec));
    void** out = nullptr;
    EXPECT_FALSE(aoExecuteCommand(1, nullptr, nullptr, &out));
    EXPECT_FALSE(aoStartBatchCommand(1, nullptr, nullptr, &out));
    // Filled beforehand, so a call that leaves the buffer untouched fails the comparison.
    char buf[64] = "x";
    aoGetLastError(buf, sizeof buf);
    EXPECT_STREQ(buf, "The element table could not be read");
    // The modules that did start stop at unload.
    TarbenixShutdown();
    ClearStartupFailure();
  }
  EXPECT_EQ(ElementTable, nullptr);
}

TEST(Startup, AFailedStartLeavesTheMenuAnimationAsItWas) {
  styler_test::TFileMenuAnimation anim;
  plat::TMenuAnimationOverride use(anim);
  anim.Set(true);
  plat::test::TScopedSet style(OfficeStyleParamsSource, styler_test::BuiltinStyle);
  uint8_t office[] = {0x01, 0x01};
  // Written before the start-up, because the hook makes the styler while the modules are still
  // starting.
  RegWritePlainBinary(KeyCurrentUser, GetStylerRegKey(), u"Styler", office, sizeof office);
  // A module after the styler's makes it (the menu animation goes off), then the last
  // module fails.
  plat::test::TScopedSet failingStart(StartupTraceHook, [](std::string_view Module, bool Starting) {
    if (Starting && Module == "varneskobj") TConcreteStyler::Instance();
    if (Starting && Module == "addonexp") throw EFail(u"failing on purpose");
  });
  EXPECT_FALSE(TarbenixStartupGuarded());
  failingStart.Restore();
  // The failed start does not undo the styler's change; the animation comes back only with the
  // shut-down below.
  EXPECT_FALSE(anim.IsOn());
  TarbenixShutdown(); // the unload frees the styler
  ClearStartupFailure();
  EXPECT_EQ(TConcreteStyler::Current(), nullptr);
  EXPECT_TRUE(anim.IsOn());
}

/*
 * Exercises the utilities against real files, folders, windows and threads, mostly through tables
 * of cases that are run in a loop. The UniqueTempNames fixture sets the clock through Take and
 * deletes the gathered files afterwards. A recording function stands in for GrantAccessFunc to
 * show which folders get rights, and TTestWindow plays a window that answers the enable/disable
 * message. Conditional branches hold what differs between Windows and other builds.
 */
#include "core/zyxwinutils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>
#ifndef _WIN32
#include <thread>
#endif

#include "core/clock.h"
#include "platform/files.h"
#include "platform/security.h"
#include "platform/testsupport/scopedset.h"
#include "platform/testsupport/windowtest.h"
#include "platform/unicode.h"
#include "platform/wndsys.h"

namespace {

// A string and not a character, because adding a bare character to a literal would be pointer
// arithmetic.
const std::u16string D(1, plat::PathDelim);

// Formats by snprintf, independently of the digit loop in the tested code, so that a mistake there
// cannot hide in the expected names too.
std::u16string Hex8(uint32_t V) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%08X", static_cast<unsigned>(V));
  return plat::AsciiToUtf16(buf);
}

std::string Narrow(const std::u16string& S) { return plat::Utf16ToUtf8(S); }

// A file that cannot be opened also reads as empty, so a test for an empty file has to check
// separately that it exists.
std::string ReadAll(const std::u16string& Path) {
  std::ifstream f(Narrow(Path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// Binary mode keeps the bytes as given. The stream closes on return, so the content can be read
// back at once.
void WriteAll(const std::u16string& Path, const std::string& Bytes) {
  std::ofstream f(Narrow(Path), std::ios::binary | std::ios::trunc);
  f << Bytes;
}

// Sets the clock of the unique temporary names and deletes the files they claim.
class UniqueTempNames : public testing::Test {
protected:
  void SetUp() override { TestClock.emplace(); }
  // Runs even when a fatal assertion has ended the test early, so the claimed files do not pile up
  // in the temporary folder.
  void TearDown() override {
    TestClock.reset();
    for (const auto& f : Files) plat::DeleteFileAt(f);
  }
  // Remembers the name before the caller checks it, so the file is deleted even if the check
  // fails.
  std::u16string Take(uint32_t Tick, const std::u16string& Prefix, const std::u16string& Ext) {
    TestClock->SetTick(Tick);
    std::u16string name = UniqueTempFileName(Prefix, Ext);
    Files.push_back(name);
    return name;
  }
  // Builds the name from its parts; Ext must bring its own dot here, unlike the one given to Take.
  std::u16string Expected(const std::u16string& Prefix, uint32_t Serial,
                          const std::u16string& Ext) {
    return GetTempDir() + Prefix + Hex8(plat::ProcessId()) + Hex8(Serial) + Ext;
  }
  // Optional, so that a test can drop the override midway and go on with the real clock.
  std::optional<TClockOverride> TestClock;
  std::vector<std::u16string> Files;
};

} // namespace

TEST_F(UniqueTempNames, SerialsWithinARunAndAcrossTheWrap) {
  struct Step {
    uint32_t Tick, Serial;
    const char* Why;
  } steps[] = {
      {0x51000000, 0x51000000, "a new run starts at the tick"},
      {0x51000000, 0x51000001, "the same tick: the next serial"},
      {0x51000000, 0x51000002, "and the next"},
      {0x51000001, 0x51000003, "a tick inside the run"},
      {0x51000010, 0x51000010, "a tick past the run starts a new one"},
      {0xFFFFFFFF, 0xFFFFFFFF, "a run at the end of the clock"},
      {0xFFFFFFFF, 0x00000000, "the run wraps past 2^32"},
      {0x00000000, 0x00000001, "and 0 lies inside it"},
  };
  // The steps depend on their order, as the run of serials lives on between calls. After the
  // third, the run is 0x51000000 to 0x51000002, so tick 0x51000001 lies inside and gives
  // 0x51000003; tick 0x51000010 is at distance 16, beyond the run's 3, and starts anew.
  for (const auto& s : steps) {
    SCOPED_TRACE(s.Why);
    std::u16string name = Take(s.Tick, u"tmp", u"dat");
    EXPECT_EQ(name, Expected(u"tmp", s.Serial, u".dat"));
    // The name is claimed by an empty file.
    EXPECT_TRUE(plat::FileExistsAt(name));
    // Says something only together with the existence check before it, since ReadAll gives the
    // same for a missing file.
    EXPECT_EQ(ReadAll(name), "");
  }
}

TEST_F(UniqueTempNames, FormOfTheName) {
  std::u16string dir = GetTempDir();
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(dir.back(), plat::PathDelim);
  std::u16string name = Take(0x52000000, u"tmp", u"dat");
  // The temporary folder, the prefix, 16 upper-case hexadecimal digits and the extension.
  ASSERT_EQ(name.size(), dir.size() + 3 + 16 + 4);
  EXPECT_EQ(name.substr(0, dir.size() + 3), dir + u"tmp");
  EXPECT_EQ(name.substr(name.size() - 4), u".dat");
  for (char16_t c : name.substr(dir.size() + 3, 16))
    EXPECT_TRUE((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F')) << char(c);
  EXPECT_EQ(name.substr(dir.size() + 3, 8), Hex8(plat::ProcessId()));

  // An extension with a dot stays as it is, one without gets a dot, and an empty one adds nothing,
  // not even the dot.
  struct Case {
    const char16_t* Ext;
    const char16_t* Want;
  } exts[] = {{u".dat", u".dat"}, {u"TMP", u".TMP"}, {u"", u""}};
  for (const auto& c : exts) {
    // The tick stays the same, yet each name is new because the serial moves on. The prefix must
    // have three characters for the offset below to hit the extension.
    std::u16string n = Take(0x52000000, u"ZYX", c.Ext);
    EXPECT_EQ(n.substr(dir.size() + 3 + 16), c.Want);
  }
}

TEST_F(UniqueTempNames, SkipsNamesThatExist) {
  // Taken by someone else: the serials 0x53000000 and 0x53000001.
  for (uint32_t serial : {0x53000000u, 0x53000001u}) {
    // Two taken serials in a row show that the search goes on after the second collision as well
    // as the first.
    std::u16string other = Expected(u"tmp", serial, u".dat");
    WriteAll(other, "someone else's");
    Files.push_back(other);
  }
  // The tick gives 0x53000000, which exists, then 0x53000001, which exists too, and 0x53000002 is
  // the first free one.
  std::u16string name = Take(0x53000000, u"tmp", u"dat");
  EXPECT_EQ(name, Expected(u"tmp", 0x53000002, u".dat"));
  // Files[0] is the first file written by hand, as it was added before Take added its own; the
  // search must not have emptied it.
  EXPECT_EQ(ReadAll(Files[0]), "someone else's");
}

TEST_F(UniqueTempNames, RealClockGivesDistinctNames) {
  // Back to the real clock, where both calls may well fall into the same tick; the serial must
  // still tell the names apart.
  TestClock.reset();
  std::u16string a = UniqueTempFileName(u"tmp", u"dat");
  std::u16string b = UniqueTempFileName(u"tmp", u"dat");
  // Set before the assertions, so that TearDown deletes both files whatever they find.
  Files = {a, b};
  ASSERT_FALSE(a.empty());
  EXPECT_NE(a, b);
}

TEST(Folders, ForceDirsCreatesEveryMissingLevel) {
  // The process id in the name keeps test programs that run at the same time out of each other's
  // folders.
  std::u16string base = GetTempDir() + u"tbxforce" + Hex8(plat::ProcessId());
  std::u16string a = base + D + u"a", b = a + D + u"b", c = b + D + u"c";
  ASSERT_TRUE(plat::MakeDir(base));
  // Three levels are missing below base, and the separator at the end must not count as a further
  // one.
  EXPECT_TRUE(ForceDirs(c + D));
  EXPECT_TRUE(DirExists(a) && DirExists(b) && DirExists(c));
  EXPECT_TRUE(ForceDirs(c)); // already there

  // A file stands where a folder should be.
  std::u16string file = base + D + u"file";
  WriteAll(file, "x");
  // The recursion reaches the file, finds that it is no folder and cannot create one of that name,
  // so the failure comes back up before "sub" is tried.
  EXPECT_FALSE(ForceDirs(file + D + u"sub"));
  EXPECT_FALSE(DirExists(file + D + u"sub"));

  EXPECT_TRUE(plat::DeleteFileAt(file));
  // Deepest first, since a folder has to be empty to be removed.
  for (const auto& d : {c, b, a, base}) EXPECT_TRUE(plat::RemoveDir(d));
}

TEST(Folders, ForceDirsCountsEmptyPathsAndDrivesAsExisting) {
  // "C:\" loses its separator and is then as short as "C:". Paths of up to two characters count as
  // existing without a look at the disk, so the drive "Q:" need not be there.
  for (const char16_t* p : {u"", u"C:", u"C:\\", u"Q:"}) EXPECT_TRUE(ForceDirs(p));
}

TEST(Folders, FileCopyHonoursFailIfExists) {
  // UniqueTempFileName creates both files, so the target already exists when the copy with
  // FailIfExists is tried.
  std::u16string src = UniqueTempFileName(u"tbxcp", u"src");
  std::u16string dst = UniqueTempFileName(u"tbxcp", u"dst");
  ASSERT_FALSE(src.empty());
  // The length is given because the text holds a zero byte, at which a plain literal would end: 3
  // + 1 + 3 = 7 bytes.
  WriteAll(src, std::string("abc\0def", 7));
  WriteAll(dst, "old");
  EXPECT_FALSE(FileCopy(src, dst, true));
  EXPECT_EQ(ReadAll(dst), "old");
  EXPECT_TRUE(FileCopy(src, dst, false));
  EXPECT_EQ(ReadAll(dst), std::string("abc\0def", 7));
  // A missing source fails even though overwriting is allowed.
  EXPECT_FALSE(FileCopy(src + u"-missing", dst, false));
  plat::DeleteFileAt(src);
  plat::DeleteFileAt(dst);
}

TEST(Folders, InstallFolderBecomesOneFolderName) {
  // Each separator gives an underscore of its own, without merging: the colon and backslash of
  // "C:\" become two, as do the leading backslashes of a network path.
  struct Case {
    const char16_t* Path;
    const char16_t* Want;
  } cases[] = {
      {u"C:\\Prog\\App\\", u"C__Prog_App_"},
      {u"\\\\server\\share\\App\\", u"__server_share_App_"},
      {u"/opt/app/", u"_opt_app_"},
      {u"", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(FlattenPathToFolderName(c.Path), c.Want);
}

TEST(Folders, InstallDataDirOfAllUsers) {
  std::u16string common = plat::SpecialFolder(nullptr, plat::csidl::CommonAppData);
  if (common.empty()) GTEST_SKIP() << "no all-users application-data folder";
#ifdef _WIN32
  const std::u16string install = u"C:\\Prog\\App\\", flat = u"C__Prog_App_";
#else
  const std::u16string install = u"/Prog/App/", flat = u"_Prog_App_";
#endif
  // The company's folder is spelled out and not taken from MakerFolderName, so that a change of
  // the constant, which would move existing data folders, fails here.
  const std::u16string maker = common + D + u"Zyxcorp" + D;
  // Create is false throughout this test: only the paths are compared and no company folder is
  // made.
  EXPECT_EQ(GetInstallDataDir(install, false, fiCommonAppData), maker + flat + D);
  EXPECT_EQ(GetInstallDataDir(install, false, fiCommonAppData, u"Styles"),
            maker + flat + D + u"Styles" + D);
  // A missing trailing separator changes nothing.
  EXPECT_EQ(GetInstallDataDir(install.substr(0, install.size() - 1), false, fiCommonAppData),
            maker + flat + D);
  // No installation folder: this module's folder.
  EXPECT_EQ(GetInstallDataDir(u"", false, fiCommonAppData),
            maker + FlattenPathToFolderName(GetThisModuleDir()) + D);
  // 7 is neither folder kind. The empty answer must come through without a separator being added.
  EXPECT_EQ(GetInstallDataDir(install, false, 7), u"");
}

TEST(Folders, ThisModuleAndTempFolder) {
  std::u16string self = GetThisModuleFileName();
  ASSERT_FALSE(self.empty());
  EXPECT_TRUE(plat::FileExistsAt(self));
  // A test program is an executable: its image name.
  EXPECT_EQ(self, LongPathName(plat::ProcessImageName()));
  std::u16string dir = GetThisModuleDir();
  // The folder must be the leading part of the file name, cut behind its last separator.
  EXPECT_EQ(dir, self.substr(0, dir.size()));
  EXPECT_EQ(dir.back(), plat::PathDelim);
  EXPECT_TRUE(DirExists(dir));
  EXPECT_EQ(LongPathName(dir + u"no-such-file.tbx"), u"");
  EXPECT_TRUE(DirExists(GetTempDir()));
}

TEST(Accounts, NamesHaveFallbacks) {
  // Only tested for not being empty, because the groups' names differ with the language of the
  // system.
  EXPECT_FALSE(EveryoneAccountName().empty());
  EXPECT_FALSE(UsersAccountName().empty());
  EXPECT_FALSE(GetUserLogonName().empty());
  // The shared folders never get the right to change permissions or ownership.
  EXPECT_EQ(plat::access::FileModify & (plat::access::WriteDac | plat::access::WriteOwner), 0u);
}

TEST(Accounts, SharedFoldersGetModifyRightsForUsers) {
  std::u16string dir = GetTempDir() + u"tbxgrant" + Hex8(plat::ProcessId());
  ASSERT_TRUE(plat::MakeDir(dir));
  // The result and the entry are kept in variables so that the folder is gone before an assertion
  // or a skip can end the test.
  bool stored = GrantModifyAccessToUsers(dir);
  auto entry = plat::ExplicitAccessOf(dir, UsersAccountName());
  plat::RemoveDir(dir);
#ifdef _WIN32
  ASSERT_TRUE(stored);
  if (!entry) GTEST_SKIP() << "this system keeps no access lists of files";
  // Read, write, execute and delete, inherited by sub-folders and files.
  EXPECT_EQ(entry, (plat::TAccessEntry{0x1301BF, true}));
#else
  // The stand-in has no access lists.
  EXPECT_FALSE(stored);
  EXPECT_EQ(entry, std::nullopt);
#endif
}

#ifdef _WIN32
namespace {
// The arguments of one grant; the defaulted comparison lets whole lists be compared, order
// included.
struct TGrant {
  std::u16string Path;
  uint32_t Mask;
  std::u16string Account;
  bool Inherit;
  friend bool operator==(const TGrant&, const TGrant&) = default;
};
// Global because GrantAccessFunc is a plain function pointer, so its replacement cannot carry
// state of its own.
std::vector<TGrant> gGrants;
bool RecordGrant(const std::u16string& Path, uint32_t Mask, const std::u16string& Account,
                 bool Inherit) {
  gGrants.push_back({Path, Mask, Account, Inherit});
  // Passes the grant on, so that the test can also read the resulting entry from the folder's
  // access list.
  return plat::GrantAccess(Path, Mask, Account, Inherit);
}
} // namespace

// Creating the company's data folders grants the machine's users modify rights on the
// all-users ones, and nothing on the per-user ones.
TEST(Accounts, DataFoldersCreatedWithTheirGrants) {
  const std::u16string sub = u"tbxtest" + Hex8(plat::ProcessId());
  for (int32_t kind : {fiCommonAppData, fiUserAppData}) {
    SCOPED_TRACE(kind);
    std::u16string maker = GetMakerDir(nullptr, kind, false);
    ASSERT_FALSE(maker.empty());
    // Decides two things below: whether a grant for the company's folder is expected, and whether
    // the test may remove that folder at the end.
    bool makerExisted = DirExists(maker);
    gGrants.clear();
    plat::test::TScopedSet recorded(GrantAccessFunc, RecordGrant);
    std::u16string dir = GetMakerDataDir(sub, nullptr, kind, true);
    // The recorder has done its work; the checks below need only the list it filled.
    recorded.Restore();
    EXPECT_EQ(dir, maker + D + sub);
    EXPECT_TRUE(DirExists(dir));
    std::vector<TGrant> want;
    if (kind == fiCommonAppData) {
      // The company's folder comes before its sub-folder because GetMakerDataDir has GetMakerDir
      // create and grant it first.
      if (!makerExisted) want.push_back({maker, 0x1301BF, UsersAccountName(), true});
      want.push_back({dir, 0x1301BF, UsersAccountName(), true});
    }
    EXPECT_EQ(gGrants, want);
    // Asked again, the folder exists: no second grant.
    gGrants.clear();
    // Puts the recorder in by hand for a second round; the Restore after the call takes it out
    // again.
    GrantAccessFunc = RecordGrant;
    EXPECT_EQ(GetMakerDataDir(sub, nullptr, kind, true), dir);
    recorded.Restore();
    EXPECT_TRUE(gGrants.empty());

    auto users = plat::ExplicitAccessOf(dir, UsersAccountName());
    EXPECT_TRUE(plat::RemoveDir(dir));
    // Removed only if it was missing before; one that was there belongs to the machine's other
    // programs.
    if (!makerExisted) plat::RemoveDir(maker);
    // Where the system keeps access lists, the entry is there as granted.
    if (kind == fiCommonAppData && users) {
      EXPECT_EQ(users, (plat::TAccessEntry{0x1301BF, true}));
    }
  }
}
#endif

TEST(Windows, CenterRectInArea) {
  const TRect area{0, 0, 1000, 800};
  // Of R only the size matters, not where it starts. The 101 x 51 case gives (1000 - 101) / 2 =
  // 449 and (800 - 51) / 2 = 374. The 1200 wide one starts at -100, is pulled to -200 by the right
  // edge and ends at 0 by the left.
  struct Case {
    TRect R, Center, Want;
  } cases[] = {
      {{0, 0, 100, 50}, area, {450, 375, 550, 425}},
      {{0, 0, 101, 51}, area, {449, 374, 550, 425}}, // halves rounded towards zero
      {{0, 0, 1200, 50}, area, {0, 375, 1200, 425}}, // wider: the left edge wins
      {{0, 0, 100, 900}, area, {450, 0, 550, 900}},  // taller: the top edge wins
      {{5, 5, 105, 55}, {900, 700, 1000, 800}, {900, 725, 1000, 775}},
      {{0, 0, 200, 100}, {900, 750, 1000, 800}, {800, 700, 1000, 800}}, // clamped back inside
      {{0, 0, 200, 100}, {-300, -300, -100, -200}, {0, 0, 200, 100}},
  };
  for (const auto& c : cases) {
    // A copy, since the function changes its argument in place.
    TRect r = c.R;
    CenterRectInArea(r, c.Center, area);
    EXPECT_EQ(r, c.Want) << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom;
  }
}

TEST(Windows, EnableDisableMessageIsRegisteredByName) {
  uint32_t m = EnableDisableMessage();
  // Windows gives registered messages the numbers 0xC000 to 0xFFFF.
  EXPECT_GE(m, 0xC000u);
  EXPECT_LE(m, 0xFFFFu);
  // Names of registered messages are compared without regard to case, so the lower-case spelling
  // gives the same number.
  EXPECT_EQ(m, plat::RegisterWindowMsg(u"zyx_enabledisable"));
}

namespace {

// A window that answers "ZYX_ENABLEDISABLE" as told and records the wParams it received.
struct TTestWindow {
  // Both are read when a message arrives, so a test can set them after the window has been made.
  intptr_t AnswerDisable = 0, AnswerEnable = 0;
  std::vector<uintptr_t> Received;
  TWndHandle Wnd = nullptr;

  TTestWindow() {
    uint32_t msg = EnableDisableMessage();
    // The handler keeps a pointer to this object, which must therefore stay in place for as long
    // as the window lives.
    Wnd = plat::CreateHandlerWindow(
        [this, msg](uint32_t Msg, uintptr_t WParam, intptr_t) -> std::optional<intptr_t> {
          // No value means that the message is not answered here.
          if (Msg != msg) return std::nullopt;
          Received.push_back(WParam);
          // wParam 0 announces disabling; the other value sent, 1, announces enabling.
          return WParam == 0 ? AnswerDisable : AnswerEnable;
        });
  }
  ~TTestWindow() { plat::DestroyWindowHandle(Wnd); }
};

} // namespace

TEST(Windows, DisableWindowByMessageAnswers) {
  EXPECT_EQ(DisableWindowByMessage(nullptr), 0u);
  {
    TTestWindow probe;
    if (!probe.Wnd) {
      // The native build has no windows: nothing is a window.
      EXPECT_EQ(DisableWindowByMessage(reinterpret_cast<TWndHandle>(0x1234)), 0u);
      TBX_NO_WINDOW_SYSTEM();
    }
  }
  // WantReceived shows how far the exchange went: {0, 1} when the state was 1 and both messages
  // were sent, {0} when EnableWindowByMessage did nothing. In the third case 0x12345 is cut to
  // 0x2345, which is not 1, so the window is left to itself.
  struct Case {
    const char* Name;
    intptr_t AnswerDisable;
    bool StartDisabled;
    uint32_t WantState;
    bool WantEnabledAfterDisable;
    intptr_t AnswerEnable;
    bool WantEnabledAtEnd;
    std::vector<uintptr_t> WantReceived;
  } cases[] = {
      {"disabled here and given back", 0, false, 1, false, 0, true, {0, 1}},
      {"already disabled stays so", 0, true, 2, false, 0, false, {0}},
      {"the window takes care of itself", 0x12345, false, 0x2345, true, 0, true, {0}},
      {"the window refuses to be re-enabled", 0, false, 1, false, 7, false, {0, 1}},
      {"an answer of 1 is taken as the state", 1, false, 1, true, 0, true, {0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TTestWindow w;
    ASSERT_TRUE(w.Wnd);
    w.AnswerDisable = c.AnswerDisable;
    w.AnswerEnable = c.AnswerEnable;
    // Has to come before the call, which must find the window already disabled and answer 2.
    if (c.StartDisabled) plat::SetWindowEnabled(w.Wnd, false);
    uint32_t state = DisableWindowByMessage(w.Wnd);
    EXPECT_EQ(state, c.WantState);
    EXPECT_EQ(plat::WindowIsEnabled(w.Wnd), c.WantEnabledAfterDisable);
    // Gets the state just returned, as a real caller would pass it; only 1 leads to a second
    // message.
    EnableWindowByMessage(w.Wnd, state);
    EXPECT_EQ(plat::WindowIsEnabled(w.Wnd), c.WantEnabledAtEnd);
    EXPECT_EQ(w.Received, c.WantReceived);
  }
  // A destroyed window is no window.
  TWndHandle gone;
  {
    TTestWindow w;
    // The handle outlives the object, whose destructor destroys the window at the end of this
    // block.
    gone = w.Wnd;
  }
  EXPECT_EQ(DisableWindowByMessage(gone), 0u);
}

TEST(Windows, PlacementOfARealWindow) {
  TTestWindow w;
  if (!w.Wnd) {
    TRect r{1, 2, 3, 4};
    EXPECT_FALSE(GetNormalWindowRect(nullptr, r));
    EXPECT_EQ(GetWorkAreaFromPoint({5, 5}), (TRect{0, 0, 1024, 768}));
    TBX_NO_WINDOW_SYSTEM();
  }
  TRect r;
  ASSERT_TRUE(GetNormalWindowRect(w.Wnd, r));
  MoveWindowKeepSize(w.Wnd, 40, 30);
  TRect moved;
  ASSERT_TRUE(GetNormalWindowRect(w.Wnd, moved));
  // The corner is the one asked for, and width and height are those measured before the move.
  EXPECT_EQ(moved, (TRect{40, 30, 40 + r.Width(), 30 + r.Height()}));

  CenterWindowOnMonitor(w.Wnd);
  TRect centred, area = GetWorkAreaOfWindow(w.Wnd);
  ASSERT_TRUE(GetNormalWindowRect(w.Wnd, centred));
  // Only the size of this rectangle enters the calculation, so the position before centring serves
  // as well as any.
  TRect want = moved;
  CenterRectInArea(want, area, area);
  EXPECT_EQ(centred, want);
}

TEST(Windows, PlacementOfAMinimisedWindow) {
  TTestWindow w;
  if (!w.Wnd) TBX_NO_WINDOW_SYSTEM();
  TRect normal;
  // Measured before minimising, as the size that the normal position has to keep through both
  // cases.
  ASSERT_TRUE(GetNormalWindowRect(w.Wnd, normal));
  struct Case {
    const char* Name;
    bool Hidden;
    int32_t X, Y;
  } cases[] = {{"shown minimised", false, 50, 60}, {"hidden minimised", true, 70, 80}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    plat::ShowWindowAs(w.Wnd, plat::TWindowShow::MinimizedNoActivate);
    // Hidden on top of being minimised, so that the window has to keep both states through the
    // move.
    if (c.Hidden) plat::ShowWindowAs(w.Wnd, plat::TWindowShow::Hide);
    ASSERT_TRUE(plat::WindowIsMinimized(w.Wnd));
    MoveWindowKeepSize(w.Wnd, c.X, c.Y);
    TRect r;
    // A minimised window answers its normal-position rectangle, which moved.
    ASSERT_TRUE(GetNormalWindowRect(w.Wnd, r));
    EXPECT_EQ(r, (TRect{c.X, c.Y, c.X + normal.Width(), c.Y + normal.Height()}));
    // Moving the normal position must neither restore the window nor, as the next check shows,
    // change whether it is visible.
    EXPECT_TRUE(plat::WindowIsMinimized(w.Wnd));
    EXPECT_EQ(plat::WindowIsVisible(w.Wnd), !c.Hidden);
  }
}

TEST(Windows, NonClientMetrics) {
  plat::TNonClientMetrics rec;
  // Fills the record with a pattern, so that a field left untouched would show up as neither zero
  // nor a real value.
  std::fill_n(reinterpret_cast<char*>(&rec), sizeof rec, 0x5A);
  bool ok = GetNonClientMetricsRec(rec);
  // Holds even where reading fails, because the size is set before the system is asked.
  EXPECT_EQ(rec.cbSize, plat::OsVersion().Major < 6 ? 500u : 504u);
#ifdef _WIN32
  ASSERT_TRUE(ok);
  EXPECT_GT(rec.iMenuHeight, 0);
  EXPECT_NE(rec.lfMenuFont.lfFaceName[0], u'\0');
#else
  EXPECT_FALSE(ok);
  EXPECT_EQ(rec.iMenuHeight, 0); // zeroed, not left as it was
#endif
}

// The record for a window of another screen density: the same fonts, their heights in step
// with the density (within the system's rounding).
TEST(Windows, NonClientMetricsAtADensity) {
  // The density that goes with no particular window; asking for it explicitly must give the same
  // font as the call without a density.
  const int32_t ppi = plat::WindowPixelsPerInch(nullptr);
  plat::TNonClientMetrics own, same, twice;
  const bool ok = GetNonClientMetricsRec(own);
  const bool okSame = GetNonClientMetricsRec(same, ppi);
  const bool okTwice = GetNonClientMetricsRec(twice, 2 * ppi);
#ifdef _WIN32
  ASSERT_TRUE(ok && okSame && okTwice);
  ASSERT_NE(own.lfMessageFont.lfHeight, 0);
  EXPECT_EQ(std::u16string(same.lfMessageFont.lfFaceName), own.lfMessageFont.lfFaceName);
  EXPECT_EQ(same.lfMessageFont.lfHeight, own.lfMessageFont.lfHeight);
  EXPECT_EQ(std::u16string(twice.lfMessageFont.lfFaceName), own.lfMessageFont.lfFaceName);
  // Doubling a rounded height can miss the rounded double by one, hence the tolerance.
  EXPECT_NEAR(twice.lfMessageFont.lfHeight, 2 * own.lfMessageFont.lfHeight, 1);
  EXPECT_NEAR(twice.lfCaptionFont.lfHeight, 2 * own.lfCaptionFont.lfHeight, 1);
#else
  EXPECT_EQ(ppi, 96);
  EXPECT_FALSE(ok || okSame || okTwice);
#endif
}

TEST(Versions, CheckWin32VersionBoundaries) {
  plat::TOsVersion v = plat::OsVersion();
  const uint32_t nt = plat::osplatform::WindowsNT;
  ASSERT_EQ(v.PlatformId, nt);
  EXPECT_TRUE(CheckWin32Version(v.Major, v.Minor, nt));
  // With a smaller major version the minor one no longer counts, however large it is.
  EXPECT_TRUE(CheckWin32Version(v.Major - 1, 99, nt));
  EXPECT_FALSE(CheckWin32Version(v.Major, v.Minor + 1, nt));
  EXPECT_FALSE(CheckWin32Version(v.Major + 1, 0, nt));
  // Any version reaches 0.0, so only the platform can make this one fail.
  EXPECT_FALSE(CheckWin32Version(0, 0, plat::osplatform::Windows));
  EXPECT_TRUE(IsWin2000OrLater());
  EXPECT_TRUE(IsVistaOrLater());
}

TEST(Threads, DuplicatedHandleOfTheCallingThread) {
  plat::TThreadHandle h = DuplicateThreadHandle();
  ASSERT_NE(h, 0u);
  EXPECT_EQ(plat::ThreadIsActive(h), std::optional<bool>(true));
  plat::TThreadHandle h2 = DuplicateThreadHandle();
  EXPECT_NE(h2, h); // each call is a handle of its own, closed by its caller
  plat::CloseThreadHandle(h2);
  plat::CloseThreadHandle(h);
}

#ifndef _WIN32
// (The Windows tool chain's run time has no threads of its own.)
TEST(Threads, ConcurrentCallersGetDistinctTempNames) {
  constexpr int PerThread = 50;
  // One list for each thread, so that filling them needs no lock.
  std::vector<std::u16string> names[4];
  std::vector<std::thread> threads;
  for (auto& list : names)
    threads.emplace_back([&list] {
      for (int i = 0; i < PerThread; ++i) list.push_back(UniqueTempFileName(u"tbxmt", u"tmp"));
    });
  // The lists may be read only after all threads have ended.
  for (auto& t : threads) t.join();
  std::vector<std::u16string> all;
  for (const auto& list : names) all.insert(all.end(), list.begin(), list.end());
  // Deleted before the checks, so that a failure leaves no files behind.
  for (const auto& n : all) plat::DeleteFileAt(n);
  std::sort(all.begin(), all.end());
  // Equal names stand side by side once sorted, so comparing neighbours finds every duplicate.
  EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
  EXPECT_EQ(all.size(), 4u * PerThread);
  // An empty name would mean that a file could not be created, which the total of 4 x 50 = 200
  // alone does not show.
  EXPECT_EQ(std::count(all.begin(), all.end(), u""), 0);
}

TEST(Threads, HandleOfAThreadThatEndedSaysSo) {
  plat::TThreadHandle h = 0;
  // The handle is taken inside the thread, since DuplicateThreadHandle answers for the thread that
  // calls it.
  std::thread t([&h] { h = DuplicateThreadHandle(); });
  t.join();
  ASSERT_NE(h, 0u);
  // The handle stays valid after the thread has ended and reports that end until it is closed;
  // after closing there is no answer at all.
  EXPECT_EQ(plat::ThreadIsActive(h), std::optional<bool>(false));
  plat::CloseThreadHandle(h);
  EXPECT_EQ(plat::ThreadIsActive(h), std::nullopt);
}
#endif

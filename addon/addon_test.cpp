#include <gtest/gtest.h>

#include <cstdint>

#include "platform/export.h"
#include "platform/module.h"

#ifndef TBX_ADDON_FILE
#define TBX_ADDON_FILE "tarbenix.dll"
#endif

// Loads the add-on as the host does and calls its memory statistics.
TEST(AddOnLibrary, ExportsTheMemoryStatistics) {
  plat::TModuleHandle lib = plat::OpenModule(u"" TBX_ADDON_FILE);
  ASSERT_NE(lib, nullptr) << "cannot load the add-on";
  using TStatFunc = uint32_t(TBX_STDCALL*)();
  auto allocated =
      reinterpret_cast<TStatFunc>(plat::ModuleSymbol(lib, "GetMemManagerAllocatedSize"));
  auto reserved = reinterpret_cast<TStatFunc>(plat::ModuleSymbol(lib, "GetMemManagerReservedSize"));
  ASSERT_NE(allocated, nullptr);
  ASSERT_NE(reserved, nullptr);
  EXPECT_GT(allocated(), 0u);
  EXPECT_GE(reserved(), allocated());
  EXPECT_EQ(plat::ModuleSymbol(lib, "_GetMemManagerAllocatedSize@0"), nullptr);
  plat::CloseModule(lib);
}

// ---- The add-on interface, called as the host calls it ----

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "addon/hostlib.h"
#include "addon/varneskoptform.h"
#include "core/zyxwinutils.h"
#include "platform/dialogdriver.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "platform/unicode.h"
#include "resources/winstyles.h"

namespace {

constexpr uint8_t Fill = 0xCC;
const std::string SearchName = "Search EPA CompTox Dashboard";

class HostCalls : public testing::Test {
protected:
  static void SetUpTestSuite() { Lib = new TAddOnLibrary(u"" TBX_ADDON_FILE); }
  static void TearDownTestSuite() {
    delete Lib;
    Lib = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(Lib && Lib->Ready()) << "cannot load the add-on"; }

  // A record of Size bytes (and some beyond, to see them untouched) with every buffer the
  // size reaches set up and filled with 'x'.
  struct TRecord {
    std::vector<uint8_t> Bytes;
    std::array<std::array<char, 128>, 5> Bufs;
    TAddOnCommandInfoRec* Rec() { return reinterpret_cast<TAddOnCommandInfoRec*>(Bytes.data()); }
    template <class T>
    T Get(size_t Offset) const {
      T v;
      std::memcpy(&v, Bytes.data() + Offset, sizeof v);
      return v;
    }
    template <class T>
    void Set(size_t Offset, T V) {
      std::memcpy(Bytes.data() + Offset, &V, sizeof V);
    }
  };
  static TRecord MakeRecord(int32_t Size) {
    TRecord r;
    r.Bytes.assign(sizeof(TAddOnCommandInfoRec) + 16, Fill);
    for (auto& b : r.Bufs) b.fill('x');
    r.Set<int32_t>(0, Size);
    const size_t bufFields[] = {
        offsetof(TAddOnCommandInfoRec, CmdName), offsetof(TAddOnCommandInfoRec, InParamTypes),
        offsetof(TAddOnCommandInfoRec, OutParamTypes), offsetof(TAddOnCommandInfoRec, Description),
        offsetof(TAddOnCommandInfoRec, HelpFileName)};
    for (size_t i = 0; i < 5; ++i) {
      if (bufFields[i] + sizeof(char*) + 4 > static_cast<size_t>(Size)) continue;
      r.Set<char*>(bufFields[i], r.Bufs[i].data());
      r.Set<int32_t>(bufFields[i] + sizeof(char*), 128);
    }
    return r;
  }
  static std::string Text(const std::array<char, 128>& B) { return std::string(B.data()); }

  static TAddOnLibrary* Lib;
};
TAddOnLibrary* HostCalls::Lib = nullptr;

} // namespace

TEST_F(HostCalls, NameDescriptionCountAndLastError) {
  char name[64], desc[256];
  Lib->GetNameAndDescription(name, sizeof name, desc, sizeof desc);
  EXPECT_STREQ(name, "ZYX/Tarbenix");
  EXPECT_STREQ(desc, "This Add-on allows structure and substructure searching of selected "
                     "structure in the EPA CompTox Dashboard");
  EXPECT_EQ(Lib->GetCommandsCount(), 6);
  EXPECT_EQ(Lib->LastErrorText(), "");
}

TEST_F(HostCalls, CommandRecordAtEachSize) {
  // The 32-bit product's sizes are 46, 48, 56, 57 and 58.
  const int32_t sizes[] = {RecMinSize,          RecMinSize + 1,  RecHelpTopicSize,
                           RecHelpFileSize - 1, RecHelpFileSize, RecObligatorySize,
                           RecAlwaysEnabledSize};
  for (int32_t size : sizes) {
    SCOPED_TRACE(size);
    TRecord r = MakeRecord(size);
    ASSERT_TRUE(Lib->GetCommandInfo(1, r.Rec()));
    EXPECT_EQ(r.Get<int32_t>(0), size);
    EXPECT_EQ(r.Get<int32_t>(offsetof(TAddOnCommandInfoRec, CmdID)), 2);
    EXPECT_EQ(r.Get<int32_t>(offsetof(TAddOnCommandInfoRec, BmpID)), 102);
    EXPECT_EQ(r.Get<uint8_t>(offsetof(TAddOnCommandInfoRec, Batch)), 0);
    EXPECT_EQ(r.Get<uint8_t>(offsetof(TAddOnCommandInfoRec, Update)), 0);
    EXPECT_EQ(Text(r.Bufs[0]), SearchName);
    EXPECT_EQ(Text(r.Bufs[1]), "MOLFILE");
    EXPECT_EQ(Text(r.Bufs[2]), "");
    EXPECT_EQ(Text(r.Bufs[3]), "Search for selected structure in EPA CompTox Dashboard");
    if (size >= RecHelpTopicSize) {
      EXPECT_EQ(r.Get<uint16_t>(offsetof(TAddOnCommandInfoRec, HelpTopic)), 0);
    }
    EXPECT_EQ(r.Bufs[4][0], size >= RecHelpFileSize ? '\0' : 'x');
    if (size >= RecObligatorySize) {
      EXPECT_EQ(r.Get<uint8_t>(offsetof(TAddOnCommandInfoRec, Obligatory)), 2);
    }
    if (size >= RecAlwaysEnabledSize) {
      EXPECT_EQ(r.Get<uint8_t>(offsetof(TAddOnCommandInfoRec, AlwaysEnabled)), 0);
    }
    // From the end of the last field the size holds whole, nothing is written: at 47 the
    // help topic (46 and 47) is left as it was.
    int32_t written = RecMinSize;
    for (int32_t end : {RecHelpTopicSize, RecHelpFileSize, RecObligatorySize, RecAlwaysEnabledSize})
      if (size >= end) written = end;
    for (size_t i = written; i < r.Bytes.size(); ++i) ASSERT_EQ(r.Bytes[i], Fill) << "byte " << i;
  }
}

TEST_F(HostCalls, RecordTooSmallForTheFixedFieldsIsRefused) {
  // The batch variants too, though a variant without a record writes only two buffers.
  for (int32_t index : {1, 1001, 2001})
    for (int32_t size : {0, 4, RecMinSize - 1}) {
      SCOPED_TRACE(testing::Message() << "index " << index << ", size " << size);
      TRecord r = MakeRecord(size);
      std::vector<uint8_t> before = r.Bytes;
      EXPECT_FALSE(Lib->GetCommandInfo(index, r.Rec()));
      EXPECT_EQ(r.Bytes, before);
    }
  EXPECT_FALSE(Lib->GetCommandInfo(1, nullptr));
}

TEST_F(HostCalls, NameBufferSizes) {
  const int32_t len = static_cast<int32_t>(SearchName.size());
  struct Case {
    int32_t Size;
    std::string Expected; // "x": untouched
  } cases[] = {
      {-1, "x"},
      {0, "x"},
      {1, ""},
      {len + 1, SearchName},                // fits exactly with its terminator
      {len, SearchName.substr(0, len - 1)}, // one character too many: cut
      {len + 50, SearchName},
  };
  for (const Case& c : cases) {
    TRecord r = MakeRecord(RecAlwaysEnabledSize);
    r.Set<int32_t>(offsetof(TAddOnCommandInfoRec, CmdNameSize), c.Size);
    ASSERT_TRUE(Lib->GetCommandInfo(1, r.Rec()));
    std::string got(r.Bufs[0].data(), c.Expected == "x" ? 1 : c.Expected.size() + 1);
    EXPECT_EQ(got, c.Expected == "x" ? c.Expected : c.Expected + '\0') << c.Size;
    if (c.Size > 0 && c.Size < 128) {
      EXPECT_EQ(r.Bufs[0][c.Size], 'x') << c.Size;
    }
  }
  // A null buffer with a size is left alone.
  TRecord r = MakeRecord(RecAlwaysEnabledSize);
  r.Set<char*>(offsetof(TAddOnCommandInfoRec, CmdName), nullptr);
  EXPECT_TRUE(Lib->GetCommandInfo(1, r.Rec()));
}

TEST_F(HostCalls, IndexVariants) {
  // Batch variants without records of their own: only the empty type lists are written.
  for (int32_t index : {1001, 2003, 1000, 2001}) {
    TRecord r = MakeRecord(RecAlwaysEnabledSize);
    TRecord before = r;
    ASSERT_TRUE(Lib->GetCommandInfo(index, r.Rec())) << index;
    EXPECT_EQ(r.Bytes, before.Bytes) << index;
    EXPECT_EQ(r.Bufs[1][0], '\0');
    EXPECT_EQ(r.Bufs[2][0], '\0');
    EXPECT_EQ(r.Bufs[1][1], 'x');
    for (size_t i : {0u, 3u, 4u}) EXPECT_EQ(r.Bufs[i], before.Bufs[i]) << index;
  }
  // The command count covers two indexes without records; negative ones have none either.
  for (int32_t index : {4, 5, -1, 999}) {
    TRecord r = MakeRecord(RecAlwaysEnabledSize);
    TRecord before = r;
    EXPECT_FALSE(Lib->GetCommandInfo(index, r.Rec())) << index;
    EXPECT_EQ(r.Bytes, before.Bytes) << index;
    EXPECT_EQ(r.Bufs, before.Bufs) << index;
  }
  // The separators carry their index as their ID.
  for (int32_t index : {0, 3}) {
    TRecord r = MakeRecord(RecAlwaysEnabledSize);
    ASSERT_TRUE(Lib->GetCommandInfo(index, r.Rec()));
    EXPECT_EQ(r.Get<int32_t>(offsetof(TAddOnCommandInfoRec, CmdID)), index);
    EXPECT_EQ(Text(r.Bufs[0]), "-");
  }
}

TEST_F(HostCalls, Executions) {
  void* sentinelSlot = nullptr;
  void** const sentinel = &sentinelSlot;
  void** out = sentinel;
  // A command ID that no record carries: false, the host's variable untouched.
  EXPECT_FALSE(Lib->ExecuteCommand(99, nullptr, nullptr, &out));
  EXPECT_EQ(out, sentinel);
  // Batches answer at once, without out-parameters.
  EXPECT_TRUE(Lib->StartBatchCommand(2, nullptr, nullptr, &out));
  EXPECT_EQ(out, nullptr);
  out = sentinel;
  EXPECT_TRUE(Lib->FinishBatchCommand(99, nullptr, nullptr, &out));
  EXPECT_EQ(out, nullptr);
  // Foreign and null arrays are ignored.
  void* foreign[2] = {nullptr, nullptr};
  Lib->DestroyOutParams(0, false, foreign);
  Lib->DestroyOutParams(0, false, nullptr);
}

// The library starts with its chemistry: natively the structure is read and keyed, and the
// search, set to ask first by default, gets Cancel from the dialog stand-in and opens nothing;
// the Windows builds have no LIBINCHI.DLL, so the binding's failure ends the command, and an
// error box says so.
TEST_F(HostCalls, SearchWithTheLibrarysChemistry) {
  std::string path = testing::TempDir() + "host_calls.mol";
  std::FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("methane\n\n\n  1  0  0  0  0  0  0  0  0  0999 V2000\n"
             "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
             "M  END\n",
             f);
  std::fclose(f);
  void* in[] = {path.data()};
  void** out = nullptr;
#ifdef _WIN32
  // The user reads why in the library's error box.
  constexpr int32_t MessageTextId = 50;
  std::u16string said;
  plat::TDialogDriver driver(u"Error", [&](plat::TDialogControls& D) {
    said = D.Text(MessageTextId);
    D.Click(plat::id::Ok);
  });
  EXPECT_FALSE(Lib->ExecuteCommand(2, nullptr, in, &out));
  // The binding names the file it missed; the box gives its reason once, in plain words.
  const std::string error = Lib->LastErrorText();
  const std::string lead = "TINChI_DLL: fail creating object: ";
  EXPECT_TRUE(error.starts_with(lead)) << error;
  EXPECT_NE(error.find("LIBINCHI.DLL is "), std::string::npos) << error;
  EXPECT_TRUE(driver.Acted());
  EXPECT_EQ(said,
            u"The InChI library is not available: " + plat::Utf8ToUtf16(error.substr(lead.size())));
#else
  EXPECT_TRUE(Lib->ExecuteCommand(2, nullptr, in, &out));
#endif
  EXPECT_EQ(out, nullptr);
  std::remove(path.c_str());
}

// The library starts with its options form as the options command's dialog: modal over
// the host's window in the Windows builds (closed here with Cancel), the Cancel answer
// without a window system.
TEST_F(HostCalls, OptionsCommandShowsTheForm) {
  plat::TWndHandle owner = plat::CreateHandlerWindow(
      [](uint32_t, uintptr_t, intptr_t) { return std::optional<intptr_t>(); });
  plat::TWndHandle seenOwner = nullptr;
  plat::TDialogDriver driver(SearchOptionsCaption, [&](plat::TDialogControls& D) {
    seenOwner = D.Owner();
    D.Click(IDCANCEL);
  });
  void** out = nullptr;
  EXPECT_TRUE(Lib->ExecuteCommand(1, owner, nullptr, &out));
  EXPECT_EQ(out, nullptr);
#ifdef _WIN32
  ASSERT_NE(owner, nullptr);
  EXPECT_TRUE(driver.Acted());
  EXPECT_EQ(seenOwner, owner);
#else
  EXPECT_FALSE(driver.Acted());
#endif
  plat::DestroyWindowHandle(owner);
}

#ifdef _WIN32
// An installation whose LIBINCHI.DLL is no library (a file of text in the root folder, beside
// the root's marker and the add-on): the box and the last error name the file and give the
// system's reason once, filled, without brackets inside brackets.
TEST(AddOnLibrary, AnInstallationWhoseInchiLibraryDoesNotLoadSaysSoInPlainWords) {
  const std::u16string root = plat::TempFolder() + u"tbx_root_with_a_bad_inchi\\";
  const std::u16string addon = root + u"tarbenix.dll", inchi = root + u"LIBINCHI.DLL";
  const std::string mol = plat::Utf16ToUtf8(root) + "methane.mol";
  plat::MakeDir(root);
  auto write = [](const std::string& Path, const char* Text) {
    std::FILE* f = std::fopen(Path.c_str(), "wb");
    if (!f) return false;
    std::fputs(Text, f);
    return std::fclose(f) == 0;
  };
  ASSERT_TRUE(write(plat::Utf16ToUtf8(root) + "zyxroot.id", ""));
  ASSERT_TRUE(write(plat::Utf16ToUtf8(inchi), "this is text"));
  ASSERT_TRUE(write(mol, "methane\n\n\n  1  0  0  0  0  0  0  0  0  0999 V2000\n"
                         "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
                         "M  END\n"));
  ASSERT_TRUE(plat::CopyFileTo(GetThisModuleDir() + u"" TBX_ADDON_FILE, addon, false));
  {
    TAddOnLibrary lib(addon);
    ASSERT_TRUE(lib.Ready());
    constexpr int32_t MessageTextId = 50;
    std::u16string said;
    plat::TDialogDriver driver(u"Error", [&](plat::TDialogControls& D) {
      said = D.Text(MessageTextId);
      D.Click(plat::id::Ok);
    });
    std::string path = mol;
    void* in[] = {path.data()};
    void** out = nullptr;
    EXPECT_FALSE(lib.ExecuteCommand(2, nullptr, in, &out));
    EXPECT_TRUE(driver.Acted());
    // Wine's words, and Windows' own.
    const std::u16string reasons[] = {u"Bad EXE format for LIBINCHI.DLL",
                                      u"LIBINCHI.DLL is not a valid Win32 application"};
    const std::u16string why = inchi + u" is not a library that loads here (";
    const bool plain = std::any_of(std::begin(reasons), std::end(reasons), [&](const auto& R) {
      return said == u"The InChI library is not available: " + why + R + u")" &&
             plat::Utf8ToUtf16(lib.LastErrorText()) ==
                 u"TINChI_DLL: fail creating object: " + why + R + u")";
    });
    EXPECT_TRUE(plain) << plat::Utf16ToUtf8(said) << "\n" << lib.LastErrorText();
  }
  for (const std::u16string& f : {addon, inchi, root + u"zyxroot.id", plat::Utf8ToUtf16(mol)})
    plat::DeleteFileAt(f);
  plat::RemoveDir(root);
}

// A host that frees the add-on gets it unloaded: its modules stop (the styler puts the menu
// animation back, the windows' hooks go), also after its start-up met a missing library and
// after it showed a form. Natively a shared library of this compiler's C++ stays loaded.
TEST(AddOnLibrary, TheHostsLastFreeUnloadsIt) {
  {
    TAddOnLibrary lib(u"" TBX_ADDON_FILE);
    ASSERT_TRUE(lib.Ready());
    plat::TWndHandle owner = plat::CreateHandlerWindow(
        [](uint32_t, uintptr_t, intptr_t) { return std::optional<intptr_t>(); });
    plat::TDialogDriver driver(SearchOptionsCaption,
                               [](plat::TDialogControls& D) { D.Click(IDCANCEL); });
    void** out = nullptr;
    EXPECT_TRUE(lib.ExecuteCommand(1, owner, nullptr, &out));
    EXPECT_TRUE(driver.Acted());
    plat::DestroyWindowHandle(owner);
    EXPECT_TRUE(plat::ModuleLoaded(u"" TBX_ADDON_FILE));
  }
  EXPECT_FALSE(plat::ModuleLoaded(u"" TBX_ADDON_FILE));
}
#endif

// Other modules of the process read the add-on's recorded stacks through its exported
// procedure variable, which its start-up sets; the executable's own variables it only reads.
TEST(AddOnLibrary, PublishesItsExceptionStacks) {
  plat::TModuleHandle lib = plat::OpenModule(u"" TBX_ADDON_FILE);
  ASSERT_NE(lib, nullptr) << "cannot load the add-on";
  using TGetStacks = uint32_t(TBX_STDCALL*)(char* Buffer, uint32_t Size);
  auto* var = static_cast<TGetStacks*>(plat::ModuleSymbol(lib, "__GetAdditionalExceptionStacks"));
  ASSERT_NE(var, nullptr);
  ASSERT_NE(*var, nullptr);
  char buf[200];
  uint32_t n = (*var)(buf, sizeof buf);
  EXPECT_GE(n, 84u) << "a separator line at least";
  EXPECT_EQ((*var)(nullptr, 10), 0u);
  auto* exeList = static_cast<void**>(plat::ModuleSymbol(lib, "__GetLastExceptionStackList"));
  ASSERT_NE(exeList, nullptr);
  EXPECT_EQ(*exeList, nullptr);
  auto* hook = static_cast<void**>(plat::ModuleSymbol(lib, "__JclHookExcept"));
  ASSERT_NE(hook, nullptr);
  EXPECT_EQ(*hook, nullptr);
  plat::CloseModule(lib);
}

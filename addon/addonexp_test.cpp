#include "addon/addonexp.h"

#include <gtest/gtest.h>

#include "addon/fake_unknown_test.h"

#include <cstring>
#include <string>
#include <vector>

#include "addon/swiaddon.h"
#include "addon/varneskobj.h"

namespace {

// Command 7 takes a text and an interface and hands back what it got: two texts and the
// interface; command 8 fails with an exception.
class TEchoAddOn : public TAddOnObject {
public:
  TEchoAddOn() : TAddOnObject(u"Echo", u"", 2) {}
  std::unique_ptr<TAddOnCommandInfo> GetCommandInfo(int32_t CmdIndex,
                                                    TStartFinish StartFinish) override {
    if (StartFinish != TStartFinish::sfNormal) return nullptr;
    auto info = std::make_unique<TAddOnCommandInfo>(7 + CmdIndex, u"", u"", 0, 0, false, false);
    info->FInParamTypes.AddParamType_PlainText();
    info->FInParamTypes.AddParamType_RecordInterface(1);
    return info;
  }
  bool ProcessCommand(int32_t CmdID, plat::TWndHandle, TStartFinish, TAddOnParams& InParams,
                      TAddOnParams& OutParams) override {
    if (CmdID == 8) throw EFail(u"echo failed");
    SeenCount = InParams.Count();
    OutParams.AddParam(u"got " + InParams.ParamAt(0)->AsString());
    OutParams.AddParam(u"caf\u00E9");
    OutParams.AddParam(InParams.ParamAt(1)->AsInterface().Get());
    return true;
  }
  int32_t SeenCount = -1;
};

class Exports : public testing::Test {
protected:
  void SetUp() override {
    auto ao = std::make_unique<TEchoAddOn>();
    Echo = ao.get();
    AddOnObject = std::move(ao);
    InitAddOnExp();
  }
  void TearDown() override {
    DoneAddOnExp();
    AddOnObject.reset();
  }
  TEchoAddOn* Echo = nullptr;
};

} // namespace

TEST_F(Exports, OutParametersLiveUntilDestroyed) {
  TFakeUnknown intf;
  char text[] = "abc";
  void* in[] = {text, &intf, reinterpret_cast<void*>(0x1234)}; // entries beyond the types unread
  void** out = nullptr;
  ASSERT_TRUE(aoExecuteCommand(7, nullptr, in, &out));
  EXPECT_EQ(Echo->SeenCount, 2);
  ASSERT_NE(out, nullptr);
  // The host's own buffers may be gone: the texts are the library's copies.
  std::memset(text, 0, sizeof text);
  EXPECT_STREQ(static_cast<const char*>(out[0]), "got abc");
  EXPECT_STREQ(static_cast<const char*>(out[1]), "caf\xE9"); // the system code page
  EXPECT_EQ(out[2], &intf);
  EXPECT_EQ(intf.Refs, 2u); // held by the out-parameter collection, none for the host

  // The next execution empties the collection, but the first array stays readable.
  char other[] = "xyz";
  void* in2[] = {other, nullptr};
  void** out2 = nullptr;
  ASSERT_TRUE(aoExecuteCommand(7, nullptr, in2, &out2));
  EXPECT_EQ(intf.Refs, 1u);
  EXPECT_STREQ(static_cast<const char*>(out[0]), "got abc");
  EXPECT_STREQ(static_cast<const char*>(out2[0]), "got xyz");
  EXPECT_EQ(out2[2], nullptr);
  aoDestroyOutParams(0, false, out);
  aoDestroyOutParams(0, false, out); // a second time: no longer ours, ignored
  EXPECT_STREQ(static_cast<const char*>(out2[0]), "got xyz");
  aoDestroyOutParams(0, false, out2);
}

TEST_F(Exports, NullInParametersReadAsEmpty) {
  void* in[] = {nullptr, nullptr};
  void** out = nullptr;
  ASSERT_TRUE(aoExecuteCommand(7, nullptr, in, &out));
  EXPECT_STREQ(static_cast<const char*>(out[0]), "got ");
  aoDestroyOutParams(0, false, out);
}

TEST_F(Exports, AnExceptionBecomesTheLastError) {
  char text[] = "abc";
  void* in[] = {text, nullptr};
  void** out = reinterpret_cast<void**>(1);
  EXPECT_FALSE(aoExecuteCommand(8, nullptr, in, &out));
  EXPECT_EQ(out, nullptr);
  char buf[32];
  aoGetLastError(buf, sizeof buf);
  EXPECT_STREQ(buf, "echo failed");
  // A command that succeeds clears it.
  ASSERT_TRUE(aoExecuteCommand(7, nullptr, in, &out));
  aoGetLastError(buf, sizeof buf);
  EXPECT_STREQ(buf, "");
  aoDestroyOutParams(0, false, out);
}

TEST_F(Exports, WithoutTheAddOnEveryCallFails) {
  DoneAddOnExp();
  AddOnObject.reset();
  char buf[8] = "x";
  aoGetNameAndDescription(buf, sizeof buf, nullptr, 0);
  EXPECT_STREQ(buf, "x");
  EXPECT_EQ(aoGetCommandsCount(), 0);
  TAddOnCommandInfoRec rec{};
  rec.Size = sizeof rec;
  EXPECT_FALSE(aoGetCommandInfo(0, &rec));
  void** out = nullptr;
  EXPECT_FALSE(aoExecuteCommand(7, nullptr, nullptr, &out));
}

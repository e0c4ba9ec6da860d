/*
 * Checks the validator base without a window: its stored form, its neutral defaults, and the path
 * from Valid through IsValid to Error. A small descendant with a switchable answer counts the
 * error reports.
 */
#include "gui/winobj/owlvalidator.h"

#include <gtest/gtest.h>

#include "core/streamtest.h"

namespace {

class TCountingValidator : public TValidator {
public:
  int Errors = 0;
  bool Accept = true;
  void Error() override { ++Errors; }
  bool IsValid(const std::u16string&) override { return Accept; }
};

TEST(Validator, StoredFormIsTheOptionsWordAlone) {
  TMemStream s;
  TValidator v;
  v.Options = 0xBEEF;
  v.Status = 7;
  v.Store(s);
  // The low byte comes first, and two bytes in all show that the Status of 7 was not written.
  EXPECT_EQ(streamtest::Content(s), (streamtest::Bytes{0xEF, 0xBE}));
  s.Seek(0);
  TValidator back(s);
  EXPECT_EQ(back.Options, 0xBEEF);
  EXPECT_EQ(back.Status, 0);
  EXPECT_EQ(back.Owner, nullptr);
  // Nothing left to read: the word of a failed read is 0 and the validator still exists.
  TValidator past(s);
  EXPECT_EQ(past.Options, 0);
}

TEST(Validator, BaseAcceptsEverythingAndMovesNothing) {
  TValidator v;
  std::u16string text = u"abc";
  EXPECT_TRUE(v.IsValidInput(text, true));
  EXPECT_TRUE(v.Valid(text));
  // The filler value would reveal a write into the buffer.
  uint8_t buf[4] = {0xCC, 0xCC, 0xCC, 0xCC};
  for (TVTransfer f : {TVTransfer::vtDataSize, TVTransfer::vtSetData, TVTransfer::vtGetData})
    EXPECT_EQ(v.Transfer(text, buf, f), 0u);
  EXPECT_EQ(text, u"abc");
  EXPECT_EQ(buf[0], 0xCC);
  EXPECT_EQ(v.GetOwnerWnd(), nullptr);
}

TEST(Validator, ValidReportsAFailureThroughError) {
  TCountingValidator v;
  EXPECT_TRUE(v.Valid(u"x"));
  EXPECT_EQ(v.Errors, 0);
  // Only the answer of IsValid changes, so the single error comes from the second call.
  v.Accept = false;
  EXPECT_FALSE(v.Valid(u"x"));
  EXPECT_EQ(v.Errors, 1);
}

} // namespace

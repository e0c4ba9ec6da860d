/*
 * Checks the validators through their public methods, mostly with tables of input and expected
 * output. The spin tests drive both range classes through CheckSpins; later tests cover the
 * coupled setters, the checks while typing and at the end, Assign, and the stored lines. The
 * writing and read-back tests share Written, which returns fresh lines for each call. The
 * validators are built with a null control, as the checks work on text alone.
 */
#include "gui/controls/zyxvalidators.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Lines = TZYXValidatorLines;

struct TSpinRow {
  const char16_t* Text;
  const char16_t* Next;
  const char16_t* Prev;
};

// Each direction gets its own copy of the text, so Prev is judged from the same start as Next. The
// base reference reaches the overrides of both range classes.
void CheckSpins(TZYXRangeValidator& V, std::initializer_list<TSpinRow> Rows) {
  for (const TSpinRow& r : Rows) {
    SCOPED_TRACE(std::string(r.Text, r.Text + std::char_traits<char16_t>::length(r.Text)));
    std::u16string up = r.Text, down = r.Text;
    EXPECT_TRUE(V.GetNextText(up));
    EXPECT_TRUE(V.GetPrevText(down));
    EXPECT_EQ(up, r.Next);
    EXPECT_EQ(down, r.Prev);
  }
}

TEST(LongRangeSpin, OneStepsClampAndFallBack) {
  TZYXLongRangeValidator v(nullptr, 1, 10);
  // 11 and 0 lie outside 1..10, so either direction only brings them to the nearest end. x is no
  // number: up starts at 1, down at 10. The spaces around 5 do not hinder the parse and vanish
  // from the result.
  CheckSpins(v, {{u"10", u"10", u"9"},
                 {u"11", u"10", u"10"},
                 {u"x", u"1", u"10"},
                 {u"1", u"2", u"1"},
                 {u"0", u"1", u"1"},
                 {u" 5 ", u"6", u"4"}});
}

TEST(LongRangeSpin, PowersAndOdd) {
  TZYXLongRangeValidator two(nullptr, 1, 100);
  two.SetDefStep(TZYXVLongRangeStep::vsPowerTwo);
  // 5 lies between the powers 4 and 8, and 8 itself moves to its neighbours. 64 would go to 128,
  // above 100, so it stays; 1 is already the minimum.
  CheckSpins(two, {{u"5", u"8", u"4"}, {u"8", u"16", u"4"}, {u"1", u"2", u"1"}, {u"64", u"64", u"32"}});
  TZYXLongRangeValidator twoFromZero(nullptr, 0, 100);
  twoFromZero.SetDefStep(TZYXVLongRangeStep::vsPowerTwo);
  // With the minimum at 0, 1 can step down to 1 / 2 = 0 in integer division.
  CheckSpins(twoFromZero, {{u"1", u"2", u"0"}});
  // 1 steps down to 0, which lies below the minimum 1 of this range: dropped.
  TZYXLongRangeValidator twoFromMinus(nullptr, -5, 100);
  twoFromMinus.SetDefStep(TZYXVLongRangeStep::vsPowerTwo);
  twoFromMinus.SetMinValue(1);
  CheckSpins(twoFromMinus, {{u"2", u"4", u"1"}});

  TZYXLongRangeValidator three(nullptr, 1, 100);
  three.SetDefStep(TZYXVLongRangeStep::vsPowerThree);
  CheckSpins(three, {{u"3", u"9", u"1"}, {u"10", u"27", u"9"}, {u"81", u"81", u"27"}});

  TZYXLongRangeValidator odd(nullptr, 0, 100);
  odd.SetDefStep(TZYXVLongRangeStep::vsOdd);
  CheckSpins(odd, {{u"4", u"5", u"3"}, {u"5", u"7", u"3"}});
}

TEST(LongRangeSpin, OverflowGivesTheMaximum) {
  TZYXLongRangeValidator v(nullptr);
  v.SetStep(2000000000);
  // 2000000000 + 2000000000 is 4000000000, beyond 2147483647. -2000000000 - 2000000000 falls below
  // the lower limit, and that also gives the maximum, not the minimum.
  CheckSpins(v, {{u"2000000000", u"2147483647", u"0"}, {u"-2000000000", u"0", u"2147483647"}});
  TZYXLongRangeValidator p(nullptr);
  // Downwards the search passes 3^20 = 3486784401 in 64 bits and divides once, giving 3^19 =
  // 1162261467.
  p.SetDefStep(TZYXVLongRangeStep::vsPowerThree);
  // 3^20 is above 2^31: the step overflows.
  CheckSpins(p, {{u"2000000000", u"2147483647", u"1162261467"}});
}

TEST(RealRangeSpin, StepsClampAndFormat) {
  TZYXRealRangeValidator v(nullptr);
  v.SetMinValue(0);
  v.SetMaxValue(2);
  v.SetStep(0.5);
  // 1.8 + 0.5 = 2.3 is cut to the maximum 2, where an integer step past the end would be dropped.
  CheckSpins(v, {{u"1", u"1.5", u"0.5"}, {u"1.8", u"2", u"1.3"}, {u"abc", u"0", u"2"}, {u"2", u"2", u"1.5"}});
  // Step 0 leaves a text that is no number untouched instead of replacing it with an end of the
  // range.
  v.SetStep(0);
  CheckSpins(v, {{u"abc", u"abc", u"abc"}});
}

TEST(Validators, StepAndDefStepAreCoupled) {
  TZYXLongRangeValidator v(nullptr);
  EXPECT_EQ(v.DefStep(), TZYXVLongRangeStep::vsOne);
  v.SetStep(5);
  EXPECT_EQ(v.DefStep(), TZYXVLongRangeStep::vsCustom);
  v.SetDefStep(TZYXVLongRangeStep::vsPowerTwo);
  EXPECT_EQ(v.Step(), 0);
  // vsOdd does not touch the number, so the 0 left by vsPowerTwo is still there.
  v.SetDefStep(TZYXVLongRangeStep::vsOdd);
  EXPECT_EQ(v.Step(), 0);
  v.SetDefStep(TZYXVLongRangeStep::vsOne);
  EXPECT_EQ(v.Step(), 1);
  EXPECT_EQ(v.DefStep(), TZYXVLongRangeStep::vsOne);
}

TEST(Validators, FilterAndDefTypeAreCoupled) {
  TZYXFilterValidator v(nullptr);
  EXPECT_EQ(v.DefType(), TZYXVFilterType::vftAll);
  v.SetDefType(TZYXVFilterType::vftInteger);
  EXPECT_EQ(v.Filter(), FilterSetOf(TZYXVFilterType::vftInteger, u'.'));
  TZYXCharSet digits;
  for (char16_t c = u'0'; c <= u'9'; ++c) digits.set(c);
  v.SetFilter(digits);
  EXPECT_EQ(v.DefType(), TZYXVFilterType::vftCustom);
  v.SetDefType(TZYXVFilterType::vftCustom);
  EXPECT_EQ(v.Filter(), digits);
  EXPECT_EQ(TZYXLongRangeValidator(nullptr).DefType(), TZYXVFilterType::vftInteger);
  EXPECT_EQ(TZYXRealRangeValidator(nullptr).DefType(), TZYXVFilterType::vftReal);
}

TEST(Validators, FilterSetsWhileTyping) {
  struct Row {
    TZYXVFilterType Type;
    char16_t Separator;
    const char16_t* Text;
    bool Accepted;
  };
  using F = TZYXVFilterType;
  // The typing check looks at characters, not at syntax, so -1,5E+3e passes. The span A to z
  // includes the punctuation between the cases, and { is the first code after it. U+0141 has the
  // low byte of A, so it would pass if codes were cut to 8 bits.
  const Row rows[] = {
      {F::vftInteger, u'.', u"-12 +3", true},
      {F::vftInteger, u'.', u"1.5", false},
      {F::vftInteger, u'.', u"", true},
      {F::vftReal, u'.', u"1.5", true},
      {F::vftReal, u'.', u"-1,5E+3e", true},
      {F::vftReal, u'.', u"1;5", false},
      {F::vftReal, u';', u"1;5", true}, // the locale's separator joins the set
      {F::vftReal, u',', u"1,5", true},
      {F::vftLetters, u'.', u"Ab [\\]^_`z", true},
      {F::vftLetters, u'.', u"a1", false},
      {F::vftLetters, u'.', u"{", false},
      {F::vftAll, u'.', u"x\u00FF", true},
      {F::vftAll, u'.', u"\u0100", false}, // above 255: never in a set
      {F::vftAll, u'.', u"\x1F", false},
      {F::vftLetters, u'.', u"\u0141", false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(r.Type) << " "
                                    << std::string(r.Text, r.Text + std::char_traits<char16_t>::length(r.Text)));
    TZYXFilterValidator v(nullptr);
    // The separator is given here, so the rows do not depend on the machine's locale, which
    // SetDefType reads.
    v.SetFilter(FilterSetOf(r.Type, r.Separator));
    std::u16string text = r.Text;
    EXPECT_EQ(v.IsValidInput(text), r.Accepted);
    EXPECT_EQ(text, r.Text);
  }
}

TEST(Validators, FinalChecksWithAndWithoutFill) {
  TZYXLongRangeValidator l(nullptr, 1, 10);
  std::u16string t = u"15";
  EXPECT_FALSE(l.IsValidText(t, false));
  EXPECT_TRUE(l.IsValidText(t, true));
  EXPECT_EQ(t, u"10");
  t = u"-3";
  EXPECT_TRUE(l.IsValidText(t, true));
  EXPECT_EQ(t, u"1");
  t = u"";
  EXPECT_TRUE(l.IsValidText(t, false));
  l.SetCanBeEmpty(false);
  // Fill corrects numbers out of range; it does not supply one for an empty text.
  EXPECT_FALSE(l.IsValidText(t, true));
  t = u"9999999999"; // beyond 32 bits
  EXPECT_FALSE(l.IsValidText(t, true));

  TZYXRealRangeValidator r(nullptr);
  r.SetMinValue(0);
  r.SetMaxValue(1);
  r.SetPrecision(2);
  t = u"2.5";
  EXPECT_FALSE(r.IsValidText(t, false));
  EXPECT_TRUE(r.IsValidText(t, true));
  EXPECT_EQ(t, u"1");
  t = u".25";
  EXPECT_TRUE(r.IsValidText(t, true));
  EXPECT_EQ(t, u"0.25");
  t = u"1e";
  EXPECT_FALSE(r.IsValidText(t, true));

  TZYXValidator base(nullptr);
  base.SetCanBeEmpty(false);
  t = u"";
  EXPECT_FALSE(base.IsValidText(t, true));
}

TEST(Validators, SuppressFillClampsOrTakesTheLastGoodText) {
  TZYXLongRangeValidator v(nullptr, 1, 10);
  ASSERT_TRUE(v.SuppressFill());
  v.SetLastGoodText(u"7");
  EXPECT_EQ(v.LastGoodText(), u"7");
  v.SetLastGoodText(u"abc"); // refused: kept only when it passes
  EXPECT_EQ(v.LastGoodText(), u"7");
  // 12 is corrected to the near end, not replaced by 7: the last good text serves only texts that
  // cannot be corrected, such as abc.
  std::u16string t = u"12";
  EXPECT_TRUE(v.IsValid(t));
  EXPECT_EQ(t, u"10");
  t = u"abc";
  EXPECT_TRUE(v.IsValid(t));
  EXPECT_EQ(t, u"7");
  v.SetSuppressFill(false);
  t = u"12";
  EXPECT_FALSE(v.IsValid(t));
  EXPECT_EQ(t, u"12");
  // The value is kept, not its corrected copy.
  v.SetSuppressFill(true);
  v.SetLastGoodText(u"20");
  EXPECT_EQ(v.LastGoodText(), u"20");
}

TEST(Validators, AssignCopiesWhatTheSourceHas) {
  TZYXLongRangeValidator src(nullptr, 3, 9);
  src.SetDefStep(TZYXVLongRangeStep::vsOdd);
  src.SetCanBeEmpty(false);
  TZYXLongRangeValidator dst(nullptr);
  dst.Assign(src);
  EXPECT_EQ(dst.MinValue(), 3);
  EXPECT_EQ(dst.MaxValue(), 9);
  EXPECT_EQ(dst.DefStep(), TZYXVLongRangeStep::vsOdd);
  EXPECT_FALSE(dst.CanBeEmpty());
  TZYXRealRangeValidator real(nullptr);
  real.Assign(src); // only the shared parts
  EXPECT_FALSE(real.CanBeEmpty());
  // The source is a filter validator but not a real one, so its type is copied while the range
  // keeps its defaults.
  EXPECT_EQ(real.DefType(), TZYXVFilterType::vftInteger);
  EXPECT_EQ(real.MaxValue(), 1.7e308);
}

TEST(Validators, ErrorRaisesValidatorError) {
  TZYXValidator v(nullptr);
  try {
    v.Error(u"bad value");
    // Reached only if Error returns without throwing.
    FAIL();
  } catch (const EValidatorError& e) {
    EXPECT_EQ(e.Message(), u"bad value");
  }
}

Lines Written(TZYXValidator& V) {
  Lines l;
  // EXPECT is used because the ASSERT macros return without a value and so need a void function.
  EXPECT_TRUE(V.Serialize(true, l));
  return l;
}

TEST(ValidatorLines, WrittenExactly) {
  TZYXValidator plain(nullptr);
  plain.SetSuppressFill(false);
  EXPECT_EQ(Written(plain), (Lines{u"SuppressFill=FALSE", u"CanBeEmpty=TRUE"}));

  TZYXFilterValidator custom(nullptr);
  TZYXCharSet set;
  set.set(u'b');
  set.set(u'A');
  set.set(u'1');
  custom.SetFilter(set);
  // The characters come out in code order, 1, A, b, not in the order they were set.
  EXPECT_EQ(Written(custom), (Lines{u"SuppressFill=TRUE", u"CanBeEmpty=TRUE", u"DefType=0", u"Filter=1Ab"}));

  TZYXLongRangeValidator l(nullptr, 1, 10);
  // DefStep=1 is vsOne, which needs no Step line; SetStep(3) below turns the kind to vsCustom and
  // adds that line at the end.
  EXPECT_EQ(Written(l), (Lines{u"SuppressFill=TRUE", u"CanBeEmpty=TRUE", u"DefType=1", u"MaxValue=10",
                               u"MinValue=1", u"DefStep=1"}));
  l.SetStep(3);
  EXPECT_EQ(Written(l).back(), u"Step=3");

  TZYXRealRangeValidator r(nullptr);
  r.SetMinValue(-1.5);
  r.SetMaxValue(2);
  r.SetStep(0.25);
  r.SetFloatFormat(TZYXVFloatFormat::ffFixed);
  r.SetPrecision(3);
  EXPECT_EQ(Written(r), (Lines{u"SuppressFill=TRUE", u"CanBeEmpty=TRUE", u"DefType=2", u"MaxValue=2",
                               u"MinValue=-1.5", u"Step=0.25", u"FloatFormat=2", u"Precision=3",
                               u"Digits=-1"}));
}

TEST(ValidatorLines, ReadBack) {
  TZYXLongRangeValidator l(nullptr, -4, 40);
  l.SetStep(7);
  l.SetCanBeEmpty(false);
  Lines lines = Written(l);
  TZYXLongRangeValidator back(nullptr);
  ASSERT_TRUE(back.Serialize(false, lines));
  EXPECT_EQ(back.MinValue(), -4);
  EXPECT_EQ(back.MaxValue(), 40);
  EXPECT_EQ(back.Step(), 7);
  EXPECT_EQ(back.DefStep(), TZYXVLongRangeStep::vsCustom);
  EXPECT_FALSE(back.CanBeEmpty());

  TZYXRealRangeValidator r(nullptr);
  lines = Written(r);
  TZYXRealRangeValidator rback(nullptr);
  // Moved off its default so that the check shows the value came from the lines.
  rback.SetMaxValue(5);
  ASSERT_TRUE(rback.Serialize(false, lines));
  EXPECT_DOUBLE_EQ(rback.MaxValue(), 1.7e308);
  EXPECT_DOUBLE_EQ(rback.MinValue(), -1.7e308);

  TZYXFilterValidator custom(nullptr);
  TZYXCharSet set;
  set.set(u'x');
  // A code above 127 covers the byte that is negative where char is signed.
  set.set(0xE9);
  custom.SetFilter(set);
  lines = Written(custom);
  TZYXFilterValidator cback(nullptr);
  ASSERT_TRUE(cback.Serialize(false, lines));
  EXPECT_EQ(cback.Filter(), set);
}

TEST(ValidatorLines, ReadingFailsOrKeepsDefaults) {
  struct Row {
    const char* Why;
    Lines In;
    bool Ok;
  };
  // The lower-case key shows that keys are matched without regard to case.
  const Lines base{u"SuppressFill=true", u"canbeempty=FALSE"};
  auto with = [&](std::initializer_list<std::u16string> more) {
    Lines l = base;
    l.insert(l.end(), more);
    return l;
  };
  // The largest valid DefType and DefStep are both 4, so 7 and 5 are refused. 4294967296 is 2^32,
  // too large for the 32-bit parse; an empty value counts as found but does not parse.
  const Row longRows[] = {
      {"complete", with({u"DefType=1", u"MaxValue=5", u"MinValue=1", u"DefStep=2"}), true},
      {"unknown keys ignored", with({u"Colour=red", u"DefType=1", u"MaxValue=5", u"MinValue=1", u"DefStep=2"}), true},
      {"DefType 7", with({u"DefType=7", u"MaxValue=5", u"MinValue=1", u"DefStep=2"}), false},
      {"DefType missing", with({u"MaxValue=5", u"MinValue=1", u"DefStep=2"}), false},
      {"MaxValue beyond 32 bits", with({u"DefType=1", u"MaxValue=4294967296", u"MinValue=1", u"DefStep=2"}), false},
      {"MinValue empty", with({u"DefType=1", u"MaxValue=5", u"MinValue=", u"DefStep=2"}), false},
      {"DefStep 5", with({u"DefType=1", u"MaxValue=5", u"MinValue=1", u"DefStep=5"}), false},
      {"custom without Step", with({u"DefType=1", u"MaxValue=5", u"MinValue=1", u"DefStep=0"}), false},
      {"no CanBeEmpty", Lines{u"SuppressFill=TRUE", u"DefType=1", u"MaxValue=5", u"MinValue=1", u"DefStep=1"}, false},
      {"custom filter without Filter", with({u"DefType=0", u"MaxValue=5", u"MinValue=1", u"DefStep=1"}), false},
  };
  for (const Row& r : longRows) {
    SCOPED_TRACE(r.Why);
    // A fresh validator per row, because a failed read can leave part of the fields changed.
    TZYXLongRangeValidator v(nullptr);
    Lines in = r.In;
    EXPECT_EQ(v.Serialize(false, in), r.Ok);
  }
  TZYXLongRangeValidator v(nullptr);
  Lines in = longRows[0].In;
  ASSERT_TRUE(v.Serialize(false, in));
  EXPECT_FALSE(v.CanBeEmpty());
  EXPECT_EQ(v.DefStep(), TZYXVLongRangeStep::vsPowerTwo);
  EXPECT_EQ(v.Step(), 0);

  // The second row ends at the missing MaxValue before MinValue=x is looked at, so it succeeds;
  // the third has MaxValue, reaches the bad number and fails.
  const Row realRows[] = {
      {"no Step: default kept", with({u"DefType=2", u"MaxValue=5.5", u"MinValue=-1"}), true},
      {"no MaxValue: stops", with({u"DefType=2", u"MinValue=x"}), true},
      {"MinValue does not parse", with({u"DefType=2", u"MaxValue=5", u"MinValue=x"}), false},
      {"FloatFormat 9 ignored", with({u"DefType=2", u"MaxValue=5", u"MinValue=1", u"Step=2", u"FloatFormat=9"}), true},
      {"Precision not a number", with({u"DefType=2", u"MaxValue=5", u"MinValue=1", u"Step=2", u"FloatFormat=1", u"Precision=p"}), false},
  };
  for (const Row& r : realRows) {
    SCOPED_TRACE(r.Why);
    TZYXRealRangeValidator rv(nullptr);
    Lines rin = r.In;
    EXPECT_EQ(rv.Serialize(false, rin), r.Ok);
  }
  TZYXRealRangeValidator rv(nullptr);
  Lines rin = realRows[0].In;
  ASSERT_TRUE(rv.Serialize(false, rin));
  EXPECT_EQ(rv.MaxValue(), 5.5);
  EXPECT_EQ(rv.MinValue(), -1);
  EXPECT_EQ(rv.Step(), 1.0);
  Lines fmt = realRows[3].In;
  ASSERT_TRUE(rv.Serialize(false, fmt));
  // 9 is outside the formats 0..2, so the format is still the default.
  EXPECT_EQ(rv.FloatFormat(), TZYXVFloatFormat::ffGeneral);
}

} // namespace

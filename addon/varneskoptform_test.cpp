#include "addon/varneskoptform.h"

#include <gtest/gtest.h>

#include "addon/search_testdoubles.h"

namespace {

plat::TRegValue Dword(uint32_t V) {
  return {plat::reg::Dword, {uint8_t(V), uint8_t(V >> 8), uint8_t(V >> 16), uint8_t(V >> 24)}};
}

plat::TRegValue Text(std::u16string_view S) {
  plat::TRegValue v{plat::reg::Sz, {}};
  for (char16_t c : S) {
    v.Data.push_back(uint8_t(c));
    v.Data.push_back(uint8_t(c >> 8));
  }
  v.Data.push_back(0);
  v.Data.push_back(0);
  return v;
}

void Store(const char16_t* Name, const plat::TRegValue& V) {
  ASSERT_TRUE(plat::RegWriteValue(plat::TRegRoot::CurrentUser, VarneskRegKey, Name, V));
}

std::optional<plat::TRegValue> Stored(const char16_t* Name) {
  return plat::RegReadValue(plat::TRegRoot::CurrentUser, VarneskRegKey, Name);
}

} // namespace

using SearchOptions = AddOnFixture;

TEST_F(SearchOptions, DefaultsWithoutTheKey) {
  SearchMode = 2;
  AskEveryTime = false;
  InitVarneskOptForm();
  EXPECT_EQ(SearchMode, 0);
  EXPECT_TRUE(AskEveryTime);
}

TEST_F(SearchOptions, StoredValuesAsTheyRead) {
  struct Case {
    const char* What;
    plat::TRegValue Type, Ask;
    int32_t Mode;
    bool AskAfter; // starting from mode 1 and Ask true
  } cases[] = {
      {"numbers", Dword(2), Dword(0), 2, false},
      {"Ask -1", Dword(1), Dword(0xFFFFFFFF), 1, true},
      {"texts", Text(u"2"), Text(u"No"), 2, false},
      {"text 2 is true", Text(u"0"), Text(u"2"), 0, true},
      // Outside 0 to 2 the mode reads as 0; a DWORD 2 is no Boolean and keeps Ask.
      {"mode 5", Dword(5), Dword(2), 0, true},
      {"mode -3", Dword(static_cast<uint32_t>(-3)), Text(u"maybe"), 0, true},
      {"binary", plat::TRegValue{plat::reg::Binary, {2, 0, 0, 0, 0, 0, 0, 0}}, Text(u"Off"), 2,
       false},
      {"unreadable text", Text(u"two"), Text(u"off"), 1, false},
  };
  for (const Case& c : cases) {
    Store(SearchModeValueName, c.Type);
    Store(AskValueName, c.Ask);
    SearchMode = 1;
    AskEveryTime = true;
    ReadSearchSettings();
    EXPECT_EQ(SearchMode, c.Mode) << c.What;
    EXPECT_EQ(AskEveryTime, c.AskAfter) << c.What;
  }
}

TEST_F(SearchOptions, OkStoresBothAsNumbers) {
  Store(SearchModeValueName, Text(u"1"));
  Store(AskValueName, Text(u"Yes"));
  TFakeDialog* d = UseDialog(1, 2, false);
  EXPECT_TRUE(ShowSearchOptions(nullptr));
  // The dialog showed the stored values, read again when it opened.
  EXPECT_EQ(d->ShownIndex, 1);
  EXPECT_TRUE(d->ShownAsk);
  EXPECT_EQ(SearchMode, 2);
  EXPECT_FALSE(AskEveryTime);
  auto type = Stored(SearchModeValueName), ask = Stored(AskValueName);
  ASSERT_TRUE(type && ask);
  EXPECT_EQ(type->Type, plat::reg::Dword);
  EXPECT_EQ(type->Data, Dword(2).Data);
  EXPECT_EQ(ask->Type, plat::reg::Dword);
  EXPECT_EQ(ask->Data, Dword(0).Data);
  // A new start reads them back.
  InitVarneskOptForm();
  EXPECT_EQ(SearchMode, 2);
  EXPECT_FALSE(AskEveryTime);
}

TEST_F(SearchOptions, CancelStoresNothing) {
  Store(SearchModeValueName, Dword(1));
  SearchMode = 0;
  UseDialog(2, 2, false);
  EXPECT_FALSE(ShowSearchOptions(nullptr));
  EXPECT_EQ(SearchMode, 1); // as read when the dialog opened
  EXPECT_TRUE(AskEveryTime);
  EXPECT_EQ(Stored(SearchModeValueName)->Data, Dword(1).Data);
  EXPECT_FALSE(Stored(AskValueName));
}

TEST_F(SearchOptions, OkWithoutAChoiceKeepsTheMode) {
  Store(SearchModeValueName, Dword(1));
  UseDialog(1, -1, true);
  EXPECT_TRUE(ShowSearchOptions(nullptr));
  EXPECT_EQ(SearchMode, 1);
  EXPECT_EQ(Stored(SearchModeValueName)->Data, Dword(1).Data);
}

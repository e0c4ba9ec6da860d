/*
 * Checks the parameter type lists, the parameter values and the add-on object through their public
 * calls. A table of adders is run against both directions, and a fake COM object exposes its
 * reference count so that ownership can be followed. The command tests use an add-on that counts
 * how often it is asked for a record, which tells a cached answer from a newly built one. The last
 * tests call the base operations directly and check the help file name that the constructor
 * registers.
 */
#include "addon/addonimpl.h"

#include <gtest/gtest.h>

#include "addon/fake_unknown_test.h"

#include <functional>

#include "addon/swiaddon.h"

namespace {

using Adder = std::function<bool(TAddOnParamTypes&)>;

// Counts the records it builds.
class TCountingAddOn : public TAddOnObject {
public:
  // Four commands, indexes 0 to 3, with IDs 10, 11 and 11 for the first three; index 3 yields no
  // record.
  TCountingAddOn() : TAddOnObject(u"name", u"description", 4) {}
  std::unique_ptr<TAddOnCommandInfo> GetCommandInfo(int32_t CmdIndex,
                                                    TStartFinish StartFinish) override {
    // Counted before the test for index 3, so requests that yield no record count too.
    ++Built;
    if (CmdIndex == 3) return nullptr;
    // IDs: 10 + index; index 2 repeats index 1's.
    int32_t id = CmdIndex == 2 ? 11 : 10 + CmdIndex;
    return std::make_unique<TAddOnCommandInfo>(id, u"cmd", u"", 0, 0, false, false);
    (void)StartFinish;
  }
  int Built = 0;
};

} // namespace

// Every row runs once per direction. The expected text applies where the row allows the type; a
// refused type must answer false and leave the list's text empty.
TEST(AddOnParamTypes, VocabularyAndDirections) {
  struct Case {
    const char* What;
    Adder Add;
    std::u16string Text; // empty: refused in that direction
    // Whether an in list and an out list accept the type. The rows lacking their "$" or "&" prefix
    // have false in both, as the prefix test fails whatever the direction.
    bool In, Out;
  } cases[] = {
      {"custom", [](auto& t) { return t.AddCustomType(u"XYZ"); }, u"XYZ", true, true},
      {"molfile", [](auto& t) { return t.AddParamType_MolFile(); }, u"MOLFILE", true, true},
      {"molfilemem", [](auto& t) { return t.AddParamType_MolFileMem(); }, u"MOLFILEMEM", true,
       true},
      {"rxnfile", [](auto& t) { return t.AddParamType_RxnFile(); }, u"RXNFILE", true, true},
      {"rxnfilemem", [](auto& t) { return t.AddParamType_RxnFileMem(); }, u"RXNFILEMEM", true,
       true},
      {"plain", [](auto& t) { return t.AddParamType_PlainText(); }, u"PLAINTEXT", true, true},
      {"rtf", [](auto& t) { return t.AddParamType_RTFText(); }, u"RTFTEXT", true, true},
      {"userdata", [](auto& t) { return t.AddParamType_UserData(); }, u"USERDATA", true, true},
      {"variables", [](auto& t) { return t.AddParamType_Variables(); }, u"VARIABLES", true, true},
      {"data name", [](auto& t) { return t.AddParamType_DataName(u"MW"); }, u"@MW", true, true},
      {"variable", [](auto& t) { return t.AddParamType_Variable(u"V"); }, u"#V", true, true},
      {"recid", [](auto& t) { return t.AddParamType_RecordID(); }, u"RECID", true, false},
      {"dbdatanames", [](auto& t) { return t.AddParamType_DBDataNames(); }, u"DBDATANAMES", true,
       false},
      {"dbname", [](auto& t) { return t.AddParamType_DBName(); }, u"DBNAME", true, false},
      {"count", [](auto& t) { return t.AddParamType_RecordCount(); }, u"RECORDCOUNT", true, false},
      {"tables", [](auto& t) { return t.AddParamType_RecordTables(); }, u"RECORDTABLES", true,
       false},
      {"command", [](auto& t) { return t.AddParamType_Command(u"$RUN"); }, u"$RUN", false, true},
      {"command without $", [](auto& t) { return t.AddParamType_Command(u"RUN"); }, u"", false,
       false},
      {"interface", [](auto& t) { return t.AddParamType_Interface(u"&IX", 3); }, u"&IX:3", true,
       false},
      {"interface without &", [](auto& t) { return t.AddParamType_Interface(u"IX", 3); }, u"",
       false, false},
      {"common", [](auto& t) { return t.AddParamType_CommonInterface(1); }, u"&ICOMMON:1", true,
       false},
      {"record", [](auto& t) { return t.AddParamType_RecordInterface(2); }, u"&IDBRECORD:2", true,
       false},
      {"database", [](auto& t) { return t.AddParamType_DatabaseInterface(0); }, u"&IDATABASE", true,
       false},
      {"graph", [](auto& t) { return t.AddParamType_GraphInterface(-5); }, u"&IGRAPH", true, false},
      {"dbdata", [](auto& t) { return t.AddParamType_DBDataInterface(7); }, u"&IDBDATA:7", true,
       false},
      {"dbdatanames intf", [](auto& t) { return t.AddParamType_DBDataNamesInterface(1); },
       u"&IDBDATANAMES:1", true, false},
      {"table", [](auto& t) { return t.AddParamType_DBTableInterface(1); }, u"&IDBRECORDTABLE:1",
       true, false},
  };
  for (const Case& c : cases) {
    for (TInOutParamTypes dir : {TInOutParamTypes::iopt_IN, TInOutParamTypes::iopt_OUT}) {
      bool allowed = dir == TInOutParamTypes::iopt_IN ? c.In : c.Out;
      // A fresh list for each run, so the joined text holds at most the one entry under test.
      TAddOnParamTypes types(dir);
      EXPECT_EQ(c.Add(types), allowed) << c.What;
      EXPECT_EQ(types.GetParamTypesStr(), allowed ? c.Text : u"") << c.What;
    }
  }
}

TEST(AddOnParamTypes, JoinedBySemicolons) {
  TAddOnParamTypes types(TInOutParamTypes::iopt_IN);
  EXPECT_EQ(types.GetParamTypesStr(), u"");
  types.AddParamType_MolFile();
  types.AddParamType_RecordInterface(2);
  types.AddCustomType(u"X");
  EXPECT_EQ(types.GetParamTypesStr(), u"MOLFILE;&IDBRECORD:2;X");
  // The custom type carries version -1, which is why "X" shows no suffix in the joined text.
  EXPECT_EQ(types.At(2)->Version(), -1);
}

// Just the first character matters: "&" alone passes as an interface type, "A&" does not, and an
// empty string is refused by both tests.
TEST(AddOnParamTypes, PrefixTests) {
  EXPECT_TRUE(IsCommandParamType(u"$A"));
  EXPECT_FALSE(IsCommandParamType(u""));
  EXPECT_FALSE(IsCommandParamType(u"&A"));
  EXPECT_TRUE(IsInterfaceParamType(u"&"));
  EXPECT_FALSE(IsInterfaceParamType(u""));
  EXPECT_FALSE(IsInterfaceParamType(u"A&"));
}

TEST(AddOnParams, ValuesAndInterfaces) {
  TFakeUnknown record(IID_IZYXDBRecord);
  {
    // The inner scope ends the list's life before the final count is read.
    TAddOnParams params(TInOutParamTypes::iopt_IN);
    params.AddParam(u"$FF");
    params.AddParam(&record);
    // A null interface still makes an entry, so the count reaches 3 and later positions would not
    // shift.
    params.AddParam(static_cast<plat::IUnknownIntf*>(nullptr));
    EXPECT_EQ(record.Refs, 2u); // the list holds a reference of its own
    ASSERT_EQ(params.Count(), 3);
    EXPECT_EQ(params.ParamAt(-1), nullptr);
    EXPECT_EQ(params.ParamAt(3), nullptr);

    TAddOnParam* text = params.ParamAt(0);
    EXPECT_EQ(text->DataType(), TAddOnDataParamType::aopt_String);
    EXPECT_EQ(text->AsInteger(), 255);
    // A text parameter holds no interface; asking for one gives an empty pointer and no exception.
    EXPECT_FALSE(text->AsIUnknown());

    TAddOnParam* intf = params.ParamAt(1);
    EXPECT_EQ(intf->DataType(), TAddOnDataParamType::aopt_Interface);
    // The query adds a reference, and the temporary pointer gives it back at the end of the
    // statement, so the count is 2 again further down.
    EXPECT_EQ(intf->AsDBRecordInterface().Get(), &record);
    EXPECT_EQ(intf->AsIUnknown().Get(), &record);
    // Interfaces it does not support give none without an error.
    EXPECT_FALSE(intf->AsCommonInterface());
    EXPECT_FALSE(intf->AsDatabaseInterface());
    EXPECT_FALSE(intf->AsDataNamesInterface());
    EXPECT_FALSE(intf->AsDBDataInterface());
    EXPECT_FALSE(intf->AsGraphInterface());
    EXPECT_EQ(record.Refs, 2u);

    EXPECT_EQ(params.ParamAt(2)->DataType(), TAddOnDataParamType::aopt_Interface);
    EXPECT_FALSE(params.ParamAt(2)->AsIUnknown());
  }
  // Destroying the list drops its reference, leaving the one the fake starts with.
  EXPECT_EQ(record.Refs, 1u);
}

TEST(AddOnObject, RecordsAreBuiltOncePerIndexAndVariant) {
  TCountingAddOn ao;
  TAddOnCommandInfo *a = nullptr, *b = nullptr;
  ASSERT_TRUE(ao.GetCommandInfoInternal(1, TStartFinish::sfNormal, a));
  ASSERT_TRUE(ao.GetCommandInfoInternal(1, TStartFinish::sfNormal, b));
  // The same address and a build count of 1 show that the second request was served from the
  // cache.
  EXPECT_EQ(a, b);
  EXPECT_EQ(ao.Built, 1);
  EXPECT_EQ(a->FCmdIndex, 1);

  TAddOnCommandInfo *start = nullptr, *finish = nullptr;
  ASSERT_TRUE(ao.GetCommandInfoInternal(1, TStartFinish::sfStart, start));
  ASSERT_TRUE(ao.GetCommandInfoInternal(1, TStartFinish::sfFinish, finish));
  EXPECT_NE(start, finish);
  EXPECT_EQ(start->FStartFinish, TStartFinish::sfStart);
  EXPECT_EQ(finish->FStartFinish, TStartFinish::sfFinish);
  // The caches of the variants are separate: each holds its record for command 1 at position 0,
  // and the start cache has nothing at position 1.
  EXPECT_EQ(ao.Cache(TStartFinish::sfFinish).InfoAt(0), finish);
  EXPECT_EQ(ao.Cache(TStartFinish::sfStart).InfoAt(0), start);
  EXPECT_EQ(ao.Cache(TStartFinish::sfStart).InfoAt(1), nullptr);

  // An index without a record is asked for again at every request.
  TAddOnCommandInfo* none = a;
  EXPECT_FALSE(ao.GetCommandInfoInternal(3, TStartFinish::sfNormal, none));
  EXPECT_EQ(none, nullptr);
  EXPECT_TRUE(ao.GetCommandInfoInternal(3, TStartFinish::sfStart, none));
  EXPECT_EQ(none, nullptr);
  int built = ao.Built;
  ao.GetCommandInfoInternal(3, TStartFinish::sfNormal, none);
  // Exactly one more call: the missing record left no trace in the cache that could answer the
  // request.
  EXPECT_EQ(ao.Built, built + 1);
}

TEST(AddOnObject, FindByCommandID) {
  TCountingAddOn ao;
  TAddOnCommandInfo* info = nullptr;
  // Indexes 1 and 2 carry ID 11: the lower index wins.
  ASSERT_TRUE(ao.FindCommandInfoInternal(11, TStartFinish::sfNormal, info));
  EXPECT_EQ(info->FCmdIndex, 1);
  // The finish variant has its own cache, so this search builds its records anew, beginning at
  // index 0, where ID 10 matches.
  ASSERT_TRUE(ao.FindCommandInfoInternal(10, TStartFinish::sfFinish, info));
  EXPECT_EQ(info->FCmdIndex, 0);
  // An ID no record carries.
  EXPECT_FALSE(ao.FindCommandInfoInternal(99, TStartFinish::sfNormal, info));
  EXPECT_EQ(info, nullptr);
  for (TStartFinish v : {TStartFinish::sfStart, TStartFinish::sfFinish}) {
    // A pointer that is not null and is not dereferenced: finding null afterwards proves that the
    // search cleared it, since the answer is true even without a match.
    info = reinterpret_cast<TAddOnCommandInfo*>(1);
    EXPECT_TRUE(ao.FindCommandInfoInternal(99, v, info));
    EXPECT_EQ(info, nullptr);
  }
}

TEST(AddOnObject, BaseOperations) {
  TCountingAddOn ao;
  TAddOnParams in(TInOutParamTypes::iopt_IN), out(TInOutParamTypes::iopt_OUT);
  // The qualified name bypasses virtual dispatch, so the base's own operation runs.
  EXPECT_TRUE(ao.TAddOnObject::ProcessCommand(1, nullptr, TStartFinish::sfStart, in, out));
  EXPECT_FALSE(ao.TAddOnObject::ProcessCommand(1, nullptr, TStartFinish::sfNormal, in, out));
  EXPECT_FALSE(ao.TAddOnObject::ProcessCommand(1, nullptr, TStartFinish::sfFinish, in, out));
  // Qualification is essential here: TCountingAddOn overrides GetCommandInfo, and an unqualified
  // call would return a record instead of raising.
  EXPECT_THROW(ao.TAddOnObject::GetCommandInfo(0, TStartFinish::sfNormal), EAbstract);
  std::u16string name = u"x";
  // Starts at a value other than 0 so that the reset is visible; res below starts at 5 to show the
  // opposite, that the base leaves it alone.
  uint8_t inLib = 7;
  EXPECT_FALSE(ao.GetNextControlType(0, name, inLib));
  EXPECT_EQ(name, u"");
  EXPECT_EQ(inLib, 0);
  int32_t res = 5;
  EXPECT_FALSE(ao.HandleControlMessage({}, nullptr, 0, 0, 0, res, nullptr));
  EXPECT_EQ(res, 5);
  EXPECT_EQ(ao.AddonNotify(0, nullptr), -1);
  ao.SetLastError(u"failed");
  EXPECT_EQ(ao.GetLastError(), u"failed");
}

TEST(AddOnObject, HelpFileIsTheModuleNameWithChm) {
  TCountingAddOn ao;
  std::u16string help = ao.GetHelpFileName();
  EXPECT_EQ(help.find_first_of(u"\\/"), std::u16string::npos);
  // Stops the test before the substr below, whose start would wrap round for a name shorter than
  // four characters.
  ASSERT_GT(help.size(), 4u);
  EXPECT_EQ(help.substr(help.size() - 4), u".chm");
  // Ties the test to its executable's name: 15 characters are compared, so the program must be
  // called tbx_addon_tests or something that begins so.
  EXPECT_EQ(help.substr(0, 15), u"tbx_addon_tests");
  // The constructor registered the name through the base's GetHelpFileName; TCountingAddOn does
  // not override it, so both agree.
  EXPECT_EQ(AppHelpFile(), help);
}

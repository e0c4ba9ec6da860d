#include "addon/searchservices.h"

#include <gtest/gtest.h>

#include "platform/unicode.h"

namespace {

// A structure is its molecule with its budget: one without a budget is refused at once, and an
// empty one has none to pay from.
TEST(SearchServices, HasTheBudgetOfItsFile) {
  try {
    TSearchStructure(std::make_unique<TBaseObject>(), nullptr);
    ADD_FAILURE() << "a structure without its budget";
  } catch (const EFail& e) {
    EXPECT_EQ(e.Message(), u"A structure needs the budget of its file");
  }
  const TSearchStructure none;
  EXPECT_FALSE(none);
  EXPECT_THROW(none.Budget(), EFail);
  auto budget = std::make_shared<TWorkBudget>(7);
  const TSearchStructure one(std::make_unique<TBaseObject>(), budget);
  EXPECT_TRUE(one);
  EXPECT_EQ(&one.Budget(), budget.get());
}

// The user reads a refusal's reason without the class's name and its "fail creating object".
TEST(SearchServices, RefusalReasonsInTheUsersWords) {
  struct Row {
    std::u16string Message, Reason;
  } rows[] = {
      {u"TINChI_DLL: fail creating object: C:\\Host\\LIBINCHI.DLL is missing",
       u"C:\\Host\\LIBINCHI.DLL is missing"},
      {u"TINChI_DLL: fail creating object", u""},
      {u"TINChI_DLL: C:\\Host\\LIBINCHI.DLL lacks GetStdINCHI",
       u"C:\\Host\\LIBINCHI.DLL lacks GetStdINCHI"},
      {u"TSDFMolecule: fail creating object: record \"x\", no counts line in the record",
       u"record \"x\", no counts line in the record"},
      // Not a class's name: the message stands whole.
      {u"The structure reader is not available", u"The structure reader is not available"},
      {u"Error: disk full", u"Error: disk full"},
      {u"T: alone", u"T: alone"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(plat::Utf16ToUtf8(r.Message));
    EXPECT_EQ(RefusalReason(r.Message), r.Reason);
  }
}

// The library's box: one sentence, the binding's reason after a colon, once.
TEST(SearchServices, NoInchiLibraryTextGivesTheReasonOnce) {
  struct Row {
    std::u16string Message, Text;
  } rows[] = {
      {u"The InChI library is not available", u"The InChI library is not available"},
      {u"TINChI_DLL: fail creating object", u"The InChI library is not available"},
      {u"TINChI_DLL: fail creating object: C:\\Host\\LIBINCHI.DLL is not a library that loads "
       u"here (Bad EXE format for LIBINCHI.DLL)",
       u"The InChI library is not available: C:\\Host\\LIBINCHI.DLL is not a library that loads "
       u"here (Bad EXE format for LIBINCHI.DLL)"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(plat::Utf16ToUtf8(r.Message));
    EXPECT_EQ(NoInchiLibraryText(r.Message), r.Text);
  }
}

} // namespace

/*
 * Exercises edit and memo controls: keystroke filtering through a validator, closing, resource
 * lookup, searching, copying into buffers and record transfer. The fixture swaps the platform's
 * key-state hook for one driven by a flag, so a test can pretend that Ctrl is down while it sends
 * character messages. The controls sit on the form that the base fixture supplies, and
 * HandleNeeded comes first where a test sends messages straight to the window. Expected positions
 * count characters from 0 in the literal texts.
 */
#ifdef _WIN32
#include "gui/winobj/owledit.h"

#include <gtest/gtest.h>

#include <vector>

#include "gui/winobj/owltestutil.h"

namespace {

// Refuses every would-be text and remembers the ones it was asked about.
class TRefusing : public TValidator {
public:
  // Belongs to the test. The validator writes to it only while a text is being checked, so it may
  // be destroyed after the vector.
  std::vector<std::u16string>* Seen;
  bool Accept = false;
  explicit TRefusing(std::vector<std::u16string>* S) : Seen(S) {}
  // The text comes by reference and is recorded before it is overwritten, so Seen holds what the
  // edit proposed and not the altered value.
  bool IsValidInput(std::u16string& S, bool SuppressFill) override {
    EXPECT_TRUE(SuppressFill);
    Seen->push_back(S);
    S = u"changed"; // not applied to the edit
    return Accept;
  }
  bool IsValid(const std::u16string&) override { return Accept; }
};

bool ControlDown = false;
// Answers for Ctrl alone; every other key reads as up.
bool PlayedKeys(uint32_t K) { return K == plat::vk::Control && ControlDown; }

class Edit : public TOwlTest {
protected:
  void SetUp() override {
    TOwlTest::SetUp();
    // Keeps the hook found here so that TearDown can put it back. ControlDown is shared by the
    // whole file and has to start cleared for each test.
    saved = plat::KeyStateHook;
    plat::KeyStateHook = PlayedKeys;
    ControlDown = false;
  }
  void TearDown() override {
    plat::KeyStateHook = saved;
    TOwlTest::TearDown();
  }
  static void Type(TWinControl& C, char16_t Ch) {
    // The last argument is the repeat count of WM_CHAR: one press.
    plat::SendWindowMsg(C.Handle(), plat::wm::Char, Ch, 1);
  }
  bool (*saved)(uint32_t) = nullptr;
};

TEST_F(Edit, KeystrokesAreCheckedOnTheWouldBeText) {
  auto* e = TOWLEdit::CreateByData(Form.get(), 5, u"abcdef", 0, 0, 100, 20, 50, false);
  e->HandleNeeded();
  std::vector<std::u16string> seen;
  // The edit takes ownership of the validator, so the test keeps no pointer to delete.
  e->SetValidator(new TRefusing(&seen));
  // Control characters and Ctrl combinations are never filtered.
  for (char16_t c : {u'\b', u'\t', u'\r', u'\x1b', u'\f'}) Type(*e, c);
  ControlDown = true;
  Type(*e, u'v');
  ControlDown = false;
  EXPECT_TRUE(seen.empty());
  // Typing over a selection checks the text with the selection replaced.
  e->SetCaption(u"abcdef");
  // Positions 1 to 3 cover "bc", the end being exclusive, so typing X proposes "a" + "X" + "def".
  e->SetSelection(1, 3);
  Type(*e, u'X');
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], u"aXdef");
  EXPECT_EQ(e->Caption(), u"abcdef"); // refused: not inserted
  // An accepted character goes in as typed, whatever the validator did to its copy.
  static_cast<TRefusing*>(e->Validator())->Accept = true;
  // The refused key left the selection at 1 to 3, so Y replaces the same "bc".
  Type(*e, u'Y');
  EXPECT_EQ(e->Caption(), u"aYdef");
}

TEST_F(Edit, ValidationAndClosing) {
  auto* e = TOWLEdit::CreateByData(Form.get(), 5, u"x", 0, 0, 100, 20, 50, false);
  EXPECT_TRUE(e->IsValid(true));
  std::vector<std::u16string> seen;
  e->SetValidator(new TRefusing(&seen));
  EXPECT_FALSE(e->IsValid(false));
  EXPECT_FALSE(e->CanClose());
  // The validator still refuses the text, but a disabled edit does not hold up closing.
  e->SetEnabled(false);
  EXPECT_TRUE(e->CanClose());
  // A new validator frees the one before (the leak checks of the sanitized build).
  e->SetValidator(new TValidator);
  EXPECT_TRUE(e->IsValid(true));
}

// Setting the same pointer twice must not free it, or the edit would go on using a deleted
// validator. The destructor counter shows both that case and the single release at the end.
TEST_F(Edit, SettingTheHeldValidatorAgainKeepsIt) {
  struct TCounted : TValidator {
    int* Freed;
    explicit TCounted(int* F) : Freed(F) {}
    ~TCounted() override { ++*Freed; }
  };
  int freed = 0;
  auto* e = TOWLEdit::CreateByData(Form.get(), 5, u"x", 0, 0, 100, 20, 50, false);
  auto* v = new TCounted(&freed);
  e->SetValidator(v);
  e->SetValidator(v);
  EXPECT_EQ(freed, 0);
  EXPECT_EQ(e->Validator(), v);
  EXPECT_TRUE(e->IsValid(true));
  // Deleted inside the test because the validator's destructor writes to the local counter, which
  // must still exist at that moment.
  delete e;
  EXPECT_EQ(freed, 1);
}

// GetResource finds the existing control by its ID. The edit takes the new limit of 12, while the
// memo is returned with its own limit of 3 untouched.
TEST_F(Edit, GetResourceSetsTheEditsMaxLengthOnly) {
  auto* e = TOWLEdit::CreateByData(Form.get(), 40, u"x", 0, 0, 100, 20, 3, false);
  auto* m = TOWLMemo::CreateByData(Form.get(), 41, u"y", 0, 0, 100, 60, 3, true);
  EXPECT_EQ(TOWLEdit::GetResource(Form.get(), 40, 12), e);
  EXPECT_EQ(e->MaxLength(), 12);
  EXPECT_TRUE(e->IsFlagSet(woFrameworkObject));
  EXPECT_EQ(TOWLMemo::GetResource(Form.get(), 41, 12), m);
  EXPECT_EQ(m->MaxLength(), 3);
  // An owner that is a bare component yields null, and the edit on the form keeps its limit.
  TComponent plainOwner(nullptr);
  EXPECT_EQ(TOWLEdit::GetResource(&plainOwner, 40, 12), nullptr);
  EXPECT_EQ(e->MaxLength(), 12);
  // ID 41 exists but is a memo, so asking for it as an edit fails with an exception instead of
  // giving null.
  EXPECT_THROW(TOWLEdit::GetResource(Form.get(), 41, 12), EInvalidCast);
}

TEST_F(Edit, SearchFoldsOnlyAToZ) {
  auto* e = TOWLEdit::CreateByData(Form.get(), 5, u"Hello \u00C9t\u00E9", 0, 0, 100, 20, 50, false);
  e->HandleNeeded();
  // In this nine-character text the l's are at 2 and 3, É at 6 and é at 8. "LL" therefore matches
  // at 2 only when case is ignored, while é skips position 6 even then. Starts 9 and 10 lie at and
  // past the end, and an empty search text finds nothing.
  struct TRow {
    int32_t Start;
    const char16_t* Text;
    bool Case;
    int32_t Found;
  } rows[] = {{0, u"LL", false, 2},       {0, u"LL", true, -1},  {10, u"o", false, -1},
              {8, u"\u00E9", false, 8},   {0, u"\u00E9", false, 8}, // É is not é
              {9, u"\u00E9", false, -1},
              {0, u"", false, -1},        {3, u"l", true, 3}};
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.Start);
    EXPECT_EQ(e->Search(r.Start, r.Text, r.Case), r.Found);
  }
  int32_t s, t;
  // A hit is also selected: "lo" at 3 gives the range 3 to 5, the end being exclusive.
  EXPECT_EQ(e->Search(0, u"lo", true), 3);
  e->GetSelection(s, t);
  EXPECT_EQ(s, 3);
  EXPECT_EQ(t, 5);
  auto* empty = TOWLEdit::CreateByData(Form.get(), 6, u"", 0, 0, 100, 20, 50, false);
  empty->HandleNeeded();
  EXPECT_EQ(empty->Search(-1, u"a", false), -1);
}

TEST_F(Edit, SubTextsStayInsideTheirBuffer) {
  auto* e = TOWLEdit::CreateByData(Form.get(), 5, u"Hello world", 0, 0, 100, 20, 50, false);
  char16_t buf[8];
  std::fill(std::begin(buf), std::end(buf), u'#');
  // The size of 4 includes the terminator, so three characters are copied and buf[3] ends the
  // text. buf[4] must keep its filler.
  EXPECT_EQ(e->GetSubText(buf, 4, 0, 11), 3);
  EXPECT_EQ(std::u16string(buf), u"Hel");
  EXPECT_EQ(buf[4], u'#');
  // The end of 99 is cut to the text length 11, leaving positions 6 to 11, five characters.
  EXPECT_EQ(e->GetSubText(buf, 8, 6, 99), 5);
  EXPECT_EQ(std::u16string(buf), u"world");
  EXPECT_TRUE(e->DeleteSubText(5, 11));
  EXPECT_EQ(e->Caption(), u"Hello");
  EXPECT_EQ(e->GetTextLen(), 5);
}

TEST_F(Edit, TransferItemOfMaxLengthPlusOne) {
  // A limit of 5 makes an item of six UTF-16 units with the terminator: 6 * 2 = 12 bytes. The
  // eleven-character caption is cut to fit when read out.
  auto* e = TOWLEdit::CreateByData(Form.get(), 5, u"Hello world", 0, 0, 100, 20, 5, false);
  char16_t item[8];
  std::fill(std::begin(item), std::end(item), u'#');
  EXPECT_EQ(e->Transfer(nullptr, tdGetData), 0);
  EXPECT_EQ(e->Transfer(item, tdGetSize), 12);
  EXPECT_EQ(e->Transfer(item, tdGetData), 12);
  EXPECT_EQ(std::u16string(item), u"Hello");
  EXPECT_EQ(item[6], u'#');
  // An unterminated item is read within its six characters.
  e->Transfer(item, tdSetData);
  EXPECT_EQ(e->Caption(), u"Hello");
  std::fill(std::begin(item), std::end(item), u'z');
  e->Transfer(item, tdSetData);
  // All six units are taken as text, one more than the limit of 5.
  EXPECT_EQ(e->Caption(), u"zzzzzz");
  auto* t = FromTemplate(new TOWLEdit(Form.get()), 40);
  // With a limit of 0 the item is the terminator alone, hence 2 bytes and a zero first unit.
  EXPECT_EQ(t->MaxLength(), 0);
  EXPECT_EQ(t->Transfer(item, tdGetData), 2);
  EXPECT_EQ(item[0], 0);
  EXPECT_FALSE(t->WindowStyle() & plat::ws::Border); // new-style controls
}

TEST_F(Edit, WantTabsDecidesTheDialogCode) {
  auto* e = TOWLEdit::CreateByData(Form.get(), 5, u"", 0, 0, 100, 20, 5, false);
  e->HandleNeeded();
  e->WantTabs = true;
  EXPECT_TRUE(plat::SendWindowMsg(e->Handle(), plat::wm::GetDlgCode, 0, 0) & plat::DlgcWantTab);
  e->WantTabs = false;
  // Here the query names Tab as the key in question, and the edit still leaves it to the dialog's
  // navigation.
  EXPECT_FALSE(plat::SendWindowMsg(e->Handle(), plat::wm::GetDlgCode, plat::vk::Tab, 0) & plat::DlgcWantTab);
}

TEST_F(Edit, MemoLinesAndLineWiseSearch) {
  // Each line break takes two positions, so the lines start at 0, 5 and 10.
  auto* m = TOWLMemo::CreateByData(Form.get(), 5, u"abc\r\ndef\r\nabcdefgh", 0, 0, 300, 100, 100, true);
  m->HandleNeeded();
  EXPECT_EQ(m->Search(0, u"c\r\nd", true), -1); // never across a line break
  EXPECT_EQ(m->Search(0, u"de", true), 5);
  EXPECT_EQ(m->Search(6, u"abc", true), 10); // found on a later line from its start
  EXPECT_EQ(m->GetLineFromPos(6), 1);
  EXPECT_EQ(m->GetLineIndex(2), 10);
  char16_t buf[8];
  struct TRow {
    int32_t Line, Size;
    bool Ok;
  } rows[] = {{-1, 7, false}, {3, 7, false}, {2, 7, false}, {1, 3, true}};
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.Line);
    EXPECT_EQ(m->GetLine(buf, r.Size, r.Line), r.Ok);
  }
  EXPECT_EQ(std::u16string(buf), u"def");
  EXPECT_TRUE(m->WindowStyle() & plat::es::MultiLine);
  EXPECT_TRUE(m->CanClose());
}

} // namespace
#endif

/*
 * Checks the static text control on the fixture's form, both created directly and built from
 * template items. The tests follow the caption through the transfer buffer and GetText, using
 * marker characters to show where writing stops. The rest covers the properties a template style
 * sets and the focus link when its target is replaced.
 */
#ifdef _WIN32
#include "gui/winobj/owlstatic.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/strbuf.h"
#include "gui/winobj/owledit.h"
#include "gui/winobj/owltestutil.h"

namespace {

class Static : public TOwlTest {};

TEST_F(Static, TransferItemOfTextLenPlusOneCharacters) {
  auto* s = TOWLStatic::CreateByData(Form.get(), 5, u"Hello", 0, 0, 60, 20, 10);
  EXPECT_EQ(s->Transfer(nullptr, tdGetSize), 0);
  // One character more than the 11 of the item. When all 12 are x, a caption of 11 shows that the
  // last was not read.
  char16_t item[12];
  EXPECT_EQ(s->Transfer(item, tdGetSize), 22);
  EXPECT_EQ(s->Transfer(item, tdGetData), 22);
  EXPECT_EQ(std::u16string(item), u"Hello");
  // A set reads the item only: an unterminated one is cut at its end.
  for (char16_t& c : item) c = u'x';
  s->Transfer(item, tdSetData);
  EXPECT_EQ(s->Caption(), std::u16string(11, u'x'));
  // A template item holds only its terminator.
  auto* t = FromTemplate(new TOWLStatic(Form.get()), 30);
  EXPECT_EQ(t->TextLen(), 0);
  // The second character lies outside the 2-byte item and must keep its mark.
  char16_t lone[2] = {u'?', u'?'};
  EXPECT_EQ(t->Transfer(lone, tdGetData), 2);
  EXPECT_EQ(lone[0], 0);
  EXPECT_EQ(lone[1], u'?');
  // The get above left a terminator in the first character, so this set empties the caption.
  t->Transfer(lone, tdSetData);
  EXPECT_EQ(t->Caption(), u"");
}

TEST_F(Static, GetResourceSetsTheTextLen) {
  auto* s = TOWLStatic::CreateByData(Form.get(), 40, u"Label", 0, 0, 60, 20, 3);
  // The lookup finds the same control and changes its length from 3 to 12, which makes the item 2
  // × 13 = 26 bytes.
  EXPECT_EQ(TOWLStatic::GetResource(Form.get(), 40, 12), s);
  EXPECT_EQ(s->TextLen(), 12);
  EXPECT_TRUE(s->IsFlagSet(woFrameworkObject));
  char16_t item[13];
  EXPECT_EQ(s->Transfer(item, tdGetSize), 26);
  // A plain component is no window control, so the lookup gives nil and s keeps its length.
  TComponent plainOwner(nullptr);
  EXPECT_EQ(TOWLStatic::GetResource(&plainOwner, 40, 1), nullptr);
  EXPECT_EQ(s->TextLen(), 12);
}

TEST_F(Static, GetTextCopiesAtMostMaxChars) {
  struct TRow {
    const char16_t* Caption;
    int32_t MaxChars, Answer;
    const char16_t* Copied;
  } rows[] = {{u"Hello", 3, 3, u"Hel"}, {u"Hi", 3, 2, u"Hi"}, {u"", 3, 0, u""}};
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.MaxChars);
    auto* s = TOWLStatic::CreateByData(Form.get(), 5, r.Caption, 0, 0, 60, 20, 0);
    char16_t buf[8];
    std::fill(std::begin(buf), std::end(buf), u'#');
    EXPECT_EQ(s->GetText(buf, r.MaxChars), r.Answer);
    EXPECT_EQ(std::u16string(buf), r.Copied);
    // The first character beyond a buffer of MaxChars + 1, index 4 for a limit of 3, must be
    // untouched.
    EXPECT_EQ(buf[r.MaxChars + 1], u'#');
    EXPECT_EQ(s->GetText(nullptr, r.MaxChars), 0);
  }
  auto* s = TOWLStatic::CreateByData(Form.get(), 6, u"x", 0, 0, 60, 20, 0);
  char16_t buf[2];
  try {
    s->GetText(buf, -1);
    ADD_FAILURE() << "no error";
  } catch (const EPCharError& e) {
    EXPECT_STREQ(e.what(), "String is too long to fit to buffer in PCharPCopy");
  }
}

TEST_F(Static, TemplateTypesGiveAlignmentColourAndAccelerators) {
  auto* grey = FromTemplate(new TOWLStatic(Form.get()), 30);
  EXPECT_EQ(grey->Color(), clGray);
  EXPECT_EQ(grey->Alignment, TAlignment::taLeftJustify);
  EXPECT_TRUE(grey->ShowAccelChar);
  auto* mid = FromTemplate(new TOWLStatic(Form.get()), 31);
  EXPECT_EQ(mid->Alignment, TAlignment::taCenter);
  EXPECT_FALSE(mid->ShowAccelChar);
  // A fixed size, whatever the caption.
  mid->HandleNeeded();
  mid->SetCaption(u"A much longer caption than before");
  // FromTemplate hands the template's numbers to SetBounds unconverted, and the longer caption
  // must not change them.
  EXPECT_EQ(mid->Width(), 40);
  EXPECT_EQ(mid->Height(), 10);
  EXPECT_FALSE(mid->AutoSize());
}

TEST_F(Static, FocusControlFollowsTheReplacement) {
  auto* s = TOWLStatic::CreateByData(Form.get(), 5, u"&Name", 0, 0, 60, 20, 0);
  auto* e = TOWLEdit::CreateByData(Form.get(), 6, u"", 0, 0, 60, 20, 10, false);
  s->SetFocusControl(e);
  // ID 6 already belongs to e, so this replaces it. The static must learn of the new edit by
  // itself, as nothing here sets its focus control again.
  auto* replacement = TOWLEdit::CreateResource(Form.get(), 6, 20);
  EXPECT_EQ(s->FocusControl(), replacement);
  EXPECT_EQ(replacement->MaxLength(), 20);
}

} // namespace
#endif

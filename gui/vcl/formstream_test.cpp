/*
 * Runs hand-built byte streams through TReader and checks the components that come out, the errors
 * raised and what is left after a failure. TFormBytes writes the bytes, TBox records the
 * properties, parent and Loaded calls it receives, and the fixture registers the test classes
 * around each test. GLive ties the tests together: the box constructor and destructor count in it,
 * so a component that a failed read forgot to free shows up as a wrong number.
 */
#include "gui/vcl/formstream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "containers/casefold.h"
#include "gui/vcl/formstream_testutil.h"

namespace {

using formtest::TFormBytes;

int GLive = 0;

// A component of the tests with a few properties and a parent of its own kind, set from
// the reader's current parent as the framework's controls do.
class TBox : public TComponent, public TStreamable {
  TBX_CLASS_NAME(TBox)
public:
  explicit TBox(TComponent* AOwner) : TComponent(AOwner) { ++GLive; }
  // Unlinks in both directions, since boxes are deleted in different orders: newest first after a
  // failed read, or by their owner. The body runs before the base destructor, so boxes freed there
  // no longer point at this one.
  ~TBox() override {
    --GLive;
    if (ParentBox) std::erase(ParentBox->Kids, this);
    for (TBox* k : Kids) k->ParentBox = nullptr;
  }
  // Parent() still names the enclosing component here; the inherited step replaces it with this
  // box while the children are read. The root finds nullptr and stays without a parent.
  void ReadState(TReader& Reader) override {
    if (auto* p = dynamic_cast<TBox*>(Reader.Parent())) {
      ParentBox = p;
      p->Kids.push_back(this);
    }
    TStreamable::ReadState(Reader);
  }
  // A known name with a value of the wrong kind raises from the accessor; false is kept for
  // unknown names, which the reader then compares with Name before it gives up.
  bool SetStreamedProperty(const std::u16string& Name, const TPropValue& V) override {
    if (CompareFolded(Name, u"Left") == 0) Left = V.AsInteger();
    else if (CompareFolded(Name, u"Caption") == 0) Caption = V.AsString();
    else if (CompareFolded(Name, u"Visible") == 0) Visible = V.AsBoolean();
    else if (CompareFolded(Name, u"Align") == 0) Align = V.AsIdent();
    else return false;
    return true;
  }
  void Loaded() override {
    TComponent::Loaded();
    ++LoadedCalls;
  }
  TBox* ParentBox = nullptr;
  std::vector<TBox*> Kids;
  int32_t Left = 0;
  std::u16string Caption, Align;
  bool Visible = true;
  int LoadedCalls = 0;
};

// Not streamable: only its name can be read.
class TPlain : public TComponent {
  TBX_CLASS_NAME(TPlain)
public:
  using TComponent::TComponent;
};

class FormStreamTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Starts from zero, so that a leak in one test does not make the next one fail too.
    GLive = 0;
    RegisterComponentClass<TBox>(u"TBox");
    RegisterComponentClass<TPlain>(u"TPlain");
  }
  void TearDown() override {
    UnRegisterComponentClass(u"TBox");
    UnRegisterComponentClass(u"TPlain");
    // The locals of the test body are gone by now, so a box still counted here was leaked.
    EXPECT_EQ(GLive, 0);
  }
  // Form1 (Caption) > Panel1 (Left, Visible, Align) > Label1 (Caption), then Label2 and a
  // plain component on the form.
  static TFormBytes Nested() {
    TFormBytes f;
    // The first EndList after a Begin closes the properties, the second the children. Panel1
    // leaves its children list open so that Label1 falls inside it. -200 is stored in two bytes
    // and 40000 in four.
    f.Signature().Begin("TBox", "Form1").WString("Caption", u"\u00C5 form").EndList();
    f.Begin("TBox", "Panel1").Int("Left", -200).Bool("Visible", false).Ident("Align", "alClient").EndList();
    f.Begin("TBox", "Label1").String("Caption", "Name:").EndList().EndList();
    f.EndList();
    f.Begin("TBox", "Label2").Int("Left", 40000).EndList().EndList();
    f.Begin("TPlain", "Timer1").EndList().EndList();
    f.EndList();
    return f;
  }
  static void Read(const TFormBytes& F, TComponent* Root) {
    TBytesStream s(F.B);
    TReader(s).ReadRootComponent(Root);
  }
};

TEST_F(FormStreamTest, ReadsANestedFormIntoItsRoot) {
  auto form = std::make_unique<TBox>(nullptr);
  Read(Nested(), form.get());
  EXPECT_EQ(form->Name(), u"Form1");
  EXPECT_EQ(form->Caption, u"\u00C5 form");
  // Every component belongs to the root; the parents follow the nesting.
  ASSERT_EQ(form->ComponentCount(), 4);
  // Components are owned in the order they were read, depth first, so Label1 comes before Label2.
  auto* panel = dynamic_cast<TBox*>(form->Components(0));
  auto* label1 = dynamic_cast<TBox*>(form->Components(1));
  auto* label2 = dynamic_cast<TBox*>(form->Components(2));
  ASSERT_TRUE(panel && label1 && label2);
  EXPECT_EQ(form->Components(3)->Name(), u"Timer1");
  EXPECT_EQ(panel->Name(), u"Panel1");
  EXPECT_EQ(panel->Left, -200);
  EXPECT_FALSE(panel->Visible);
  EXPECT_EQ(panel->Align, u"alClient");
  EXPECT_EQ(panel->ParentBox, form.get());
  EXPECT_EQ(label1->ParentBox, panel);
  EXPECT_EQ(label1->Caption, u"Name:");
  EXPECT_EQ(label2->ParentBox, form.get());
  EXPECT_EQ(label2->Left, 40000);
  // Loaded once each, after the whole stream.
  for (TBox* b : {form.get(), panel, label1, label2}) {
    EXPECT_EQ(b->LoadedCalls, 1);
    EXPECT_FALSE(b->HasState(csLoading | csReading));
  }
}

TEST_F(FormStreamTest, IntegersOfEachWidthAndSign) {
  // Pairs on both sides of each width's limits: 127 and -128 fit one byte, 128 and -129 need two,
  // 32768 and -32769 need four.
  for (int32_t v : {0, -1, 127, -128, 128, -129, 32767, -32768, 32768, -32769, INT32_MAX, INT32_MIN}) {
    SCOPED_TRACE(v);
    auto form = std::make_unique<TBox>(nullptr);
    Read(TFormBytes().Signature().Begin("TBox", "F").Int("Left", v).EndList().EndList(), form.get());
    EXPECT_EQ(form->Left, v);
  }
}

TEST_F(FormStreamTest, TextsOfEachKind) {
  struct TCase {
    const char* What;
    TFormBytes Bytes;
    std::u16string Caption;
  };
  auto form = [](const std::function<void(TFormBytes&)>& Prop) {
    TFormBytes f;
    f.Signature().Begin("TBox", "F");
    Prop(f);
    return f.EndList().EndList();
  };
  // 300 characters exceed the 255 a one-byte length can express, so they need the 32-bit count.
  // The UTF-8 count is in bytes, five for two characters; the UTF-16 count is in units.
  const TCase cases[] = {
      {"short", form([](TFormBytes& f) { f.String("Caption", "OK"); }), u"OK"},
      {"long", form([](TFormBytes& f) { f.Counted("Caption", TValueType::vaLString, std::string(300, 'x')); }),
       std::u16string(300, u'x')},
      {"UTF-8", form([](TFormBytes& f) { f.Counted("Caption", TValueType::vaUTF8String, "\xC3\x85\xE2\x82\xAC"); }),
       u"\u00C5\u20AC"},
      {"UTF-16", form([](TFormBytes& f) { f.WString("Caption", u"\u20AC1"); }), u"\u20AC1"},
      {"empty", form([](TFormBytes& f) { f.WString("Caption", u""); }), u""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    auto box = std::make_unique<TBox>(nullptr);
    // Gives the empty case something to overwrite; otherwise a skipped property would pass
    // unnoticed.
    box->Caption = u"old";
    Read(c.Bytes, box.get());
    EXPECT_EQ(box->Caption, c.Caption);
  }
}

TEST_F(FormStreamTest, CreatesTheRootByTheClassTheStreamNames) {
  TBytesStream s(Nested().B);
  // No owner is passed, so the root belongs to the caller.
  std::unique_ptr<TComponent> root(TReader(s).ReadRootComponent(nullptr));
  ASSERT_NE(dynamic_cast<TBox*>(root.get()), nullptr);
  EXPECT_EQ(root->Name(), u"Form1");
  EXPECT_EQ(root->ComponentCount(), 4);
}

TEST_F(FormStreamTest, ACreationHandlerChoosesTheOwner) {
  auto form = std::make_unique<TBox>(nullptr);
  TBytesStream s(Nested().B);
  TReader r(s);
  std::vector<std::u16string> asked;
  // Boxes are owned by their parent instead of the root, which moves Label1 from the form to
  // Panel1. For the plain class nullptr leaves creation to the reader, with the root as owner.
  r.OnCreateComponent = [&](TReader& R, const TComponentClass& C) -> TComponent* {
    asked.push_back(C.Name);
    return C.Name == u"TBox" ? C.Create(R.Parent()) : nullptr;
  };
  r.ReadRootComponent(form.get());
  // Four calls, not five: the root does not go through the handler.
  EXPECT_EQ(asked, (std::vector<std::u16string>{u"TBox", u"TBox", u"TBox", u"TPlain"}));
  ASSERT_EQ(form->ComponentCount(), 3); // Panel1, Label2, Timer1
  auto* panel = dynamic_cast<TBox*>(form->Components(0));
  ASSERT_TRUE(panel);
  ASSERT_EQ(panel->ComponentCount(), 1);
  EXPECT_EQ(panel->Components(0)->Name(), u"Label1");
}

// Each error leaves the root as it was: no component made before the failure is left.
TEST_F(FormStreamTest, ErrorsLeaveNothingBehind) {
  // Puts the faulty part behind a finished sibling and inside an unfinished panel. With X created,
  // the list is Label0, Panel1, Label1, X: the failure frees X from index 3, then Label1 and
  // Panel1 from index 1, and last Label0 from index 0.
  auto withPanel = [](const std::function<void(TFormBytes&)>& Inner) {
    TFormBytes f;
    f.Signature().Begin("TBox", "Form1").EndList();
    f.Begin("TBox", "Label0").EndList().EndList();
    f.Begin("TBox", "Panel1").EndList();
    f.Begin("TBox", "Label1").EndList().EndList();
    Inner(f);
    f.EndList().EndList();
    return f;
  };
  struct TCase {
    const char* What;
    TFormBytes Bytes;
    std::u16string Class, Message;
  };
  TFormBytes badSig = Nested();
  badSig.B[3] = '1';
  // The last case stops at the tag 5, vaExtended: the reader refuses it before it looks for any
  // value bytes.
  const TCase cases[] = {
      {"bad signature", badSig, u"EReadError", u"Invalid stream format"},
      {"empty stream", TFormBytes(), u"EReadError", u"Stream read error"},
      {"unknown class", withPanel([](TFormBytes& f) { f.Begin("TNoSuchBox", "X").EndList().EndList(); }),
       u"EClassNotFound", u"Class TNoSuchBox not found"},
      {"unknown property", withPanel([](TFormBytes& f) { f.Begin("TBox", "X").Int("Colour", 5).EndList().EndList(); }),
       u"EReadError", u"Property Colour does not exist"},
      {"property of a plain component", withPanel([](TFormBytes& f) { f.Begin("TPlain", "X").Int("Left", 5).EndList().EndList(); }),
       u"EReadError", u"Property Left does not exist"},
      {"text for an integer", withPanel([](TFormBytes& f) { f.Begin("TBox", "X").String("Left", "5").EndList().EndList(); }),
       u"EReadError", u"Invalid property value"},
      {"unread value type", withPanel([](TFormBytes& f) { f.Begin("TBox", "X").Str("Left"); f.B.push_back(5); }),
       u"EReadError", u"Invalid property value"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    auto form = std::make_unique<TBox>(nullptr);
    try {
      Read(c.Bytes, form.get());
      ADD_FAILURE() << "no error";
    } catch (const EFilerError& e) {
      EXPECT_EQ(std::u16string(e.ClassName()), c.Class);
      EXPECT_EQ(e.Message(), c.Message);
    }
    EXPECT_EQ(form->ComponentCount(), 0);
    EXPECT_TRUE(form->Kids.empty());
    EXPECT_FALSE(form->HasState(csLoading));
    // The one box left is the form, which the test itself owns.
    EXPECT_EQ(GLive, 1);
  }
}

// Cut anywhere, the stream gives "Stream read error" and no component.
TEST_F(FormStreamTest, EveryTruncationIsAReadError) {
  const std::vector<uint8_t> full = Nested().B;
  // Covers the empty stream up to the one lacking just its last byte, the end of the form's
  // children.
  for (size_t n = 0; n < full.size(); ++n) {
    SCOPED_TRACE(n);
    TFormBytes cut;
    cut.B.assign(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
    auto form = std::make_unique<TBox>(nullptr);
    try {
      Read(cut, form.get());
      ADD_FAILURE() << "no error";
    } catch (const EReadError& e) {
      EXPECT_EQ(e.Message(), u"Stream read error");
    }
    EXPECT_EQ(form->ComponentCount(), 0);
    TBytesStream s(cut.B);
    // Here the reader makes the root itself, so the count of one proves that it frees that root as
    // well.
    EXPECT_THROW(TReader(s).ReadRootComponent(nullptr), EReadError);
    EXPECT_EQ(GLive, 1);
  }
}

TEST_F(FormStreamTest, NestingWithoutEndIsRefused) {
  TFormBytes f;
  // The root plus 201 nested children: the first 200 enter at depths 0 to 199, and the next meets
  // the limit at 200. With one level less the stream would run out first and give the read error
  // instead.
  f.Signature();
  // The root, then one level of children more than a reader takes.
  for (int i = 0; i < TReader::MaxNesting + 2; ++i) f.Begin("TBox", "B").EndList();
  auto form = std::make_unique<TBox>(nullptr);
  try {
    Read(f, form.get());
    ADD_FAILURE() << "no error";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), u"Invalid stream format");
  }
  EXPECT_EQ(form->ComponentCount(), 0);
}

TEST_F(FormStreamTest, RegistryNamesIgnoreCase) {
  EXPECT_NE(FindComponentClass(u"tbox"), nullptr);
  // Names are compared whole, so a longer one sharing the beginning does not match.
  EXPECT_EQ(FindComponentClass(u"TBoxes"), nullptr);
  UnRegisterComponentClass(u"TBOX");
  EXPECT_EQ(FindComponentClass(u"TBox"), nullptr);
}

} // namespace

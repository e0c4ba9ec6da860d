/*
 * Feeds hand-built and compiled dialog templates to TDialogResourceReader and checks the parsed
 * values, the rebuilt bytes and the pixel bounds. TB assembles raw templates, and HiTemplate is
 * the sample that the round trip, truncation and bounds tests share. The rebuild is mostly judged
 * by comparing bytes with the source, which catches a field that is lost, moved or wrongly padded.
 * The compiled cases need winobj_fixture.res in the directory of the test module.
 */
#include "gui/winobj/dlgtemplate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/zyxstr.h"
#include "core/zyxwinutils.h"
#include "gui/winobj/resreader.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A byte builder whose methods return the object, so that calls chain in template order. It shares
// no code with the writer under test, so a layout mistake there shows up as a difference in bytes.
struct TB {
  Bytes B;
  TB& U16(uint32_t V) {
    B.push_back(uint8_t(V));
    B.push_back(uint8_t(V >> 8));
    return *this;
  }
  TB& U32(uint32_t V) { return U16(V & 0xFFFF).U16(V >> 16); }
  TB& Text(std::u16string_view S) {
    for (char16_t c : S) U16(c);
    return U16(0);
  }
  // Pads from the start of B, so a template must be built from an empty TB.
  TB& Align() {
    while (B.size() % 4) B.push_back(0);
    return *this;
  }
};

constexpr uint32_t PopupCaptionSetFont = 0x80C00040; // WS_POPUP | WS_CAPTION | DS_SETFONT

// A dialog titled Title in 8-point "Helv" with one push button "OK", ID 1, class "Button".
Bytes HiTemplate(std::u16string_view Title = u"Hi") {
  TB t;
  // Style, extended style, one item, then x 10, y 20, width 100 and height 50.
  t.U32(PopupCaptionSetFont).U32(0).U16(1).U16(10).U16(20).U16(100).U16(50);
  // Two zero words for no menu and no dialog class, then the title, the point size and the face
  // name.
  t.U16(0).U16(0).Text(Title).U16(8).Text(u"Helv");
  t.Align();
  t.U32(0x50010001).U32(0).U16(5).U16(6).U16(40).U16(14).U16(1);
  // The closing zero is the size of the creation data. It forms the last two bytes of the
  // template, which the truncation test relies on.
  t.Text(u"Button").Text(u"OK").U16(0);
  return t.B;
}

TEST(DialogTemplate, HandAssembledTemplateParsesAndRebuilds) {
  // The two titles reach both cases of the alignment. With "Hi" the font ends at byte 40 and the
  // item follows at once; the second title has 11 characters, so the font ends at 58 and two
  // padding bytes come first.
  for (std::u16string_view title : {std::u16string_view(u"Hi"), std::u16string_view(u"Προπάνιο 丙烷")}) {
    SCOPED_TRACE(testing::Message() << title.size());
    const Bytes raw = HiTemplate(title);
    TDialogResourceReader r(raw);
    ASSERT_TRUE(r.Valid());
    EXPECT_EQ(r.Template.style, PopupCaptionSetFont);
    EXPECT_EQ(r.Template.x, 10);
    EXPECT_EQ(r.Template.cy, 50);
    EXPECT_FALSE(r.HasMenu());
    EXPECT_FALSE(r.HasDialogClass());
    EXPECT_EQ(r.Title(), title);
    EXPECT_TRUE(r.FontSpecified());
    EXPECT_EQ(r.FontSize(), 8);
    EXPECT_EQ(r.FontName(), u"Helv");
    EXPECT_EQ(r.TemplateSize(), int32_t(raw.size()));
    // Stops the test here on a wrong count, because the lines below use item 0.
    ASSERT_EQ(r.Count(), 1);
    TDialogItem* b = r.Item(0);
    EXPECT_EQ(b->Template.id, 1);
    EXPECT_EQ(b->Template.style, 0x50010001u);
    EXPECT_EQ(b->Template.cx, 40);
    EXPECT_EQ(b->WindowClassName(), u"Button");
    EXPECT_EQ(std::u16string(b->InitialText()), u"OK");
    EXPECT_EQ(b->PrivateDataSize(), 0);
    EXPECT_EQ(b->PrivateData(), nullptr);
    // Exact equality is possible because nothing is padded after the last item, neither in the
    // sample nor in the rebuild.
    EXPECT_EQ(r.BuildTemplate(), raw);
  }
}

TEST(DialogTemplate, IdentifiersAndCreationDataSurviveTheRebuild) {
  TB t;
  t.U32(0x80C00000).U32(0x100).U16(2).U16(0).U16(0).U16(60).U16(30);
  // The menu is an ordinal and the dialog class a name, so both forms of identifier pass through
  // the header.
  t.U16(0xFFFF).U16(7).Text(u"MyClass").Text(u"T");
  t.Align();
  t.U32(0x50000000).U32(0).U16(1).U16(2).U16(3).U16(4).U16(100);
  // Class ordinal 0x83, text ordinal 12, then a size word of 5 for itself and three bytes: BB, AA
  // and CC.
  t.U16(0xFFFF).U16(0x83).U16(0xFFFF).U16(12).U16(5).U16(0xAABB).B.push_back(0xCC);
  // The odd data ends this item at byte 75, so one padding byte must come before the next.
  t.Align();
  t.U32(0x50000000).U32(0).U16(1).U16(2).U16(3).U16(4).U16(101);
  // 0x86 lies just past the predefined classes: it has no name, yet the ordinal must survive the
  // rebuild.
  t.U16(0xFFFF).U16(0x86).Text(u"").U16(0);
  TDialogResourceReader r(t.B);
  ASSERT_TRUE(r.Valid());
  EXPECT_EQ(r.MenuID(), 7);
  EXPECT_EQ(r.MenuName(), nullptr);
  EXPECT_EQ(std::u16string(r.DialogClassName()), u"MyClass");
  EXPECT_FALSE(r.FontSpecified());
  ASSERT_EQ(r.Count(), 2);
  EXPECT_EQ(r.Item(0)->WindowClassName(), u"Listbox");
  EXPECT_EQ(r.Item(0)->WindowClassId(), 0x83);
  EXPECT_EQ(r.Item(0)->ResId(), 12);
  ASSERT_EQ(r.Item(0)->PrivateDataSize(), 3);
  EXPECT_EQ(r.Item(0)->PrivateData()[2], 0xCC);
  EXPECT_EQ(r.Item(1)->WindowClassName(), u"");
  EXPECT_EQ(r.Item(1)->InitialText(), nullptr); // an empty text is the empty identifier
  EXPECT_EQ(r.BuildTemplate(), t.B);

  // Changed values are what the rebuild writes.
  r.SetMenuName(u"M");
  // The source has no font. Setting the name turns the font bit on, without which neither the name
  // nor the size would be written.
  r.SetFontName(u"Tahoma");
  r.SetFontSize(9);
  r.Item(1)->ChangePrivateData(nullptr, 0);
  // Drops the three data bytes; the reparse below must find a size of 0 and still read the item
  // after it.
  r.Item(0)->ChangePrivateData(nullptr, 0);
  TDialogResourceReader again(r.BuildTemplate());
  ASSERT_TRUE(again.Valid());
  EXPECT_EQ(std::u16string(again.MenuName()), u"M");
  EXPECT_EQ(again.FontName(), u"Tahoma");
  EXPECT_EQ(again.FontSize(), 9);
  EXPECT_EQ(again.Item(0)->PrivateDataSize(), 0);
  again.SetDefaultFont();
  EXPECT_FALSE(again.FontSpecified());
  EXPECT_EQ(again.FontName(), u"");
}

TEST(DialogTemplate, PredefinedClassNames) {
  TDialogItem item;
  const char16_t* names[] = {u"Button", u"Edit", u"Static", u"Listbox", u"Scrollbar", u"Combobox"};
  for (TWinIDBase id = 0x80; id <= 0x85; ++id) {
    item.SetWindowClassId(id);
    EXPECT_EQ(item.WindowClassName(), names[id - 0x80]);
  }
  // The neighbours on both sides of the predefined range, and 0, give an empty name.
  for (TWinIDBase id : {0x7F, 0x86, 0}) {
    item.SetWindowClassId(id);
    EXPECT_EQ(item.WindowClassName(), u"");
  }
  item.SetWindowClassName1(u"RichEdit20W");
  EXPECT_EQ(item.WindowClassName(), u"RichEdit20W");
  // Name and ordinal share one identifier, so setting the name has replaced the ordinal.
  EXPECT_EQ(item.WindowClassId(), 0);
}

TEST(DialogTemplate, ExtendedTemplatesAreNotRead) {
  TB t;
  // Begins with the version 1 and the signature 0xFFFF. At well over 18 bytes it passes the length
  // check, so it is the signature that makes the reader refuse it.
  t.U16(1).U16(0xFFFF).U32(0).U32(0).U32(0x80C00040).U16(0).U16(0).U16(0).U16(10).U16(10);
  t.U16(0).U16(0).Text(u"Ex");
  TDialogResourceReader r(t.B);
  EXPECT_FALSE(r.Valid());
  EXPECT_EQ(r.Count(), 0);
}

// Every cut of a template, and bad creation-data sizes, stay inside the bytes given (the
// sanitizers watch the copy) and keep only the items read whole.
TEST(DialogTemplate, TruncatedTemplatesNeverReadBeyondTheirEnd) {
  const Bytes whole = HiTemplate();
  // Covers the lengths from 0 to one byte short of the whole template.
  for (size_t n = 0; n < whole.size(); ++n) {
    SCOPED_TRACE(n);
    // A block of exactly n bytes, so that reading past it is caught.
    auto cut = std::make_unique<uint8_t[]>(n ? n : 1);
    std::copy(whole.begin(), whole.begin() + n, cut.get());
    TDialogResourceReader r(std::span<const uint8_t>(cut.get(), n));
    EXPECT_EQ(r.Valid(), n >= 18);
    // The size word of the creation data is read only when both its bytes are there.
    const int32_t items = n + 2 >= whole.size() ? 1 : 0;
    // The sample has 80 bytes. Cuts at 78 and 79 lose only the size word and keep the button; a
    // cut at 77 breaks the terminator of "OK" and the button is dropped.
    EXPECT_EQ(r.Count(), items);
    // The header said one item, so for shorter cuts the count must have been corrected to 0.
    EXPECT_EQ(r.Template.cdit, items);
    if (r.Valid()) {
      TDialogResourceReader rebuilt(r.BuildTemplate()); // a cut template rebuilds whole
      EXPECT_TRUE(rebuilt.Valid());
    }
  }
  // 1 is less than the size word itself, and 40 claims 38 bytes where none follow. Both drop the
  // item but leave the reader valid.
  for (uint16_t size : {uint16_t(1), uint16_t(40)}) {
    SCOPED_TRACE(size);
    Bytes bad = HiTemplate();
    // Changes the low byte of the last word; the high byte is already zero.
    bad[bad.size() - 2] = uint8_t(size);
    TDialogResourceReader r(bad);
    EXPECT_TRUE(r.Valid());
    EXPECT_EQ(r.Count(), 0);
  }
}

TEST(DialogTemplate, BoundsInPixelsWithCaptionAndFrame) {
  TDialogResourceReader r(HiTemplate());
  ASSERT_TRUE(r.Valid());
  const TDialogBaseUnits u = r.GetDialogBaseUnits();
  // Right and bottom are position plus extent: 10 + 100 and 20 + 50.
  const TRect plain = DlgToPix(TRect{10, 20, 110, 70}, u);
  const int32_t caption = plat::SystemMetric(plat::sm::CyCaption),
                fx = plat::SystemMetric(plat::sm::CxDlgFrame),
                fy = plat::SystemMetric(plat::sm::CyDlgFrame);
  TRect b = r.GetBoundsRect();
  EXPECT_EQ(b.Left, plain.Left);
  EXPECT_EQ(b.Top, plain.Top);
  // The sample's style has both the border and the dialog frame bit, so the frame widens it on
  // both sides and the caption adds height only.
  EXPECT_EQ(b.Right, plain.Right + 2 * fx);
  EXPECT_EQ(b.Bottom, plain.Bottom + caption + 2 * fy);
  // Written straight into the header: the bounds are worked out from the current style at each
  // call.
  r.Template.style = 0x80000000; // no caption, no border
  EXPECT_EQ(r.GetBoundsRect(), plain);
  r.Template.style = 0x80400000; // WS_DLGFRAME alone: the caption only
  b = r.GetBoundsRect();
  EXPECT_EQ(b.Right, plain.Right);
  EXPECT_EQ(b.Bottom, plain.Bottom + caption);
}

TEST(DialogTemplate, CompiledTemplatesParseTheSame) {
  TResourceReader res(GetThisModuleDir() + u"winobj_fixture.res");
  ASSERT_TRUE(res.Valid());
  TResourceInfo* info = res.SearchResource(TWinID::FromInt(rtDialog), TWinID::FromInt(1));
  ASSERT_NE(info, nullptr);
  // The reader keeps the address of res, which is declared first and so is destroyed after it.
  TDialogResourceReader r(*info, &res);
  ASSERT_TRUE(r.Valid());
  EXPECT_EQ(r.ResReader(), &res);
  EXPECT_EQ(r.Title(), u"Hi");
  EXPECT_EQ(r.FontName(), u"Helv");
  EXPECT_EQ(r.FontSize(), 8);
  EXPECT_EQ(r.Template.style, 0x80C800C0u);
  EXPECT_EQ(r.Template.x, 10);
  EXPECT_EQ(r.Template.cx, 100);
  ASSERT_EQ(r.Count(), 3);
  // The resource compiler keeps class names as texts, in its own case.
  EXPECT_EQ(AsciiUpperCase(r.Item(0)->WindowClassName()), u"BUTTON");
  EXPECT_EQ(std::u16string(r.Item(0)->InitialText()), u"OK");
  EXPECT_EQ(r.Item(0)->Template.id, 1);
  EXPECT_EQ(r.Item(1)->WindowClassName(), u"Listbox");
  EXPECT_EQ(r.Item(1)->Template.id, 101);
  EXPECT_EQ(r.Item(2)->Template.style, 0x5000000Eu);
  std::vector<uint8_t> raw;
  ASSERT_TRUE(info->ReadData(raw));
  const std::vector<uint8_t> rebuilt = r.BuildTemplate();
  // The raw data may be longer, so the rebuild is compared with its beginning only. The size must
  // be checked first, or the comparison could run past the end of raw.
  ASSERT_LE(rebuilt.size(), raw.size());
  EXPECT_TRUE(std::equal(rebuilt.begin(), rebuilt.end(), raw.begin()));

  // Looked up by name instead of by number, for a template with a menu ordinal, a class of its own
  // and no font.
  TResourceInfo* opt = res.SearchResource(TWinID::FromInt(rtDialog), TWinID::FromName(u"OPTIONS"));
  ASSERT_NE(opt, nullptr);
  TDialogResourceReader o(*opt, &res);
  ASSERT_TRUE(o.Valid());
  EXPECT_EQ(o.MenuID(), 7);
  EXPECT_EQ(AsciiUpperCase(o.DialogClassName()), u"MYDLGCLASS");
  EXPECT_FALSE(o.FontSpecified());
  ASSERT_EQ(o.Count(), 1);
  EXPECT_EQ(o.Item(0)->Template.id, 5);
}

TEST(DialogTemplate, MissingSourcesGiveInvalidReaders) {
  EXPECT_FALSE(TDialogResourceReader(TWinID::FromName(u"NO SUCH DIALOG")).Valid());
  // An empty span is shorter than the header, so nothing is read from it.
  EXPECT_FALSE(TDialogResourceReader(std::span<const uint8_t>()).Valid());
  // The options form is an extended template: not read.
  EXPECT_FALSE(TDialogResourceReader(TWinID::FromName(u"korvexoptformForm")).Valid());
}

} // namespace

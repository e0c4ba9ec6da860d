/*
 * Turns the bytes of a classic dialog template into a header, identifiers, font and item objects,
 * and writes those back as bytes. The constructors obtain the data from a module resource, a
 * resource file entry or memory and hand it to Parse, which copies it and walks the copy with
 * TCursor. BuildTemplate goes through the same fields in the same order with TWriter, so a layout
 * change in one must be made in the other. The font setters mark the cached base units stale, and
 * the pixel conversions refill them on demand.
 */
#include "gui/winobj/dlgtemplate.h"

#include "gui/winobj/resreader.h"
#include "platform/resources.h"

namespace {

// Both fixed parts come to 18 bytes: the header is 4 + 4 + 2 + 4 * 2, an item 4 + 4 + 4 * 2 + 2.
constexpr size_t HeaderSize = 18, ItemHeaderSize = 18;
constexpr uint16_t OrdinalMark = 0xFFFF, ExtendedSignature = 0xFFFF, ExtendedVersion = 1;

// Reads little-endian values and texts from a template without ever passing its end.
class TCursor {
public:
  // Keeps a view, not a copy, so the bytes must outlive the cursor.
  explicit TCursor(std::span<const uint8_t> D) : FData(D) {}
  size_t Pos = 0;
  // Pos is compared first because Align4 can move it past the end; the subtraction would then wrap
  // round to a huge size.
  bool Has(size_t N) const { return Pos <= FData.size() && FData.size() - Pos >= N; }
  // Does not check the end itself: the caller must have asked Has for the bytes. The bytes 34 12
  // give 0x1234.
  uint16_t U16() {
    uint16_t v = static_cast<uint16_t>(FData[Pos] | FData[Pos + 1] << 8);
    Pos += 2;
    return v;
  }
  uint32_t U32() {
    // The low word is read in a statement of its own, because the operands of | have no fixed
    // order of evaluation and both calls move Pos.
    uint32_t lo = U16();
    return lo | static_cast<uint32_t>(U16()) << 16;
  }
  // Rounds up to a multiple of 4, as from 58 to 60. The result may lie beyond the data, which the
  // next Has reports.
  void Align4() { Pos = (Pos + 3) & ~size_t(3); }
  // A zero-terminated text; false (and the cursor at the end) without a terminator.
  bool Text(std::u16string& S) {
    S.clear();
    while (Has(2)) {
      char16_t c = U16();
      if (c == 0) return true;
      S += c;
    }
    S.clear();
    Pos = FData.size();
    return false;
  }
  // An ordinal (0xFFFF and a 16-bit value) or a text; false when it runs past the end,
  // leaving the empty identifier.
  bool SzOrOrd(TWinID& Id) {
    Id = TWinID();
    if (!Has(2)) return false;
    // Looks at the mark without moving, so that a text is still read from its first character.
    if (FData[Pos] == 0xFF && FData[Pos + 1] == 0xFF) {
      if (!Has(4)) {
        Pos = FData.size();
        return false;
      }
      Pos += 2;
      Id = TWinID::FromInt(U16());
      return true;
    }
    std::u16string s;
    if (!Text(s)) return false;
    Id = TWinID::FromName(s);
    return true;
  }

private:
  std::span<const uint8_t> FData;
};

class TWriter {
public:
  std::vector<uint8_t> Out;
  // Writes only the low 16 bits, low byte first; anything above them is dropped.
  void U16(uint32_t V) {
    Out.push_back(uint8_t(V));
    Out.push_back(uint8_t(V >> 8));
  }
  void U32(uint32_t V) {
    U16(V & 0xFFFF);
    U16(V >> 16);
  }
  void Text(std::u16string_view S) {
    for (char16_t c : S) U16(c);
    U16(0);
  }
  // Mirrors TCursor::SzOrOrd. The empty identifier becomes a lone zero word, which reads back as
  // an empty text and so as the empty identifier again.
  void SzOrOrd(const TWinID& Id) {
    if (Id.IsName()) {
      Text(Id.Name());
    } else if (Id.IsEmpty()) {
      U16(0);
    } else {
      U16(OrdinalMark);
      U16(Id.Int());
    }
  }
  void Align4() {
    while (Out.size() % 4) Out.push_back(0);
  }
};

} // namespace

std::u16string TDialogItem::WindowClassName() const {
  if (FWindowClass.IsName()) return FWindowClass.Name();
  // Ordered by ordinal from 0x80, so 0x83 picks index 3, "Listbox".
  static constexpr const char16_t* predefined[] = {u"Button",  u"Edit",      u"Static",
                                                  u"Listbox", u"Scrollbar", u"Combobox"};
  const TWinIDBase id = FWindowClass.Int();
  return id >= 0x80 && id <= 0x85 ? predefined[id - 0x80] : u"";
}

// The old bytes are cleared before the copy, so Data must not point into them. The size is taken
// from the stored bytes, so a null Data with a nonzero Size counts as 0.
void TDialogItem::ChangePrivateData(const void* Data, uint16_t Size) {
  FPrivData.clear();
  if (Size > 0 && Data) {
    const auto* p = static_cast<const uint8_t*>(Data);
    FPrivData.assign(p, p + Size);
  }
  FPrivDataSize = static_cast<uint16_t>(FPrivData.size());
}

TDialogResourceReader::TDialogResourceReader(const TWinID& Name) {
  if (auto data = plat::FindModuleResource(plat::TResName(rtDialog), Name.ToResName()))
    Parse(*data);
}

TDialogResourceReader::TDialogResourceReader(const TResourceInfo& ResInfo,
                                             TResourceReader* ResReader) {
  std::vector<uint8_t> data;
  // Returning before Parse leaves FValid false.
  if (!ResInfo.ReadData(data)) return;
  Parse(data);
  // Kept only for a template that parsed. The pointer is not owned, so the resource reader must
  // outlive its use here.
  if (FValid) FResReader = ResReader;
}

TDialogResourceReader::TDialogResourceReader(std::span<const uint8_t> Data) { Parse(Data); }

TDialogResourceReader::~TDialogResourceReader() = default;

// Fills the reader once, from a constructor. Too short a header or an extended template leaves it
// invalid; damage after the header only ends the reading.
void TDialogResourceReader::Parse(std::span<const uint8_t> Data) {
  // The private copy starts 4-byte aligned, so positions and addresses align alike.
  FTemplate.assign(Data.begin(), Data.end());
  TCursor c(FTemplate);
  if (!c.Has(HeaderSize)) return;
  // In the classic layout these four bytes are the style, so a style of 0xFFFF0001 is taken for
  // the extended mark.
  if (FTemplate[0] == ExtendedVersion && FTemplate[1] == 0 &&
      (FTemplate[2] | FTemplate[3] << 8) == ExtendedSignature)
    return; // DLGTEMPLATEEX: another layout altogether
  Template.style = c.U32();
  Template.dwExtendedStyle = c.U32();
  Template.cdit = c.U16();
  Template.x = static_cast<int16_t>(c.U16());
  Template.y = static_cast<int16_t>(c.U16());
  Template.cx = static_cast<int16_t>(c.U16());
  Template.cy = static_cast<int16_t>(c.U16());
  // Set as soon as the header is in, so that a cut further on still leaves a usable reader.
  FValid = true;
  FFontChanged = true;
  // The parts follow one another without lengths, so the first failure ends the chain and keeps
  // the font and the items from being read at a wrong position.
  bool whole = c.SzOrOrd(FMenu) && c.SzOrOrd(FDialogClass) && c.Text(FTitle);
  if (whole && FontSpecified()) {
    whole = c.Has(2);
    if (whole) {
      FFontSize = static_cast<int16_t>(c.U16());
      whole = c.Text(FFontFace);
    }
  }
  for (uint16_t i = 0; whole && i < Template.cdit; ++i) {
    // Items start on 4-byte boundaries counted from the start of the template.
    c.Align4();
    if (!c.Has(ItemHeaderSize)) break;
    // Owned locally until whole: a break below frees the half-read item.
    auto item = std::make_unique<TDialogItem>();
    TDlgItemTemplate& t = item->Template;
    t.style = c.U32();
    t.dwExtendedStyle = c.U32();
    t.x = static_cast<int16_t>(c.U16());
    t.y = static_cast<int16_t>(c.U16());
    t.cx = static_cast<int16_t>(c.U16());
    t.cy = static_cast<int16_t>(c.U16());
    t.id = c.U16();
    if (!c.SzOrOrd(item->FWindowClass) || !c.SzOrOrd(item->FInitialText)) break;
    // With fewer than two bytes left, the item is kept without creation data.
    if (c.Has(2)) {
      const uint16_t n = c.U16(); // counts its own two bytes
      // A size of 5 means 3 bytes of data, while 0 and 2 both mean none. 1 cannot even hold the
      // size word, and a size beyond the end is refused before anything is copied.
      if (n == 1 || (n > 1 && !c.Has(n - 2u))) break;
      if (n > 1) {
        item->ChangePrivateData(FTemplate.data() + c.Pos, static_cast<uint16_t>(n - 2));
        c.Pos += n - 2u;
      }
    }
    FItems.Push(item.release());
  }
  // A template cut short: the header counts what was read, so a rebuilt one stays whole.
  Template.cdit = static_cast<uint16_t>(FItems.Count());
}

// Also sets the style bit, without which BuildTemplate would leave out the font.
void TDialogResourceReader::SetFontName(std::u16string Value) {
  FFontFace = std::move(Value);
  Template.style |= plat::ds::SetFont;
  FFontChanged = true;
}

// Leaves the style bit alone: without a font name set, the size is stored but not written.
void TDialogResourceReader::SetFontSize(int16_t Value) {
  FFontSize = Value;
  FFontChanged = true;
}

void TDialogResourceReader::SetDefaultFont() {
  Template.style &= ~plat::ds::SetFont;
  FFontFace.clear();
  FFontChanged = true;
}

TDialogBaseUnits TDialogResourceReader::GetDialogBaseUnits() {
  if (FFontChanged) {
    FSaveDialogBaseUnits = DefaultDialogBaseUnits();
    FFontChanged = false;
  }
  return FSaveDialogBaseUnits;
}

TRect TDialogResourceReader::GetBoundsRect() {
  // The corners are converted, not the extent. The sums are made in int, so two large 16-bit
  // values do not wrap.
  TRect r = DlgToPix(TRect{Template.x, Template.y, Template.x + Template.cx,
                           Template.y + Template.cy});
  // Either bit adds the caption height, but only Border adds the frame on both sides.
  if (Template.style & (plat::ws::Border | plat::ws::DlgFrame))
    r.Bottom += plat::SystemMetric(plat::sm::CyCaption);
  if (Template.style & plat::ws::Border) {
    r.Right += 2 * plat::SystemMetric(plat::sm::CxDlgFrame);
    r.Bottom += 2 * plat::SystemMetric(plat::sm::CyDlgFrame);
  }
  return r;
}

std::vector<uint8_t> TDialogResourceReader::BuildTemplate() const {
  TWriter w;
  w.U32(Template.style);
  w.U32(Template.dwExtendedStyle);
  // Counts the items held now rather than trusting Template.cdit, which a caller can change.
  w.U16(static_cast<uint16_t>(FItems.Count()));
  w.U16(static_cast<uint16_t>(Template.x));
  w.U16(static_cast<uint16_t>(Template.y));
  w.U16(static_cast<uint16_t>(Template.cx));
  w.U16(static_cast<uint16_t>(Template.cy));
  w.SzOrOrd(FMenu);
  w.SzOrOrd(FDialogClass);
  w.Text(FTitle);
  // Must be the same test as in Parse, or the reader would take the font for the first item.
  if (FontSpecified()) {
    w.U16(static_cast<uint16_t>(FFontSize));
    w.Text(FFontFace);
  }
  for (int32_t i = 0; i < FItems.Count(); ++i) {
    const TDialogItem* item = const_cast<TCollOf<TDialogItem>&>(FItems).At(i);
    const TDlgItemTemplate& t = item->Template;
    w.Align4();
    w.U32(t.style);
    w.U32(t.dwExtendedStyle);
    w.U16(static_cast<uint16_t>(t.x));
    w.U16(static_cast<uint16_t>(t.y));
    w.U16(static_cast<uint16_t>(t.cx));
    w.U16(static_cast<uint16_t>(t.cy));
    w.U16(t.id);
    w.SzOrOrd(item->FWindowClass);
    w.SzOrOrd(item->FInitialText);
    if (item->FPrivDataSize > 0) {
      // The size word counts itself: 3 bytes of data are written as 5.
      w.U16(item->FPrivDataSize + 2u);
      w.Out.insert(w.Out.end(), item->FPrivData.begin(), item->FPrivData.end());
    } else {
      w.U16(0);
    }
  }
  // The explicit move avoids a copy, since a member of a local object is not moved by itself on
  // return.
  return std::move(w.Out);
}

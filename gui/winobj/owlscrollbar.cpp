/*
 * Moves a scroll bar in answer to the scroll codes that its owner receives and hands back.
 * Responses ties each code to a move: lines and pages go through DeltaPos, which keeps to the
 * range, while the thumb and the two ends set the position directly. Both CreateByData and the
 * template path finish with DefaultThickness, and Transfer carries range and position in one
 * record.
 */
#include "gui/winobj/owlscrollbar.h"
#ifdef _WIN32
#include <algorithm>

namespace {
namespace ws = plat::ws;
namespace sb = plat::sb;
} // namespace

TOWLScrollBar::TOWLScrollBar(TComponent* AOwner) : TOWLControl<TScrollBar>(AOwner) {}

TOWLScrollBar* TOWLScrollBar::CreateByData(TWinControl* AParent, int32_t AnID, int32_t X,
                                           int32_t Y, int32_t W, int32_t H, bool IsHScrollBar) {
  auto* b = NewByData<TOWLScrollBar>(AParent, AnID, X, Y, W, H);
  // The kind must be set before DefaultThickness, which goes by it to choose between width and
  // height.
  b->SetKind(IsHScrollBar ? TScrollBarKind::sbHorizontal : TScrollBarKind::sbVertical);
  b->AddStyle(ws::Child | ws::Visible | ws::Group | ws::TabStop |
              (IsHScrollBar ? 0 : plat::sbs::Vert));
  b->DefaultThickness();
  return b;
}

TOWLScrollBar* TOWLScrollBar::CreateResource(TWinControl* AParent, int32_t ID) {
  return NewResource<TOWLScrollBar>(
      AParent, ID, [](TOWLScrollBar&) {},
      [](TOWLScrollBar& B, TOWLScrollBar& O) {
        // Only the direction and the style are taken over here, not the range or the position.
        B.SetKind(O.Kind());
        B.SetWindowStyle(O.WindowStyle());
      });
}

TOWLScrollBar* TOWLScrollBar::InitForCommonDialog(TComponent* AOwner, int32_t ID) {
  return NewForCommonDialog<TOWLScrollBar>(AOwner, ID);
}

void TOWLScrollBar::DefaultThickness() {
  // Only a zero thickness is replaced: a vertical bar made with W = 0 gets the system's width, one
  // made with 20 keeps it. The length is left alone.
  if (Kind() == TScrollBarKind::sbVertical && Width() == 0)
    SetBounds(Left(), Top(), plat::SystemMetric(plat::SmCxVScroll), Height());
  if (Kind() == TScrollBarKind::sbHorizontal && Height() == 0)
    SetBounds(Left(), Top(), Width(), plat::SystemMetric(plat::SmCyHScroll));
}

void TOWLScrollBar::SetRange(int32_t LoVal, int32_t HiVal) {
  if (HiVal < LoVal) HiVal = LoVal;
  SetMin(LoVal);
  SetMax(HiVal);
}

// In a range of 0 to 100, position 95 and Delta 10 give 105, which is cut to 100. A Delta of 0
// only reads the position. std::clamp needs Min() not above Max(), an order that SetRange keeps.
int32_t TOWLScrollBar::DeltaPos(int32_t Delta) {
  // Summed in 64 bits: a wrapped sum would land at the opposite end.
  if (Delta != 0)
    SetPosition(static_cast<int32_t>(std::clamp<int64_t>(int64_t{Position()} + Delta, Min(), Max())));
  return Position();
}

void TOWLScrollBar::ApplyTemplateText(uint32_t, const std::u16string&, const std::u16string& Text) {
  SetCaption(Text);
  EnableTransfer();
  DefaultThickness();
}

uint16_t TOWLScrollBar::Transfer(void* DataPtr, uint16_t TransferFlag) {
  // Even the question for the size needs a pointer that is not nil, though the record is then
  // neither read nor written.
  if (!DataPtr) return 0;
  auto* r = static_cast<TScrollBarTransferRec*>(DataPtr);
  if (TransferFlag == tdGetData) *r = {Min(), Max(), Position()};
  if (TransferFlag == tdSetData) {
    // The range goes first, so that the position is set under the new limits: going from 0..10 to
    // 0..100 with position 50, the old maximum would not fit it.
    SetMin(r->LowValue);
    SetMax(r->HighValue);
    SetPosition(r->Position);
  }
  return sizeof(TScrollBarTransferRec);
}

void TOWLScrollBar::ReadProps(TMirrorProps& P) {
  TOWLObject::ReadProps(P);
  P.Vertical = Kind() == TScrollBarKind::sbVertical;
}

void TOWLScrollBar::WriteProps(const TMirrorProps& P) {
  TOWLObject::WriteProps(P);
  // The reverse of ReadProps, so the direction survives the way out and back.
  SetKind(P.Vertical ? TScrollBarKind::sbVertical : TScrollBarKind::sbHorizontal);
}

const TOWLScrollBar::TTable& TOWLScrollBar::Responses() const {
  static TTable table(&TOWLControl<TScrollBar>::Responses());
  static const bool filled = [] {
    using TMove = void (*)(TOWLScrollBar&);
    // The thumb moves ask the window for the position, because the scroll message itself has room
    // for only 16 bits of it.
    static const std::pair<uint32_t, TMove> moves[] = {
        {sb::LineUp, [](TOWLScrollBar& B) { B.DeltaPos(-B.SmallChange); }},
        {sb::LineDown, [](TOWLScrollBar& B) { B.DeltaPos(B.SmallChange); }},
        {sb::PageUp, [](TOWLScrollBar& B) { B.DeltaPos(-B.LargeChange); }},
        {sb::PageDown, [](TOWLScrollBar& B) { B.DeltaPos(B.LargeChange); }},
        {sb::ThumbPosition, [](TOWLScrollBar& B) { B.SetPosition(plat::ScrollBarTrackPos(B.Handle())); }},
        {sb::ThumbTrack, [](TOWLScrollBar& B) { B.SetPosition(plat::ScrollBarTrackPos(B.Handle())); }},
        {sb::Top, [](TOWLScrollBar& B) { B.SetPosition(B.Min()); }},
        {sb::Bottom, [](TOWLScrollBar& B) { B.SetPosition(B.Max()); }}};
    for (const auto& [code, move] : moves)
      table.On(NotificationResponse(code), [move](TResponder<TMessage>& S, TMessage& M) {
        move(static_cast<TOWLScrollBar&>(static_cast<TOWLObject&>(S)));
        // Runs after the move, so the default handling already finds the bar at its new position.
        S.DefNotificationProc(M);
      });
    return true;
  }();
  (void)filled;
  return table;
}
#endif

// The scroll bar of the window-object framework: range and position in the Windows
// manner, its own answers to the eight scroll codes its owner receives from it, a 12-byte
// range-and-position transfer item and the system's thickness when made without one.
// Template items of class "ScrollBar".
#pragma once
#ifdef _WIN32
#include "gui/vcl/textctrls.h"
#include "gui/winobj/owlcontrol.h"

// The transfer item: three 32-bit integers.
struct TScrollBarTransferRec {
  int32_t LowValue, HighValue, Position;
};
static_assert(sizeof(TScrollBarTransferRec) == 12);

class TOWLScrollBar : public TOWLControl<TScrollBar> {
  TBX_CLASS_NAME(TOWLScrollBar)
public:
  explicit TOWLScrollBar(TComponent* AOwner);
  static TOWLScrollBar* CreateByData(TWinControl* AParent, int32_t AnID, int32_t X, int32_t Y,
                                     int32_t W, int32_t H, bool IsHScrollBar);
  static TOWLScrollBar* CreateResource(TWinControl* AParent, int32_t ID);
  static TOWLScrollBar* InitForCommonDialog(TComponent* AOwner, int32_t ID);

  void GetRange(int32_t& LoVal, int32_t& HiVal) const {
    LoVal = Min();
    HiVal = Max();
  }
  // A maximum below the minimum is raised to it; the minimum is set first.
  void SetRange(int32_t LoVal, int32_t HiVal);
  // Moves the position by Delta (kept in the range); answers the position.
  int32_t DeltaPos(int32_t Delta);

  void ApplyTemplateText(uint32_t Style, const std::u16string& ClassName,
                         const std::u16string& Text) override;
  uint16_t Transfer(void* DataPtr, uint16_t TransferFlag) override;
  bool CanClose() override { return true; }
  const TTable& Responses() const override;

protected:
  TMirrorClass MirrorClass() const override { return TMirrorClass::ScrollBar; }
  void ReadProps(TMirrorProps& P) override;
  void WriteProps(const TMirrorProps& P) override;

private:
  void DefaultThickness();
};
#endif

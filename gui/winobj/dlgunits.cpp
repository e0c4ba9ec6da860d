/*
 * Converts between dialog units and pixels in integer arithmetic; the point and rectangle
 * overloads go through the four scalar functions, which hold the rounding.
 */
#include "gui/winobj/dlgunits.h"

// A width of 312 gives 12, 13, 6 and then 7; a width of 0 still gives 1.
TDialogBaseUnits BaseUnitsFromMetrics(int32_t LettersWidth, int32_t CharHeight) {
  return MakeDialogBaseUnits(((LettersWidth / 26) + 1) / 2 + 1, CharHeight);
}

int32_t DlgToPixX(int32_t X, TDialogBaseUnits U) { return X * BaseUnitX(U) / 4; }
int32_t DlgToPixY(int32_t Y, TDialogBaseUnits U) { return Y * BaseUnitY(U) / 8; }

// A unit of 0 (no font measured) leaves the value alone rather than dividing by it.
int32_t PixToDlgX(int32_t X, TDialogBaseUnits U) {
  // Multiplying first keeps precision: 17 * 4 / 7 is 9, while 17 / 7 * 4 would be 8.
  return BaseUnitX(U) ? X * 4 / BaseUnitX(U) : X;
}
int32_t PixToDlgY(int32_t Y, TDialogBaseUnits U) {
  return BaseUnitY(U) ? Y * 8 / BaseUnitY(U) : Y;
}

TPoint DlgToPix(TPoint P, TDialogBaseUnits U) { return {DlgToPixX(P.X, U), DlgToPixY(P.Y, U)}; }
TPoint PixToDlg(TPoint P, TDialogBaseUnits U) { return {PixToDlgX(P.X, U), PixToDlgY(P.Y, U)}; }

TRect DlgToPix(const TRect& R, TDialogBaseUnits U) {
  const int32_t l = DlgToPixX(R.Left, U), t = DlgToPixY(R.Top, U);
  return {l, t, l + DlgToPixX(R.Width(), U), t + DlgToPixY(R.Height(), U)};
}

TRect PixToDlg(const TRect& R, TDialogBaseUnits U) {
  const int32_t l = PixToDlgX(R.Left, U), t = PixToDlgY(R.Top, U);
  return {l, t, l + PixToDlgX(R.Width(), U), t + PixToDlgY(R.Height(), U)};
}

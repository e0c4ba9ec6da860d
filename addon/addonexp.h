// The host's interface to the add-on: flat stdcall functions, ANSI texts in the host's
// buffers, one-byte booleans, pointer arrays for parameters and the size-versioned command
// record.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "addon/addonimpl.h"
#include "platform/export.h"

// The command record the host allocates and aoGetCommandInfo fills. Packed; the host sets
// Size. The product's layout is the 32-bit one (pointers of 4 bytes, 58 bytes in all);
// builds with 8-byte pointers keep the order with pointer-sized buffer fields.
#pragma pack(push, 1)
struct TAddOnCommandInfoRec {
  int32_t Size;
  int32_t CmdID;
  char* CmdName;
  int32_t CmdNameSize;
  int32_t BmpID;
  uint8_t Batch;
  char* InParamTypes;
  int32_t InParamTypesSize;
  char* OutParamTypes;
  int32_t OutParamTypesSize;
  char* Description;
  int32_t DescriptionSize;
  uint8_t Update;
  uint16_t HelpTopic;
  char* HelpFileName;
  int32_t HelpFileNameSize;
  uint8_t Obligatory;
  uint8_t AlwaysEnabled;
};
#pragma pack(pop)

// The sizes from which a field is written: the record must reach past its end.
inline constexpr int32_t RecFieldEnd(size_t Offset, size_t Size) {
  return static_cast<int32_t>(Offset + Size);
}
inline constexpr int32_t RecMinSize = RecFieldEnd(offsetof(TAddOnCommandInfoRec, Update), 1);
inline constexpr int32_t RecHelpTopicSize =
    RecFieldEnd(offsetof(TAddOnCommandInfoRec, HelpTopic), 2);
inline constexpr int32_t RecHelpFileSize =
    RecFieldEnd(offsetof(TAddOnCommandInfoRec, HelpFileNameSize), 4);
inline constexpr int32_t RecObligatorySize =
    RecFieldEnd(offsetof(TAddOnCommandInfoRec, Obligatory), 1);
inline constexpr int32_t RecAlwaysEnabledSize =
    RecFieldEnd(offsetof(TAddOnCommandInfoRec, AlwaysEnabled), 1);
static_assert(RecAlwaysEnabledSize == sizeof(TAddOnCommandInfoRec));

#if defined(_WIN32) && !defined(_WIN64)
// The product's binary interface.
static_assert(offsetof(TAddOnCommandInfoRec, CmdName) == 8);
static_assert(offsetof(TAddOnCommandInfoRec, BmpID) == 16);
static_assert(offsetof(TAddOnCommandInfoRec, Batch) == 20);
static_assert(offsetof(TAddOnCommandInfoRec, InParamTypes) == 21);
static_assert(offsetof(TAddOnCommandInfoRec, OutParamTypes) == 29);
static_assert(offsetof(TAddOnCommandInfoRec, Description) == 37);
static_assert(offsetof(TAddOnCommandInfoRec, Update) == 45);
static_assert(offsetof(TAddOnCommandInfoRec, HelpTopic) == 46);
static_assert(offsetof(TAddOnCommandInfoRec, HelpFileName) == 48);
static_assert(offsetof(TAddOnCommandInfoRec, Obligatory) == 56);
static_assert(RecMinSize == 46 && RecHelpTopicSize == 48 && RecHelpFileSize == 56 &&
              RecObligatorySize == 57 && RecAlwaysEnabledSize == 58);
#else
// 8-byte pointers: the same order, each buffer pointer 4 bytes wider.
static_assert(sizeof(void*) != 8 ||
              (offsetof(TAddOnCommandInfoRec, BmpID) == 20 &&
               offsetof(TAddOnCommandInfoRec, Update) == 61 && RecMinSize == 62 &&
               RecHelpTopicSize == 64 && RecHelpFileSize == 76 && RecAlwaysEnabledSize == 78));
#endif

// The out-parameters of the last execution; lives as long as the library.
extern std::unique_ptr<TAddOnParams> OutParamsColl;
void InitAddOnExp();
void DoneAddOnExp();
// A start-up that failed: every export answers false (nothing, 0) and the last error is
// Message until ClearStartupFailure.
void SetStartupFailure(std::u16string_view Message);
void ClearStartupFailure();

bool ExecuteAddOnCommand(int32_t CmdID, plat::TWndHandle ParentWnd, TStartFinish StartFinish,
                         void** InParams, void*** OutParams);

TBX_EXPORT void TBX_STDCALL aoGetNameAndDescription(char* Name, int32_t NameSize, char* Description,
                                                    int32_t DescriptionSize);
TBX_EXPORT void TBX_STDCALL aoGetLastError(char* Buffer, int32_t Size);
TBX_EXPORT int32_t TBX_STDCALL aoGetCommandsCount();
TBX_EXPORT bool TBX_STDCALL aoGetCommandInfo(int32_t CmdIndex, TAddOnCommandInfoRec* Info);
TBX_EXPORT bool TBX_STDCALL aoExecuteCommand(int32_t CmdID, plat::TWndHandle ParentWnd,
                                             void** InParams, void*** OutParams);
TBX_EXPORT bool TBX_STDCALL aoStartBatchCommand(int32_t CmdID, plat::TWndHandle ParentWnd,
                                                void** InParams, void*** OutParams);
TBX_EXPORT bool TBX_STDCALL aoFinishBatchCommand(int32_t CmdID, plat::TWndHandle ParentWnd,
                                                 void** InParams, void*** OutParams);
TBX_EXPORT void TBX_STDCALL aoDestroyOutParams(int32_t Reserved1, bool Reserved2, void** OutParams);

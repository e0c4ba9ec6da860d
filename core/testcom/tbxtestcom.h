// A tiny in-process COM server that the tests create objects from.
#pragma once
#include "platform/com.h"

// {5F1B0C2A-3D4E-4F60-8A7B-9C0D1E2F3A4B}
inline constexpr plat::TGuid ClsidTbxTestValue = {
    0x5F1B0C2A, 0x3D4E, 0x4F60, {0x8A, 0x7B, 0x9C, 0x0D, 0x1E, 0x2F, 0x3A, 0x4B}};
// {5F1B0C2B-3D4E-4F60-8A7B-9C0D1E2F3A4B}
inline constexpr plat::TGuid IidTbxTestValue = {
    0x5F1B0C2B, 0x3D4E, 0x4F60, {0x8A, 0x7B, 0x9C, 0x0D, 0x1E, 0x2F, 0x3A, 0x4B}};

struct ITbxTestValue : plat::IUnknownIntf {
  virtual int32_t TBX_STDCALL Value() = 0;

protected:
  ~ITbxTestValue() = default;
};

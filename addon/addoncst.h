// Constants of the add-on interface shared by the framework and the exported functions.
#pragma once
#include <cstdint>

// Which variant of a command: the command itself, or the start or finish of a batch of it.
enum class TStartFinish : uint8_t { sfNormal = 0, sfStart = 1, sfFinish = 2 };

enum class TObligatoryCommandFlag : uint8_t {
  ocf_AddonInvalid = 0,
  ocf_ComandInvalid = 1,
  ocf_Valid = 2
};

// Command indexes of the record requests: from 1000 the batch start, from 2000 the batch
// finish of index - 1000, index - 2000.
inline constexpr int32_t StartCmdIndexBase = 1000;
inline constexpr int32_t FinishCmdIndexBase = 2000;

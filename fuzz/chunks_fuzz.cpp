// Walks damaged chunk structures: every head form, nesting, the rest of a chunk, sets.
#include <fuzzer/FuzzedDataProvider.h>

#include "core/basestream.h"
#include "core/memstreams.h"

// Splits the input into at most 64 one-byte operations and the stream's contents, then runs the
// operations in order on one stream. op % 12 picks the call and op / 12 feeds its argument: 39
// gives case 3 with argument 3. The stream's state carries over from one operation to the next.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  FuzzedDataProvider in(Data, Size);
  std::vector<uint8_t> ops = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<size_t>(0, 64));
  std::vector<uint8_t> bytes = in.ConsumeRemainingBytes<uint8_t>();
  TFixedMemStream s(bytes.data(), static_cast<int64_t>(bytes.size()));
  uint8_t set[32];
  int depth = 0;
  for (uint8_t op : ops) {
    // The try sits inside the loop, so an Exception ends only its own operation and the next one
    // meets the stream as the failure left it.
    try {
      switch (op % 12) {
      case 0:
        s.StartLoad();
        // Reached only when StartLoad returned, so a load that threw is not counted as open.
        ++depth;
        break;
      case 1: {
        uint16_t w;
        s.StartLoadW(w);
        ++depth;
        break;
      }
      case 2: {
        uint32_t d;
        s.StartLoadD(d);
        ++depth;
        break;
      }
      case 3:
        s.StartLoadSet(set, op / 12 % 33);
        ++depth;
        break;
      case 4:
        s.StartLoadLong(set, op / 12 % 33);
        ++depth;
        break;
      case 5:
        if (depth > 0) {
          s.EndLoad();
          --depth;
        }
        break;
      case 6:
        // A reader's loop over the items of a chunk must end.
        for (int guard = 0; depth > 0 && s.AreDataAvailable(); ++guard) {
          // Turns an endless loop into a trap after 100001 rounds.
          if (guard > 100000) __builtin_trap();
          s.StartLoad();
          s.ReadByte();
          s.EndLoad();
        }
        break;
      case 7:
        if (depth > 0) s.GetNotLoadedData();
        break;
      case 8:
        s.ReadSet(set, op / 12 % 33);
        break;
      case 9: {
        uint32_t e = 0;
        s.ReadEnum(&e, op / 12 % 5);
        break;
      }
      case 10:
        s.Reset();
        break;
      case 11:
        // op is 11, 23 and so on up to 251 here.
        s.Seek(op);
        break;
      }
    } catch (const Exception&) {
      // the stream's own report of damaged data
    }
  }
  return 0;
}

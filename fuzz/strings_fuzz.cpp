// Reads every string, array and text form, and collections, from damaged bytes.
#include <fuzzer/FuzzedDataProvider.h>

#include "core/basestream.h"
#include "core/coll.h"
#include "core/escapedtext.h"
#include "core/memstreams.h"

// Splits the input into a short list of op bytes and a remainder that becomes the stream. For each
// op byte it makes the read picked by the remainder modulo 24, on the one shared stream, so a read
// starts wherever the earlier ones left the position. Results are dropped, since only the reading
// itself is under test.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  FuzzedDataProvider in(Data, Size);
  // At most 32 ops, which bounds the work of one run however long the input is.
  std::vector<uint8_t> ops = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<size_t>(0, 32));
  std::vector<uint8_t> bytes = in.ConsumeRemainingBytes<uint8_t>();
  TFixedMemStream s(bytes.data(), static_cast<int64_t>(bytes.size()));
  char buf[40];
  // One byte gives both the case, op % 24, and a small argument, op / 24, which is at most 10. Op
  // 65 is 2 * 24 + 17, so it calls ReadTextW(2).
  for (uint8_t op : ops) {
    // The try stands inside the loop, so a read that throws ends only its own op and the next op
    // goes on with the same stream.
    try {
      switch (op % 24) {
      case 0:
        s.ReadStringA();
        break;
      case 1:
        s.ReadEndOfStringA("x");
        break;
      case 2:
        s.ReadShortString();
        break;
      case 3:
        s.ReadLongString();
        break;
      case 4:
        s.ReadWideString();
        break;
      case 5:
        s.ReadStringW();
        break;
      case 6:
        s.Read64KStringW();
        break;
      case 7:
        s.ReadOldStringA(op / 24);
        break;
      case 8:
        s.ReadPCharBuf(buf, op / 24 % 40);
        break;
      case 9:
        s.ReadJavaString();
        break;
      case 10:
        s.ReadStringArray();
        break;
      case 11:
        s.ReadStringArrayW();
        break;
      case 12:
        s.ReadIntegerArray();
        break;
      case 13: {
        TDynStringArray a(op / 24);
        s.ReadUnicodeSymbolsOnArray(a);
        break;
      }
      case 14:
        s.ReadTextStringA();
        break;
      case 15:
        s.ReadTextStringW();
        break;
      case 16:
        s.DetectUnicodeTextEncoding();
        break;
      case 17:
        s.ReadTextW(op / 24);
        break;
      case 18:
        ReadEscapedLongString(s, ReadEscapedString(s));
        break;
      case 19:
        TColl::Load(s);
        break;
      case 20:
        s.ReadFileSize();
        s.ReadExtendedAsString();
        break;
      case 21:
        s.CheckSignature("SIG");
        break;
      case 22:
        s.Reset();
        break;
      case 23:
        s.Seek(op / 24);
        break;
      }
    } catch (const Exception&) {
      // the system's own report of damaged data
    }
  }
  return 0;
}

/* Test libraries standing for the company's clean-up and property libraries: entries by
   ordinal only, a call counter, and a variant that faults inside. */
#include <stddef.h>
#include <string.h>

static int calls = 0;

int FakeCalls(void) { return calls; }

void __stdcall FakeVersion(void) {}

void* __stdcall FakeOptimize(void* Block) {
  ++calls;
#ifdef FAKE_FAULT
  *(volatile int*)NULL = (int)(size_t)Block;
#endif
  (void)Block;
  return NULL; /* no result: the layout stays */
}

int __stdcall FakePropertiesInfo(char* Buf, int Size) {
  static const char list[] = "a/b;Average Mass/c;";
  ++calls;
  if (!Buf) return (int)strlen(list);
  if (Size > 0) {
    strncpy(Buf, list, (size_t)Size - 1);
    Buf[Size - 1] = 0;
  }
  return (int)strlen(list);
}

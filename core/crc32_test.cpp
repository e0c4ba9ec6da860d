/*
 * Checks the checksum against published values, over split input and for UTF-16 text.
 */
#include "core/crc32.h"

#include <gtest/gtest.h>

#include <string>

// Check values of CRC-32/JAMCRC (the complement of the common CRC-32).
TEST(CRC32, PublishedCheckValues) {
  EXPECT_EQ(BufferCRC32("123456789", 9), 0x340BC6D9u);
  EXPECT_EQ(BufferCRC32("abc", 3), 0xCADBBE3Du);
  EXPECT_EQ(BufferCRC32("", 0), 0xFFFFFFFFu);
  // With no bytes there is no step, so the start value comes back as it is.
  EXPECT_EQ(BufferCRC32("", 0, 0x12345678u), 0x12345678u);
}

TEST(CRC32, ContinuesOverSeveralBuffers) {
  uint32_t part = BufferCRC32("1234", 4);
  // The first result serves as the start value; that works because no final inversion is applied.
  EXPECT_EQ(BufferCRC32("56789", 5, part), 0x340BC6D9u);
  uint32_t crc = 0xFFFFFFFFu;
  for (char c : std::string("123456789")) crc = UpdateCRC32(static_cast<uint8_t>(c), crc);
  EXPECT_EQ(crc, 0x340BC6D9u);
}

TEST(CRC32, TextTakesTheLowByteOfEachUnit) {
  EXPECT_EQ(StringCRC32(u"123456789"), 0x340BC6D9u);
  EXPECT_EQ(StringCRC32(u""), 0xFFFFFFFFu);
  EXPECT_EQ(StringCRC32(std::u16string(1, char16_t(0x0100))),
            StringCRC32(std::u16string(1, char16_t(0x0000))));
  EXPECT_EQ(StringCRC32(u"\u0141\u0142"), BufferCRC32("\x41\x42", 2));
}

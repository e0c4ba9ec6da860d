/*
 * Checks resource lookup in two ways: through the resources linked into the test program, and
 * through .res entries and string blocks built in memory. Entry lays out one entry byte by byte
 * with Put16 and Put32, so tests can then cut or alter it.
 */
#include "platform/resources.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/resprobe.h"

TEST(Resources, ModuleStringTableIsLinkedIn) {
  EXPECT_EQ(plat::LoadResString(IDS_RESOURCE_PROBE), u"Tarbenix resources");
  // The neighbouring id is not defined, so it reads as an empty text.
  EXPECT_EQ(plat::LoadResString(IDS_RESOURCE_PROBE + 1), u"");
  EXPECT_FALSE(plat::FindModuleResource(plat::rtRCData, u"NO SUCH RESOURCE"));
}

namespace {
// Low byte first, the order in which the lookup reads.
void Put16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(v & 0xFF);
  b.push_back(v >> 8);
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
// One .res entry with a numeric type and a named resource.
std::vector<uint8_t> Entry(uint16_t type, const std::u16string& name, std::vector<uint8_t> data) {
  std::vector<uint8_t> hdr;
  Put16(hdr, 0xFFFF);
  Put16(hdr, type);
  for (char16_t c : name) Put16(hdr, c);
  Put16(hdr, 0);
  while (hdr.size() % 4) hdr.push_back(0);
  Put32(hdr, 0); // data version
  Put16(hdr, 0); // memory flags
  Put16(hdr, 0); // language
  Put32(hdr, 0); // version
  Put32(hdr, 0); // characteristics
  std::vector<uint8_t> e;
  Put32(e, static_cast<uint32_t>(data.size()));
  // The header size includes the two size fields themselves. For "DATA" it is 16 bytes of type,
  // name and padding, 16 of fixed fields and these 8, so 40.
  Put32(e, static_cast<uint32_t>(hdr.size() + 8));
  e.insert(e.end(), hdr.begin(), hdr.end());
  e.insert(e.end(), data.begin(), data.end());
  while (e.size() % 4) e.push_back(0);
  return e;
}
} // namespace

TEST(Resources, ResFileLookupByTypeAndNameWithoutCase) {
  // An entry without data comes first, so the lookup has to step over it to reach the second.
  std::vector<uint8_t> res = Entry(0, u"", {});
  auto a = Entry(10, u"DATA", {1, 2, 3});
  res.insert(res.end(), a.begin(), a.end());
  auto found = plat::FindInResFile(res, 10u, u"data");
  ASSERT_TRUE(found);
  EXPECT_EQ(std::vector<uint8_t>(found->begin(), found->end()), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_FALSE(plat::FindInResFile(res, 11u, u"DATA"));
}

TEST(Resources, DamagedResFileFindsNothing) {
  std::vector<uint8_t> res = Entry(10, u"DATA", {1, 2, 3});
  // Twenty bytes hold both sizes, but the header claims 40.
  std::vector<uint8_t> cut(res.begin(), res.begin() + 20);
  EXPECT_FALSE(plat::FindInResFile(cut, 10u, u"DATA"));
  // The size becomes 255 with 4 bytes left after the header.
  res[0] = 0xFF; // data size beyond the file
  EXPECT_FALSE(plat::FindInResFile(res, 10u, u"DATA"));
}

TEST(Resources, StringTableBlock) {
  std::vector<uint8_t> block;
  for (int i = 0; i < 16; ++i) {
    std::u16string s = i == 3 ? u"three" : u"";
    Put16(block, static_cast<uint16_t>(s.size()));
    for (char16_t c : s) Put16(block, c);
  }
  // 16 * 5 + 3 is 83, which falls in slot 3 of its block.
  EXPECT_EQ(plat::StringFromTableBlock(block, 16 * 5 + 3), u"three");
  EXPECT_EQ(plat::StringFromTableBlock(block, 4), u"");
  // Slots 0 to 2 take 6 bytes and the length of slot 3 another 2, leaving 2 bytes for five
  // characters.
  std::vector<uint8_t> truncated(block.begin(), block.begin() + 10);
  EXPECT_EQ(plat::StringFromTableBlock(truncated, 3), u"");
}

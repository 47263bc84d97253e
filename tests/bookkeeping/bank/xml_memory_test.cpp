#include "bookkeeping/bank/xml_memory.hpp"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace od::bookkeeping::bank {
namespace {

TEST(XmlMemory, BlocksAreAlignedApartAndReusedOnceFree) {
  struct Case {
    std::size_t size;
    int count;
  };
  // Pages as pugixml asks for them, odd sizes, and blocks too large to cut from a region.
  const std::vector<Case> cases = {{32768 + 40, 200}, {1, 50}, {1000, 300}, {300000, 3}, {5u << 20, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    std::vector<unsigned char*> blocks;
    for (int i = 0; i < c.count; ++i) {
      auto* p = static_cast<unsigned char*>(xml_allocate(c.size));
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u);
      std::memset(p, i & 0xff, c.size);
      blocks.push_back(p);
    }
    for (int i = 0; i < c.count; ++i) {
      EXPECT_EQ(blocks[i][0], i & 0xff);
      EXPECT_EQ(blocks[i][c.size - 1], i & 0xff);  // no block overlaps the next
    }
    for (auto* p : blocks) xml_deallocate(p);
  }
  // The region being filled starts over when its last block is freed.
  void* first = xml_allocate(64);
  xml_deallocate(first);
  void* again = xml_allocate(64);
  EXPECT_EQ(again, first);
  xml_deallocate(again);
}

TEST(XmlMemory, ImpossibleSizesAreRefused) {
  EXPECT_EQ(xml_allocate(SIZE_MAX), nullptr);
  EXPECT_EQ(xml_allocate(SIZE_MAX - 8), nullptr);
}

TEST(XmlMemory, MallocBlocksAreFreedAsSuch) {
  // Documents made before the functions were installed give back malloc'd pages (the leak checker would
  // report this block if it were kept).
  void* p = std::malloc(100);
  xml_deallocate(p);
  xml_deallocate(nullptr);
}

TEST(XmlMemory, DocumentsParsedOnManyThreads) {
  install_xml_memory();
  std::string xml = "<Document>";
  for (int i = 0; i < 20000; ++i) xml += "<Ntry><Amt Ccy=\"EUR\">" + std::to_string(i) + ".00</Amt></Ntry>";
  xml += "</Document>";
  std::vector<std::thread> threads;
  std::vector<int> counts(8, 0);
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      for (int round = 0; round < 3; ++round) {
        pugi::xml_document doc;
        if (!doc.load_string(xml.c_str())) return;
        int n = 0;
        for (auto entry : doc.document_element().children("Ntry"))
          if (std::string(entry.child_value("Amt")) == std::to_string(n) + ".00") ++n;
        counts[t] = n;
      }
    });
  for (auto& t : threads) t.join();
  for (int n : counts) EXPECT_EQ(n, 20000);
}

}  // namespace
}  // namespace od::bookkeeping::bank

// The log keeps its last lines and counts the ones it dropped; line numbers
// (as marks use them) keep counting across drops.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/services_impl.h"

namespace {

// Reduces the log to its texts, oldest first, so a test can compare everything kept with one list.
std::vector<std::string> texts(const runtime::MemoryLog& log) {
  std::vector<std::string> out;
  for (const auto& line : log.lines()) out.push_back(line.text);
  return out;
}

TEST(MemoryLog, KeepsTheLastLinesAndCountsTheDropped) {
  struct Case {
    const char* name;
    std::size_t capacity;
    int writes;
    std::vector<std::string> kept;
    std::uint64_t dropped;
  };
  // Past capacity, the dropped count is writes minus capacity: 7 writes into 3 places keep "4",
  // "5" and "6" and drop 4. written() counts all 7.
  for (const Case& c : {Case{"under capacity", 3, 2, {"0", "1"}, 0}, Case{"at capacity", 3, 3, {"0", "1", "2"}, 0},
                        Case{"past capacity", 3, 7, {"4", "5", "6"}, 4}, Case{"capacity one", 1, 4, {"3"}, 3}}) {
    runtime::MemoryLog log;
    log.set_capacity(c.capacity);
    for (int i = 0; i < c.writes; ++i) log.write(std::to_string(i));
    EXPECT_EQ(texts(log), c.kept) << c.name;
    EXPECT_EQ(log.dropped(), c.dropped) << c.name;
    EXPECT_EQ(log.written(), static_cast<std::uint64_t>(c.writes)) << c.name;
  }
}

TEST(MemoryLog, ShrinkingAndClearingDropTheOldestAndKeepTheNumbering) {
  runtime::MemoryLog log;
  for (int i = 0; i < 5; ++i) log.write(std::to_string(i));
  // Lowering the capacity trims at once, without waiting for a write: of "0" to "4" the three
  // oldest go.
  log.set_capacity(2);
  EXPECT_EQ(texts(log), (std::vector<std::string>{"3", "4"}));
  EXPECT_EQ(log.dropped(), 3u);
  log.clear();
  log.write("5");
  EXPECT_EQ(texts(log), (std::vector<std::string>{"5"}));
  EXPECT_EQ(log.written(), 6u);
  EXPECT_EQ(log.lines()[static_cast<std::size_t>(5 - log.dropped())].text, "5");
}

}  // namespace

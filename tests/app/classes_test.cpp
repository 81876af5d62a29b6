// `haunted classes`: what a person writing a scene or scenario reads instead
// of the headers.

#include "app/classes.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/game_components.h"
#include "platform/registry.h"
#include "support/world_fixture.h"

namespace {

// Gives the listing a member of each shape the tests look for: static and object references, a
// float, a string, an array, a read-only field, and operations with and without an argument. The
// initialisers are the defaults the expected texts quote, so changing one means changing those
// texts.
class ListedLamp : public platform::Component {
 public:
  static inline platform::Ref<ListedLamp> instance;
  float brightness = 2.5f;
  // The pipe would end a Markdown table cell, so the Markdown listing has to escape it with a
  // backslash while the text listing prints it as it is.
  std::string label = "hall | stairs";
  std::vector<int> steps{1, 2};
  platform::Ref<platform::GameObject> target;
  void toggle() {}
  void dim(float) {}
  void aim(platform::GameObject*) {}
  // Fields are expected in the order given here. hours is added after the operations and still has
  // to be listed with the fields, ahead of them.
  static void describe(platform::ClassBuilder<ListedLamp>& c) {
    c.summary("A lamp that lights the hall");
    c.static_field("instance", &ListedLamp::instance)
        .field("brightness", &ListedLamp::brightness)
        .field("label", &ListedLamp::label)
        .field("steps", &ListedLamp::steps)
        .field("target", &ListedLamp::target)
        .operation("toggle", &ListedLamp::toggle)
        .operation("dim", &ListedLamp::dim)
        .operation("aim", &ListedLamp::aim)
        .read_only("hours", &ListedLamp::hours_);
  }

 private:
  int hours_ = 4;
};

// Describes nothing, not even a summary, so its Markdown section goes from the heading straight to
// where it was registered and then says there are no fields or operations.
class ListedNothing : public platform::Component {
 public:
  static void describe(platform::ClassBuilder<ListedNothing>&) {}
};

class ClassListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    support::WorldFixture::register_class<ListedLamp>("ListedLamp");
    support::WorldFixture::register_class<ListedNothing>("ListedNothing");
  }
  // An empty name asks for every class. Each call replaces out_ and err_, so a test that lists
  // twice must check the first result before the second call.
  bool list(const std::string& name, app::ClassListFormat format) {
    std::ostringstream out;
    std::ostringstream err;
    const bool ok = app::print_classes(out, err, name, format);
    out_ = out.str();
    err_ = err.str();
    return ok;
  }
  std::string out_;
  std::string err_;
};

TEST_F(ClassListTest, OneClassShowsFieldKindsDefaultsAndOperationArguments) {
  ASSERT_TRUE(list("ListedLamp", app::ClassListFormat::text)) << err_;
  // The whole output is compared, so column widths count: names are padded to the 10 characters of
  // brightness and kinds to the 27 of "component reference, static", each followed by two spaces.
  EXPECT_EQ(out_,
            "ListedLamp  (registered in tests/app/classes_test.cpp)\n"
            "  A lamp that lights the hall\n"
            "  field instance    component reference, static  default null\n"
            "  field brightness  float                        default 2.5\n"
            "  field label       string                       default \"hall | stairs\"\n"
            "  field steps       array of int                 default [1,2]\n"
            "  field target      object reference             default null\n"
            "  field hours       int, read-only               default 4\n"
            "  operation toggle()\n"
            "  operation dim(float)\n"
            "  operation aim(object path)\n");
  EXPECT_EQ(err_, "");
}

TEST_F(ClassListTest, MarkdownKeepsTableCellsWhole) {
  ASSERT_TRUE(list("ListedLamp", app::ClassListFormat::markdown)) << err_;
  EXPECT_NE(out_.find("| `label` | string | `\"hall \\| stairs\"` |\n"), std::string::npos) << out_;
  EXPECT_NE(out_.find("Operations: `toggle()`, `dim(float)`, `aim(object path)`.\n"), std::string::npos) << out_;
  ASSERT_TRUE(list("ListedNothing", app::ClassListFormat::markdown)) << err_;
  EXPECT_NE(out_.find("## ListedNothing\n\nRegistered in `tests/app/classes_test.cpp`.\n\nNo fields or operations.\n"),
            std::string::npos)
      << out_;
}

TEST_F(ClassListTest, EveryClassIsListedByNameUnderAHeading) {
  ASSERT_TRUE(list("", app::ClassListFormat::text));
  // Taken from the registry, so the expected heading holds whatever else has been registered in
  // the same process.
  const std::string count = std::to_string(platform::registry().classes().size());
  EXPECT_EQ(out_.rfind("Registered classes (" + count + "): ", 0), 0u) << out_.substr(0, 200);
  EXPECT_EQ(out_.find("\n\n"), out_.find('\n')) << "a blank line after the heading";
  const auto lamp = out_.find("ListedLamp  (registered in");
  const auto nothing = out_.find("ListedNothing  (registered in");
  ASSERT_NE(lamp, std::string::npos) << out_;
  ASSERT_NE(nothing, std::string::npos) << out_;
  EXPECT_LT(lamp, nothing);
  EXPECT_NE(out_.find("\n\nListedNothing  (registered in tests/app/classes_test.cpp)\n  (no fields or operations)\n"),
            std::string::npos);
}

TEST_F(ClassListTest, MarkdownIndexSaysWhatEachClassIsAndLinksItsSection) {
  ASSERT_TRUE(list("", app::ClassListFormat::markdown));
  EXPECT_NE(out_.find("| [`ListedLamp`](#listedlamp) | A lamp that lights the hall | `tests/app/` |\n"),
            std::string::npos);
  EXPECT_NE(out_.find("## ListedLamp\n\nA lamp that lights the hall\n\nRegistered in"), std::string::npos);
  EXPECT_NE(out_.find("| `hours` | int, read-only | `4` |\n"), std::string::npos);
}

// A name met in a scene file ("moveto1", "soryTeller") is explained by
// `haunted classes` alone.
TEST_F(ClassListTest, EveryClassOfTheGameAndTheEngineSaysWhatItIs) {
  app::register_all_components();
  std::size_t shipped = 0;
  for (const platform::ClassInfo* info : platform::registry().classes()) {
    // Searching backwards from position 0 makes this a prefix test. SetUp has registered
    // ListedNothing, which has no summary and would fail the check below if it were not skipped.
    if (info->registered_in().rfind("src/", 0) != 0) continue;  // a test's own class
    ++shipped;
    EXPECT_FALSE(info->summary().empty()) << info->name() << " (" << info->registered_in() << ") gives no summary";
  }
  // Without this the test would pass having checked nothing if no path began with src/.
  EXPECT_GT(shipped, 0u);
}

TEST_F(ClassListTest, AnUnknownNameIsRefusedWithTheNearestOne) {
  // Swaps the a and m of ListedLamp, near enough that the message has to suggest it.
  EXPECT_FALSE(list("ListedLmap", app::ClassListFormat::text));
  EXPECT_EQ(out_, "");
  EXPECT_EQ(err_,
            "haunted: unknown class 'ListedLmap'; did you mean 'ListedLamp' (registered in "
            "tests/app/classes_test.cpp)?\n");
}

TEST_F(ClassListTest, MarkdownOfOneClassIsItsSectionAlone) {
  ASSERT_TRUE(list("ListedNothing", app::ClassListFormat::markdown)) << err_;
  EXPECT_EQ(out_, "## ListedNothing\n\nRegistered in `tests/app/classes_test.cpp`.\n\nNo fields or operations.\n");
}

TEST_F(ClassListTest, AnUnknownNameIsEchoedWithItsControlCharactersEscaped) {
  EXPECT_FALSE(list("X\x1b[31m\nY", app::ClassListFormat::text));
  EXPECT_EQ(err_.rfind("haunted: unknown class 'X\\x1b[31m\\nY';", 0), 0u) << err_;
  // The only line break may be the last character, so the one inside the name cannot have been
  // printed raw.
  EXPECT_EQ(err_.find('\n'), err_.size() - 1) << err_;
  EXPECT_EQ(err_.find('\x1b'), std::string::npos) << err_;
}

}  // namespace

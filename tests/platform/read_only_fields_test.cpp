// State a component keeps itself (a state machine's state, a counter) is
// registered read-only: readable by name like any field, never set by a scene.

#include <gtest/gtest.h>

#include <string>

#include "platform/registry.h"
#include "runtime/scene_loader.h"
#include "support/world_fixture.h"

namespace {

class Lantern : public platform::Component {
 public:
  enum Mode : int { dark = 0, flicker = 1, lit = 2 };  // a fixed type: 5 is a value it can hold
  float fuel = 1.0f;
  void burn(Mode mode, int turns) {
    mode_ = mode;
    turns_ = turns;
  }
  static void describe(platform::ClassBuilder<Lantern>& c) {
    c.field("fuel", &Lantern::fuel)
        .read_only("mode", &Lantern::mode_, {"dark", "flicker", "lit"})
        .read_only("turns", &Lantern::turns_);
  }

 private:
  Mode mode_ = dark;
  int turns_ = 0;
};

class ReadOnlyFieldTest : public ::testing::Test {
 protected:
  void SetUp() override { support::WorldFixture::register_class<Lantern>("Lantern"); }
  static const platform::ClassInfo& info() { return *platform::registry().find("Lantern"); }
  static nlohmann::json read(const Lantern& lantern, const char* field) { return info().field(field)->write(lantern); }
};

TEST_F(ReadOnlyFieldTest, IsReadByNameAndAnEnumByTheNameOfItsValue) {
  Lantern lantern;
  EXPECT_EQ(read(lantern, "mode"), "dark");
  EXPECT_EQ(read(lantern, "turns"), 0);
  lantern.burn(Lantern::lit, 7);
  EXPECT_EQ(read(lantern, "mode"), "lit");
  EXPECT_EQ(read(lantern, "turns"), 7);
  // A value the names do not cover still reads as something true.
  lantern.burn(static_cast<Lantern::Mode>(5), 7);
  EXPECT_EQ(read(lantern, "mode"), 5);
  EXPECT_TRUE(info().field("mode")->read_only);
  EXPECT_FALSE(info().field("fuel")->read_only);
  EXPECT_EQ(info().field("mode")->type, "one of dark, flicker, lit");
}

TEST_F(ReadOnlyFieldTest, ASceneSettingOneIsRefusedNamingTheFieldAndWhere) {
  const char* text = R"({"format": 1, "objects": [
  {"name": "Lamp", "components": [{"class": "Lantern", "fields": {"fuel": 0.5, "turns": 3}}]}]})";
  const runtime::SceneLoadResult result = runtime::parse_scene(text, "content/scenes/lamp.json");
  ASSERT_EQ(result.errors.size(), 1u);
  EXPECT_EQ(result.errors[0].message(),
            "content/scenes/lamp.json:2: /objects/0/components/0/fields/turns: 'turns' of Lantern is read-only: the "
            "component keeps it itself (scenarios can read it with `expect field`)");
}

}  // namespace

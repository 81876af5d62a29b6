// `haunted trace`: the drawing of a run is well-formed XML, shows the house
// as the live scene has it, the paths of the actors that were active (inside
// the house), sight rays from the enemy to the player it saw and markers
// where the outcome came; bad command lines are refused and leave no file.

#include "app/trace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/cli.h"
#include "app/game_components.h"
#include "app/trace_svg.h"
#include "flow/GameManager.h"
#include "runtime/sqlite_preference_store.h"
#include "runtime/world.h"
#include "support/scratch_dir.h"
#include "support/special_files.h"
#include "support/tool_run.h"

namespace {

namespace fs = std::filesystem;

// A strict XML reader ----------------------------------------------------------------

struct Element {
  std::string name;
  std::map<std::string, std::string> attributes;
  std::string text;  // character data directly inside, entities decoded
  std::vector<Element> children;

  // An absent attribute and an empty one both come back as "", so a caller that needs to tell them
  // apart has to look in the map itself.
  std::string attribute(const std::string& key) const {
    const auto it = attributes.find(key);
    return it == attributes.end() ? std::string() : it->second;
  }
  // Splits the class attribute at white space and compares whole words. A search for "door"
  // therefore does not match an element whose class is "door-opened", which the tests count
  // separately.
  bool has_class(std::string_view word) const {
    std::istringstream words(attribute("class"));
    for (std::string w; words >> w;) {
      if (w == word) return true;
    }
    return false;
  }
};

// Refuses what an XML parser refuses in the little the drawing uses: a
// second root, tags that do not match, unquoted or repeated attributes, a
// raw '<' or '&', an unknown entity, control characters. Throws
// std::runtime_error naming the offset.
class StrictXml {
 public:
  // Runs in a fixed order: the bytes are checked as UTF-8, then the declaration, comments and
  // space before the root are passed over, then element() reads the root recursively. What is left
  // after that may only be space and comments, so "<a/><b/>" fails at the second root.
  static Element parse(std::string_view text) {
    StrictXml p(text);
    p.check_utf8();
    // The declaration is accepted at offset 0 alone. Further on, "<?" would reach name(), which
    // refuses '?' as the start of a name.
    if (p.rest().substr(0, 5) == "<?xml") p.skip_past("?>");
    p.skip_misc();
    Element root = p.element();
    p.skip_misc();
    if (p.at_ != text.size()) p.fail("content after the root element");
    return root;
  }

 private:
  // The parser keeps a view, so the text must outlive it. The returned Element owns its strings
  // and does not depend on the text.
  explicit StrictXml(std::string_view text) : text_(text) {}

  // The offset reported is wherever at_ stands, which is why the scanning steps move at_ only
  // after what they read has been accepted.
  [[noreturn]] void fail(const std::string& why) const {
    throw std::runtime_error("XML offset " + std::to_string(at_) + ": " + why);
  }
  // The document declares UTF-8: every byte past ASCII is part of a sequence
  // of the length its lead byte gives.
  void check_utf8() {
    for (at_ = 0; at_ < text_.size();) {
      const auto lead = static_cast<unsigned char>(text_[at_]);
      // Length 0 marks a byte that cannot lead a sequence: the continuation bytes 0x80 to 0xbf,
      // and 0xc0 and 0xc1, which could only begin an overlong form. For example 0x41 gives 1, 0xc3
      // gives 2 and 0xf0 gives 4.
      const std::size_t length = lead < 0x80 ? 1 : lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc2 ? 2 : 0;
      // The length is checked against the end of the text here, so the loop below can index the
      // following bytes without a check of its own.
      if (length == 0 || lead > 0xf4 || at_ + length > text_.size()) fail("not UTF-8");
      for (std::size_t k = 1; k < length; ++k) {
        // A continuation byte has 10 as its top two bits. In "<a>\xc3</a>" the byte 0xc3 asks for
        // one more, finds '<' (0x3c, top bits 00) and the text is refused.
        if ((static_cast<unsigned char>(text_[at_ + k]) & 0xc0) != 0x80) fail("not UTF-8");
      }
      at_ += length;
    }
    // The check walked at_ to the end of the text, and the parse that follows shares it and has to
    // begin at the start.
    at_ = 0;
  }
  std::string_view rest() const { return text_.substr(at_); }
  bool starts(std::string_view s) const { return rest().substr(0, s.size()) == s; }
  // Gives a NUL at the end of the text. No delimiter or name character equals it, so expect() and
  // name() fail cleanly on truncated input without checking the bounds themselves.
  char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
  void expect(char c) {
    if (peek() != c) fail(std::string("expected '") + c + "'");
    ++at_;
  }
  void skip_space() {
    while (at_ < text_.size() && (peek() == ' ' || peek() == '\n' || peek() == '\t' || peek() == '\r')) ++at_;
  }
  // Searches from at_ and leaves at_ just behind the terminator. A terminator that does not come
  // is an error, not the end of the text.
  void skip_past(std::string_view end) {
    const auto found = text_.find(end, at_);
    if (found == std::string_view::npos) fail("unterminated, expected " + std::string(end));
    at_ = found + end.size();
  }
  // Space is skipped before the first comment and again after each one, so they may alternate
  // freely. Anything else, a DOCTYPE included, is left for the caller to refuse.
  void skip_misc() {
    for (skip_space(); starts("<!--"); skip_space()) skip_past("-->");
  }
  // Only ASCII names are taken. Digits, '-' and '.' are allowed after the first character, so
  // "data-name" is a name and "1a" is not.
  static bool name_char(char c, bool first) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
    return letter || (!first && ((c >= '0' && c <= '9') || c == '-' || c == '.'));
  }
  std::string name() {
    const std::size_t from = at_;
    if (!name_char(peek(), true)) fail("expected a name");
    while (name_char(peek(), false)) ++at_;
    return std::string(text_.substr(from, at_ - from));
  }
  // Character data up to '<' (or the closing quote), entities decoded.
  std::string characters(char stop) {
    // Called with '\0' for the text of an element and with the quote character for an attribute
    // value. It stops in front of '<' or the stop character without consuming it, and the caller
    // decides whether that was a proper end.
    std::string out;
    while (at_ < text_.size() && peek() != '<' && peek() != stop) {
      const char c = peek();
      // The cast matters where char is signed: a UTF-8 byte such as 0xc3 would be negative there
      // and would count as a control character.
      if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') fail("a control character");
      if (c != '&') {
        out += c;
        ++at_;
        continue;
      }
      const auto semi = text_.find(';', at_);
      // An entity has to close within ten characters of its '&'. Without that limit, a bare '&'
      // would be paired with some semicolon much later in the drawing and reported as a strange
      // entity.
      if (semi == std::string_view::npos || semi - at_ > 10) fail("a raw '&'");
      const std::string_view entity = text_.substr(at_ + 1, semi - at_ - 1);
      static const std::map<std::string_view, char> named = {
          {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
      if (const auto it = named.find(entity); it != named.end()) {
        out += it->second;
      } else if (entity.size() > 1 && entity[0] == '#') {
        out += '?';  // a character reference: well-formed, its value not needed here
      } else {
        fail("unknown entity &" + std::string(entity) + ";");
      }
      // Moves past the semicolon in one step, so a decoded character is not scanned again:
      // "&amp;lt;" yields the text "&lt;" and not "<".
      at_ = semi + 1;
    }
    if (stop == '\0' && starts("]]>")) fail("']]>' in text");
    return out;
  }
  // Must be entered with at_ on '<' and returns with at_ just behind the element, whether it ended
  // in "/>" or in a closing tag. Children are read by recursion, so the depth of calls follows the
  // nesting of the document.
  Element element() {
    expect('<');
    Element e;
    e.name = name();
    while (true) {
      // Noted before the space is skipped, because afterwards it cannot be seen. The end of the
      // tag needs no space before it, but an attribute does, so x="1"y="2" is refused at the y.
      const bool spaced = peek() == ' ' || peek() == '\n' || peek() == '\t';
      skip_space();
      if (starts("/>")) {
        at_ += 2;
        return e;
      }
      if (peek() == '>') {
        ++at_;
        break;
      }
      if (!spaced) fail("attributes must be separated by white space");
      const std::string key = name();
      skip_space();
      expect('=');
      skip_space();
      const char quote = peek();
      if (quote != '"' && quote != '\'') fail("an unquoted attribute value");
      ++at_;
      std::string value = characters(quote);
      // characters() stops at the quote, at '<' or at the end of the text. Anything but the quote
      // here means the value was not closed properly.
      if (peek() != quote) fail("a '<' inside attribute " + key);
      ++at_;
      // emplace leaves the map alone and returns false when the key is already there, which is how
      // a repeated attribute is caught.
      if (!e.attributes.emplace(key, std::move(value)).second) fail("attribute " + key + " given twice");
    }
    while (true) {
      // The pieces of text between children are joined into one string, so where a child stood
      // among them is lost. In "<a><b/>x &gt; y</a>" the text of a is "x > y".
      e.text += characters('\0');
      if (at_ >= text_.size()) fail("<" + e.name + "> is never closed");
      if (starts("<!--")) {
        skip_past("-->");
      } else if (starts("</")) {
        at_ += 2;
        // The innermost open element checks the closing tag. In "<a><b></a></b>" the "</a" is met
        // while b is still open, and the names differ.
        if (name() != e.name) fail("the closing tag does not match <" + e.name + ">");
        skip_space();
        expect('>');
        return e;
      } else {
        // The nested call consumes the whole child, closing tag included, so the loop goes on with
        // the text after it.
        e.children.push_back(element());
      }
    }
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

TEST(StrictXml, RefusesWhatIsNotWellFormed) {
  const char* bad[] = {
      "<a><b></a></b>", "<a x=1/>", "<a x=\"1\" x=\"2\"/>", "<a>1 < 2</a>", "<a>salt & pepper</a>", "<a>&nbsp;</a>",
      "<a/><b/>",       "<a>",      "<a x=\"<\"/>",         "<a>\x01</a>",  "<a>\xff</a>",          "<a>\xc3</a>",
  };
  // Each text breaks a rule of its own, and printing it on failure shows which one the reader let
  // through.
  for (const char* text : bad) EXPECT_THROW(StrictXml::parse(text), std::runtime_error) << text;
  // The accepted counterpart: a declaration, a newline around the root, single quotes and decoded
  // entities must not trip the strict reader.
  const Element e = StrictXml::parse("<?xml version=\"1.0\"?>\n<a k='&lt;&amp;'><b/>x &gt; y</a>\n");
  EXPECT_EQ(e.attribute("k"), "<&");
  EXPECT_EQ(e.text, "x > y");
  EXPECT_EQ(e.children.size(), 1u);
}

// Reading the drawing ---------------------------------------------------------------

void collect(const Element& e, const std::string& name, const std::string& cls, std::vector<const Element*>& out) {
  // Visits the parent before its children, so the results are in document order. An empty cls
  // matches on the name alone.
  if (e.name == name && (cls.empty() || e.has_class(cls))) out.push_back(&e);
  for (const Element& c : e.children) collect(c, name, cls, out);
}
// The pointers lead into the tree of root, so root must stay alive and unchanged while they are
// used. Passing a temporary Element would leave them dangling.
std::vector<const Element*> find(const Element& root, const std::string& name, const std::string& cls = "") {
  std::vector<const Element*> out;
  collect(root, name, cls, out);
  return out;
}
// Puts an element's own text first, then that of its children with a space between, so that the
// words of neighbouring labels do not run together.
std::string all_text(const Element& e) {
  std::string out = e.text;
  for (const Element& c : e.children) out += " " + all_text(c);
  return out;
}

// A place in the house from a point of the drawing (whose y is -z).
struct Place {
  double x, z;
};
// Reads pairs such as "3,-4 5,-6" and flips the sign of y, giving the places (3, 4) and (5, 6). An
// element without points gives an empty list.
std::vector<Place> points_of(const Element& polyline) {
  std::vector<Place> out;
  std::istringstream in(polyline.attribute("points"));
  double x = 0, y = 0;
  char comma = 0;
  while (in >> x >> comma >> y) out.push_back({x, -y});
  return out;
}
// std::stod throws when the attribute is absent or not a number, so a marker without coordinates
// fails the test instead of passing as 0.
double number(const Element& e, const char* key) { return std::stod(e.attribute(key)); }
double gap(Place a, Place b) { return std::hypot(a.x - b.x, a.z - b.z); }
double nearest(Place p, const std::vector<Place>& among) {
  // With nothing to compare against the result stays 1e9, so the "less than" expectations fail on
  // an empty path or outline.
  double best = 1e9;
  for (const Place& q : among) best = std::min(best, gap(p, q));
  return best;
}

// Joins the strokes of an actor in document order, so back() is the end of the last one. The
// breaks between strokes disappear here, and a check on neighbouring points has to go through the
// polylines one by one.
std::vector<Place> path_points(const Element& root, const std::string& actor) {
  std::vector<Place> all;
  for (const Element* line : find(root, "polyline", actor)) {
    if (!line->has_class("path")) continue;
    const auto points = points_of(*line);
    all.insert(all.end(), points.begin(), points.end());
  }
  return all;
}

// The rooms of the house as the scene file lays them out (each an axis-aligned
// floor): where anyone can be.
struct Room {
  std::string name;
  double min_x, max_x, min_z, max_z;
};
// Reads the scene file directly, independently of the drawing, so that the two can be compared. A
// key that is absent makes at() throw. If no group called Rooms is found the list is empty, and
// in_house() is then false for any place.
std::vector<Room> rooms() {
  std::ifstream in(std::string(HAUNTED_CONTENT_DIR) + "/scenes/GamePlay.json");
  const auto scene = nlohmann::json::parse(in);
  std::vector<Room> out;
  for (const auto& root : scene.at("objects")) {
    if (root.at("name") != "Environment") continue;
    for (const auto& group : root.at("children")) {
      if (group.at("name") != "Rooms") continue;
      for (const auto& room : group.at("children")) {
        const auto& fields = room.at("components").at(0).at("fields");
        // The centre of the box is the room's position plus the offset of its box, and the edges
        // lie half a size away. Position 10, offset 2 and size 8 give 12 - 4 = 8 to 12 + 4 = 16.
        // Only the room's own position is added, so its parents must stand at the origin for this
        // to be a place in the world.
        const double x = room.at("position").at(0).get<double>() + fields.at("center").at(0).get<double>();
        const double z = room.at("position").at(2).get<double>() + fields.at("center").at(2).get<double>();
        const double hx = fields.at("size").at(0).get<double>() / 2, hz = fields.at("size").at(2).get<double>() / 2;
        out.push_back({room.at("name").get<std::string>(), x - hx, x + hx, z - hz, z + hz});
      }
    }
  }
  return out;
}
// A place counts when one room holds it. The margin of 0.05 absorbs rounding in the drawing and at
// the edge between two rooms.
bool in_house(Place p, const std::vector<Room>& house) {
  return std::any_of(house.begin(), house.end(), [&](const Room& r) {
    return p.x >= r.min_x - 0.05 && p.x <= r.max_x + 0.05 && p.z >= r.min_z - 0.05 && p.z <= r.max_z + 0.05;
  });
}

// Running the command ---------------------------------------------------------------

// The tool on the shipped content, with a fresh in-memory store.
support::ToolRun haunted(std::vector<std::string> args) {
  // The global options have to stand in front of the subcommand, so they are inserted at the
  // beginning of the arguments. args is taken by value for this.
  args.insert(args.begin(), {"--content", HAUNTED_CONTENT_DIR, "--prefs", ":memory:"});
  return support::run_tool(std::move(args));
}

// A file that cannot be opened reads as "", which StrictXml::parse refuses because it finds no
// root element.
std::string read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Traced {
  support::ToolRun run;
  std::string svg;
  Element root;
};

// Each scenario is traced once for all the tests that look at its drawing.
const Traced& traced(const std::string& scenario) {
  static support::ScratchDir dir("trace");
  // Holding the results in a std::map keeps the returned references valid, since adding a scenario
  // does not move the entries already there.
  static std::map<std::string, Traced> done;
  if (const auto it = done.find(scenario); it != done.end()) return it->second;
  // The drawing is named by the stem alone, so enemies/level1_caught.json gives level1_caught.svg.
  // It is read into memory before another scenario runs, so a later one with the same stem could
  // not disturb it.
  const fs::path svg = dir / (fs::path(scenario).stem().string() + ".svg");
  Traced t;
  t.run = haunted({"trace", std::string(HAUNTED_SCENARIO_DIR) + "/" + scenario, "-o", svg.string()});
  t.svg = read(svg);
  // A drawing that does not parse is reported as a failure of the test that asked first. The entry
  // is kept with an empty root, so later tests do not run the scenario again and fail on the
  // elements they look for.
  try {
    t.root = StrictXml::parse(t.svg);
  } catch (const std::exception& e) {
    ADD_FAILURE() << scenario << ": " << e.what();
  }
  return done.emplace(scenario, std::move(t)).first->second;
}

const char* const kKeyAndDoor = "playthroughs/level1_key_and_door.json";
const char* const kCat = "playthroughs/level0_cat.json";
const char* const kCaught = "enemies/level1_caught.json";
const char* const kSkulls = "playthroughs/level5_seven_skulls.json";
const char* const kDolls = "playthroughs/level6_dolls_sprayed.json";
const char* const kHammer = "playthroughs/level9_hammer.json";

TEST(Trace, DrawsTheHouseFromTheLiveScene) {
  const Traced& t = traced(kKeyAndDoor);
  ASSERT_EQ(t.run.code, 0) << t.run.out << t.run.err;
  EXPECT_EQ(t.root.name, "svg");
  EXPECT_EQ(t.root.attribute("xmlns"), "http://www.w3.org/2000/svg");
  // Every room of the scene is a floor, with its footprint.
  const auto floors = find(t.root, "polygon", "floor");
  for (const Room& room : rooms()) {
    SCOPED_TRACE(room.name);
    const auto it = std::find_if(floors.begin(), floors.end(), [&](const Element* e) {
      return e->attribute("data-name") == "Environment/Rooms/" + room.name;
    });
    // Must stop the test here, because the loop below dereferences the iterator.
    ASSERT_NE(it, floors.end());
    for (const Place p : points_of(**it)) {
      // Each corner has to lie on one of the room's two x edges and one of its two z edges. The
      // order in which the corners are written is left open.
      EXPECT_TRUE(std::abs(p.x - room.min_x) < 0.01 || std::abs(p.x - room.max_x) < 0.01) << p.x;
      EXPECT_TRUE(std::abs(p.z - room.min_z) < 0.01 || std::abs(p.z - room.max_z) < 0.01) << p.z;
    }
  }
  EXPECT_FALSE(find(t.root, "polygon", "wall").empty());
  // The door is drawn as a door, not as a wall, and neither are the key
  // (carried off) nor the trigger zones.
  const auto doors = find(t.root, "polygon", "door");
  ASSERT_EQ(doors.size(), 1u);
  EXPECT_EQ(doors[0]->attribute("data-name"), "Levels/Level1/BackDoor");
  // Opened, it swung on its hinge: drawn again where it came to rest.
  const auto opened = find(t.root, "polygon", "door-opened");
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0]->attribute("data-name"), "Levels/Level1/BackDoor");
  const auto shut = points_of(*doors[0]);
  // Takes the corner that moved farthest, since those at the hinge hardly move. A 10 unit leaf
  // turned by a quarter has its free end about 10 from the nearest old corner, well over the 5
  // asked for, while a leaf drawn in its old place would give 0.
  double swing = 0;
  for (const Place p : points_of(*opened[0])) swing = std::max(swing, nearest(p, shut));
  EXPECT_GT(swing, 5.0) << "the leaf is 10 units wide";
  for (const Element* wall : find(t.root, "polygon", "wall")) {
    const std::string name = wall->attribute("data-name");
    EXPECT_EQ(name.find("Key"), std::string::npos) << name;
    EXPECT_EQ(name.find("Zone"), std::string::npos) << name;
    EXPECT_EQ(name.find("Doorways"), std::string::npos) << name;
  }
  EXPECT_EQ(find(t.root, "rect", "waypoint").size(), 3u);
  EXPECT_EQ(find(t.root, "circle", "spawn").size(), 1u);
}

TEST(Trace, PathsOfTheActiveActorsStayInsideTheHouse) {
  const std::vector<Room> house = rooms();
  const struct {
    const char* scenario;
    const char* actor;
    // A lower bound, so that an empty or nearly empty path cannot pass the loop over its points
    // unnoticed.
    std::size_t at_least;  // points
  } cases[] = {
      {kKeyAndDoor, "player", 20}, {kCat, "player", 5},   {kCat, "cat", 10},
      {kCaught, "player", 20},     {kCaught, "enemy", 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.scenario) + " " + c.actor);
    const Traced& t = traced(c.scenario);
    const std::vector<Place> points = path_points(t.root, c.actor);
    EXPECT_GE(points.size(), c.at_least);
    for (const Place p : points) EXPECT_TRUE(in_house(p, house)) << p.x << ", " << p.z;
    // Sampled as it moves: no two points of one stroke are the same place.
    for (const Element* line : find(t.root, "polyline", c.actor)) {
      const auto stroke = points_of(*line);
      // Compared within one stroke, because two strokes need not join up. Starting at 1 also makes
      // a stroke with fewer than two points harmless.
      for (std::size_t i = 1; i < stroke.size(); ++i) EXPECT_GT(gap(stroke[i - 1], stroke[i]), 0.04);
    }
  }
  // An actor that never ran draws nothing, and the legend says so.
  const Traced& t = traced(kKeyAndDoor);
  EXPECT_TRUE(find(t.root, "polyline", "cat").empty());
  EXPECT_TRUE(find(t.root, "circle", "cat").empty());
  EXPECT_NE(all_text(t.root).find("cat path (not active in this run)"), std::string::npos);
}

TEST(Trace, SightRaysJoinTheEnemyToThePlayerItSaw) {
  const Traced& caught = traced(kCaught);
  const auto rays = find(caught.root, "line", "sight");
  // Without this the loop below would pass on a drawing that has no rays.
  ASSERT_FALSE(rays.empty());
  const std::vector<Place> enemy = path_points(caught.root, "enemy");
  const std::vector<Place> player = path_points(caught.root, "player");
  for (const Element* ray : rays) {
    // The attributes are in drawing coordinates, so y is negated to get back to z before it is
    // compared with the paths, which points_of() has already converted.
    const Place eye{number(*ray, "x1"), -number(*ray, "y1")};
    const Place seen{number(*ray, "x2"), -number(*ray, "y2")};
    // The distance is measured to the sampled points of the path and not to the line between them,
    // which is why the end of a ray is given half a unit of play.
    EXPECT_LT(nearest(eye, enemy), 0.5) << eye.x << ", " << eye.z;
    EXPECT_LT(nearest(seen, player), 0.5) << seen.x << ", " << seen.z;
    EXPECT_GT(gap(eye, seen), 0.5) << "a ray from the enemy to itself";
  }
  // Each ray has its marker, apart from the enemy's other changes of state; a
  // level where the enemy never sees the player has none.
  EXPECT_EQ(find(caught.root, "circle", "sighting").size(), rays.size());
  EXPECT_FALSE(find(caught.root, "circle", "enemy-state").empty());
  EXPECT_TRUE(find(traced(kKeyAndDoor).root, "line", "sight").empty());
}

TEST(Trace, MarksTheEventsAndTitlesTheOutcome) {
  const struct {
    const char* scenario;
    // The counts are exact: an event marked twice fails just as one left out does.
    std::vector<std::pair<const char*, std::size_t>> markers;  // class of event marker, how many
    const char* absent;                                        // a marker that must not be there
    // The bytes c2 b7 are the middle dot in UTF-8. This is searched for as a part of the subtitle,
    // which also carries the result of the scenario.
    const char* subtitle;
  } cases[] = {
      {kKeyAndDoor,
       {{"level-start", 1}, {"pick", 1}, {"door-open", 1}, {"win", 1}},
       "game-over",
       "level 1 \xc2\xb7 won"},
      {kCat, {{"level-start", 1}, {"win", 1}}, "death", "level 0 \xc2\xb7 won"},
      {kCaught, {{"level-start", 1}, {"death", 1}, {"game-over", 1}}, "win", "level 1 \xc2\xb7 lost"},
      {kSkulls, {{"prop-dropped", 7}, {"win", 1}}, "doll-defeated", "level 5 \xc2\xb7 won"},
      {kDolls, {{"pick", 1}, {"doll-defeated", 5}, {"win", 1}}, "enemy-defeated", "level 6 \xc2\xb7 won"},
      {kHammer, {{"enemy-defeated", 1}, {"win", 1}}, "sighting", "level 9 \xc2\xb7 won"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scenario);
    const Traced& t = traced(c.scenario);
    ASSERT_EQ(t.run.code, 0) << t.run.out << t.run.err;
    for (const auto& [marker, count] : c.markers) EXPECT_EQ(find(t.root, "circle", marker).size(), count) << marker;
    EXPECT_TRUE(find(t.root, "circle", c.absent).empty()) << c.absent;
    const auto subtitle = find(t.root, "text", "subtitle");
    ASSERT_EQ(subtitle.size(), 1u);
    EXPECT_NE(subtitle[0]->text.find(c.subtitle), std::string::npos) << subtitle[0]->text;
    // The scenario's result is separate from the level's: in kCaught the level is lost, and the
    // scenario still passes.
    EXPECT_NE(subtitle[0]->text.find("scenario passed"), std::string::npos) << subtitle[0]->text;
    const auto title = find(t.root, "text", "title");
    ASSERT_EQ(title.size(), 1u);
    EXPECT_EQ(title[0]->text, fs::path(c.scenario).stem().string());
  }
  // The win is marked where the player stood at the end; the door's opening
  // on the door; each marker has its label.
  const Traced& t = traced(kKeyAndDoor);
  const auto win = find(t.root, "circle", "win");
  ASSERT_EQ(win.size(), 1u);
  const std::vector<Place> player = path_points(t.root, "player");
  // Guards the call of back() below, which is undefined on an empty vector.
  ASSERT_FALSE(player.empty());
  EXPECT_LT(gap({number(*win[0], "cx"), -number(*win[0], "cy")}, player.back()), 0.5);
  const auto opened = find(t.root, "circle", "door-open");
  const auto door = find(t.root, "polygon", "door");
  ASSERT_EQ(opened.size(), 1u);
  ASSERT_EQ(door.size(), 1u);
  const Place at{number(*opened[0], "cx"), -number(*opened[0], "cy")};
  // The middle of a leaf 10 units wide is about 5 from its nearest corner, so 7.5 accepts a marker
  // anywhere on the door with some room to spare, but not one elsewhere in the house.
  EXPECT_LT(nearest(at, points_of(*door[0])), 7.5);
  const std::string labels = all_text(t.root);
  for (const char* label : {"picked KitchenKey", "opened BackDoor", "win", "level 1 starts"}) {
    EXPECT_NE(labels.find(label), std::string::npos) << label;
  }
}

// Where the player and the enemy stood after every frame of a scenario, with
// the recorder watching or not.
std::vector<platform::Vec3> positions_per_frame(const std::string& scenario, bool recorded) {
  // The comparison test comes through here twice in one process, so registering the components has
  // to bear being repeated.
  app::register_all_components();
  app::ScenarioSettings settings;
  settings.content_dir = HAUNTED_CONTENT_DIR;
  app::TraceRecorder recorder;
  std::vector<platform::Vec3> seen;
  // The observer refers to recorder and seen. Both are declared before the runner, which takes
  // over the settings, so they are still alive when the runner is destroyed.
  settings.frame_observer = [&](const runtime::World& world, double game_time) {
    // The recorder looks first and the positions are read after it, so a change it made to the
    // world would show in the very same frame.
    if (recorded) recorder.observe(world, game_time);
    const game::GameManager* manager = game::GameManager::instance.get();
    if (manager == nullptr) return;
    for (const auto* ref : {&manager->player, &manager->butcher}) {
      // A frame adds no entry, one or two, depending on which of the two exist. The list is
      // therefore flat, and an index into it is not a frame number.
      if (const platform::GameObject* o = ref->get()) seen.push_back(o->transform().position());
    }
  };
  std::ostringstream out, err;
  app::ScenarioRunner runner(std::move(settings), out, err);
  const auto outcome = runner.run_file(std::string(HAUNTED_SCENARIO_DIR) + "/" + scenario);
  EXPECT_EQ(outcome.status, app::ScenarioOutcome::Status::passed) << out.str() << err.str();
  if (recorded) {
    // Shows that the recorder really followed the enemy. If it had recorded nothing, equal
    // positions would prove nothing.
    EXPECT_FALSE(recorder.recording().path(app::Actor::enemy).points.empty());
  }
  return seen;
}

TEST(Trace, ARecordedRunPlaysAsAnUnrecordedOne) {
  const auto plain = positions_per_frame(kCaught, false);
  const auto recorded = positions_per_frame(kCaught, true);
  // Two empty lists would compare equal, so the run must first be shown to have produced a fair
  // number of positions.
  ASSERT_GT(plain.size(), 100u);
  ASSERT_EQ(recorded.size(), plain.size());
  for (std::size_t i = 0; i < plain.size(); ++i) {
    ASSERT_EQ(recorded[i], plain[i]) << "frame entry " << i;  // bit for bit: the same floats
  }
}

TEST(TraceSvg, EscapesTextForXml) {
  const struct {
    const char* raw;
    const char* escaped;
  } cases[] = {
      {"plain", "plain"},
      {"a & b", "a &amp; b"},
      {"<tag>", "&lt;tag&gt;"},
      {"\"q\" 'a'", "&quot;q&quot; &apos;a&apos;"},
      {"bell\x07", "bell?"},
      {"caf\xc3\xa9\tline", "caf\xc3\xa9\tline"},
      {"cut \xc3", "cut ?"},
      {"stray \x80\xff end", "stray ?? end"},
      {"overlong \xc0\xaf", "overlong ??"},
      {"surrogate \xed\xa0\x80", "surrogate ???"},
      {"four \xf0\x9f\x91\xbb", "four \xf0\x9f\x91\xbb"},
  };
  for (const auto& c : cases) EXPECT_EQ(app::xml_escape(c.raw), c.escaped) << c.raw;
}

// A short scenario: the level opens and a few frames run.
constexpr const char* kShort = R"({"scene": "GamePlay", "preferences": {"CurrentLevel": 1, "UnlockedLevel": 1},
  "steps": [{"frames": 3}]})";

TEST(TraceCommand, NamesWithMarkupStayText) {
  support::ScratchDir dir("trace-name");
  // Holds the five characters that XML escapes together with 0xff, a byte that cannot occur in
  // UTF-8. The name becomes that of the scenario file, so the file system must accept such bytes.
  const std::string name = "odd & <name> \"q\" 'a' \xff";
  const fs::path scenario = dir.write(name + ".json", kShort);
  const fs::path svg = dir / "out.svg";
  const support::ToolRun run = haunted({"trace", scenario.string(), "-o", svg.string()});
  ASSERT_EQ(run.code, 0) << run.out << run.err;
  const Element root = StrictXml::parse(read(svg));
  const auto title = find(root, "text", "title");
  ASSERT_EQ(title.size(), 1u);
  // The reader has decoded the entities, so the title equals the name again except for the invalid
  // byte, now '?'.
  EXPECT_EQ(title[0]->text, "odd & <name> \"q\" 'a' ?");
}

TEST(TraceCommand, ARunOutsideTheLevelsDrawsNoPlanAndSaysSo) {
  support::ScratchDir dir("trace-menu");
  const fs::path scenario = dir.write("menu.json", R"({"scene": "MainMenu", "steps": [{"frames": 3}]})");
  const fs::path svg = dir / "menu.svg";
  const support::ToolRun run = haunted({"trace", scenario.string(), "-o", svg.string()});
  ASSERT_EQ(run.code, 0) << run.out << run.err;
  const Element root = StrictXml::parse(read(svg));
  // Neither shapes nor paths may appear, yet the command succeeds and the drawing is well-formed;
  // the texts checked below explain why it is empty.
  EXPECT_TRUE(find(root, "polygon").empty());
  EXPECT_TRUE(find(root, "polyline").empty());
  const std::string text = all_text(root);
  EXPECT_NE(text.find("no floor plan"), std::string::npos);
  EXPECT_NE(text.find("no level played"), std::string::npos);
  EXPECT_NE(text.find("no outcome"), std::string::npos);
}

TEST(TraceCommand, AFailedScenarioIsStillDrawnAndReplacesTheOldFile) {
  support::ScratchDir dir("trace-failed");
  const fs::path scenario = dir.write("fails.json", R"({"scene": "GamePlay",
    "preferences": {"CurrentLevel": 1, "UnlockedLevel": 1},
    "steps": [{"frames": 3}, {"expect": {"scene": "MainMenu"}}]})");
  // If the new drawing were written over the old file without cutting it off, what remained of the
  // old text could stand behind the root, and the strict reader would refuse it.
  const fs::path svg = dir.write("out.svg", "an older, longer file that must be gone afterwards");
  const support::ToolRun run = haunted({"trace", scenario.string(), "-o", svg.string()});
  // A scenario that ran and failed gives 1, which sets it apart from the 2 of a command that was
  // refused.
  EXPECT_EQ(run.code, 1) << run.out << run.err;
  const Element root = StrictXml::parse(read(svg));
  EXPECT_NE(all_text(root).find("scenario failed"), std::string::npos);
  EXPECT_NE(all_text(root).find("no outcome"), std::string::npos);
  EXPECT_FALSE(fs::exists(svg.string() + ".tmp"));
}

TEST(TraceCommand, RefusesWhatItCannotDoWithOneLineAndNoFile) {
  support::ScratchDir dir("trace-bad");
  const fs::path good = dir.write("good.json", kShort);
  const fs::path broken = dir.write("broken.json", R"({"scene": "GamePlay", "steps": [{"jump": 1}]})");
  const fs::path plain = dir.write("plain.txt", "a file, not a folder");
  fs::create_directories(dir / "folder.svg");
  const std::string out = (dir / "out.svg").string();
  const struct {
    std::vector<std::string> args;
    const char* message;
    // An empty string means that the case has no such path to check.
    std::string untouched;  // a file that must not appear
  } cases[] = {
      {{"trace", (dir / "missing.json").string(), "-o", out}, "missing.json", out},
      {{"trace", good.string()}, "--output is required", out},
      {{"trace", "-o", out}, "SCENARIO is required", out},
      {{"trace", good.string(), "-o", (dir / "folder.svg").string()},
       "is a folder, not a regular file",
       (dir / "folder.svg.tmp").string()},
      {{"trace", good.string(), "-o", (dir / "nowhere" / "out.svg").string()},
       "does not exist",
       (dir / "nowhere").string()},
      {{"trace", good.string(), "-o", (plain / "out.svg").string()}, "is not a folder", ""},
      {{"trace", good.string(), "-o", good.string()}, "is the scenario file", good.string() + ".tmp"},
      {{"trace", good.string(), "-o", ""}, "output file name is empty", ""},
      {{"trace", broken.string(), "-o", out}, "broken.json", out},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const support::ToolRun run = haunted(c.args);
    EXPECT_EQ(run.code, 2);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    // Counting the newlines holds the refusal to a single complete line, without a usage text or a
    // second message.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    if (!c.untouched.empty()) {
      EXPECT_FALSE(fs::exists(c.untouched)) << c.untouched;
    }
    EXPECT_FALSE(fs::exists(out + ".tmp"));
  }
  // One of the cases names the scenario itself as the output, so its content is compared after the
  // whole series.
  EXPECT_EQ(read(good), kShort) << "the scenario is left as it was";
  EXPECT_TRUE(fs::is_directory(dir / "folder.svg"));
}

// The drawing replaces nothing the run reads and nothing that is not a
// regular file: a FIFO or a device would become a regular file, a content
// file or the store would be lost.
TEST(TraceCommand, ReplacesOnlyARegularFileThatTheRunDoesNotRead) {
  support::ScratchDir dir("trace-outputs");
  const fs::path content = dir / "content";
  // The cases aim the output at files of the content folder, so a copy is used and a failing test
  // cannot damage the shipped one.
  fs::copy(HAUNTED_CONTENT_DIR, content, fs::copy_options::recursive);
  const fs::path good = dir.write("good.json", kShort);
  const std::string prefs = (dir / "prefs.sqlite").string();
  runtime::SqlitePreferenceStore::open(prefs)->set_int("Kept", 1);
  // A read of the store leaves its -wal and -shm files beside it, as the
  // tool's own look at --prefs does: here they are from the start.
  ASSERT_FALSE(runtime::SqlitePreferenceStore::is_other_programs_database(prefs));
  // The cases below compare the folder before and after a run. Were these files first made by the
  // tool, they would show up there as something written.
  ASSERT_TRUE(fs::exists(prefs + "-wal"));
  support::make_fifo(dir / "pipe.svg");
  support::make_socket(dir / "socket.svg");
  fs::create_directory(dir / "folder");
  fs::create_symlink(dir / "pipe.svg", dir / "to-pipe.svg");
  fs::create_symlink(dir / "folder", dir / "to-folder.svg");
  fs::create_symlink(content / "settings.json", dir / "to-settings.svg");
  fs::create_symlink(good, dir / "to-scenario.svg");
  // A refusal may rest on where the path leads and not on what is there: scenes/new.svg is turned
  // down although it is a new name, and a link is judged by its target.
  const struct {
    fs::path output;
    const char* says;
  } cases[] = {
      {dir / "pipe.svg", "is a FIFO (named pipe), not a regular file"},
      {dir / "socket.svg", "is a socket, not a regular file"},
      {dir / "folder", "is a folder, not a regular file"},
      {dir / "to-pipe.svg", "is a symbolic link to a FIFO (named pipe), not a regular file"},
      {dir / "to-folder.svg", "is a symbolic link to a folder, not a regular file"},
      {content / "scenes/GamePlay.json", "is inside the content folder"},
      {content / "scenes/GamePlay.navmesh", "is inside the content folder"},
      {content / "settings.json", "is inside the content folder"},
      {content / "animators/Butcher.json", "is inside the content folder"},
      {content / "scenes/new.svg", "is inside the content folder"},
      {dir / "to-settings.svg", "is inside the content folder"},
      {good, "is the scenario file"},
      {dir / "to-scenario.svg", "is the scenario file"},
      {prefs, "is the preference store"},
      {prefs + "-wal", "is the preference store's write-ahead log"},
      {prefs + "-journal", "is the preference store's journal"},
      {prefs + "-shm", "is the preference store's shared memory index"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output.string());
    // Taken afresh for each case, so that a file written by one run is blamed on that run alone.
    const auto before = support::what_is_under(dir.path());
    // Calls run_tool directly, because haunted() would put in the shipped content and an in-memory
    // store, and these cases need the copy and the store on disk.
    const support::ToolRun run = support::run_tool(
        {"--content", content.string(), "--prefs", prefs, "trace", good.string(), "-o", c.output.string()});
    EXPECT_EQ(run.code, 2) << run.out;
    EXPECT_EQ(run.out, "") << "nothing ran";
    EXPECT_NE(run.err.find("-o '" + c.output.string() + "': " + c.says), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(support::what_is_under(dir.path()), before) << "something was written";
  }
}

TEST(TraceCommand, ADeviceNodeIsNeverReplaced) {
  support::ScratchDir dir("trace-device");
  const fs::path good = dir.write("good.json", kShort);
  // Creating a device node needs a privilege that ordinary users lack, so the test is skipped
  // there and not failed.
  if (!support::make_null_device(dir / "null.svg")) GTEST_SKIP() << "making a device node (mknod) needs root";
  fs::create_symlink(dir / "null.svg", dir / "to-null.svg");
  // std::pair deduces const char* for the text, so both pairs have the same type although the
  // literals differ in length, as the braced list requires.
  for (const auto& [output, says] : {std::pair{dir / "null.svg", "is a device, not a regular file"},
                                     std::pair{dir / "to-null.svg", "is a symbolic link to a device"}}) {
    SCOPED_TRACE(output.string());
    const auto before = support::what_is_under(dir.path());
    const support::ToolRun run = haunted({"trace", good.string(), "-o", output.string()});
    EXPECT_EQ(run.code, 2) << run.out;
    EXPECT_NE(run.err.find(says), std::string::npos) << run.err;
    EXPECT_EQ(support::what_is_under(dir.path()), before);
  }
  // Major 1, minor 3 is the null device on Linux. After both runs, the direct one and the one
  // through the link, the node must still be that device.
  EXPECT_EQ(support::what_is_at(dir / "null.svg"), "character device 1:3");
}

// Whatever stands where a temporary file might be expected is someone
// else's; a link to a regular file is followed and the link kept.
TEST(TraceCommand, WritesThroughAFreshTemporaryAndFollowsALinkToARegularFile) {
  support::ScratchDir dir("trace-tmp");
  const fs::path good = dir.write("good.json", kShort);
  const fs::path victim = dir.write("victim.txt", "must stay");
  // A tool that simply opened out.svg.tmp for writing would go through this link and overwrite
  // victim.txt.
  fs::create_symlink(victim, dir / "out.svg.tmp");
  const fs::path real = dir.write("real.svg", "an older drawing");
  fs::create_symlink(real, dir / "link.svg");

  support::ToolRun run = haunted({"trace", good.string(), "-o", (dir / "out.svg").string()});
  EXPECT_EQ(run.code, 0) << run.out << run.err;
  // Both ends are checked: the target keeps its text, and the link is neither removed nor replaced
  // by a regular file.
  EXPECT_EQ(support::what_is_at(victim), "regular file: must stay");
  EXPECT_EQ(support::what_is_at(dir / "out.svg.tmp"), "symbolic link to " + victim.string());
  EXPECT_NO_THROW(StrictXml::parse(read(dir / "out.svg")));

  run = haunted({"trace", good.string(), "-o", (dir / "link.svg").string()});
  EXPECT_EQ(run.code, 0) << run.out << run.err;
  // Replacing the path as given would have turned the link into a regular file. It has to remain a
  // link, with the new drawing in real.svg, which is parsed next.
  EXPECT_EQ(support::what_is_at(dir / "link.svg"), "symbolic link to " + real.string());
  EXPECT_NO_THROW(StrictXml::parse(read(real)));

  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir.path())) left.push_back(entry.path().filename().string());
  // The order of a directory listing is unspecified, so the names are sorted before they are
  // compared with the full expected set.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left,
            (std::vector<std::string>{"good.json", "link.svg", "out.svg", "out.svg.tmp", "real.svg", "victim.txt"}))
      << "no temporary is left behind";
}

}  // namespace

/*
 * Turns a finished recording into one SVG page: the house plan, the actors' paths, sight rays and
 * numbered event markers, with a legend beside them. The extent of the drawn points is measured
 * first, and a single unit derived from it sets margins, stroke widths and font sizes. The writers
 * then stream their groups straight to the output in a fixed order, which matters twice: SVG
 * paints later elements over earlier ones, and the heading opens the root element that the legend
 * closes. The recording is only read, and nothing is kept between calls.
 */
#include "app/trace_svg.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ostream>
#include <vector>

#include "app/printable.h"
#include "app/trace.h"

namespace app {

namespace {

// Colours, one per kind of thing drawn (docs/trace.md lists them).
constexpr const char* kFloor = "#ece6da";
constexpr const char* kFloorEdge = "#c9bfae";
constexpr const char* kWall = "#4a4a4a";
constexpr const char* kDoor = "#b5651d";
constexpr const char* kDoorEdge = "#6e3a0e";
constexpr const char* kWaypoint = "#8e44ad";
constexpr const char* kSpawn = "#2e8b57";
constexpr const char* kSight = "#e6b800";
constexpr const char* kEvent = "#555555";
constexpr const char* kWin = "#2ca02c";
constexpr const char* kLoss = "#000000";
// Indexed by the numeric value of Actor, so the order here must follow that enum. An actor added
// without a colour would leave a null pointer in the array.
constexpr const char* kActorColour[actor_count] = {"#1f77b4", "#d62728", "#ff7f0e"};  // player, enemy, cat

// Events listed beside the plan; markers on the plan show every one.
constexpr std::size_t kListedEvents = 40;

// A number in world units, two decimals, without locale.
struct Num {
  double value;
};
// Values that would round to zero are set to zero first, so -0.004 prints as "0.00" and not
// "-0.00". NaN and infinity also become "0.00", because neither is a valid SVG number. The buffer
// holds the longest coordinate a float can give: 39 digits, a sign, the point and two decimals
// make 43 characters.
std::ostream& operator<<(std::ostream& out, Num n) {
  char buffer[48];
  double v = std::abs(n.value) < 0.005 ? 0.0 : n.value;
  if (!std::isfinite(v)) v = 0.0;
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 2);
  return out.write(buffer, result.ptr - buffer);
}

// Bounding box that grows point by point. Non-finite points are skipped, since a single infinity
// would stretch the whole page. While `empty` is set the four zeros mean nothing and must not be
// read as a point at the origin.
struct Box {
  double min_x = 0, min_y = 0, max_x = 0, max_y = 0;
  bool empty = true;
  void add(double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    // The first point sets both corners. After (3, -7) alone the box is 3..3 by -7..-7; taking min
    // and max against the initial zeros would have dragged the origin in.
    if (empty) {
      min_x = max_x = x;
      min_y = max_y = y;
      empty = false;
      return;
    }
    min_x = std::min(min_x, x);
    max_x = std::max(max_x, x);
    min_y = std::min(min_y, y);
    max_y = std::max(max_y, y);
  }
};

// The page: x as in the world, y = -z so that +z points up the page.
double page_y(PlanPoint p) { return -static_cast<double>(p.z); }

void points_attribute(std::ostream& out, const PlanPoint* first, const PlanPoint* last) {
  out << " points=\"";
  for (const PlanPoint* p = first; p != last; ++p) {
    if (p != first) out << ' ';
    out << Num{p->x} << ',' << Num{page_y(*p)};
  }
  out << '"';
}

// The switch has no default, so a compiler that checks enum switches can point out a kind added
// without a class name. The return after it serves values outside the enum.
const char* event_class(TraceEvent::Kind kind) {
  switch (kind) {
    case TraceEvent::Kind::level_start:
      return "level-start";
    case TraceEvent::Kind::enemy_state:
      return "enemy-state";
    case TraceEvent::Kind::sighting:
      return "sighting";
    case TraceEvent::Kind::pick:
      return "pick";
    case TraceEvent::Kind::door_open:
      return "door-open";
    case TraceEvent::Kind::prop_dropped:
      return "prop-dropped";
    case TraceEvent::Kind::doll_defeated:
      return "doll-defeated";
    case TraceEvent::Kind::enemy_defeated:
      return "enemy-defeated";
    case TraceEvent::Kind::death:
      return "death";
    case TraceEvent::Kind::win:
      return "win";
    case TraceEvent::Kind::game_over:
      return "game-over";
  }
  return "event";
}

// Kinds not named here, such as picks and opened doors, share the neutral event colour. A new kind
// lands there too unless it gets a case.
const char* event_colour(TraceEvent::Kind kind) {
  switch (kind) {
    case TraceEvent::Kind::win:
      return kWin;
    case TraceEvent::Kind::game_over:
    case TraceEvent::Kind::death:
      return kLoss;
    case TraceEvent::Kind::sighting:
    case TraceEvent::Kind::enemy_state:
    case TraceEvent::Kind::doll_defeated:
    case TraceEvent::Kind::enemy_defeated:
      return kActorColour[static_cast<std::size_t>(Actor::enemy)];
    default:
      return kEvent;
  }
}

// These kinds get the larger marker in write_events.
bool outcome(TraceEvent::Kind kind) {
  return kind == TraceEvent::Kind::win || kind == TraceEvent::Kind::game_over || kind == TraceEvent::Kind::death;
}

}  // namespace

// Both quote characters are escaped as well, so the result fits element text and quoted attribute
// values alike. The loop header does not advance `i`; each branch has to do it.
std::string xml_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default: {
        // A file name may hold any bytes; the drawing declares UTF-8, and
        // XML holds no control characters but tab and line breaks.
        const std::size_t length = utf8_length(text, i);
        // A length of 0 must still consume one byte, or the loop would stay on the same index for
        // ever. Each byte handled here yields one '?', and scanning resumes at the byte after it.
        if (length == 0 || (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r')) {
          out += '?';
          ++i;
        } else {
          out.append(text.substr(i, length));
          i += length;
        }
        // Continues the for loop, not the switch: `i` has already moved past the whole character,
        // and the shared increment below would skip one byte too many.
        continue;
      }
    }
    ++i;
  }
  return out;
}

namespace {

// Where everything goes: the extent of what is drawn and the sizes that
// follow it, so that a small room and a big house read alike.
struct Layout {
  Box box;            // everything drawn on the plan, in page units
  // One fortieth of the plan's longer side, see plan_layout.
  double u = 0;       // the unit all sizes are multiples of
  double margin = 0;  // around the plan
  double title_height = 0;
  double left = 0, top = 0;  // the viewBox's corner
  double plan_width = 0;     // the plan and its margins; the legend is beside it
  double width = 0, height = 0;
  double line = 0;         // legend line spacing
  std::size_t listed = 0;  // events the legend lists
};

// Works in page coordinates, so z is already negated. Only the points themselves count; marker
// radii, stroke widths and labels are not measured.
Box drawn_extent(const TraceRecording& recording) {
  const FloorPlan& plan = recording.plan;
  Box box;
  for (const PlanShape& shape : plan.shapes) {
    for (const PlanPoint& p : shape.corners) box.add(p.x, page_y(p));
  }
  for (const ActorPath& path : recording.paths) {
    for (const PlanPoint& p : path.points) box.add(p.x, page_y(p));
  }
  for (const TraceEvent& e : recording.events) {
    box.add(e.at.x, page_y(e.at));
    // For other kinds `to` is normally left at its default (0, 0), and adding that would pull the
    // world's origin into the page.
    if (e.kind == TraceEvent::Kind::sighting) box.add(e.to.x, page_y(e.to));
  }
  for (const PlanPoint& p : plan.waypoints) box.add(p.x, page_y(p));
  if (plan.player_spawn) box.add(plan.player_spawn->x, page_y(*plan.player_spawn));
  // With no point at all, a 10 by 10 square around the origin stands in, so the layout still has
  // an area to work with.
  if (box.empty) {
    box.add(-5, -5);
    box.add(5, 5);
  }
  return box;
}

// For a plan 60 wide and 30 high, u is 1.5, the margin 2.25 and the title 4.5. The page is then 60
// + 4.5 + 21 = 85.5 wide. With 10 listed events the legend needs 1.125 * 24 + 4.5 = 31.5, less
// than the plan's 30 + 4.5 + 4.5 = 39, so the height is 39; with 40 events the legend decides, at
// 65.25.
Layout plan_layout(const TraceRecording& recording) {
  Layout l;
  l.box = drawn_extent(recording);
  const Box& box = l.box;
  // The lower bound of 10 keeps u at 0.25 or more. A run with a single point has a box of zero
  // size; without the bound each size would be 0 and write_heading would divide by a zero width.
  const double extent = std::max({box.max_x - box.min_x, box.max_y - box.min_y, 10.0});
  l.u = extent / 40.0;
  l.margin = 1.5 * l.u;
  const double legend_width = 14.0 * l.u;
  l.title_height = 3.0 * l.u;
  l.left = box.min_x - l.margin;
  l.top = box.min_y - l.margin - l.title_height;
  l.plan_width = box.max_x - box.min_x + 2 * l.margin;
  l.width = l.plan_width + legend_width;
  l.line = 0.75 * l.u;
  l.listed = std::min(recording.events.size(), kListedEvents);
  // The 14 covers what write_legend puts around the listed events: 12.5 lines of headings,
  // swatches and gap, the half unit above the column and the closing "... and N more" line. Less
  // than one line is spare, so another legend row needs a larger number here.
  const double legend_height = l.line * (14.0 + static_cast<double>(l.listed));
  l.height = std::max(box.max_y - box.min_y + 2 * l.margin + l.title_height, legend_height + l.title_height);
  return l;
}

void write_heading(const TraceRecording& recording, const TraceHeading& heading, const Layout& l, std::ostream& out) {
  const double pixels_per_unit = 1600.0 / l.width;
  const double u = l.u;
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out << "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" << Num{l.width * pixels_per_unit}
      << "\" height=\"" << Num{l.height * pixels_per_unit} << "\" viewBox=\"" << Num{l.left} << ' ' << Num{l.top} << ' '
      << Num{l.width} << ' ' << Num{l.height} << "\" font-family=\"sans-serif\">\n";

  std::string level = recording.level >= 0 ? "level " + std::to_string(recording.level) : "no level played";
  char time[64];
  // This is display text, not geometry, so a locale's decimal sign from snprintf cannot break a
  // coordinate here. The size argument cuts an overlong text to 63 characters.
  std::snprintf(time, sizeof time, "%.2f s game time, %llu frames", recording.game_time,
                static_cast<unsigned long long>(recording.frames));
  // The escaped bytes are a middle dot in UTF-8, matching the encoding declared above. Starting
  // the sum with the std::string `level` is what makes the following + operators concatenate.
  const std::string subtitle = level + " \xc2\xb7 " + recording.result() + " \xc2\xb7 " + time + " \xc2\xb7 scenario " +
                               (heading.passed ? "passed" : "failed");
  out << "<title>" << xml_escape(heading.scenario) << " (" << xml_escape(subtitle) << ")</title>\n";
  // Fills the whole viewBox in white; an SVG without it has a transparent background. It has to
  // come before anything else that is drawn.
  out << "<rect class=\"background\" x=\"" << Num{l.left} << "\" y=\"" << Num{l.top} << "\" width=\"" << Num{l.width}
      << "\" height=\"" << Num{l.height} << "\" fill=\"#ffffff\"/>\n";
  out << "<g id=\"heading\">\n<text class=\"title\" x=\"" << Num{l.left + l.margin} << "\" y=\"" << Num{l.top + 1.3 * u}
      << "\" font-size=\"" << Num{1.1 * u} << "\" font-weight=\"bold\">" << xml_escape(heading.scenario)
      << "</text>\n<text class=\"subtitle\" x=\"" << Num{l.left + l.margin} << "\" y=\"" << Num{l.top + 2.4 * u}
      << "\" font-size=\"" << Num{0.7 * u} << "\">" << xml_escape(subtitle) << "</text>\n</g>\n";
}

// Each case stops inside its last attribute value, and the quote that begins the data-name line
// closes it. A new case must end the same way, or the tag is malformed.
void write_shape(const PlanShape& shape, double u, std::ostream& out) {
  out << "<polygon class=\"";
  switch (shape.kind) {
    case PlanShape::Kind::floor:
      out << "floor\" fill=\"" << kFloor << "\" stroke=\"" << kFloorEdge << "\" stroke-width=\"" << Num{0.03 * u};
      break;
    case PlanShape::Kind::wall:
      out << "wall\" fill=\"" << kWall << "\" stroke=\"" << kWall << "\" stroke-width=\"" << Num{0.03 * u};
      break;
    case PlanShape::Kind::door:
      out << "door\" fill=\"" << kDoor << "\" stroke=\"" << kDoorEdge << "\" stroke-width=\"" << Num{0.08 * u};
      break;
    case PlanShape::Kind::door_opened:
      // Outline only, so that whatever lies under the opened door stays visible.
      out << "door-opened\" fill=\"none\" stroke=\"" << kDoor << "\" stroke-width=\"" << Num{0.08 * u}
          << "\" stroke-dasharray=\"" << Num{0.2 * u} << ' ' << Num{0.12 * u};
      break;
  }
  out << "\" data-name=\"" << xml_escape(shape.name) << "\"";
  // The corners run in order around the box and a polygon closes itself, so four points are
  // enough.
  points_attribute(out, shape.corners.data(), shape.corners.data() + shape.corners.size());
  out << "/>\n";
}

// The patrol: a dashed loop through the waypoints, each numbered.
void write_patrol(const std::vector<PlanPoint>& waypoints, double u, std::ostream& out) {
  // A polyline does not close itself, so the first waypoint is appended to a copy: W0, W1, W2 are
  // drawn as W0, W1, W2, W0. A single waypoint has no line, only its marker.
  if (waypoints.size() > 1) {
    std::vector<PlanPoint> loop = waypoints;
    loop.push_back(waypoints.front());
    out << "<polyline class=\"patrol\"";
    points_attribute(out, loop.data(), loop.data() + loop.size());
    out << " fill=\"none\" stroke=\"" << kWaypoint << "\" stroke-width=\"" << Num{0.06 * u} << "\" stroke-dasharray=\""
        << Num{0.3 * u} << ' ' << Num{0.2 * u} << "\"/>\n";
  }
  for (std::size_t i = 0; i < waypoints.size(); ++i) {
    const PlanPoint p = waypoints[i];
    // An upright square centred on the waypoint, turned 45 degrees about that same centre into a
    // diamond. Labels count from W0, the index in the patrol order.
    out << "<rect class=\"waypoint\" x=\"" << Num{p.x - 0.25 * u} << "\" y=\"" << Num{page_y(p) - 0.25 * u}
        << "\" width=\"" << Num{0.5 * u} << "\" height=\"" << Num{0.5 * u} << "\" fill=\"" << kWaypoint
        << "\" transform=\"rotate(45 " << Num{p.x} << ' ' << Num{page_y(p)} << ")\"/>\n";
    out << "<text class=\"waypoint-label\" x=\"" << Num{p.x + 0.4 * u} << "\" y=\"" << Num{page_y(p) - 0.3 * u}
        << "\" font-size=\"" << Num{0.5 * u} << "\" fill=\"" << kWaypoint << "\">W" << i << "</text>\n";
  }
}

// The house: floors under walls under doors, then the patrol and the spawn.
void write_plan(const FloorPlan& plan, const Layout& l, std::ostream& out) {
  const double u = l.u;
  out << "<g id=\"plan\">\n";
  if (plan.shapes.empty()) {
    out << "<text class=\"note\" x=\"" << Num{l.box.min_x} << "\" y=\"" << Num{l.box.min_y + u} << "\" font-size=\""
        << Num{0.6 * u} << "\">no floor plan: the run never reached a level</text>\n";
  }
  // One pass over all shapes per kind gives the stacking order whatever order the shapes were
  // recorded in. A kind missing from this list would not be drawn at all.
  for (const PlanShape::Kind kind :
       {PlanShape::Kind::floor, PlanShape::Kind::wall, PlanShape::Kind::door, PlanShape::Kind::door_opened}) {
    for (const PlanShape& shape : plan.shapes) {
      if (shape.kind == kind) write_shape(shape, u, out);
    }
  }
  write_patrol(plan.waypoints, u, out);
  if (plan.player_spawn) {
    const PlanPoint p = *plan.player_spawn;
    out << "<circle class=\"spawn\" cx=\"" << Num{p.x} << "\" cy=\"" << Num{page_y(p)} << "\" r=\"" << Num{0.35 * u}
        << "\" fill=\"none\" stroke=\"" << kSpawn << "\" stroke-width=\"" << Num{0.12 * u} << "\"/>\n";
    out << "<text class=\"spawn-label\" x=\"" << Num{p.x + 0.5 * u} << "\" y=\"" << Num{page_y(p) + 0.2 * u}
        << "\" font-size=\"" << Num{0.5 * u} << "\" fill=\"" << kSpawn << "\">spawn</text>\n";
  }
  out << "</g>\n";
}

// The paths: one polyline per stroke (a lone point is a dot).
void write_paths(const TraceRecording& recording, double u, std::ostream& out) {
  out << "<g id=\"paths\" fill=\"none\" stroke-linejoin=\"round\" stroke-linecap=\"round\">\n";
  for (std::size_t a = 0; a < actor_count; ++a) {
    const ActorPath& path = recording.paths[a];
    const char* name = actor_name(static_cast<Actor>(a));
    for (std::size_t s = 0; s < path.strokes.size(); ++s) {
      const std::size_t begin = path.strokes[s];
      // A stroke runs up to the start of the next one, and the last to the end of the points. With
      // 10 points and strokes {0, 4, 9} the ranges are 0..4, 4..9 and 9..10, the last being a lone
      // point.
      const std::size_t end = s + 1 < path.strokes.size() ? path.strokes[s + 1] : path.points.size();
      // Skips a stroke that holds no point and one whose range would reach past the points, before
      // any pointer is formed from it.
      if (begin >= end || end > path.points.size()) continue;
      if (end - begin == 1) {
        const PlanPoint p = path.points[begin];
        // Sets its own fill because the enclosing group turns filling off for the polylines.
        out << "<circle class=\"path " << name << "\" cx=\"" << Num{p.x} << "\" cy=\"" << Num{page_y(p)} << "\" r=\""
            << Num{0.1 * u} << "\" fill=\"" << kActorColour[a] << "\"/>\n";
        continue;
      }
      out << "<polyline class=\"path " << name << "\"";
      points_attribute(out, path.points.data() + begin, path.points.data() + end);
      out << " stroke=\"" << kActorColour[a] << "\" stroke-width=\"" << Num{0.12 * u}
          << "\" stroke-opacity=\"0.85\"/>\n";
    }
  }
  out << "</g>\n";
}

// Sight rays, from the enemy's eye to the player it saw.
void write_sightings(const std::vector<TraceEvent>& events, double u, std::ostream& out) {
  out << "<g id=\"sightings\">\n";
  for (const TraceEvent& e : events) {
    if (e.kind != TraceEvent::Kind::sighting) continue;
    out << "<line class=\"sight\" x1=\"" << Num{e.at.x} << "\" y1=\"" << Num{page_y(e.at)} << "\" x2=\"" << Num{e.to.x}
        << "\" y2=\"" << Num{page_y(e.to)} << "\" stroke=\"" << kSight << "\" stroke-width=\"" << Num{0.1 * u}
        << "\" stroke-dasharray=\"" << Num{0.4 * u} << ' ' << Num{0.15 * u} << "\"/>\n";
    out << "<circle class=\"sight-end\" cx=\"" << Num{e.to.x} << "\" cy=\"" << Num{page_y(e.to)} << "\" r=\""
        << Num{0.15 * u} << "\" fill=\"" << kSight << "\"/>\n";
  }
  out << "</g>\n";
}

// Event markers, numbered as in the list. A label that would cover one
// already written moves down until it is clear (an enemy may change its
// state several times on one spot).
void write_events(const TraceRecording& recording, double u, std::ostream& out) {
  // A marker's number is its index in recording.events plus one. The legend counts the same way,
  // so the two agree even when the legend's list is cut short.
  out << "<g id=\"events\">\n";
  struct LabelBox {
    double x0, y0, x1, y1;
  };
  std::vector<LabelBox> labels;
  labels.reserve(recording.events.size());
  const double label_height = 0.55 * u;
  for (std::size_t i = 0; i < recording.events.size(); ++i) {
    const TraceEvent& e = recording.events[i];
    const double r = (outcome(e.kind) ? 0.35 : 0.22) * u;
    const std::string label = std::to_string(i + 1) + ' ' + event_label(e, recording.names);
    const double label_x = e.at.x + r + 0.15 * u;
    double label_y = page_y(e.at) - 0.3 * u;  // the text's baseline
    // An estimate, as no font metrics are at hand. size() counts bytes, so a name with multi-byte
    // characters is taken as wider than it looks, which only leaves more room.
    const double label_width = 0.28 * u * static_cast<double>(label.size());
    // Labels are placed in event order and earlier ones stay put. Boxes that merely touch do not
    // count as covering, so, rounding aside, three equal-sized markers on one spot get baselines
    // at -0.3u, +0.25u and +0.8u from it. After 40 moves, 22u down, the label is kept where it is
    // even if it still covers another; this bounds the work in a crowded spot.
    for (int tries = 0; tries < 40; ++tries) {
      const bool covers = std::any_of(labels.begin(), labels.end(), [&](const LabelBox& b) {
        return label_x < b.x1 && b.x0 < label_x + label_width && label_y - label_height < b.y1 && b.y0 < label_y;
      });
      if (!covers) break;
      label_y += label_height;
    }
    labels.push_back({label_x, label_y - label_height, label_x + label_width, label_y});
    // Page y grows downwards and a label starts 0.3u above its marker, so a single move of 0.55u
    // already puts it below and brings the line.
    if (label_y > page_y(e.at)) {  // moved away: a thin line leads back to its marker
      out << "<line class=\"leader\" x1=\"" << Num{e.at.x} << "\" y1=\"" << Num{page_y(e.at)} << "\" x2=\""
          << Num{label_x} << "\" y2=\"" << Num{label_y - 0.15 * u} << "\" stroke=\"#999999\" stroke-width=\""
          << Num{0.03 * u} << "\"/>\n";
    }
    out << "<circle class=\"event " << event_class(e.kind) << "\" cx=\"" << Num{e.at.x} << "\" cy=\""
        << Num{page_y(e.at)} << "\" r=\"" << Num{r} << "\" fill=\"" << event_colour(e.kind)
        << "\" stroke=\"#ffffff\" stroke-width=\"" << Num{0.04 * u} << "\"/>\n";
    // paint-order puts the white outline beneath the letters, which keeps the label readable over
    // walls and paths without thinning the glyphs.
    out << "<text class=\"event-label\" x=\"" << Num{label_x} << "\" y=\"" << Num{label_y} << "\" font-size=\""
        << Num{0.45 * u} << "\" fill=\"" << event_colour(e.kind) << "\" stroke=\"#ffffff\" stroke-width=\""
        << Num{0.12 * u} << "\" paint-order=\"stroke\">" << xml_escape(label) << "</text>\n";
  }
  out << "</g>\n";
}

// The legend's column, written line by line downwards.
class LegendColumn {
 public:
  // Starts half a unit to the right of the plan's margin and half a unit below the title band.
  LegendColumn(const Layout& l, std::ostream& out)
      : out_(out),
        u_(l.u),
        line_(l.line),
        x_(l.left + l.plan_width + 0.5 * l.u),
        y_(l.top + l.title_height + 0.5 * l.u) {}

  // Does not move down; the caller follows with next(). That lets swatch put its label on the same
  // line as its colour box.
  void text(double x, const std::string& text, const char* weight = "normal") {
    out_ << "<text x=\"" << Num{x} << "\" y=\"" << Num{y_ + 0.2 * u_} << "\" font-size=\"" << Num{0.5 * u_}
         << "\" font-weight=\"" << weight << "\">" << xml_escape(text) << "</text>\n";
  }
  void text(const std::string& line, const char* weight = "normal") { text(x_, line, weight); }
  // Unlike text, this also ends the line. The label starts 1.1u in, leaving 0.3u after the 0.8u
  // box.
  void swatch(const char* colour, const std::string& label) {
    out_ << "<rect x=\"" << Num{x_} << "\" y=\"" << Num{y_ - 0.2 * u_} << "\" width=\"" << Num{0.8 * u_}
         << "\" height=\"" << Num{0.4 * u_} << "\" fill=\"" << colour << "\"/>\n";
    text(x_ + 1.1 * u_, label);
    next();
  }
  // Takes fractions too; write_legend uses half a line as a gap before the events.
  void next(double lines = 1.0) { y_ += lines * line_; }

 private:
  std::ostream& out_;
  double u_;
  double line_;
  double x_;
  double y_;
};

// The legend and the list of events, beside the plan.
void write_legend(const TraceRecording& recording, const Layout& l, std::ostream& out) {
  // Rows added or removed here change the height that plan_layout reserves through its fixed line
  // count.
  LegendColumn legend(l, out);
  out << "<g id=\"legend\">\n";
  legend.text("Legend (seen from above, +z up)", "bold");
  legend.next();
  legend.swatch(kFloor, "floor");
  legend.swatch(kWall, "wall");
  legend.swatch(kDoor, "door (dashed: where it came to rest open)");
  legend.swatch(kWaypoint, "enemy waypoints (patrol loop)");
  legend.swatch(kSpawn, "player spawn");
  for (std::size_t a = 0; a < actor_count; ++a) {
    std::string text = std::string(actor_name(static_cast<Actor>(a))) + " path";
    // An actor without points keeps its row, so a missing path reads as inactivity and not as an
    // omission.
    if (recording.paths[a].points.empty()) text += " (not active in this run)";
    legend.swatch(kActorColour[a], text);
  }
  legend.swatch(kSight, "sight ray (enemy sees the player)");
  legend.swatch(kEvent, "event (numbered below)");
  legend.next(0.5);
  legend.text("Events (game time)", "bold");
  legend.next();
  // `listed` was capped in plan_layout, which sized the page for exactly this many rows.
  for (std::size_t i = 0; i < l.listed; ++i) {
    const TraceEvent& e = recording.events[i];
    char when[48];
    std::snprintf(when, sizeof when, "%zu  %.2f s  ", i + 1, e.time);
    legend.text(when + event_label(e, recording.names));
    legend.next();
  }
  // With 55 events, 40 are listed and this line says "... and 15 more on the plan". It cannot
  // appear together with "none" below, which needs an empty list.
  if (recording.events.size() > l.listed) {
    legend.text("... and " + std::to_string(recording.events.size() - l.listed) + " more on the plan");
  }
  if (recording.events.empty()) legend.text("none");
  // Also closes the root element opened in write_heading, so nothing may be written after the
  // legend.
  out << "</g>\n</svg>\n";
}

}  // namespace

// The layout is computed once and shared, so all the parts agree on scale and position. Markers
// come after paths and sight rays so that they stay visible on top of them.
void write_trace_svg(const TraceRecording& recording, const TraceHeading& heading, std::ostream& out) {
  const Layout layout = plan_layout(recording);
  write_heading(recording, heading, layout, out);
  write_plan(recording.plan, layout, out);
  write_paths(recording, layout.u, out);
  write_sightings(recording.events, layout.u, out);
  write_events(recording, layout.u, out);
  write_legend(recording, layout, out);
}

}  // namespace app

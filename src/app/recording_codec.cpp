// The recording file: little-endian binary, written and read here only. Its
// layout is in docs/recording.md; the reader takes nothing on trust, since a
// recording arrives attached to a bug report from anyone.

#include <bit>
#include <cmath>
#include <cstring>
#include <map>
#include <stdexcept>

#include "app/recording.h"

namespace app {

namespace {

using Kind = runtime::InputRecord::Kind;

constexpr char kMagic[4] = {'H', 'R', 'E', 'C'};
constexpr std::size_t kMaxString = 4096;

enum Tag : std::uint8_t { end = 0x00, frames = 0x01, checkpoint = 0x02, input = 0x10 };
// The highest kind decode_recording() accepts. A kind numbered above it is refused on reading, so
// this must move when the enum grows past it.
constexpr std::uint8_t kLastKind = static_cast<std::uint8_t>(Kind::primary_release);

// What an input of each kind carries after its tag.
struct Payload {
  bool name = false;
  bool pointer = false;  // the pointer's id
  bool position = false;
  bool value = false;  // an axis
  bool held = false;
  bool touches = false;
};
// Asked by both write_input() and read_input(), so that the two agree on which fields follow a
// tag. Changing an answer here changes the file format: recordings already written would be read
// out of step.
Payload payload_of(Kind kind) {
  switch (kind) {
    case Kind::frame:
    case Kind::release_all:
    case Kind::escape_release:
    case Kind::primary_release:
      return {};
    case Kind::screen_size:
    case Kind::mouse:
      return {.position = true};
    case Kind::pointer_down:
    case Kind::pointer_move:
    case Kind::pointer_up:
      return {.pointer = true, .position = true};
    case Kind::widget_down:
    case Kind::widget_up:
    case Kind::widget_up_click:
    case Kind::widget_click:
      return {.name = true, .pointer = true, .position = true};
    case Kind::touches:
      return {.touches = true};
    case Kind::axis:
      return {.name = true, .value = true};
    case Kind::button:
      return {.name = true, .held = true};
  }
  return {};
}

// Writing ---------------------------------------------------------------------

class Writer {
 public:
  void byte(std::uint8_t b) { out_.push_back(static_cast<char>(b)); }
  // Seven bits a byte, lowest first, with the top bit set on each byte but the last. 300 becomes
  // ac 02: its low seven bits are 2c, marked with 80, and what is left is 2.
  void varint(std::uint64_t v) {
    while (v >= 0x80) {
      byte(static_cast<std::uint8_t>(v | 0x80));
      v >>= 7;
    }
    byte(static_cast<std::uint8_t>(v));
  }
  // Zigzag form: the sign moves to the lowest bit, so that small negative numbers stay short. 0,
  // -1, 1, -2 become 0, 1, 2, 3; a plain cast of -1 would take ten bytes.
  void signed_varint(std::int64_t v) {
    varint((static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63));
  }
  // Least significant byte first whatever the machine's own order: 0x01020304 in 4 bytes is 04 03
  // 02 01.
  void fixed(std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) byte(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void f32(float v) { fixed(std::bit_cast<std::uint32_t>(v), 4); }
  void f64(double v) { fixed(std::bit_cast<std::uint64_t>(v), 8); }
  void string(std::string_view s) {
    varint(s.size());
    out_.append(s);
  }
  /// A name by its number in the file's table, given in full where it first appears.
  void name(const std::string& s) {
    // try_emplace offers the table's size as the number for a new name and leaves a known one
    // alone. With an empty table the first use of a name writes 0 and its text, the second only 0.
    // The reader knows a new name by its number being equal to the size of its own table, so both
    // tables must grow in the same order.
    auto [it, added] = names_.try_emplace(s, names_.size());
    varint(it->second);
    if (added) string(s);
  }
  /// A component's name and, where the name first appears as one, its fields.
  void component(const std::string& name, const std::vector<std::string>& fields) {
    // The field names are part of the key, separated by NUL bytes, so one component name with two
    // different field lists gets two entries.
    std::string key = name;
    for (const auto& f : fields) key += '\0' + f;
    auto [it, added] = components_.try_emplace(key, names_.size());
    if (!added) {
      varint(it->second);
      return;
    }
    // A fresh entry of the name table, so that the fields belong to it alone.
    varint(names_.size());
    string(name);
    // Must come before the fields: it uses up the entry's number, so the first new field name gets
    // the next one, as it does in the reader. With 5 entries in the table the component is number
    // 5 and its first new field 6.
    names_.emplace("\x01" + key, names_.size());  // holds the entry's number; never matched by a name
    varint(fields.size());
    for (const auto& f : fields) this->name(f);
  }
  std::string take() { return std::move(out_); }

 private:
  std::string out_;
  std::map<std::string, std::uint64_t> names_;
  std::map<std::string, std::uint64_t> components_;
};

void write_input(Writer& w, const RecordedInput& in) {
  w.byte(static_cast<std::uint8_t>(Tag::input + static_cast<std::uint8_t>(in.kind)));
  const Payload p = payload_of(in.kind);
  // read_input() takes the fields in this same order; only the kind tells which are present, as
  // nothing else in the file marks them.
  if (p.name) w.name(in.name);
  if (p.pointer) w.signed_varint(in.pointer_id);
  if (p.position) {
    w.f32(in.position.x);
    w.f32(in.position.y);
  }
  if (p.value) w.f32(in.value);
  if (p.held) w.byte(in.held ? 1 : 0);
  if (p.touches) {
    w.varint(in.touches.size());
    for (const auto& t : in.touches) {
      w.signed_varint(t.pointer_id);
      w.f32(t.position.x);
      w.f32(t.position.y);
    }
  }
}

void write_checkpoint(Writer& w, const Checkpoint& c) {
  w.byte(Tag::checkpoint);
  w.varint(c.frame);
  w.fixed(c.state, 8);
  w.varint(c.appeared.size());
  for (const auto& a : c.appeared) {
    w.name(a.object);
    w.component(a.component, a.fields);
    // No count goes before the hashes: the reader takes one for each field name, so `hashes` must
    // be as long as `fields`.
    for (const std::uint32_t h : a.hashes) w.fixed(h, 4);
  }
  w.varint(c.changed.size());
  std::uint64_t next = 0;  // slots ascend: each is written as its distance from the one after the last
  for (const auto& ch : c.changed) {
    // Slots 3, 4 and 9 are written as 3, 0 and 4. The list must be ascending without repeats: a
    // slot below `next` would wrap round to a huge distance.
    w.varint(ch.slot - next);
    next = std::uint64_t{ch.slot} + 1;
    w.varint(ch.fields.size());
    for (const auto& f : ch.fields) {
      w.varint(f.field);
      w.fixed(f.hash, 4);
    }
  }
  w.varint(c.gone.size());
  for (const std::uint32_t g : c.gone) w.varint(g);
}

// Reading ---------------------------------------------------------------------

struct Refused {
  std::size_t at;
  std::string what;
};

// A read moves at_ forward and throws Refused when the bytes run out or a value breaks its rule,
// so callers need no checks for failure between reads. at_ never passes the end, which keeps
// in_.size() - at_ from wrapping.
class Reader {
 public:
  explicit Reader(std::string_view in) : in_(in) {}
  [[noreturn]] void fail(const std::string& what) const { throw Refused{at_, what}; }
  /// Fails naming the byte where the value that is wrong began.
  [[noreturn]] static void fail_at(std::size_t at, const std::string& what) { throw Refused{at, what}; }
  std::size_t at() const { return at_; }
  bool done() const { return at_ == in_.size(); }
  std::uint8_t byte(const char* what) {
    if (at_ >= in_.size()) fail(std::string("the file ends inside ") + what);
    return static_cast<std::uint8_t>(in_[at_++]);
  }
  std::uint64_t varint(const char* what) {
    std::uint64_t v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      const std::uint8_t b = byte(what);
      // Nine bytes hold 63 bits, so the tenth has room for one: there a value above 1, which
      // includes a set continuation bit, is refused rather than losing bits.
      if (shift == 63 && b > 1) fail(std::string(what) + " is too large a number");
      v |= std::uint64_t{b & 0x7fu} << shift;
      if ((b & 0x80) == 0) return v;
    }
    fail(std::string(what) + " is too large a number");
  }
  // `limit` itself is allowed. When the value is over it, at_ goes back to the start, so that the
  // problem names the value's first byte and not the one after it.
  std::uint64_t bounded(const char* what, std::uint64_t limit) {
    const std::size_t start = at_;
    const std::uint64_t v = varint(what);
    if (v > limit) {
      at_ = start;
      fail(std::string(what) + " is " + std::to_string(v) + ", more than " + std::to_string(limit));
    }
    return v;
  }
  /// A count of items of at least `item_bytes` each: never more than the rest of the file holds.
  std::size_t count(const char* what, std::size_t item_bytes) {
    // Keeps a short file from claiming a huge list, which could be allocated before its items were
    // found missing. With 10 bytes left and items of 3, a count of 4 is refused.
    return static_cast<std::size_t>(bounded(what, (in_.size() - at_) / item_bytes));
  }
  std::int64_t signed_varint(const char* what) {
    const std::uint64_t v = varint(what);
    // Undoes the zigzag: the low bit gives a mask of all zeros or all ones. 3 is 1 with the bit
    // set, and 1 ^ -1 is -2.
    return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1);
  }
  int small_int(const char* what) {
    const std::size_t start = at_;
    const std::int64_t v = signed_varint(what);
    if (v < INT32_MIN || v > INT32_MAX) {
      at_ = start;
      fail(std::string(what) + " is out of range");
    }
    return static_cast<int>(v);
  }
  std::uint64_t fixed(int bytes, const char* what) {
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= std::uint64_t{byte(what)} << (8 * i);
    return v;
  }
  float f32(const char* what) {
    const std::size_t start = at_;
    const float v = std::bit_cast<float>(static_cast<std::uint32_t>(fixed(4, what)));
    // Refused here so that callers may use plain comparisons: NaN would slip through the axis test
    // in read_input(), as both of its comparisons are false for it.
    if (!std::isfinite(v)) {
      at_ = start;
      fail(std::string(what) + " is not a finite number");
    }
    return v;
  }
  double f64(const char* what) {
    const std::size_t start = at_;
    const double v = std::bit_cast<double>(fixed(8, what));
    if (!std::isfinite(v)) {
      at_ = start;
      fail(std::string(what) + " is not a finite number");
    }
    return v;
  }
  std::string string(const char* what) {
    const std::size_t n = static_cast<std::size_t>(bounded(what, kMaxString));
    if (in_.size() - at_ < n) fail(std::string("the file ends inside ") + what);
    std::string s(in_.substr(at_, n));
    at_ += n;
    return s;
  }
  /// A name by its number in the table, or given in full where it is new.
  std::uint64_t name_id(const char* what) {
    // One past the last number is allowed and means a new entry; anything above it has no name and
    // is refused.
    const std::uint64_t id = bounded(what, names_.size());
    if (id == names_.size()) names_.push_back(string(what));
    return id;
  }
  std::string name(const char* what) { return names_[name_id(what)]; }
  // The reference holds only until a new name is added, which may move the table, so copy the name
  // at once.
  const std::string& name_at(std::uint64_t id) const { return names_[id]; }

  // The fields each component name carries, by the name's number.
  std::map<std::uint64_t, std::vector<std::string>> fields_of;

 private:
  std::string_view in_;
  std::size_t at_ = 0;
  std::vector<std::string> names_;
};

RecordingStart read_start(Reader& r) {
  RecordingStart s;
  s.seed = r.fixed(8, "the seed");
  const std::size_t frame_time_at = r.at();
  s.frame_time = r.f64("the frame time");
  if (!(s.frame_time > 0 && s.frame_time <= 1e6))
    Reader::fail_at(frame_time_at, "the frame time is not between 0 and 1e6 seconds");
  s.content_hash = r.fixed(8, "the content's hash");
  const std::size_t interval_at = r.at();
  s.hash_interval = static_cast<std::uint32_t>(r.bounded("the checkpoint interval", 1'000'000));
  if (s.hash_interval == 0) Reader::fail_at(interval_at, "the checkpoint interval is 0");
  s.scene = r.string("the first scene's name");
  // Three bytes is the least a preference takes: a key length, a type and a one-byte value.
  const std::size_t n = r.count("the number of preferences", 3);
  for (std::size_t i = 0; i < n; ++i) {
    RecordedPreference p;
    p.key = r.string("a preference's key");
    const std::size_t type_at = r.at();
    switch (r.byte("a preference's type")) {
      case 0:
        p.value = r.small_int("an int preference");
        break;
      case 1:
        p.value = r.f32("a float preference");
        break;
      case 2:
        p.value = r.string("a string preference");
        break;
      default:
        Reader::fail_at(type_at, "a preference's type is not 0 (int), 1 (float) or 2 (string)");
    }
    s.preferences.push_back(std::move(p));
  }
  return s;
}

RecordedInput read_input(Reader& r, Kind kind) {
  RecordedInput in;
  in.kind = kind;
  const Payload p = payload_of(kind);
  if (p.name) in.name = r.name("a name");
  if (p.pointer) in.pointer_id = r.small_int("a pointer's id");
  if (p.position) {
    in.position.x = r.f32("a position");
    in.position.y = r.f32("a position");
  }
  if (p.value) {
    const std::size_t value_at = r.at();
    in.value = r.f32("an axis's value");
    if (in.value < -1 || in.value > 1) Reader::fail_at(value_at, "an axis's value is outside -1 to 1");
  }
  if (p.held) {
    const std::size_t state_at = r.at();
    const std::uint8_t b = r.byte("a button's state");
    if (b > 1) Reader::fail_at(state_at, "a button's state is neither 0 nor 1");
    in.held = b == 1;
  }
  if (p.touches) {
    const std::size_t n = r.count("the number of touches", 9);
    for (std::size_t i = 0; i < n; ++i) {
      platform::Touch t;
      t.pointer_id = r.small_int("a touch's id");
      t.position.x = r.f32("a touch's position");
      t.position.y = r.f32("a touch's position");
      in.touches.push_back(t);
    }
  }
  return in;
}

// The slots the checkpoints so far have made: how many fields each has, and
// whether it is still there, so that a change or a removal names a real one.
struct Slots {
  // Both lists are indexed by slot number and only grow. A slot that goes keeps its place with
  // `live` false, so later slots do not take its number.
  std::vector<std::uint32_t> field_counts;
  std::vector<bool> live;
};

// New slots come first, then changes, then removals, and `slots` is updated along the way. A slot
// may thus be changed in the checkpoint where it appears or goes, but not in one after it has
// gone.
Checkpoint read_checkpoint(Reader& r, Slots& slots, std::uint64_t frame_count) {
  Checkpoint c;
  const std::size_t frame_at = r.at();
  c.frame = r.varint("a checkpoint's frame");
  // `frame_count` is the sum of the frame entries so far: after entries of 10 and 5 frames only 15
  // is accepted.
  if (c.frame != frame_count) Reader::fail_at(frame_at, "a checkpoint's frame is not the number of frames before it");
  c.state = r.fixed(8, "a checkpoint's hash");
  const std::size_t appeared = r.count("the number of new slots", 3);
  for (std::size_t i = 0; i < appeared; ++i) {
    Checkpoint::Appeared a;
    a.object = r.name("an object's path");
    const std::uint64_t id = r.name_id("a component's name");
    a.component = r.name_at(id);
    auto known = r.fields_of.find(id);
    // The field list follows only the first use of a component's number; later slots of it take
    // the list from fields_of.
    if (known == r.fields_of.end()) {
      std::vector<std::string> fields(r.count("the number of a component's fields", 1));
      for (auto& f : fields) f = r.name("a field's name");
      known = r.fields_of.emplace(id, std::move(fields)).first;
    }
    a.fields = known->second;
    for (std::size_t f = 0; f < a.fields.size(); ++f)
      a.hashes.push_back(static_cast<std::uint32_t>(r.fixed(4, "a field's hash")));
    if (slots.live.size() >= UINT32_MAX) r.fail("too many slots");
    slots.field_counts.push_back(static_cast<std::uint32_t>(a.fields.size()));
    slots.live.push_back(true);
    c.appeared.push_back(std::move(a));
  }
  const std::size_t changed = r.count("the number of changed slots", 2);
  std::uint64_t next = 0;
  for (std::size_t i = 0; i < changed; ++i) {
    Checkpoint::Changed ch;
    const std::size_t slot_at = r.at();
    const std::uint64_t slot = next + r.varint("a changed slot");
    // `slot < next` catches an addition that wrapped; the other tests keep the index inside the
    // table and the slot live.
    if (slot < next || slot >= slots.live.size() || !slots.live[slot])
      Reader::fail_at(slot_at, "a changed slot is not one in the table");
    ch.slot = static_cast<std::uint32_t>(slot);
    next = slot + 1;
    const std::size_t count_at = r.at();
    const std::size_t n = r.count("the number of changed fields", 5);
    if (n == 0) Reader::fail_at(count_at, "a changed slot changes no field");
    for (std::size_t f = 0; f < n; ++f) {
      Checkpoint::FieldHash fh;
      const std::size_t field_at = r.at();
      fh.field = static_cast<std::uint32_t>(r.bounded("a changed field", slots.field_counts[slot]));
      // bounded() lets the limit itself through, so an index equal to the count needs this test: a
      // slot of 3 fields has 0 to 2.
      if (fh.field == slots.field_counts[slot]) Reader::fail_at(field_at, "a changed field is not one of its slot's");
      fh.hash = static_cast<std::uint32_t>(r.fixed(4, "a field's hash"));
      ch.fields.push_back(fh);
    }
    c.changed.push_back(std::move(ch));
  }
  const std::size_t gone = r.count("the number of slots gone", 1);
  for (std::size_t i = 0; i < gone; ++i) {
    const std::size_t slot_at = r.at();
    const std::uint64_t slot = r.varint("a slot gone");
    if (slot >= slots.live.size() || !slots.live[slot]) Reader::fail_at(slot_at, "a slot gone is not one in the table");
    // Marked at once, so that a second mention in the same list is refused.
    slots.live[slot] = false;
    c.gone.push_back(static_cast<std::uint32_t>(slot));
  }
  return c;
}

}  // namespace

bool RecordedInput::operator==(const RecordedInput& o) const {
  if (kind != o.kind || pointer_id != o.pointer_id || position != o.position || value != o.value || held != o.held ||
      name != o.name || touches.size() != o.touches.size())
    return false;
  for (std::size_t i = 0; i < touches.size(); ++i) {
    if (touches[i].pointer_id != o.touches[i].pointer_id || touches[i].position != o.touches[i].position) return false;
  }
  return true;
}

// Writes the mark, the version, the start, the entries in their order and an end mark.
// decode_recording() reads the same sequence, so a change of layout on one side needs the other
// changed too and a new recording_version.
std::string encode_recording(const Recording& recording) {
  Writer w;
  for (const char c : kMagic) w.byte(static_cast<std::uint8_t>(c));
  w.varint(recording_version);
  const RecordingStart& s = recording.start;
  w.fixed(s.seed, 8);
  w.f64(s.frame_time);
  w.fixed(s.content_hash, 8);
  w.varint(s.hash_interval);
  w.string(s.scene);
  w.varint(s.preferences.size());
  for (const auto& p : s.preferences) {
    w.string(p.key);
    // The type byte is the variant's index, so the order int, float, string in RecordedPreference
    // is part of the format; read_start() expects 0, 1 and 2 for them.
    w.byte(static_cast<std::uint8_t>(p.value.index()));
    if (const int* i = std::get_if<int>(&p.value)) w.signed_varint(*i);
    if (const float* f = std::get_if<float>(&p.value)) w.f32(*f);
    if (const std::string* t = std::get_if<std::string>(&p.value)) w.string(*t);
  }
  for (const auto& entry : recording.entries) {
    if (const auto* in = std::get_if<RecordedInput>(&entry)) write_input(w, *in);
    if (const auto* f = std::get_if<RecordedFrames>(&entry)) {
      w.byte(Tag::frames);
      w.varint(f->count);
      w.f64(f->frame_time);
    }
    if (const auto* c = std::get_if<Checkpoint>(&entry)) write_checkpoint(w, *c);
  }
  w.byte(Tag::end);
  return w.take();
}

// Yields a recording or a problem, not both: `read.recording` is set only after the whole file has
// passed, and a Refused thrown on the way becomes the problem's text.
RecordingRead decode_recording(std::string_view bytes) {
  RecordingRead read;
  Reader r(bytes);
  try {
    for (const char c : kMagic) {
      if (r.done() || r.byte("the file's mark") != static_cast<std::uint8_t>(c)) {
        Reader::fail_at(0, "not a recording (it does not begin with \"HREC\")");
      }
    }
    const std::size_t version_at = r.at();
    const std::uint64_t version = r.varint("the version");
    if (version != recording_version) {
      Reader::fail_at(version_at, "a recording of version " + std::to_string(version) + "; this build reads version " +
                                      std::to_string(recording_version));
    }
    Recording recording;
    recording.start = read_start(r);
    Slots slots;
    std::uint64_t frame_count = 0;
    for (;;) {
      const std::size_t tag_at = r.at();
      const std::uint8_t tag = r.byte("an entry (a recording ends with its end mark)");
      if (tag == Tag::end) break;
      if (tag == Tag::frames) {
        RecordedFrames f;
        const std::size_t count_at = r.at();
        f.count = r.bounded("a number of frames", 1ull << 40);
        if (f.count == 0) Reader::fail_at(count_at, "an entry of 0 frames");
        const std::size_t time_at = r.at();
        f.frame_time = r.f64("a frame time");
        if (!(f.frame_time > 0 && f.frame_time <= 1e6))
          Reader::fail_at(time_at, "a frame time is not between 0 and 1e6 seconds");
        frame_count += f.count;
        recording.entries.emplace_back(f);
      } else if (tag == Tag::checkpoint) {
        recording.entries.emplace_back(read_checkpoint(r, slots, frame_count));
      } else if (tag > Tag::input && tag <= Tag::input + kLastKind) {
        // The tag less 0x10 is the kind again. The test above leaves out 0x10 itself, so kind
        // number 0 is refused as unknown.
        recording.entries.emplace_back(read_input(r, static_cast<Kind>(tag - Tag::input)));
      } else {
        throw Refused{tag_at, "an entry of unknown kind " + std::to_string(tag)};
      }
    }
    if (!r.done()) r.fail("bytes after the end mark");
    read.recording = std::move(recording);
  } catch (const Refused& refused) {
    read.problem = "byte " + std::to_string(refused.at) + ": " + refused.what;
  }
  return read;
}

}  // namespace app

/*
 * Prints the classes of the platform registry as plain text or Markdown. print_classes chooses
 * what to show, the whole registry or one named class, and passes each class to print_text or
 * print_markdown. Both get their rows from field_rows, which creates a throwaway component per
 * class to read its defaults. The registry must be filled before the call: while it is empty, a
 * full listing has no entries and a name is reported as unknown.
 */
#include "app/classes.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>
#include <vector>

#include "app/printable.h"
#include "platform/component.h"
#include "platform/registry.h"

namespace app {

namespace {

// Argument kinds in the words of the field kinds, so both read alike.
const char* arg_word(platform::ArgKind kind) {
  // With no default case, a compiler that warns about switches can point out a kind added to
  // ArgKind but not here; until it is added, it prints as "?".
  switch (kind) {
    case platform::ArgKind::none:
      return "";
    case platform::ArgKind::boolean:
      return "bool";
    case platform::ArgKind::integer:
      return "int";
    case platform::ArgKind::number:
      return "float";
    case platform::ArgKind::text:
      return "string";
    case platform::ArgKind::object:
      return "object path";
  }
  return "?";
}

// One field as finished text, so that print_text can measure all rows before it prints the first.
struct FieldRow {
  std::string name;
  std::string kind;
  std::string default_value;  // as a scene file would write it
};

// Defaults are read from a fresh, unattached component: what a scene gets by
// leaving the field out. A static field shows its value at start-up.
std::vector<FieldRow> field_rows(const platform::ClassInfo& info) {
  const std::unique_ptr<platform::Component> fresh = info.create();
  std::vector<FieldRow> rows;
  for (const auto& f : info.fields()) {
    // The suffixes add up in a fixed order: a static, read-only float reads "float, static,
    // read-only".
    std::string kind = f.type;
    if (f.is_static) kind += ", static";
    if (f.read_only) kind += ", read-only";
    // dump() writes compact JSON: a string default keeps its quotes, so an empty one shows as "",
    // and a line break inside it is escaped and cannot split the row.
    rows.push_back({f.name, std::move(kind), f.write(*fresh).dump()});
  }
  return rows;
}

std::string signature(const platform::OperationInfo& op) { return op.name + "(" + arg_word(op.arg) + ")"; }

void print_text(std::ostream& out, const platform::ClassInfo& info) {
  out << info.name() << "  (registered in " << info.registered_in() << ")\n";
  if (!info.summary().empty()) out << "  " << info.summary() << '\n';
  const auto rows = field_rows(info);
  // The first pass finds the widest name and kind, the second pads to them plus two spaces. With
  // names of 5 and 9 characters, the shorter gets 9 - 5 + 2 = 6 spaces. The unsigned subtraction
  // cannot wrap, since each width is the maximum over these same rows.
  std::size_t name_width = 0;
  std::size_t kind_width = 0;
  for (const auto& r : rows) {
    name_width = std::max(name_width, r.name.size());
    kind_width = std::max(kind_width, r.kind.size());
  }
  for (const auto& r : rows) {
    out << "  field " << r.name << std::string(name_width - r.name.size() + 2, ' ') << r.kind
        << std::string(kind_width - r.kind.size() + 2, ' ') << "default " << r.default_value << '\n';
  }
  for (const auto& op : info.operations()) out << "  operation " << signature(op) << '\n';
  if (rows.empty() && info.operations().empty()) out << "  (no fields or operations)\n";
}

// A table cell: a '|' inside would end it.
std::string cell(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '|') out += '\\';
    out += c;
  }
  return out;
}

void print_markdown(std::ostream& out, const platform::ClassInfo& info) {
  out << "## " << info.name() << "\n\n";
  if (!info.summary().empty()) out << info.summary() << "\n\n";
  out << "Registered in `" << info.registered_in() << "`.\n";
  const auto rows = field_rows(info);
  if (!rows.empty()) {
    // The leading line break leaves a blank line after the paragraph above; without it Markdown
    // may read the table as more of that paragraph.
    out << "\n| field | kind | default |\n| --- | --- | --- |\n";
    for (const auto& r : rows) out << "| `" << r.name << "` | " << r.kind << " | `" << cell(r.default_value) << "` |\n";
  }
  if (!info.operations().empty()) {
    out << "\nOperations:";
    const char* separator = " ";
    for (const auto& op : info.operations()) {
      out << separator << '`' << signature(op) << '`';
      separator = ", ";
    }
    out << ".\n";
  }
  if (rows.empty() && info.operations().empty()) out << "\nNo fields or operations.\n";
}

// The index: each class with what it is, so that a name met in a scene file
// ("moveto1", "soryTeller") is one lookup away.
void print_markdown_index(std::ostream& out, const std::vector<const platform::ClassInfo*>& shown) {
  out << "\n| class | what it is | folder |\n| --- | --- | --- |\n";
  for (const auto* info : shown) {
    // Must match the anchor a Markdown renderer derives from the "## name" heading of
    // print_markdown, which is lower case on GitHub; change the two together.
    std::string anchor = info->name();
    std::transform(anchor.begin(), anchor.end(), anchor.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The cast to unsigned char keeps tolower defined for negative char values.
    const std::string& file = info->registered_in();
    // Keeps the trailing slash: "enemy/A.cpp" gives "enemy/". Without a slash, npos + 1 wraps to 0
    // and the folder is empty.
    const std::string folder = file.substr(0, file.rfind('/') + 1);
    out << "| [`" << info->name() << "`](#" << anchor << ") | " << cell(info->summary()) << " | `" << cell(folder)
        << "` |\n";
  }
}

}  // namespace

bool print_classes(std::ostream& out, std::ostream& err, const std::string& name, ClassListFormat format) {
  std::vector<const platform::ClassInfo*> shown;
  if (name.empty()) {
    shown = platform::registry().classes();
  } else if (const platform::ClassInfo* info = platform::registry().find(name)) {
    shown.push_back(info);
  } else {
    // Nothing has been written to `out` yet, so a failed lookup leaves it empty; the caller turns
    // false into exit code 2.
    err << "haunted: unknown class " << in_quotes(name) << printable(platform::registry().suggest_class(name)) << '\n';
    return false;
  }
  // front() exists here: a name that is not empty has either found its class or returned above.
  if (format == ClassListFormat::markdown && !name.empty()) {
    print_markdown(out, *shown.front());  // the class's section alone, to paste or compare
  } else if (format == ClassListFormat::markdown) {
    out << "# Registered classes\n\n"
           "Every class a scene file can name, with its fields (the keys of `\"fields\"`; a field left out keeps\n"
           "its default) and the operations that bindings and scenario `call` steps can call. An operation's\n"
           "argument kind is in parentheses. Generated by `haunted classes --markdown`: run `make classes-doc`\n"
           "after adding or changing a class (a test fails while this file is out of date). A read-only field is\n"
           "state the component keeps itself: scenarios read it (`expect field`), scene files cannot set it.\n";
    print_markdown_index(out, shown);
    for (const auto* info : shown) {
      out << '\n';
      print_markdown(out, *info);
    }
  } else {
    if (name.empty()) {
      out << "Registered classes (" << shown.size()
          << "): what each is, its fields (kind, default) and operations (argument kind); `haunted classes NAME` "
             "shows one\n\n";
    }
    // Empty before the first class, then a line break, which leaves one blank line between classes
    // because print_text ends its own last line.
    const char* separator = "";
    for (const auto* info : shown) {
      out << separator;
      print_text(out, *info);
      separator = "\n";
    }
  }
  return true;
}

}  // namespace app

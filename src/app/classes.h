#pragma once
// `haunted classes`: every registered class with its fields (kind, default)
// and operations (argument kind), for people writing scenes and scenarios.
// The Markdown form is docs/classes.md (`make classes-doc` writes it).

#include <iosfwd>
#include <string>

namespace app {

enum class ClassListFormat { text, markdown };

/// Prints every registered class, or only `name` when it is not empty (in
/// Markdown, the class's section of docs/classes.md without the document's
/// heading). Returns false, printing why to `err`, when no class is called `name`.
bool print_classes(std::ostream& out, std::ostream& err, const std::string& name, ClassListFormat format);

}  // namespace app

// Restores arbitrary text against a table made from the placeholders the
// text itself holds (every other one known, in the anonymizer's form and as
// the key of a rewritten or bare form), and checks what every
// restore must keep: spans inside the text, in order, one per replacement,
// and the text outside the spans copied unchanged. The scan of rewritten
// and bare forms must find them in order, without overlap, each with a key in the
// anonymizer's form that reads back as itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "deanonymization/placeholder_scan.hpp"
#include "deanonymization/text_restore.hpp"
#include "deanonymization/written_placeholder.hpp"

using namespace veskor::backend::deanonymization;

namespace {

void check(std::string_view text, const TextRestore& r) {
  if (static_cast<std::size_t>(r.replacements_made) != r.spans.size()) std::abort();
  std::string rebuilt;
  std::size_t copied = 0;
  for (const RestoredSpan& span : r.spans) {
    if (span.begin < copied || span.end <= span.begin || span.end > text.size() || !span.original) std::abort();
    rebuilt.append(text.substr(copied, span.begin - copied));
    rebuilt.append(*span.original);
    copied = span.end;
  }
  rebuilt.append(text.substr(copied));
  if (rebuilt != r.restored_text) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  RestoreTable table;
  int n = 0;
  for_each_placeholder(text, [&](std::size_t begin, std::size_t end) {
    if (n++ % 2 == 0) table.add(std::string(text.substr(begin, end - begin)), "orig" + std::to_string(n));
  });
  std::size_t last_end = 0;
  for_each_written_placeholder(text, [&](const WrittenPlaceholder& written) {
    if (written.begin < last_end || written.end <= written.begin || written.end > text.size()) std::abort();
    last_end = written.end;
    const auto again = written_placeholder_at(written.key, 0);
    if (!again || again->end != written.key.size() || again->key != written.key) std::abort();
    if (placeholder_end_at(written.key, 0) != written.key.size()) std::abort();
    if (n++ % 3 == 0) table.add(written.key, "key" + std::to_string(n));
  });
  check(text, restore_text(text, table));
  const TextRestore none = restore_text(text, RestoreTable());
  if (none.restored_text != text || none.replacements_made != 0) std::abort();
  return 0;
}

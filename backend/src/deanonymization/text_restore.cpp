#include "deanonymization/text_restore.hpp"

#include <algorithm>
#include <optional>
#include <unordered_set>

#include "deanonymization/placeholder_scan.hpp"

namespace veskor::backend::deanonymization {
namespace {

class Restorer {
 public:
  Restorer(std::string_view text, const RestoreTable& table) : text_(text), table_(table) {
    out_.restored_text.reserve(text.size() + text.size() / 4);
  }

  void known(std::size_t begin, std::size_t end, const std::string& original) {
    out_.restored_text.append(text_.data() + copied_, begin - copied_);
    out_.restored_text.append(original);
    out_.spans.push_back({begin, end, &original});
    out_.placeholder_spans.push_back({begin, end});
    ++out_.replacements_made;
    copied_ = end;
  }

  // A written placeholder: replaced when it names one entry; otherwise
  // reported when it is shaped like one of the table's placeholders.
  void written(const WrittenPlaceholder& written) {
    const std::string_view as_written = text_.substr(written.begin, written.end - written.begin);
    // A bare form is looked up as the placeholder it spells.
    const std::string spelled = written.bracketed ? std::string() : "[" + std::string(as_written) + "]";
    const RestoreTable::Named named = table_.named_by(written, written.bracketed ? as_written : spelled);
    if (named.original) return known(written.begin, written.end, *named.original);
    // The brackets themselves show a placeholder, so a bracketed form with
    // the underscore before its number counts; a bare one ("HTTP_2") only
    // with a label the table uses.
    const bool shaped =
        named.ambiguous || table_.has_label(written.label()) || (written.bracketed && written.underscored);
    if (!shaped) return;
    out_.placeholder_spans.push_back({written.begin, written.end});
    if (unmatched_seen_.emplace(as_written).second) out_.unmatched_placeholders.emplace_back(as_written);
  }

  TextRestore finish() {
    out_.restored_text.append(text_.data() + copied_, text_.size() - copied_);
    return std::move(out_);
  }

 private:
  std::string_view text_;
  const RestoreTable& table_;
  TextRestore out_;
  std::size_t copied_ = 0;
  std::unordered_set<std::string_view> unmatched_seen_;
};

}  // namespace

RestoreTable::RestoreTable(const anonymization::ProjectMapping& mapping) {
  originals_.reserve(mapping.entries.size());
  placeholders_by_key_.reserve(mapping.entries.size());
  for (const auto& entry : mapping.entries) add(entry.placeholder, entry.original_text);
}

namespace {

// Label and number of a placeholder written exactly as the anonymizer writes
// it ("[" + label + "_" + number without leading zeros + "]"), or nothing.
// The label's characters are not checked: only placeholders checked when
// they were indexed are ever found by it.
struct LabelNumber {
  std::string_view label;
  std::size_t number = 0;
};
constexpr std::size_t kMaxNumberDigits = 9;

std::optional<LabelNumber> label_number_of(std::string_view placeholder) {
  if (placeholder.size() < 5 || placeholder.front() != '[' || placeholder.back() != ']') return std::nullopt;
  const std::size_t last = placeholder.rfind('_', placeholder.size() - 2);
  if (last == std::string_view::npos || last < 2) return std::nullopt;
  const std::string_view digits = placeholder.substr(last + 1, placeholder.size() - last - 2);
  if (digits.empty() || digits.size() > kMaxNumberDigits || digits[0] == '0') return std::nullopt;
  LabelNumber out{placeholder.substr(1, last - 1), 0};
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    out.number = out.number * 10 + static_cast<std::size_t>(c - '0');
  }
  return out;
}

}  // namespace

const std::string* RestoreTable::find(std::string_view placeholder) const {
  if (const std::string* original = find_numbered(placeholder)) return original;
  const auto found = originals_.find(placeholder);
  return found == originals_.end() ? nullptr : &found->second;
}

const std::string* RestoreTable::find_numbered(std::string_view placeholder) const {
  const auto parts = label_number_of(placeholder);
  if (!parts) return nullptr;
  for (const Numbered& numbered : numbered_) {
    if (numbered.label != parts->label) continue;
    return parts->number < numbered.by_number.size() ? numbered.by_number[parts->number] : nullptr;
  }
  return nullptr;
}

void RestoreTable::index_numbered(std::string_view placeholder, const std::string* original) {
  const auto parts = label_number_of(placeholder);
  if (!parts) return;
  const auto end_at = placeholder_end_at(placeholder, 0);
  if (!end_at || *end_at != placeholder.size()) return;
  auto numbered = std::find_if(numbered_.begin(), numbered_.end(),
                               [&parts](const Numbered& n) { return n.label == parts->label; });
  const std::size_t held = numbered == numbered_.end() ? 0 : numbered->by_number.size();
  if (held <= parts->number) {
    // The anonymizer numbers each label from 1 on, so the index stays about
    // as large as the table; numbers far beyond (a hand-made mapping) stay
    // out rather than widen it.
    if (numbered_slots_ + (parts->number + 1 - held) > 4 * originals_.size() + 1024) return;
    numbered_slots_ += parts->number + 1 - held;
    if (numbered == numbered_.end()) {
      numbered = numbered_.insert(numbered_.end(), Numbered{std::string(parts->label), {}});
    }
    numbered->by_number.resize(parts->number + 1, nullptr);
  }
  numbered->by_number[parts->number] = original;
}

void RestoreTable::add(std::string placeholder, std::string original) {
  if (const auto written = written_placeholder_at(placeholder, 0); written && written->end == placeholder.size()) {
    labels_.emplace(written->label());
    // Two entries sharing a key make it ambiguous, unless they stand for the
    // same value (a label renamed to one that differs only in underscores).
    const auto [held, made] = placeholders_by_key_.try_emplace(written->key, placeholder);
    if (!made && !held->second.empty() && held->second != placeholder) {
      const std::string* other = find(held->second);
      if (!other || *other != original) held->second.clear();
    }
  }
  const auto [entry, made] = originals_.insert_or_assign(std::move(placeholder), std::move(original));
  if (made) index_numbered(entry->first, &entry->second);
}

RestoreTable::Named RestoreTable::named_by(const WrittenPlaceholder& written, std::string_view as_written) const {
  if (const std::string* original = find(as_written)) return {original, false};
  const auto held = placeholders_by_key_.find(written.key);
  if (held == placeholders_by_key_.end()) return {};
  if (held->second.empty()) return {nullptr, true};
  return {find(held->second), false};
}

TextRestore restore_text(std::string_view text, const RestoreTable& table) {
  Restorer restorer(text, table);
  for_each_written_placeholder(text, [&](const WrittenPlaceholder& written) { restorer.written(written); });
  return restorer.finish();
}

}  // namespace veskor::backend::deanonymization

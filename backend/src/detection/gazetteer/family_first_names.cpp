#include "detection/gazetteer/family_first_names.hpp"

#include <array>
#include <initializer_list>
#include <string>
#include <unordered_set>
#include <vector>

#include "detection/gazetteer/name_lists.hpp"
#include "detection/gazetteer/word_hash.hpp"

namespace veskor::backend::detection::gazetteer {

namespace {

using WordSet = std::unordered_set<std::string_view, WordHash>;

const WordSet& vietnamese_family_names() {
  static const WordSet words{"Nguyen", "Nguyễn", "Tran", "Trần", "Le", "Lê", "Pham", "Phạm", "Hoang", "Hoàng",
                             "Huynh", "Huỳnh", "Phan", "Vu", "Vũ", "Vo", "Võ", "Dang", "Đặng", "Bui", "Bùi",
                             "Do", "Đỗ", "Ho", "Hồ", "Ngo", "Ngô", "Duong", "Dương", "Ly", "Lý", "Trinh",
                             "Trịnh", "Dinh", "Đinh", "Truong", "Trương", "Lam", "Lâm", "Mai", "Cao", "Luong",
                             "Lương", "Ha", "Hà", "Ta", "Tạ", "Quach", "Quách", "Doan", "Đoàn", "Vuong", "Vương"};
  return words;
}

// The middle names that mark a Vietnamese name: "Van", "Thi", "Duc".
const WordSet& vietnamese_middle_names() {
  static const WordSet words{"Van", "Văn", "Thi", "Thị", "Duc", "Đức", "Minh", "Ngoc", "Ngọc", "Thanh", "Quoc",
                             "Quốc", "Huu", "Hữu", "Xuan", "Xuân", "Hong", "Hồng", "Thu", "Kim", "Anh", "Gia",
                             "Bao", "Bảo", "Quang", "Cong", "Công", "Manh", "Mạnh", "Trung", "Tuan", "Tuấn",
                             "Hoai", "Hoài", "Dinh", "Đình", "Phuong", "Phương", "Thuy", "Thủy", "Tien", "Tiến"};
  return words;
}

const WordSet& chinese_family_names() {
  static const WordSet words{"Wang", "Li", "Zhang", "Liu", "Chen", "Yang", "Huang", "Zhao", "Wu", "Zhou",
                             "Xu", "Sun", "Zhu", "Hu", "Guo", "Lin", "Gao", "Luo", "Zheng", "Liang",
                             "Xie", "Tang", "Deng", "Feng", "Cao", "Zeng", "Peng", "Xiao", "Cai", "Pan",
                             "Tian", "Dong", "Yuan", "Jiang", "Ye", "Wei", "Su", "Lu", "Ding", "Ren",
                             "Shen", "Yao", "Lü", "Cui", "Zhong", "Tan", "Fan", "Fang", "Shi", "Qian"};
  return words;
}

const WordSet& korean_family_names() {
  static const WordSet words{"Kim", "Lee", "Park", "Choi", "Jung", "Jeong", "Kang", "Cho", "Yoon", "Jang",
                             "Lim", "Han", "Shin", "Oh", "Seo", "Kwon", "Hwang", "Ahn", "Yoo", "Hong"};
  return words;
}

// The most frequent family names of Japan, as romanised without long-vowel marks.
const WordSet& japanese_family_names() {
  static const WordSet words{"Sato",     "Suzuki",   "Takahashi", "Tanaka",   "Watanabe", "Ito",       "Yamamoto",
                             "Nakamura", "Kobayashi", "Kato",     "Yoshida",  "Yamada",   "Sasaki",    "Yamaguchi",
                             "Matsumoto", "Inoue",   "Kimura",    "Hayashi",  "Shimizu",  "Yamazaki",  "Mori",
                             "Ikeda",    "Hashimoto", "Yamashita", "Ishikawa", "Nakajima", "Maeda",    "Fujita",
                             "Ogawa",    "Goto",     "Okada",     "Hasegawa", "Murakami", "Kondo",     "Ishii",
                             "Saito",    "Sakamoto", "Endo",      "Aoki",     "Fujii",    "Nishimura", "Fukuda",
                             "Ota",      "Miura",    "Fujiwara",  "Okamoto",  "Matsuda",  "Nakagawa",  "Takeuchi"};
  return words;
}

// The most frequent family names of Hungary, where the family name comes
// first as well ("Kovács Gábor"); not those that are given names elsewhere
// too ("Simon", "László").
const WordSet& hungarian_family_names() {
  static const WordSet words{"Nagy",   "Kovács", "Tóth",    "Szabó",   "Horváth", "Varga",    "Molnár",  "Németh",
                             "Farkas", "Balogh", "Papp",    "Takács",  "Juhász",  "Lakatos",  "Mészáros", "Oláh",
                             "Rácz",   "Fekete", "Szilágyi", "Török",  "Fehér",   "Gál",      "Szűcs",   "Kocsis",
                             "Pintér", "Fodor",  "Szalai",  "Sipos",   "Gulyás",  "Biró",     "Katona",  "Boros",
                             "Fazekas", "Kelemen", "Orosz", "Somogyi", "Vörös",   "Hegedűs",  "Bodnár",  "Szücs"};
  return words;
}

bool is_lower_ascii(char c) { return c >= 'a' && c <= 'z'; }

// A word of one to three pinyin syllables without tone marks: "Wei",
// "Xiuying", "Jianguo". Syllables are read longest first.
bool is_pinyin_word(std::string_view word) {
  static const std::array<std::string_view, 23> kInitials = {"zh", "ch", "sh", "b", "p", "m", "f", "d", "t", "n", "l", "g",
                                                             "k",  "h",  "j",  "q", "x", "r", "z", "c", "s", "y", "w"};
  static const WordSet kFinals{"a",   "o",   "e",    "i",   "u",   "v",   "ai",  "ei",  "ao",  "ou",  "an",  "en",
                               "ang", "eng", "ong",  "er",  "ia",  "ie",  "iao", "iu",  "ian", "in",  "iang", "ing",
                               "iong", "ua", "uo",   "uai", "ui",  "uan", "un",  "uang", "ue", "ueng", "van", "vn"};
  if (word.size() < 2 || word.size() > 12 || word[0] < 'A' || word[0] > 'Z') return false;
  std::string lower(word);
  lower[0] = static_cast<char>(lower[0] - 'A' + 'a');
  for (const char c : lower) {
    if (!is_lower_ascii(c)) return false;
  }
  // Which prefixes are whole syllables: reachable[i] when lower[0, i) is.
  std::array<bool, 13> reachable{};
  std::array<int, 13> syllables{};
  reachable[0] = true;
  for (std::size_t at = 0; at < lower.size(); ++at) {
    if (!reachable[at]) continue;
    std::size_t after_initial = at;
    for (std::string_view initial : kInitials) {
      if (lower.compare(at, initial.size(), initial) == 0) {
        after_initial = at + initial.size();
        break;
      }
    }
    for (std::size_t end = after_initial + 1; end <= lower.size() && end - after_initial <= 4; ++end) {
      if (!kFinals.contains(std::string_view(lower).substr(after_initial, end - after_initial))) continue;
      if (!reachable[end] || syllables[end] > syllables[at] + 1) syllables[end] = syllables[at] + 1;
      reachable[end] = true;
    }
  }
  return reachable[lower.size()] && syllables[lower.size()] <= 3;
}

// A romanised Japanese word: syllables of a consonant (or a pair such as
// "sh", "ch", "ts", "ky") and a vowel, and "n" before a consonant or at the
// end ("Haruto", "Yui", "Kenta", "Shun").
bool is_romaji_word(std::string_view word) {
  if (word.size() < 2 || word.size() > 12 || word[0] < 'A' || word[0] > 'Z') return false;
  std::string lower(word);
  lower[0] = static_cast<char>(lower[0] - 'A' + 'a');
  auto vowel = [](char c) { return c == 'a' || c == 'i' || c == 'u' || c == 'e' || c == 'o'; };
  static constexpr std::string_view kConsonants = "ksthnmyrwgzdbpjfc";
  std::size_t at = 0;
  while (at < lower.size()) {
    if (vowel(lower[at])) {
      ++at;
      continue;
    }
    if (lower[at] == 'n' && (at + 1 == lower.size() || !vowel(lower[at + 1]))) {
      ++at;
      continue;
    }
    if (kConsonants.find(lower[at]) == std::string_view::npos) return false;
    std::size_t next = at + 1;
    // "sh", "ch", "ts", "ky", "ry": a second letter before the vowel.
    if (next < lower.size() && (lower[next] == 'h' || lower[next] == 'y' || (lower[at] == 't' && lower[next] == 's')))
      ++next;
    if ((lower[at] == 'c' && next != at + 2) || next >= lower.size() || !vowel(lower[next])) return false;
    at = next + 1;
  }
  return true;
}

// "Ji-hoon", "Min-jun", "Seo-yeon": two romanised syllables joined by a hyphen.
bool is_korean_given_name(std::string_view word) {
  const std::size_t dash = word.find('-');
  if (dash == std::string_view::npos || dash < 2 || dash > 5 || word.size() - dash - 1 < 2 ||
      word.size() - dash - 1 > 5 || word[0] < 'A' || word[0] > 'Z') {
    return false;
  }
  for (std::size_t i = 1; i < word.size(); ++i) {
    if (i != dash && !is_lower_ascii(word[i])) return false;
  }
  return true;
}

// "Minseo", "Jiwoo", "Haeun", "Seojun": two romanised Korean syllables
// written as one word, each of a consonant or none, a vowel and a final
// consonant or none ("Ji-woo" is the same name with a hyphen).
bool is_joined_korean_given_name(std::string_view word) {
  static constexpr std::array<std::string_view, 20> kInitials = {"kk", "tt", "pp", "ss", "jj", "ch", "g", "k", "n", "d",
                                                                 "t",  "r",  "l",  "m",  "b",  "p",  "s", "j", "h", ""};
  static constexpr std::array<std::string_view, 23> kVowels = {"yae", "yeo", "wae", "woo", "ae", "ya", "eo", "ye",
                                                               "wa",  "oe",  "yo",  "wo",  "we", "wi", "yu", "eu",
                                                               "ui",  "oo",  "a",   "e",   "o",  "u",  "i"};
  static constexpr std::array<std::string_view, 8> kFinals = {"ng", "k", "n", "t", "l", "m", "p", ""};
  if (word.size() < 4 || word.size() > 10 || word[0] < 'A' || word[0] > 'Z') return false;
  std::string lower(word);
  lower[0] = static_cast<char>(lower[0] - 'A' + 'a');
  for (const char c : lower) {
    if (!is_lower_ascii(c)) return false;
  }
  // The offsets where a first syllable can end, then whether a second one
  // fills the rest.
  auto syllable_ends = [&](std::size_t at) {
    std::vector<std::size_t> ends;
    for (const std::string_view initial : kInitials) {
      if (lower.compare(at, initial.size(), initial) != 0) continue;
      for (const std::string_view vowel : kVowels) {
        const std::size_t after_vowel = at + initial.size();
        if (lower.compare(after_vowel, vowel.size(), vowel) != 0) continue;
        for (const std::string_view final : kFinals) {
          if (lower.compare(after_vowel + vowel.size(), final.size(), final) == 0)
            ends.push_back(after_vowel + vowel.size() + final.size());
        }
      }
    }
    return ends;
  };
  for (const std::size_t middle : syllable_ends(0)) {
    if (middle == lower.size()) continue;
    for (const std::size_t end : syllable_ends(middle)) {
      if (end == lower.size()) return true;
    }
  }
  return false;
}

// A capitalised word of two to eight letters: a Vietnamese given name ("An", "Mai", "Hùng").
bool is_short_name_word(std::string_view word) {
  if (word.size() < 2 || word.size() > 16) return false;
  const auto first = static_cast<unsigned char>(word[0]);
  if (first < 0x80 && !(first >= 'A' && first <= 'Z')) return false;
  std::size_t letters = 0;
  for (std::size_t i = 0; i < word.size(); ++i) {
    const auto c = static_cast<unsigned char>(word[i]);
    if (i > 0 && c < 0x80 && !is_lower_ascii(static_cast<char>(c))) return false;
    if ((c & 0xC0) != 0x80) ++letters;
  }
  return letters >= 2 && letters <= 8;
}

// A Hungarian given name: one the name lists know ("Katalin", "Bence"), or a
// capitalised word with a vowel only Hungarian writes among these languages
// ("Gábor", "Zsófia", "Ödön" not: "ö" is German too).
bool is_hungarian_given_name(std::string_view word) {
  if (word.size() < 3 || word.size() > 16 || word[0] < 'A' || word[0] > 'Z') return false;
  if (name_lists().given(word) != Mark::none) return true;
  for (std::string_view vowel : {"á", "é", "í", "ó", "ú", "ő", "ű"}) {
    if (word.find(vowel) != std::string_view::npos) return true;
  }
  return false;
}

}  // namespace

bool is_family_first_surname(std::string_view word) {
  // Every one of them is a short word: most words are ruled out before a lookup.
  if (word.size() < 2 || word.size() > 10) return false;
  static const WordSet all = [] {
    WordSet words;
    for (const WordSet* set : {&vietnamese_family_names(), &chinese_family_names(), &korean_family_names(),
                             &japanese_family_names(), &hungarian_family_names()}) {
      words.insert(set->begin(), set->end());
    }
    return words;
  }();
  return all.contains(word);
}

bool reads_family_first(const std::vector<std::string_view>& words) {
  if (words.size() < 2 || words.size() > 4) return false;
  const std::string_view family = words[0];
  if (vietnamese_family_names().contains(family) && words.size() >= 3 && vietnamese_middle_names().contains(words[1])) {
    for (std::size_t i = 2; i < words.size(); ++i) {
      if (!is_short_name_word(words[i])) return false;
    }
    return true;
  }
  if (words.size() != 2) return false;
  if (chinese_family_names().contains(family) && is_pinyin_word(words[1])) return true;
  if (hungarian_family_names().contains(family) && is_hungarian_given_name(words[1])) return true;
  // "Nakamura Haruto": a Japanese given name of the lists or of its shape.
  if (japanese_family_names().contains(family) && is_romaji_word(words[1])) return true;
  // "Lim Jiwoo", "Park Ji-hoon", "Choi Minseo": a Korean given name, with a
  // hyphen or joined, or a given name of the lists that is no family name of
  // the West ("Lee Marvin" is one). A joined one is no word, place or family
  // name the lists know ("Kim Morgan", "Ko Samui").
  if (!korean_family_names().contains(family)) return false;
  const NameLists& lists = name_lists();
  if (is_korean_given_name(words[1])) return true;
  if (lists.family(words[1]) != Mark::none) return false;
  if (lists.given(words[1]) == Mark::plain) return true;
  return is_joined_korean_given_name(words[1]) && lists.given(words[1]) == Mark::none &&
         !lists.common_word(words[1]) && !lists.german_noun(words[1]) && lists.place(words[1]) == Mark::none;
}

}  // namespace veskor::backend::detection::gazetteer

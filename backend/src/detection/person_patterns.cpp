#include "detection/person_patterns.hpp"

#include <string>
#include <string_view>

#include "detection/gazetteer/name_lists.hpp"

namespace veskor::backend::detection {

namespace {

// Words that start a sentence or phrase rather than a name.
const std::string kNotAPersonName =
    R"((?!(?:Die|Der|Das|Den|Dem|Des|Ein|Eine|Einer|The|A|An|Bei|Von|Mit|Für|Und|Sehr|Liebe|Lieber|Dear|Dr|Prof|)"
    R"(Mag|MMag|Ing|Dipl|Univ|Priv|Im|Am|Zum|Zur|Vom|Beim|Auf|Aus|Nach|Über|Unter|Vor|Gegen|Durch|Seit|Laut|Gemäß|)"
    R"(Wir|Ich|In|At|On|To|From|Of|By|With|We|Our|Your|Please|Contact|Visit|Thank|Thanks)\b))";
const std::string kPersonNameWord = R"([\p{Lu}][\p{Ll}]+(?:-[\p{Lu}][\p{Ll}]+)?)";
// One name: a family name, or one with its particles ("von der Leyen" after its first part).
const std::string kOneName = kNotAPersonName + kPersonNameWord +
                             R"((?:\h+(?:von|van|de|zu|von\h+der)\h+)" + kPersonNameWord + R"()?(?![\p{L}]))";
// Academic and professional titles of Germany and Austria (and the English
// degrees written after "Mr." or "Dr."), each a word of its own.
const std::string kDegree =
    R"((?:Univ\.-Prof\.|Priv\.-Doz\.|Prof\.|Prof(?=\h)|DDr\.|Dr\.(?:-Ing\.)?|Dr(?=\h)|)"
    R"(Dipl\.-\p{Lu}\p{Ll}{1,7}\.(?:\h?\(FH\))?|Dipl\.\h?Ing\.|Ing\.|DI(?:\(FH\))?(?=\h)|DDI(?=\h)|)"
    R"(MMag\.(?:a(?![\p{L}]))?|Mag\.(?:a(?![\p{L}])|\h?\(FH\))?|Bakk\.|PD(?=\h)|)"
    R"(med\.(?:\h(?:dent|vet|univ)\.)?|jur\.|iur\.|phil\.|habil\.|vet\.|dent\.|rer\.\h?(?:nat|pol|oec|soc)\.|oec\.|)"
    R"(techn\.|h\.\h?c\.|mult\.))";
const std::string kSalutation = R"(\b(?:Herrn?|Frau|Mrs?\.?|Ms\.?|Miss|Mx\.?))";
// A title that stands before a name without a salutation: not "DI", which
// also abbreviates "Dienstag".
const std::string kLeadingDegree =
    R"((?<![\w.-])(?:Univ\.-Prof\.|Priv\.-Doz\.|Prof\.|DDr\.|Dr\.(?:-Ing\.)?|Dipl\.-\p{Lu}\p{Ll}{1,7}\.|Ing\.|)"
    R"(MMag\.(?:a(?![\p{L}]))?|Mag\.(?:a(?![\p{L}]))?))";

// An office noun after a salutation is no name ("Frau Kollegin", "Herr
// Direktor Ahrensfeld"): the name after it is found through the name lists.
double after_salutation(std::string_view name) { return gazetteer::name_lists().role_noun(name) ? 0.0 : 0.6; }
double after_title(std::string_view) { return 0.55; }

}  // namespace

std::vector<BuiltinPattern> person_patterns() {
  const std::string salutation = kSalutation + R"((?:\h+)" + kDegree + R"(){0,5}\h+(?<v>)";
  const std::string title = kLeadingDegree + R"((?:\h+)" + kDegree + R"(){0,4}\h+(?<v>)";
  return {
      {"PERSON", salutation + kOneName + ")", after_salutation},
      {"PERSON", title + kOneName + ")", after_title},
  };
}

}  // namespace veskor::backend::detection

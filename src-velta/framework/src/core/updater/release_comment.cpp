// The signed trusted comment of a release ("veskor <version> <file name>")
// against the update offered: a validly signed but older package, or one
// signed for another file, is not installed under a newer manifest version.
#include "velta/plugins/updater.hpp"
#include "velta/url.hpp"

namespace velta {

namespace {

// The trailing space is part of the prefix, so "veskor" alone or "veskor1.0.0" does not match.
constexpr std::string_view kReleasePrefix = "veskor ";

std::string in_quotes(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string last_segment(std::string_view url) {
  auto parsed = Url::parse(url);
  // An address that does not parse yields an empty name, which never equals a non-empty signed
  // file name.
  if (!parsed) return {};
  auto path = parsed->pathname();
  auto slash = path.rfind('/');
  // For a path of "/releases/app.AppImage", the file name is "app.AppImage".
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::optional<std::string> check_release_comment(std::string_view comment, std::string_view offered_version,
                                                 std::string_view running_version, std::string_view download_url) {
  const std::string expected = "expected \"veskor <version> <file name>\"";
  if (!comment.starts_with(kReleasePrefix))
    return "the package's signed comment " + in_quotes(comment) + " does not name a release; " + expected;
  auto rest = comment.substr(kReleasePrefix.size());
  auto space = rest.find(' ');
  // Exactly one space must separate a non-empty version from a non-empty file name. "veskor 1.4.0
  // app.AppImage" passes, while "veskor 1.4.0" and "veskor 1.4.0 a b" do not.
  if (space == std::string_view::npos || space == 0 || space + 1 == rest.size() ||
      rest.find(' ', space + 1) != std::string_view::npos)
    return "the package's signed comment " + in_quotes(comment) + " does not name a release; " + expected;
  auto signed_version = rest.substr(0, space);
  auto signed_file = rest.substr(space + 1);

  auto version = SemVer::parse(std::string(signed_version));
  if (!version)
    return "the package's signed version " + in_quotes(signed_version) + " is not a semantic version";
  // This is a text comparison, so "1.4.0" and "1.4.0+b1" count as different versions even though
  // both parse.
  if (signed_version != offered_version)
    return "the package is signed as version " + std::string(signed_version) + ", not the offered version " +
           std::string(offered_version) + "; it is not installed";
  auto running = SemVer::parse(std::string(running_version));
  // A running version that does not parse is also refused. The signed version must compare
  // strictly greater than it.
  if (!running || compare_versions(*version, *running) <= 0)
    return "the package's signed version " + std::string(signed_version) + " is not newer than the running version " +
           std::string(running_version) + "; it is not installed";
  const auto offered_file = last_segment(download_url);
  if (signed_file != offered_file)
    return "the package is signed as " + in_quotes(signed_file) + ", not the offered file " + in_quotes(offered_file) +
           "; it is not installed";
  return std::nullopt;
}

std::optional<std::string> check_signed_release(const Update& update) {
  if (!update.settings) return std::string("the update has no updater settings");
  auto parsed = MinisignVerifier::parse({update.settings->pubkey, update.signature});
  if (auto* error = std::get_if<std::string>(&parsed)) return *error;
  const auto& verifier = std::get<MinisignVerifier>(parsed);
  // Only the global signature over the trusted comment is checked here. The package bytes are
  // verified later, during download_and_install.
  if (auto rejected = verifier.verify_trusted_comment()) return rejected;
  return check_release_comment(verifier.trusted_comment(), update.version, update.settings->current_version,
                               update.download_url);
}

}  // namespace velta

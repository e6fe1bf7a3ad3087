/*
 * Asks a yes-or-no question in a native warning dialog. It checks the origin and the message
 * length first, then answers the user's choice or a failure message.
 */
#include "desktop_commands/confirmation.hpp"

#include "lib/managed_origin.hpp"

namespace veskor {

velta::Answer show_confirmation(const std::optional<std::string>& page_url, const ManagedOrigin& origin,
                                const std::string& message, DesktopServices& services) {
  if (auto refused = ensure_managed_origin(page_url, origin)) return velta::Answer::fail(*refused);
  // An empty message, or one over 16384 bytes, is refused before any dialog opens.
  if (message.empty() || message.size() > kMaxConfirmationMessageBytes)
    return velta::Answer::fail("confirmation message is invalid");
  velta::MessageDialogOptions options;
  options.title = "Veskor";
  options.message = message;
  options.kind = velta::MessageKind::Warning;
  options.buttons = velta::MessageButtons::YesNo;
  // A missing dialog plug-in is thrown so that run_blocking turns it into the same empty result as
  // a failed dialog.
  auto confirmed = run_blocking([&] {
    if (!services.dialogs) throw velta::DialogError("no dialog plug-in");
    return services.dialogs->show_message(options);
  });
  if (!confirmed) return velta::Answer::fail("the native confirmation dialog failed");
  return velta::Answer::ok(*confirmed);
}

}  // namespace veskor

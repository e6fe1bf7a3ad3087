#pragma once
// The desktop clipboard: plain text on the regular clipboard (not the primary
// selection), handed to the desktop's clipboard manager when there is one so
// that it outlives the application.
#include <memory>
#include <string_view>

#include "velta/app.hpp"

namespace velta {

class ClipboardWriter {
 public:
  virtual ~ClipboardWriter() = default;
  // False when there is no clipboard (no display) or it refused the text.
  virtual bool write_text(std::string_view text) = 0;
};

// The "clipboard-manager" plug-in. Callable from any thread: the write itself
// always happens on the main thread.
class ClipboardPlugin : public Plugin, public ClipboardWriter {
 public:
  std::string name() const override { return "clipboard-manager"; }
  void initialize(AppHandle& app) override;
  bool write_text(std::string_view text) override;

 private:
  std::weak_ptr<AppCore> core_;
};

}  // namespace velta

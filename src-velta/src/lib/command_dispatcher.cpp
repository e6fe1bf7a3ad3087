#include "lib/command_dispatcher.hpp"

namespace veskor {

bool invoke_handler(velta::AppHandle&, velta::Invoke&) { return false; }

}  // namespace veskor

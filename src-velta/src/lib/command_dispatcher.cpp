#include "lib/command_dispatcher.hpp"

namespace veskor {

void invoke_handler(velta::AppHandle&, velta::Invoke call) {
  call.responder.reject("Command " + call.command + " not found");
}

}  // namespace veskor

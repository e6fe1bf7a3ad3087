#include "lib/command_table.hpp"

namespace veskor {

std::span<const CommandRow> desktop_command_rows() { return {}; }

}  // namespace veskor

#pragma once
// The built web interface compiled into the program: the table that the
// embed_assets tool generates at build time (library veskor_assets).
#include "velta/assets.hpp"

namespace velta {

// The constant table; empty when the build found no built web interface.
const AssetTableData& embedded_asset_table();

}  // namespace velta

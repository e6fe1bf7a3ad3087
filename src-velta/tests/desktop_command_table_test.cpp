// The desktop rows of the command table: names, order and where each runs.
#include <gtest/gtest.h>

#include "lib/command_table.hpp"

namespace veskor {
namespace {

// Pins the exact order and thread of every desktop row. Index i in the table must match index i
// here, so inserting a row anywhere shifts all later checks.
TEST(DesktopCommandRows, TableOrderAndThreads) {
  const std::pair<std::string_view, RunsOn> expected[] = {
      {"pick_document_file", RunsOn::Task},       {"pick_document_files", RunsOn::Task},
      {"pick_document_folder", RunsOn::Task},     {"read_document_file", RunsOn::Task},
      {"pick_export_path", RunsOn::Task},         {"write_export_file", RunsOn::Task},
      {"show_confirmation", RunsOn::Task},        {"write_clipboard_text", RunsOn::MainThread},
      {"open_external_url", RunsOn::MainThread},  {"open_logs_directory", RunsOn::MainThread},
      {"open_data_directory", RunsOn::MainThread}, {"restart_application", RunsOn::MainThread},
      {"forget_recent_documents", RunsOn::MainThread},
  };
  auto rows = desktop_command_rows();
  // Sizes are asserted first so the indexed loop stays in range of both arrays.
  ASSERT_EQ(rows.size(), std::size(expected));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].name, expected[i].first);
    EXPECT_EQ(rows[i].runs, expected[i].second) << rows[i].name;
    EXPECT_NE(rows[i].handler, nullptr) << rows[i].name;
  }
}

}  // namespace
}  // namespace veskor

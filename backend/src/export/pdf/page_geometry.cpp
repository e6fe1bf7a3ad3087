// Reads the page size and text margins of a source PDF for its export.
#include "export/pdf/page_geometry.hpp"

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-page.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace veskor::backend::exporting {
namespace {

constexpr int kPagesMeasured = 3;
constexpr double kMinMargin = 18.0;  // a quarter inch: nothing is set nearer the edge

}  // namespace

PageGeometry page_geometry_of_pdf(std::string_view pdf) {
  PageGeometry geometry;
  if (pdf.empty() || pdf.size() > static_cast<std::size_t>(INT_MAX)) return geometry;
  std::unique_ptr<poppler::document> doc(
      poppler::document::load_from_raw_data(pdf.data(), static_cast<int>(pdf.size())));
  if (!doc || doc->is_locked() || doc->pages() <= 0) return geometry;
  std::unique_ptr<poppler::page> first(doc->create_page(0));
  if (!first) return geometry;
  const poppler::rectf box = first->page_rect(poppler::media_box);
  double width = box.width();
  double height = box.height();
  const auto orientation = first->orientation();
  if (orientation == poppler::page::landscape || orientation == poppler::page::seascape) std::swap(width, height);
  // Pages from a few centimetres to a few metres; anything else is damage.
  if (!(width >= 144 && width <= 14400 && height >= 144 && height <= 14400)) return geometry;
  geometry.width = width;
  geometry.height = height;

  // The text's bounding box over the first pages gives the margins.
  double left = width, top = height, right = 0, bottom = 0;
  bool found = false;
  for (int i = 0; i < std::min(doc->pages(), kPagesMeasured); ++i) {
    std::unique_ptr<poppler::page> page(doc->create_page(i));
    if (!page) continue;
    for (const poppler::text_box& word : page->text_list()) {
      const poppler::rectf r = word.bbox();
      if (r.width() <= 0 || r.height() <= 0) continue;
      left = std::min(left, r.left());
      top = std::min(top, r.top());
      right = std::max(right, r.right());
      bottom = std::max(bottom, r.bottom());
      found = true;
    }
  }
  const double max_side = width / 4;
  const double max_vertical = height / 4;
  if (found && right > left && bottom > top) {
    geometry.margin_left = std::clamp(left, kMinMargin, max_side);
    geometry.margin_right = std::clamp(width - right, kMinMargin, max_side);
    geometry.margin_top = std::clamp(top, kMinMargin, max_vertical);
    geometry.margin_bottom = std::clamp(height - bottom, kMinMargin, max_vertical);
  } else {
    geometry.margin_left = geometry.margin_right = std::min(geometry.margin_left, max_side);
    geometry.margin_top = geometry.margin_bottom = std::min(geometry.margin_top, max_vertical);
  }
  return geometry;
}

}  // namespace veskor::backend::exporting

#pragma once

#include <cmath>
#include <optional>

// A PDF transformation matrix [a b c d e f]: a point (x, y) goes to
// (a x + c y + e, b x + d y + f); `m * n` applies m first, then n, as PDF's
// own notation (Trm = params x Tm x CTM) writes it.
namespace veskor::backend::exporting {

struct PdfPoint {
  double x = 0, y = 0;
};

struct PdfMatrix {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

  PdfMatrix operator*(const PdfMatrix& n) const {
    return {a * n.a + b * n.c,       a * n.b + b * n.d,       c * n.a + d * n.c,
            c * n.b + d * n.d,       e * n.a + f * n.c + n.e, e * n.b + f * n.d + n.f};
  }
  PdfPoint apply(double x, double y) const { return {a * x + c * y + e, b * x + d * y + f}; }
  PdfPoint apply(PdfPoint p) const { return apply(p.x, p.y); }

  std::optional<PdfMatrix> inverse() const {
    const double det = a * d - b * c;
    if (!std::isfinite(det) || std::fabs(det) < 1e-12) return std::nullopt;
    return PdfMatrix{d / det, -b / det, -c / det, a / det, (c * f - d * e) / det, (b * e - a * f) / det};
  }

  static PdfMatrix translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
};

}  // namespace veskor::backend::exporting

#pragma once
// The embedded start page's first question: whether the backend is ready.
// The launch stores the managed origin only after the start page has asked
// it (or after a bounded wait), because the origin rules refuse the start
// page's boot commands from then on; a page that first asks afterwards would
// take the refusal for a failed launch.
#include <chrono>

namespace veskor {

inline constexpr std::chrono::seconds kStartPageWait{15};

// Called when a page has asked whether the backend is ready.
void note_start_page_asked();

// Waits until a page has asked, at most `limit`; true when it has.
bool wait_for_start_page(std::chrono::milliseconds limit);

}  // namespace veskor

#pragma once

// What one add may hand over and how far the transfer lists may grow: the
// folder view's downloads and stars, the files page's uploads and the
// service's shortcut adds go by the same numbers.
namespace AddLimits {
// An add of more items than this is refused.
constexpr int kMaxAddTasks = 500;
// The download list may not grow beyond this, nor more items be starred at once.
constexpr int kMaxTaskList = 10 * kMaxAddTasks;
} // namespace AddLimits

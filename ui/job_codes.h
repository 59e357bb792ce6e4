// The outcome of a run and the stop requests that lead to it (StopCode), and what the worker
// reports back (ResultCode).
#pragma once

#include <cstdint>

namespace kestrova::job_code {

inline constexpr std::int32_t kRowsWritten = 0;  // StopCode: a run in progress, or ended with rows
inline constexpr std::int32_t kNothingFound = 1;
inline constexpr std::int32_t kCancelled = 2;        // the user confirmed Cancel
inline constexpr std::int32_t kCloseAsked = 5;       // a close was confirmed, not yet passed on
inline constexpr std::int32_t kClosing = 6;          // a close was confirmed and the worker told
inline constexpr std::int32_t kSiteUnreachable = 9;  // no row, and downloads failed
inline constexpr std::int32_t kOutputNotWritable = 10;
inline constexpr std::int32_t kJobFailed = 11;  // an error ended the job early

// ResultCode: 0 until a row is written, then 1; the failures above replace it at the end.
inline constexpr std::int32_t kNoRowYet = 0;
inline constexpr std::int32_t kRowSeen = 1;

}  // namespace kestrova::job_code

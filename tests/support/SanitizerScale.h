#pragma once
// How much longer a timed step may take in a sanitizer build, where every memory access and
// every lock is checked: bounds that tests assert on are multiplied by it.

namespace qx::test {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr int kSanitizerScale = 5;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr int kSanitizerScale = 5;
#else
inline constexpr int kSanitizerScale = 1;
#endif
#else
inline constexpr int kSanitizerScale = 1;
#endif

}  // namespace qx::test

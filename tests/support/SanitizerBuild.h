#pragma once

// BRACKENVOX_UNDER_ASAN is 1 in a build with AddressSanitizer (the sanitized suite), where the
// code runs several times slower and allocates through the sanitizer's own allocator.
#if defined(__SANITIZE_ADDRESS__)
 #define BRACKENVOX_UNDER_ASAN 1
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer)
  #define BRACKENVOX_UNDER_ASAN 1
 #endif
#endif

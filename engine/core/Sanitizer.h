#pragma once

namespace engine {

// Whether this build runs under AddressSanitizer: GCC says so with __SANITIZE_ADDRESS__, clang
// only through __has_feature. The engine's pools step aside there, so the general allocator keeps
// use-after-free checks working and nothing sits in memory the leak check skips.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

}  // namespace engine

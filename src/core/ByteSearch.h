// The byte search under FindBytes on processors with SSE2, which every
// x86-64 processor has: the places where the needle could start are tested
// sixteen at a time for its first and its last byte, and only where both
// are found is the rest compared. On telex text, where the first letters of
// the words searched for are everywhere, it is more than twice as fast as
// the C library's memmem.
#pragma once

#include <cstddef>
#include <string_view>

#if defined(__SSE2__) || defined(_M_X64)
#define MAREVO_SSE2_SEARCH 1
#endif

namespace marevo {

#ifdef MAREVO_SSE2_SEARCH
// The position of the first needle in haystack; npos when there is none, 0
// for an empty needle. Where places that have the first and the last byte
// keep failing on the bytes between (long runs of one byte in both), the
// comparing would grow with the haystack times the needle: past a budget,
// the rest of the haystack goes to linearSearch, a search whose time stays
// linear (the C library's memmem).
std::size_t FindBytesSse2(std::string_view haystack, std::string_view needle,
                          std::size_t (*linearSearch)(std::string_view, std::string_view));
#endif

}  // namespace marevo

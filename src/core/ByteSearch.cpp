// SPDX-License-Identifier: GPL-3.0-or-later
// FindBytes. On processors with SSE2, which every x86-64 processor has, the
// places where the needle could start are tested sixteen at a time for its
// first and its last byte, and only where both are found is the rest
// compared. On telex text, where the first letters of the words searched for
// are everywhere, that is more than twice as fast as glibc's memmem.
#include "core/Platform.h"

#if defined(__SSE2__) || defined(_M_X64)
#define MAREVO_SSE2_SEARCH 1
#include <emmintrin.h>
#endif

#include <bit>
#include <cstring>

namespace marevo {
namespace {

#ifdef MAREVO_SSE2_SEARCH
// FindBytes for a needle of two bytes or more.
std::size_t FindBytesSse2(std::string_view haystack, std::string_view needle) {
    const std::size_t n = haystack.size();
    const std::size_t k = needle.size();
    if (k > n)
        return std::string_view::npos;
    const char* text = haystack.data();
    const char* middle = needle.data() + 1;  // the bytes between the first and the last
    const std::size_t middleSize = k - 2;
    const __m128i first = _mm_set1_epi8(needle[0]);
    const __m128i last = _mm_set1_epi8(needle[k - 1]);
    // Places that have the first and the last byte can keep failing on the
    // bytes between (long runs of one byte in both): the comparing would
    // grow with the haystack times the needle. Bytes compared in vain may
    // reach a few times the bytes passed; beyond that, the rest goes to the
    // library's search, whose time stays linear.
    std::size_t wasted = 0;
    std::size_t at = 0;
    // Sixteen starts at a time, as long as the last byte of the sixteenth
    // start lies inside the haystack.
    for (; at + 15 + k <= n; at += 16) {
        if (wasted > 4 * at + 4096) {
            const std::size_t hit = LibraryFindBytes(haystack.substr(at), needle);
            return hit == std::string_view::npos ? hit : at + hit;
        }
        const __m128i starts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
        const __m128i ends = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at + k - 1));
        auto mask = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_and_si128(_mm_cmpeq_epi8(starts, first), _mm_cmpeq_epi8(ends, last))));
        while (mask != 0) {
            const int bit = std::countr_zero(mask);
            if (std::memcmp(text + at + bit + 1, middle, middleSize) == 0)
                return at + static_cast<std::size_t>(bit);
            wasted += middleSize;
            mask &= mask - 1;
        }
    }
    // The last starts, one at a time.
    for (; at + k <= n; ++at) {
        if (text[at] == needle[0] && text[at + k - 1] == needle[k - 1] &&
            std::memcmp(text + at + 1, middle, middleSize) == 0)
            return at;
    }
    return std::string_view::npos;
}
#endif

}  // namespace

std::size_t FindBytes(std::string_view haystack, std::string_view needle) {
    if (needle.empty())
        return 0;
    if (needle.size() == 1)
        return haystack.find(needle[0]);  // a memchr
#ifdef MAREVO_SSE2_SEARCH
    return FindBytesSse2(haystack, needle);
#else
    return LibraryFindBytes(haystack, needle);
#endif
}

}  // namespace marevo

// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/Sha256.h"

#include <algorithm>
#include <atomic>
#include <cstring>

// The SHA extensions' intrinsics, compiled for the functions that ask for
// them; whether the processor has them is asked when the program runs.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define MAREVO_SHA_EXTENSIONS
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace marevo {
namespace {

// Cleared only through AllowExtensionsForTests; Blocks reads it with relaxed order on each call,
// so a change applies from the next Add or Finish on.
std::atomic<bool> extensionsAllowed{true};

// One constant per round: PortableBlock adds kRounds[i] in round i, and ExtensionBlocks loads four
// at a time from index 4 * k.
constexpr std::array<std::uint32_t, 64> kRounds = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// Callers pass only n from 2 to 25, so both shifts stay within 1..31 and the result is x rotated
// right by n.
constexpr std::uint32_t Rotate(std::uint32_t x, int n) {
    return (x >> n) | (x << (32 - n));
}

// Runs the 64 rounds over one 64-byte block and adds the result into state. The bytes at block
// must be readable for all 64.
void PortableBlock(std::array<std::uint32_t, 8>& state, const std::uint8_t* block) {
    std::uint32_t w[64];
    for (int i = 0; i < 16; ++i) {
        // Message words are read big-endian, so the bytes 01 02 03 04 give 0x01020304.
        w[i] = std::uint32_t{block[4 * i]} << 24 | std::uint32_t{block[4 * i + 1]} << 16 |
               std::uint32_t{block[4 * i + 2]} << 8 | std::uint32_t{block[4 * i + 3]};
    }
    // Each later word comes from four earlier ones, so the whole schedule is built before the
    // rounds start.
    for (int i = 16; i < 64; ++i) {
        const std::uint32_t s0 = Rotate(w[i - 15], 7) ^ Rotate(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const std::uint32_t s1 = Rotate(w[i - 2], 17) ^ Rotate(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4],
                  f = state[5], g = state[6], h = state[7];
    for (int i = 0; i < 64; ++i) {
        const std::uint32_t s1 = Rotate(e, 6) ^ Rotate(e, 11) ^ Rotate(e, 25);
        const std::uint32_t choice = (e & f) ^ (~e & g);
        const std::uint32_t t1 = h + s1 + choice + kRounds[static_cast<std::size_t>(i)] + w[i];
        const std::uint32_t s0 = Rotate(a, 2) ^ Rotate(a, 13) ^ Rotate(a, 22);
        const std::uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + s0 + majority;
    }
    // The working values are added back into the state of the block before, so each block chains
    // onto all earlier ones.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
}

#ifdef MAREVO_SHA_EXTENSIONS
// The extension functions are built for SSSE3 and SSE4.1 as well as SHA, so all three must be
// present: leaf 1 ECX gives the first two, leaf 7 subleaf 0 EBX gives SHA.
bool HasShaExtensions() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d) || (c & bit_SSSE3) == 0 || (c & bit_SSE4_1) == 0)
        return false;
    return __get_cpuid_count(7, 0, &a, &b, &c, &d) && (b & bit_SHA) != 0;
}

// The rounds by the SHA extensions. They keep the state as the words
// A B E F and C D G H; each SHA256RNDS2 runs two rounds, and the message
// words of four rounds come from those of the four before (SHA256MSG1,
// SHA256MSG2).
__attribute__((target("sha,sse4.1,ssse3"))) void ExtensionBlocks(
    std::array<std::uint32_t, 8>& state, const std::uint8_t* data, std::size_t count) {
    // The mask for _mm_shuffle_epi8 on each 16 bytes loaded from a block in the first four steps
    // below.
    const __m128i byteOrder = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
    __m128i dcba = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[0]));
    __m128i hgfe = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[4]));
    dcba = _mm_shuffle_epi32(dcba, 0xB1);
    hgfe = _mm_shuffle_epi32(hgfe, 0x1B);
    __m128i abef = _mm_alignr_epi8(dcba, hgfe, 8);
    __m128i cdgh = _mm_blend_epi16(hgfe, dcba, 0xF0);
    for (; count > 0; --count, data += 64) {
        // Kept so the block's result can be added onto the state before it, as PortableBlock does
        // in its last lines.
        const __m128i abefBefore = abef, cdghBefore = cdgh;
        __m128i words[4];
        // words acts as a ring of four: words[k % 4] still holds the words of step k - 4 when step
        // k replaces it, and the words of steps k - 3 to k - 1 help to derive the new ones.
        for (std::size_t k = 0; k < 16; ++k) {
            __m128i& w = words[k % 4];
            if (k < 4) {
                w = _mm_shuffle_epi8(
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * k)), byteOrder);
            } else {
                const __m128i last = words[(k + 3) % 4];
                const __m128i before = words[(k + 2) % 4];
                w = _mm_sha256msg2_epu32(_mm_add_epi32(_mm_sha256msg1_epu32(w, words[(k + 1) % 4]),
                                                       _mm_alignr_epi8(last, before, 4)),
                                         last);
            }
            // Four round constants are added to four message words; the first SHA256RNDS2 uses the
            // low two, and the shuffle moves the high two down for the second.
            __m128i rounds = _mm_add_epi32(
                w, _mm_loadu_si128(reinterpret_cast<const __m128i*>(&kRounds[4 * k])));
            cdgh = _mm_sha256rnds2_epu32(cdgh, abef, rounds);
            rounds = _mm_shuffle_epi32(rounds, 0x0E);
            abef = _mm_sha256rnds2_epu32(abef, cdgh, rounds);
        }
        abef = _mm_add_epi32(abef, abefBefore);
        cdgh = _mm_add_epi32(cdgh, cdghBefore);
    }
    const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
    const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[0]), _mm_blend_epi16(feba, dchg, 0xF0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[4]), _mm_alignr_epi8(dchg, feba, 8));
}
#endif

}  // namespace

Sha256::Sha256()
    : state_{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
             0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19} {}

void Sha256::AllowExtensionsForTests(bool allowed) {
    extensionsAllowed = allowed;
}

void Sha256::Blocks(const std::uint8_t* data, std::size_t count) {
#ifdef MAREVO_SHA_EXTENSIONS
    // Asked once, on the first call from any Sha256; a C++ static local is set up once even when
    // threads race.
    static const bool extensions = HasShaExtensions();
    if (extensions && extensionsAllowed.load(std::memory_order_relaxed)) {
        ExtensionBlocks(state_, data, count);
        return;
    }
#endif
    // The same work one block at a time; with count 0 the state stays as it was.
    for (; count > 0; --count, data += 64) PortableBlock(state_, data);
}

// Bytes wait in pending_ until 64 are there. For pendingSize_ 10 and 100 new bytes, 54 fill the
// block and it runs, no whole block follows, and the last 46 wait.
void Sha256::Add(std::string_view bytes) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
    std::size_t n = bytes.size();
    length_ += n;
    if (pendingSize_ > 0) {
        const std::size_t take = std::min(n, pending_.size() - pendingSize_);
        std::memcpy(pending_.data() + pendingSize_, p, take);
        pendingSize_ += take;
        p += take;
        n -= take;
        if (pendingSize_ < pending_.size())
            return;
        Blocks(pending_.data(), 1);
        pendingSize_ = 0;
    }
    Blocks(p, n / 64);
    p += n / 64 * 64;
    n %= 64;
    std::memcpy(pending_.data(), p, n);
    pendingSize_ = n;
}

std::array<std::uint8_t, 32> Sha256::Finish() {
    // Taken before the padding, because each Add below also raises length_. The product wraps
    // modulo 2^64.
    const std::uint64_t bits = length_ * 8;
    static constexpr std::uint8_t kPad[64] = {0x80};
    // The pad is 0x80 then zeros, sized so that the text ends 8 bytes short of a block end. 10
    // pending bytes take 46 bytes of pad; 60 pending take 60, which runs one block and leaves 56.
    Add(std::string_view(reinterpret_cast<const char*>(kPad),
                         pendingSize_ < 56 ? 56 - pendingSize_ : 120 - pendingSize_));
    std::uint8_t size[8];
    // The bit count goes in big-endian. It completes the last block, so pendingSize_ returns to 0.
    for (int i = 0; i < 8; ++i) size[i] = static_cast<std::uint8_t>(bits >> (56 - 8 * i));
    Add(std::string_view(reinterpret_cast<const char*>(size), 8));
    std::array<std::uint8_t, 32> digest{};
    // Each state word goes out big-endian, state_[0] first.
    for (std::size_t i = 0; i < 8; ++i) {
        for (std::size_t k = 0; k < 4; ++k)
            digest[4 * i + k] = static_cast<std::uint8_t>(state_[i] >> (24 - 8 * k));
    }
    return digest;
}

}  // namespace marevo

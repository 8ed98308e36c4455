// SPDX-License-Identifier: GPL-3.0-or-later
// SHA-256 (FIPS 180-4), for names an export derives from a telex's bytes:
// the same bytes give the same name on every system, and telexes that
// differ never share one, however their senders chose their words. A
// processor with the SHA extensions (x86-64) runs them; others the portable
// rounds.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace marevo {

class Sha256 {
  public:
    Sha256();
    // Adds bytes after those added before.
    void Add(std::string_view bytes);
    // The digest of all the bytes added; the object is spent then.
    std::array<std::uint8_t, 32> Finish();

    // For tests, which check both ways: whether the SHA extensions run
    // where the processor has them (they do unless told otherwise).
    static void AllowExtensionsForTests(bool allowed);

  private:
    // Runs the rounds over count blocks of 64 bytes.
    void Blocks(const std::uint8_t* data, std::size_t count);

    std::array<std::uint32_t, 8> state_;
    std::array<std::uint8_t, 64> pending_{};
    std::size_t pendingSize_ = 0;
    std::uint64_t length_ = 0;  // bytes added
};

}  // namespace marevo

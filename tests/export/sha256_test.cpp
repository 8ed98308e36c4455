// SPDX-License-Identifier: GPL-3.0-or-later
// The digest that names an exported telex.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "export/Sha256.h"

namespace marevo {
namespace {

// The Message-ID's digest, by the processor's SHA extensions where it has
// them and by the portable rounds: the digests of FIPS 180-4, for lengths
// around a block's end and messages of many blocks, added in pieces.
TEST(Sha256Test, DigestsAreSha256sWithAndWithoutTheExtensions) {
    const std::vector<std::pair<std::size_t, std::string>> digests = {
        {0, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {3, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {55, "595615dbe4f0f407ae397d08b4c2cb870cb9b0e11937416f950c5160acf9c005"},
        {56, "784f623b787495078e93ff28a25b581df0584055a7e71d8cd90c454716b92f51"},
        {63, "5ca3e1ef5207490eac01a795e5cc94d59582a5118bf9534665c8668d87aa647c"},
        {64, "2fcd5a0d60e4c941381fcc4e00a4bf8be422c3ddfafb93c809e8d1e2bfffae8e"},
        {65, "1b3cd1877ab2f2f19f7be001722554f336cb799df0329de0bb4c118dc6abc06d"},
        {119, "faef67da856d6fd9c8d12f9ed0a4fefd3cf0ce085ab43e2907418d457e3c354b"},
        {1000, "915e53a44c18b19bb06ba5b3f5fcaf1dc4651e8404c63425cfc6174e74659d87"},
    };
    for (const bool extensions : {true, false}) {
        Sha256::AllowExtensionsForTests(extensions);
        for (const auto& [length, expected] : digests) {
            std::string message;  // "abcd...zabc..."
            for (std::size_t i = 0; i < length; ++i) message += static_cast<char>('a' + i % 26);
            for (const std::size_t piece : {std::size_t{1000}, std::size_t{7}}) {
                Sha256 digest;
                for (std::size_t at = 0; at < length; at += piece)
                    digest.Add(std::string_view(message).substr(at, piece));
                std::string hex;
                for (const std::uint8_t byte : digest.Finish()) {
                    hex += "0123456789abcdef"[byte >> 4];
                    hex += "0123456789abcdef"[byte & 0xF];
                }
                EXPECT_EQ(hex, expected) << length << " bytes, extensions " << extensions;
            }
        }
    }
    Sha256::AllowExtensionsForTests(true);
}

}  // namespace
}  // namespace marevo

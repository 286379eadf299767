// MD5 and SHA-1: the published test vectors, pieces fed in several calls, the block
// boundaries checked against the system's md5sum and sha1sum.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "storage/Digest.h"

namespace {
namespace KW_LOCAL {

// Feeds byte strings piece by piece into an MD5 or SHA-1 context and compares the hexadecimal text
// with known digests or with the output of a system tool. The call order is fixed: initialise, add
// the pieces, finish, then convert to text. Md5Of and Sha1Of wrap that sequence, so the tests
// differ in how they cut the input. The last test drives a SHA-1 context by hand to check its
// state after the result.
std::string Md5Of(const std::vector<std::string>& pieces) {
    MD5Context context;
    MD5_Init(&context);
    for (const std::string& p : pieces) {
        MD5_Update(&context, reinterpret_cast<const uint8_t*>(p.data()), static_cast<uint32_t>(p.size()));
    }
    MD5_Final(&context);
    char text[MD5_TEXT_SIZE];
    MD5_ToText(&context, text);
    return text;
}

// The result must be taken before the text is made. A context that reports failure yields the word
// \"corrupted\", which matches no digest, so the comparing test fails with a readable message.
std::string Sha1Of(const std::vector<std::string>& pieces) {
    SHA1Context context;
    SHA1_Reset(&context);
    for (const std::string& p : pieces) {
        SHA1_Input(&context, reinterpret_cast<const uint8_t*>(p.data()), static_cast<uint32_t>(p.size()));
    }
    if (SHA1_Result(&context) != 1) return "corrupted";
    char text[SHA1_TEXT_SIZE];
    SHA1_ToText(&context, text);
    return text;
}

// The digest the system tool prints for the bytes.
std::string ToolDigest(const char* tool, const std::string& bytes) {
    // mkstemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char path[] = "/tmp/kw_digest_XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) return "no temp file";
    // A short write counts as a failure too, since the tool would otherwise digest fewer bytes
    // than the test did. An empty input skips the write and leaves an empty file.
    if (!bytes.empty() && write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        close(fd);
        unlink(path);
        return "write failed";
    }
    close(fd);
    std::string command = std::string(tool) + " " + path;
    std::string out;
    // If the tool cannot start or prints nothing, out stays empty and the comparison in the test
    // fails.
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char line[256];
        if (fgets(line, sizeof(line), pipe)) out = line;
        pclose(pipe);
    }
    unlink(path);
    // The tools print the digest, blanks and the path; the cut at the first blank keeps the
    // digest.
    return out.substr(0, out.find(' '));
}

struct Vector {
    const char* text;
    const char* md5;
    const char* sha1;
};

// RFC 1321 appendix A.5 and RFC 3174 section 7.3 (with the empty text for both).
const Vector kVectors[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
    {"a", "0cc175b9c0f1b6a831c399e269772661", "86f7e437faa5a7fce15d1ddcb9eaeaea377667b8"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0", "c12252ceda8be8994d5fa0290a47231c1d16aae3"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b", "32d10c7b8cf96570ca04ce37f2a19d84240d3a89"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f",
     "761c457bf73b14d27e9e9265c46f4b4dda11f940"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a", "50abf5706a150990a08b2c5ea40fa0e585554732"},
    {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "8215ef0796a20bcaaae116d3876c664a",
     "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
};

TEST(Digest, PublishedVectors) {
    for (const Vector& v : kVectors) {
        SCOPED_TRACE(v.text);
        EXPECT_EQ(Md5Of({v.text}), v.md5);
        EXPECT_EQ(Sha1Of({v.text}), v.sha1);
    }
}

TEST(Digest, MillionAs) {
    // 1,000,000 is 15,625 blocks of 64 bytes exactly, so the padding falls in a block of its own.
    std::string a(1000000, 'a');
    EXPECT_EQ(Sha1Of({a}), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
    EXPECT_EQ(Md5Of({a}), "7707d6ae4e027c70eea2a935c2296f21");
}

TEST(Digest, PiecesGiveTheSameDigestAsOneCall) {
    EXPECT_EQ(Md5Of({"a", "bc"}), Md5Of({"abc"}));
    EXPECT_EQ(Sha1Of({"a", "bc"}), Sha1Of({"abc"}));
    std::string long_text(200, 'x');
    // Changing letters make a lost, repeated or misplaced byte alter the digest, which a run of
    // one letter could hide.
    for (int i = 0; i < 200; ++i) long_text[i] = static_cast<char>('a' + i % 26);
    // Pieces that straddle the 64-byte blocks in different places.
    std::vector<std::string> pieces = {long_text.substr(0, 63), long_text.substr(63, 2), long_text.substr(65, 100),
                                       "", long_text.substr(165)};
    EXPECT_EQ(Md5Of(pieces), Md5Of({long_text}));
    EXPECT_EQ(Sha1Of(pieces), Sha1Of({long_text}));
}

TEST(Digest, BlockBoundariesMatchTheSystemTools) {
    // Padding needs one marker byte and an 8-byte length. 55 + 9 = 64 just fits one block, while
    // 56 spills into a second; 119 + 9 = 128 and 120 repeat this one block later.
    for (size_t length : {55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 128u, 1000u}) {
        SCOPED_TRACE(length);
        std::string bytes(length, '\0');
        // The bytes run 11, 48, 85 and so on. As 37 is odd, the pattern goes through 256 different
        // values before it repeats, so longer inputs include zero bytes and bytes above 127.
        for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>((i * 37 + 11) & 0xff);
        EXPECT_EQ(Md5Of({bytes}), ToolDigest("md5sum", bytes));
        EXPECT_EQ(Sha1Of({bytes}), ToolDigest("sha1sum", bytes));
    }
}

TEST(Digest, Sha1InputAfterResultCorruptsTheContext) {
    SHA1Context context;
    SHA1_Reset(&context);
    SHA1_Input(&context, reinterpret_cast<const uint8_t*>("abc"), 3);
    ASSERT_EQ(SHA1_Result(&context), 1);
    // A second result changes nothing.
    ASSERT_EQ(SHA1_Result(&context), 1);
    char text[SHA1_TEXT_SIZE];
    SHA1_ToText(&context, text);
    EXPECT_STREQ(text, "a9993e364706816aba3e25717850c26c9cd0d89d");

    // One more byte after the result spoils the context: the next result returns 0 instead of 1,
    // until a reset makes it usable again.
    SHA1_Input(&context, reinterpret_cast<const uint8_t*>("d"), 1);
    EXPECT_EQ(SHA1_Result(&context), 0);
    // Zero bytes after the result change nothing either.
    SHA1_Reset(&context);
    SHA1_Result(&context);
    SHA1_Input(&context, reinterpret_cast<const uint8_t*>("d"), 0);
    EXPECT_EQ(SHA1_Result(&context), 1);
}

}  // namespace KW_LOCAL
}  // namespace

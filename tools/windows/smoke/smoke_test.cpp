// Each third-party library of the Windows build, used once, and a Winsock
// connection to a listener on the Linux side's loopback (Wine shares it).
#include <bzlib.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <winsock2.h>
#include <ws2tcpip.h>
#include <zlib.h>
#include <zstd.h>

// Both macros configure toml++ from inside its header, so they must stand before the include; this
// one puts the parser into this translation unit.
#define TOML_HEADER_ONLY 1
#define TOML_ENABLE_FORMATTERS 0
#include <toml++/toml.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

// A string_view carries no terminating NUL in its size, so the round trips below compare exactly
// the characters shown.
constexpr std::string_view kText =
    "tovarine-cli, tovarine-cli, tovarine-cli: the same words again, for the compressors to find.";

TEST(OpenSsl, MakesATlsClientContextAndDigests) {
    SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
    ASSERT_NE(ctx, nullptr);
    SSL* ssl = SSL_new(ctx);
    // A non-fatal check, so both frees still run; SSL_free accepts a null pointer.
    EXPECT_NE(ssl, nullptr);
    SSL_free(ssl);
    SSL_CTX_free(ctx);

    // The generator is seeded from the system's (BCryptGenRandom).
    std::array<unsigned char, 32> random{};
    EXPECT_EQ(RAND_bytes(random.data(), static_cast<int>(random.size())), 1);

    // Sized for the largest digest OpenSSL has; EVP_Digest sets length to the bytes really
    // written, 32 for SHA-256, and only those are turned into hex.
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    ASSERT_EQ(EVP_Digest("abc", 3, digest.data(), &length, EVP_sha256(), nullptr), 1);
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        constexpr char kDigits[] = "0123456789abcdef";
        // High half first: the byte 0xba gives 0xba >> 4 = 11, "b", then 0xba & 15 = 10, "a".
        hex += kDigits[digest[i] >> 4];
        hex += kDigits[digest[i] & 15];
    }
    EXPECT_EQ(hex, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(Zlib, InflatesWhatItDeflated) {
    // The zeroed struct matters: null allocator fields make zlib use its own allocation functions.
    z_stream zs{};
    ASSERT_EQ(inflateInit(&zs), Z_OK);
    inflateEnd(&zs);

    std::vector<Bytef> packed(compressBound(kText.size()));
    // Goes in as the room available and comes back as the length of the packed data, which
    // uncompress needs below.
    uLongf packed_size = packed.size();
    ASSERT_EQ(compress(packed.data(), &packed_size, reinterpret_cast<const Bytef*>(kText.data()), kText.size()), Z_OK);
    std::string out(kText.size(), '\0');
    uLongf out_size = out.size();
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &out_size, packed.data(), packed_size), Z_OK);
    // Compares the whole buffer, so a short result would show as trailing NULs.
    EXPECT_EQ(out, kText);
}

TEST(Bzip2, DecompressesWhatItCompressed) {
    bz_stream bs{};
    ASSERT_EQ(BZ2_bzDecompressInit(&bs, 0, 0), BZ_OK);
    BZ2_bzDecompressEnd(&bs);

    // The bzip2 call takes a non-const source pointer, hence a writable copy.
    std::string text(kText);
    // bzip2 has a fixed overhead, so a short text can grow; the spare bytes leave room for that.
    std::vector<char> packed(text.size() + 600);
    unsigned int packed_size = static_cast<unsigned int>(packed.size());
    ASSERT_EQ(BZ2_bzBuffToBuffCompress(packed.data(), &packed_size, text.data(), static_cast<unsigned int>(text.size()), 9, 0, 0), BZ_OK);
    std::string out(text.size(), '\0');
    unsigned int out_size = static_cast<unsigned int>(out.size());
    ASSERT_EQ(BZ2_bzBuffToBuffDecompress(out.data(), &out_size, packed.data(), packed_size, 0, 0), BZ_OK);
    // std::min after <bzlib.h>, which brought <windows.h>.
    EXPECT_EQ(out.substr(0, std::min<std::size_t>(out_size, out.size())), kText);
}

TEST(Zstd, DecompressesWhatItCompressed) {
    ZSTD_DCtx* dctx = ZSTD_createDCtx();
    ASSERT_NE(dctx, nullptr);
    ZSTD_freeDCtx(dctx);

    std::vector<char> packed(ZSTD_compressBound(kText.size()));
    const std::size_t packed_size = ZSTD_compress(packed.data(), packed.size(), kText.data(), kText.size(), 3);
    // zstd returns a size or an error code in the same integer, so it must be tested before it is
    // used as a length.
    ASSERT_FALSE(ZSTD_isError(packed_size));
    std::string out(kText.size(), '\0');
    const std::size_t out_size = ZSTD_decompress(out.data(), out.size(), packed.data(), packed_size);
    ASSERT_FALSE(ZSTD_isError(out_size));
    EXPECT_EQ(out, kText);
}

TEST(Toml, ReadsAValue) {
    const toml::table table = toml::parse("[daemon]\nport = 6600\n");
    // A missing or non-integer value would give 0 and fail the comparison.
    EXPECT_EQ(table["daemon"]["port"].value_or(0), 6600);
}

// The posix thread model, its winpthread linked in statically.
TEST(Threads, RunAndJoin) {
    std::mutex mutex;
    int count = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([&] {
            const std::lock_guard<std::mutex> lock(mutex);
            ++count;
        });
    }
    // Joining comes before the unlocked read of count, and before the locals that the threads hold
    // by reference go away.
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(count, 4);
}

// TOVARINE_SMOKE_PORT names a port on 127.0.0.1 where a Linux program waits
// for "hello from windows\n" and answers "hello from linux\n".
TEST(Loopback, ReachesTheLinuxSide) {
    const char* port = std::getenv("TOVARINE_SMOKE_PORT");
    if (port == nullptr) GTEST_SKIP() << "no listener (TOVARINE_SMOKE_PORT unset)";

    // Winsock must be started before any other socket call, getaddrinfo included.
    WSADATA wsa{};
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &wsa), 0);
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    // By name, as the program connects: Wine resolves through the host.
    ASSERT_EQ(getaddrinfo("localhost", port, &hints, &list), 0) << WSAGetLastError();
    const SOCKET s = socket(list->ai_family, list->ai_socktype, list->ai_protocol);
    ASSERT_NE(s, INVALID_SOCKET) << WSAGetLastError();
    ASSERT_EQ(connect(s, list->ai_addr, static_cast<int>(list->ai_addrlen)), 0) << WSAGetLastError();
    // Freed only now, since connect reads the address out of the list.
    freeaddrinfo(list);

    constexpr std::string_view kHello = "hello from windows\n";
    ASSERT_EQ(send(s, kHello.data(), static_cast<int>(kHello.size()), 0), static_cast<int>(kHello.size()));
    std::string reply;
    std::array<char, 256> buffer{};
    // One recv may give only part of the answer, so the pieces are gathered until it returns 0,
    // when the peer has closed, or a negative value on error.
    for (int n; (n = recv(s, buffer.data(), static_cast<int>(buffer.size()), 0)) > 0;) reply.append(buffer.data(), n);
    closesocket(s);
    WSACleanup();
    EXPECT_THAT(reply, testing::StrEq("hello from linux\n"));
}

}  // namespace

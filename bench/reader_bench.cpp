// Reply validation speed on the largest replies the client reads: 10 MiB
// lists of songs and albums, and a whole collection of that size. Besides
// bytes per second it reports the heap taken while validating, which must
// stay within 1 MiB beyond the body, and, as the line of the physical limit,
// memchr over the same bytes in the same run: its speed (memchr_Bps) and the
// validation's share of it (of_memchr).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <new>
#include <string>

#include "messages/envelope.hpp"
#include "messages/shared_objects.hpp"
#include "replies/result_types.hpp"

namespace {

std::atomic<std::size_t> g_live{0};
std::atomic<std::size_t> g_peak{0};

}  // namespace

// A counting allocator; the compiler cannot see that each free() gets what
// malloc() gave.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
    void* p = std::malloc(n + 16);
    if (p == nullptr) throw std::bad_alloc();
    *static_cast<std::size_t*>(p) = n;
    const std::size_t live = g_live += n;
    std::size_t peak = g_peak.load();
    while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
    }
    return static_cast<char*>(p) + 16;
}
void operator delete(void* p) noexcept {
    if (p == nullptr) return;
    char* base = static_cast<char*>(p) - 16;
    g_live -= *reinterpret_cast<std::size_t*>(base);
    std::free(base);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {

constexpr std::size_t kBodySize = 10 * 1024 * 1024;

using namespace tov::schema;
TOV_RECORD(Open, ("len", optional<kUsize>))

std::string song(std::size_t i) {
    std::string s = R"({"title":"Track )" + std::to_string(i) + (i % 16 == 0 ? R"( (Caf\u00e9 Mix) – Live")" : R"( of the Album")") +
                    R"(,"key":)" + std::to_string(i * 7919 + 13) + R"(,"album":)" + std::to_string(i / 11) +
                    R"(,"runtime":)" + std::to_string(120 + i % 300) + R"(,"sample_rate":44100)";
    if (i % 5 != 0) s += R"(,"track":)" + std::to_string(i % 11 + 1) + R"(,"disc":1)";
    s += R"(,"mime":"audio/flac","extension":"flac"})";
    return s;
}

// Titles in Japanese: every character is three bytes of UTF-8.
std::string song_cjk(std::size_t i) {
    std::string s = song(i);
    s.replace(s.find("Track"), 5, "\xE5\xA4\x9C\xE3\x81\xAB\xE9\xA7\x86\xE3\x81\x91\xE3\x82\x8B\xE6\x98\x9F");
    return s;
}

std::string album(std::size_t i) {
    std::string s = R"({"title":"Album )" + std::to_string(i) + R"( – Remastered","key":)" + std::to_string(i * 104729) +
                    R"(,"artist":)" + std::to_string(i / 7) + R"(,"release":"2004-05-17","runtime":)" +
                    std::to_string(2400 + i % 900) + R"(,"song_count":12,"songs":[)";
    for (std::size_t k = 0; k < 12; ++k) {
        if (k) s += ',';
        s += std::to_string(i * 12 + k);
    }
    s += R"(],"discs":1)";
    if (i % 3 == 0) s += R"(,"art":)" + std::to_string(1000000 + i);
    if (i % 2 == 0) s += R"(,"genre":"Rock")";
    s += '}';
    return s;
}

std::string list_body(std::string (*element)(std::size_t), std::string_view head = R"({"jsonrpc":"2.0","result":[)",
                      std::string_view tail = R"(],"id":"tovarine-cli"})") {
    std::string body(head);
    body.reserve(kBodySize);
    for (std::size_t i = 0;; ++i) {
        const std::string e = element(i);
        if (body.size() + e.size() + 1 + tail.size() > kBodySize) break;
        if (i) body += ',';
        body += e;
    }
    body += tail;
    return body;
}

std::string artist(std::size_t i, std::size_t albums_per_artist, std::size_t songs_per_album) {
    std::string s = R"({"name":"Artist )" + std::to_string(i) + R"( and the Band","key":)" + std::to_string(i) +
                    R"(,"runtime":)" + std::to_string(17000 + i % 5000) + R"(,"albums":[)";
    for (std::size_t a = 0; a < albums_per_artist; ++a) {
        if (a) s += ',';
        s += std::to_string(i * albums_per_artist + a);
    }
    s += R"(],"songs":[)";
    const std::size_t songs = albums_per_artist * songs_per_album;
    for (std::size_t k = 0; k < songs; ++k) {
        if (k) s += ',';
        s += std::to_string(i * songs + k);
    }
    s += "]}";
    return s;
}

// A key list of n keys below n, scattered as a sort order scatters them.
void append_keys(std::string& body, std::size_t n, std::size_t stride) {
    body += '[';
    for (std::size_t k = 0; k < n; ++k) {
        if (k) body += ',';
        body += std::to_string((k * stride + n / 3) % n);
    }
    body += ']';
}

// The reply to collection_full for a collection of `songs` songs: twelve
// songs an album, seven albums an artist, the objects and the 42 sort orders
// (10 of artists, 16 of albums, 16 of songs), as the daemon lays them out.
std::string collection_body(std::size_t songs) {
    constexpr std::size_t kSongsPerAlbum = 12;
    constexpr std::size_t kAlbumsPerArtist = 7;
    const std::size_t albums = songs / kSongsPerAlbum;
    const std::size_t artists = albums / kAlbumsPerArtist;
    const std::size_t song_count = artists * kAlbumsPerArtist * kSongsPerAlbum;
    const std::size_t album_count = artists * kAlbumsPerArtist;
    std::string body = R"({"jsonrpc":"2.0","result":{"empty":false,"timestamp":1734775200,"count_artist":)" +
                       std::to_string(artists) + R"(,"count_album":)" + std::to_string(album_count) +
                       R"(,"count_song":)" + std::to_string(song_count) + R"(,"count_art":)" +
                       std::to_string(album_count / 3) + R"(,"artists":[)";
    for (std::size_t i = 0; i < artists; ++i) {
        if (i) body += ',';
        body += artist(i, kAlbumsPerArtist, kSongsPerAlbum);
    }
    body += R"(],"albums":[)";
    for (std::size_t i = 0; i < album_count; ++i) {
        if (i) body += ',';
        body += album(i);
    }
    body += R"(],"songs":[)";
    for (std::size_t i = 0; i < song_count; ++i) {
        if (i) body += ',';
        body += song(i);
    }
    body += ']';
    const auto& record = *tov::replies::result_schema(tov::Method::collection_full).record;
    for (std::size_t f = 9; f < record.count; ++f) {
        const std::size_t n = f < 19 ? artists : f < 35 ? album_count : song_count;
        body += ",\"";
        body += record.fields[f].name;
        body += "\":";
        append_keys(body, n, 7919 + f);
    }
    body += R"(},"id":"tovarine-cli"})";
    return body;
}

// The largest collection whose reply fits in the body size.
std::string collection_full_body() {
    const std::size_t per_song = collection_body(8400).size() / 8400 + 1;
    for (std::size_t songs = kBodySize / per_song;; songs -= 84) {
        std::string body = collection_body(songs);
        if (body.size() <= kBodySize) return body;
    }
}

// memchr over the body for a byte that is not there: the fastest pass over
// the same bytes, best of several.
double memchr_bytes_per_second(const std::string& body) {
    double best = 1e30;
    for (int i = 0; i < 20; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const void* found = std::memchr(body.data(), '\x01', body.size());
        benchmark::DoNotOptimize(found);
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return static_cast<double>(body.size()) / best;
}

void validate(benchmark::State& state, const tov::schema::Kind& result, const std::string& body) {
    std::size_t heap = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const std::size_t before = g_live.load();
        g_peak = before;
        auto r = tov::validate_reply(result, body);
        if (!r.ok()) state.SkipWithError(r.error().display().c_str());
        benchmark::DoNotOptimize(r);
        heap = std::max(heap, g_peak.load() - before);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
    state.counters["body_bytes"] = static_cast<double>(body.size());
    state.counters["heap_bytes"] = static_cast<double>(heap);
    const double memchr = memchr_bytes_per_second(body);
    state.counters["memchr_Bps"] = memchr;
    state.counters["of_memchr"] = static_cast<double>(state.iterations() * body.size()) / seconds / memchr;
}

// The line of the physical limit on its own: memchr over a 10 MiB song list.
void BM_MemchrSongList(benchmark::State& state) {
    static const std::string body = list_body(song);
    for (auto _ : state) {
        const void* found = std::memchr(body.data(), '\x01', body.size());
        benchmark::DoNotOptimize(found);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_MemchrSongList)->Unit(benchmark::kMillisecond);

void BM_SongList(benchmark::State& state) {
    static const std::string body = list_body(song);
    validate(state, tov::schema::list<tov::schema::kSongJson>, body);
}
BENCHMARK(BM_SongList)->Unit(benchmark::kMillisecond);

void BM_SongListJapanese(benchmark::State& state) {
    static const std::string body = list_body(song_cjk);
    validate(state, tov::schema::list<tov::schema::kSongJson>, body);
}
BENCHMARK(BM_SongListJapanese)->Unit(benchmark::kMillisecond);

void BM_AlbumList(benchmark::State& state) {
    static const std::string body = list_body(album);
    validate(state, tov::schema::list<tov::schema::kAlbumJson>, body);
}
BENCHMARK(BM_AlbumList)->Unit(benchmark::kMillisecond);

// The same songs in a member that the result does not have: the skipping path.
void BM_SkippedSongList(benchmark::State& state) {
    static const std::string body = list_body(song, R"({"jsonrpc":"2.0","result":{"x":[)", R"(]},"id":"tovarine-cli"})");
    validate(state, kOpen, body);
}
BENCHMARK(BM_SkippedSongList)->Unit(benchmark::kMillisecond);

// A whole collection: its objects, and its sort orders as long lists of keys.
void BM_CollectionFull(benchmark::State& state) {
    static const std::string body = collection_full_body();
    validate(state, tov::replies::result_schema(tov::Method::collection_full), body);
}
BENCHMARK(BM_CollectionFull)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

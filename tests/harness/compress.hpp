// zlib's deflate of a whole text in one call, for building compressed test
// data: window bits -15 give a raw deflate stream (zip entries), 16 +
// MAX_WBITS a gzip member (gzip replies).
#pragma once

#include <zlib.h>

#include <string>
#include <string_view>

namespace tov::test {

inline std::string zlib_deflate(std::string_view data, int level, int window_bits) {
    z_stream zs{};
    deflateInit2(&zs, level, Z_DEFLATED, window_bits, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&zs, static_cast<uLong>(data.size())) + 32, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

}  // namespace tov::test

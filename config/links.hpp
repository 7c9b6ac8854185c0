// The addresses the program shows: its own project and documentation site,
// and the outside references its texts point to.
#pragma once

#include <string_view>

namespace tov::config {

// Base address of the project's documentation site; every link into the
// documentation starts with it.
inline constexpr std::string_view kDocsSite = "https://tovarine.example/docs";
inline constexpr std::string_view kProjectAddress = "https://tovarine.example";

inline constexpr std::string_view kTomlAddress = "https://toml.io/en/v1.0.0";
inline constexpr std::string_view kJsonRpcAddress = "https://www.jsonrpc.org/specification";

// The audio decoding library the daemon is built on, named in the version text.
inline constexpr std::string_view kAudioLibraryName = "FFmpeg";
inline constexpr std::string_view kAudioLibrarySource = "https://git.ffmpeg.org/ffmpeg.git";

}  // namespace tov::config

#pragma once
/// Product identity: name, version, caption and the maker's site.

namespace crvn {

inline constexpr const char* AppName = "Corvana";
inline constexpr const char* AppVersion = "1.5";
inline constexpr const char* AppBits = "64";
/// Window caption and application title (two blanks before the bracket).
inline constexpr const char* AppFullName = "Corvana 1.5  [64-bit]";
inline constexpr const char* AppArchiveName = "Corvana.zip";
inline constexpr const char* MakerSite = "https://corvana.example";

} // namespace crvn

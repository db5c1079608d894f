#pragma once
// Host paths on Windows: UTF-8 text with `/` separators, as the DOS-name rules use them
// (`C:/BBS/WC30`), turned into the wide-character paths of the file API and back.
#include <string>
#include <string_view>

namespace relevel {

// UTF-8 as UTF-16; invalid bytes become U+FFFD.
std::wstring widen(std::string_view utf8);
// UTF-16 as UTF-8; an unpaired surrogate becomes U+FFFD.
std::string narrow(std::wstring_view wide);

// The path for the wide file API: backslashes, and an absolute path (`X:/...`, `//server/
// share/...`) given the `\\?\` prefix, so that paths longer than 260 characters work.
std::wstring api_path(std::string_view host_path);
// A path the API gave (with or without the `\\?\` prefix) as a host path.
std::string host_path_from(std::wstring_view api);

}  // namespace relevel

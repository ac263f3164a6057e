// URL encoding rules of XMMS2: the daemon takes URL arguments (radd, add_url) in
// encoded form and stores every media library "url" that way.
//
// Usage:
//   std::string enc = xmmsipc::urlEncode("file:///My Music");   // "file:///My+Music"
//   std::string raw;
//   if (xmmsipc::urlDecode("caf%c3%a9+1", raw)) ...            // raw == "café 1"
#pragma once

#include <string>
#include <string_view>

namespace xmmsipc {

// Keeps A-Z a-z 0-9 : / - . _, turns a space into '+' and every other byte into
// '%' and two lower-case hex digits.
std::string urlEncode(std::string_view raw);

// True when `url` holds only the bytes an encoded URL may carry (the kept set plus
// + % ? = &) and every '%' is followed by two hex digits.
bool isEncodedUrl(std::string_view url);

// '+' becomes a space, '%' and two hex digits (either case) the byte they name,
// everything else stays. Fails (returns false, `out` unspecified) on a '%' that is
// not followed by two hex digits. The result may hold zero bytes.
bool urlDecode(std::string_view encoded, std::string& out);

}  // namespace xmmsipc

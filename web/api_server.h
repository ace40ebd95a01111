#pragma once
// The HTTP face: the page's files from the fixed list, the JSON API, the limits on what a
// request may ask, and the headers every response carries.
//
//   GET  /                 the page (and its script, style and chart library)
//   POST /api/co2          one point (a JSON object) or many (an array): the results
//   GET  /api/curve?...    the points of a range of one field: JSON, or CSV with format=csv
//   GET  /api/convert?...  a field's texts in another unit, by the exact unit rule
//   GET  /api/accuracy     the model's accuracy table (CSV)
//   GET  /docs/model.md    the model manual (its regions and accuracy), as text
//
// A bad request is answered with {"error": message, "field": name, "index": i} and 400, or
// 413 past the body or point limits.

#include <httplib.h>

#include "web/web_assets.h"

namespace karventolumis::web {

// The Content-Security-Policy of every response: the page's own scripts, styles and API
// only; no inline script, no other origin, no framing.
inline constexpr const char* content_security_policy =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' data:; "
    "connect-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

// cpp-httplib's server with a listen queue long enough for a burst of connections: the
// library's own queue holds 5, and a connection past it waits a second for its retried SYN.
class WebServer : public httplib::Server {
public:
    // Binds host:port (port 0: one the system picks) and lengthens the queue. Returns the
    // port bound, or -1.
    int bind(const std::string& host, int port);
};

// Registers the routes and sets the limits, timeouts and headers. `assets` must outlive the
// server.
void set_up_server(httplib::Server& server, const LoadedAssets& assets);

}  // namespace karventolumis::web

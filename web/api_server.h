#pragma once
// The HTTP face: the page's files from the fixed list, the JSON API, and the headers every
// response carries. The transport (http_server.h) reads requests within the limits and
// hands them here.
//
//   GET  /                 the page (and its script, style and chart library)
//   POST /api/co2          one point (a JSON object) or many (an array): the results
//   GET  /api/curve?...    the points of a range of one field: JSON, or CSV with format=csv
//   GET  /api/convert?...  a field's texts in another unit, by the exact unit rule
//   GET  /api/accuracy     the model's accuracy table (CSV)
//   GET  /docs/model.md    the model manual (its regions and accuracy), as text
//
// HEAD is answered wherever GET is. A bad request is answered with {"error": message,
// "field": name, "index": i} and 400, or 413 past the body or point limits; another method
// on a known path with 405 and Allow; a body sent without Content-Type: application/json
// with 415. Only the page's own origin is served: a request whose Host names no address of
// the server gets 421, and no response carries a CORS header, so a page of another origin
// can neither read an answer nor send JSON without a preflight that fails.

#include "web/allowed_hosts.h"
#include "web/http_server.h"
#include "web/web_assets.h"

namespace karventolumis::web {

// The Content-Security-Policy of every response: the page's own scripts, styles and API
// only; no inline script, no other origin, no framing.
inline constexpr const char* content_security_policy =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' data:; "
    "connect-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

// The answer to a request read whole.
HttpResponse answer_request(const HttpRequest& request, const LoadedAssets& assets, const AllowedHosts& hosts);

// The answer to a refused request: its message as JSON, with its status.
HttpResponse refusal_response(const RequestError& error);

// How long the request may take to answer: a curve or a body of a few hundred points is
// short, a larger body bulk.
AnswerCost answer_cost(const HttpRequest& request);

// The three above for the transport. `assets` and `hosts` must outlive the server.
HttpHandlers api_handlers(const LoadedAssets& assets, const AllowedHosts& hosts);

}  // namespace karventolumis::web

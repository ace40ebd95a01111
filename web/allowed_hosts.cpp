/*
 * Reduces a Host header to its bare name and compares it, without regard to ASCII case, with a
 * list built once at construction. IPv6 addresses are bracketed on both sides, so a plain text
 * comparison is enough.
 */
#include "web/allowed_hosts.h"

#include <algorithm>

#include <boost/beast/core/string.hpp>

namespace karventolumis::web {

namespace {

// The name of a Host header without its port: "[::1]:8080" is "[::1]", "localhost:80"
// "localhost"; empty when what follows the name is no port.
std::string_view without_port(std::string_view host) {
    std::size_t name_end = host.size();
    if (host.starts_with('[')) {
        const auto close = host.find(']');
        if (close == std::string_view::npos) return {};
        name_end = close + 1;
    } else if (const auto colon = host.find(':'); colon != std::string_view::npos) {
        name_end = colon;
    }
    const std::string_view port = host.substr(name_end);
    if (!port.empty()) {
        // A colon and one to five digits. "localhost:" and "[::1]x" fail here, and so does an
        // unbracketed "::1": cut at its first colon, it has an empty name and "::1" as its port.
        if (port.size() < 2 || port[0] != ':' || port.size() > 6) return {};
        if (!std::all_of(port.begin() + 1, port.end(), [](char c) { return c >= '0' && c <= '9'; })) return {};
    }
    std::string_view name = host.substr(0, name_end);
    if (name.ends_with('.')) name.remove_suffix(1);
    return name;
}

// A colon without a leading bracket is taken as IPv6, so "::1" becomes "[::1]"; an entry must
// therefore come without a port.
std::string as_host_name(std::string_view address) {
    std::string name;
    const bool bare_v6 = address.find(':') != std::string_view::npos && !address.starts_with('[');
    if (bare_v6) name += '[';
    name += address;
    if (bare_v6) name += ']';
    return name;
}

}  // namespace

AllowedHosts::AllowedHosts(std::string_view listen_host, const std::vector<std::string>& more)
    : names_{"127.0.0.1", "localhost", "[::1]"} {
    if (listen_host != "0.0.0.0" && listen_host != "::" && listen_host != "[::]")
        names_.push_back(as_host_name(listen_host));
    for (const std::string& name : more) names_.push_back(as_host_name(name));
}

bool AllowedHosts::allows(std::string_view host) const {
    const std::string_view name = without_port(host);
    // Keeps an unreadable header from matching an empty entry, which an empty listen_host would
    // put in the list.
    if (name.empty()) return false;
    return std::any_of(names_.begin(), names_.end(),
                       [&](const std::string& allowed) { return boost::beast::iequals(allowed, name); });
}

}  // namespace karventolumis::web

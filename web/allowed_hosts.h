#pragma once
// The names a request's Host header may give: those of the address the server listens on.
// A page of another origin that a DNS name was pointed at this machine for (rebinding)
// sends that name, and is refused; so is a request without a Host.

#include <string>
#include <string_view>
#include <vector>

namespace karventolumis::web {

class AllowedHosts {
public:
    // For a loopback address, or any address: 127.0.0.1, localhost and [::1]; the address
    // listened on as given (an IPv6 one in brackets), unless it is every address (0.0.0.0,
    // ::), which names no host; and `more` (--allowed-host), as given.
    AllowedHosts(std::string_view listen_host, const std::vector<std::string>& more);

    // Whether `host` (a Host header: a name or address, with or without ":port") is one of
    // them; names without regard to ASCII case, a trailing dot dropped.
    bool allows(std::string_view host) const;

private:
    std::vector<std::string> names_;
};

}  // namespace karventolumis::web

// The Host names a server answers, by the address it listens on and the names it was given.
#include <gtest/gtest.h>

#include "web/allowed_hosts.h"

namespace karventolumis::web {
namespace {

// The rows fix the accepted form: letter case and one trailing dot do not matter, a port is
// optional but needs digits after its colon, and an IPv6 address must stand in brackets, so
// "[::1]:8080" passes where "::1" does not.
TEST(AllowedHosts, NamesOfTheAddressListenedOnOnly) {
    const AllowedHosts loopback("127.0.0.1", {});
    const AllowedHosts every("0.0.0.0", {"calc.lab.example", "10.1.2.3"});
    const AllowedHosts v6("::1", {});
    const AllowedHosts named("192.0.2.7", {});
    const struct {
        // The rows refer to the objects above, which must outlive the table.
        const AllowedHosts& hosts;
        const char* host;
        bool allowed;
    } cases[] = {
        {loopback, "127.0.0.1", true},
        {loopback, "127.0.0.1:8080", true},
        {loopback, "localhost:8080", true},
        {loopback, "LOCALHOST", true},
        {loopback, "localhost.", true},
        {loopback, "[::1]:8080", true},
        {loopback, "", false},
        {loopback, "attacker.example", false},
        {loopback, "attacker.example:8080", false},
        {loopback, "localhost.attacker.example", false},
        {loopback, "127.0.0.1:", false},
        {loopback, "127.0.0.1:80:80", false},
        {loopback, "127.0.0.1:8o", false},
        {loopback, "[::1", false},
        {loopback, "[::1]x", false},
        {loopback, "0.0.0.0", false},
        {every, "calc.lab.example:8080", true},
        {every, "Calc.Lab.Example", true},
        {every, "10.1.2.3", true},
        {every, "localhost", true},
        {every, "0.0.0.0", false},
        {every, "other.lab.example", false},
        {v6, "[::1]:8080", true},
        {v6, "::1", false},
        {named, "192.0.2.7:8080", true},
        {named, "192.0.2.8", false},
    };
    // Printing the host tells which row failed.
    for (const auto& c : cases) EXPECT_EQ(c.hosts.allows(c.host), c.allowed) << c.host;
}

}  // namespace
}  // namespace karventolumis::web

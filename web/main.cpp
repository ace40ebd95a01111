// karventolumis-web: the calculator as a page in the browser, served from this machine. It
// binds the loopback address unless told otherwise, serves only its own files and the JSON
// API, and prints the address to open.

#include <CLI/CLI.hpp>

#include <algorithm>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <pthread.h>
#include <string>
#include <thread>
#include <vector>

#include "web/api_server.h"
#include "web/web_assets.h"

namespace {

using namespace karventolumis::web;

constexpr int served = 0;
constexpr int not_started = 2;

int run(int argc, char** argv) {
    CLI::App app(
        "Serves the CO2 solubility calculator as a web page: the three functions, with curves,\n"
        "computed with the console program's checks and numbers. Open the printed address.",
        "karventolumis-web");
    app.set_version_flag("--version", "karventolumis-web " KARVENTOLUMIS_VERSION,
                         "Print the version and exit");
    std::string host = "127.0.0.1";
    int port = 8080;
    app.add_option("--host", host,
                   "address or name to listen on; the default serves this machine only, "
                   "another address is reachable from the network (a warning says so)")
        ->capture_default_str();
    app.add_option("--port", port, "TCP port; 0 picks a free one (printed); a port in use is an error")
        ->capture_default_str()
        ->check(CLI::Range(0, 65535));
    std::vector<std::string> more_hosts;
    app.add_option("--allowed-host", more_hosts,
                   "a name by which the page is opened besides 127.0.0.1, localhost, [::1] and the "
                   "--host address (repeatable), such as this machine's name when listening on "
                   "0.0.0.0; a request whose Host names none of them gets 421")
        ->allow_extra_args(false);
    ServerLimits limits;
    app.add_option("--max-connections", limits.max_connections,
                   "connections served at once; one more is answered 503 and closed, so the "
                   "server's memory stays bounded")
        ->capture_default_str()
        ->check(CLI::Range(std::size_t{1}, std::size_t{1} << 20));
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        const int status = app.exit(error);
        return status == 0 ? served : not_started;
    }
    if (host.empty()) {
        std::cerr << "karventolumis-web: --host is empty; give an address such as 127.0.0.1 (this "
                     "machine only) or 0.0.0.0 (every network)\n";
        return not_started;
    }

    const auto directory = find_asset_directory();
    if (!directory) {
        std::cerr << "karventolumis-web: the page's files are not installed "
                     "(share/karventolumis/web beside the program's bin directory)\n";
        return not_started;
    }
    std::string missing;
    const auto assets = load_assets(*directory, missing);
    if (!assets) {
        std::cerr << "karventolumis-web: cannot read " << missing << "\n";
        return not_started;
    }

    // SIGINT and SIGTERM end the server cleanly: they are blocked in every thread and a
    // thread of its own waits for them.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

    const AllowedHosts hosts(host, more_hosts);
    HttpServer server(api_handlers(*assets, hosts), std::max(2u, std::thread::hardware_concurrency()), limits);
    std::string failure;
    const int bound = server.listen(host, port, failure);
    if (bound <= 0) {
        std::cerr << "karventolumis-web: cannot listen on " << host << " port " << port << ": " << failure << "\n";
        return not_started;
    }
    const bool v6 = host.find(':') != std::string::npos;
    std::cout << "karventolumis-web: serving the calculator at http://" << (v6 ? "[" : "") << host
              << (v6 ? "]" : "") << ":" << bound << "/  (Ctrl+C stops it)\n"
              << "karventolumis-web: page files from " << directory->string() << std::endl;
    if (!server.loopback_only()) {
        std::cerr << "karventolumis-web: warning: " << host
                  << " is not a loopback address: the page and its API are reachable from the "
                     "network, by anyone who can reach this machine, without a login or "
                     "encryption; --host 127.0.0.1 serves this machine only\n";
    }

    // The signal thread stops the server at once: open connections, slow or not, are
    // dropped, and a computation under way ends with its thread.
    std::thread stopper([&server, &stop_signals] {
        int signal = 0;
        sigwait(&stop_signals, &signal);
        server.stop();
    });
    try {
        server.run();
    } catch (...) {
        pthread_kill(stopper.native_handle(), SIGTERM);
        stopper.join();
        throw;
    }
    // run() returns only when stopped, so the signal thread has already been woken. A
    // computation still under way is not waited for: the server keeps nothing.
    stopper.join();
    std::cout.flush();
    std::_Exit(served);
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception& error) {
        std::cerr << "karventolumis-web: " << error.what() << "\n";
        return not_started;
    }
}

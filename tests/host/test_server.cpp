// A loopback HTTP server for the desktop tests and benchmarks: serves a folder, and prints
// "painted <ms since epoch>" when a page GETs /painted. Prints "listening <port>" once ready.
#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <iostream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: domusvera-test-server <folder>\n";
        return 2;
    }
    httplib::Server server;
    server.set_mount_point("/", argv[1]);
    server.Get("/painted", [](const httplib::Request&, httplib::Response& res) {
        const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::system_clock::now().time_since_epoch()).count();
        std::printf("painted %lld\n", static_cast<long long>(now));
        std::fflush(stdout);
        res.set_header("Access-Control-Allow-Origin", "*");
        res.set_content("ok", "text/plain");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    if (port <= 0) return 1;
    std::printf("listening %d\n", port);
    std::fflush(stdout);
    server.listen_after_bind();
    return 0;
}

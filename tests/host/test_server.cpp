// A loopback HTTP server for the desktop tests and benchmarks: serves a folder, and prints
// "painted <ms since epoch>" when a page GETs /painted ("painted <ms> <mark>" for
// /painted?mark=<mark>, a mark of letters, digits, '-' and '_'). Prints "listening <port>" once ready.
#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: domusvera-test-server <folder>\n";
        return 2;
    }
    httplib::Server server;
    server.set_mount_point("/", argv[1]);
    server.Get("/painted", [](const httplib::Request& req, httplib::Response& res) {
        const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::system_clock::now().time_since_epoch()).count();
        std::string mark = req.get_param_value("mark");
        const bool plain = std::all_of(mark.begin(), mark.end(), [](unsigned char c) {
            return std::isalnum(c) || c == '-' || c == '_';
        });
        if (!plain || mark.size() > 64) mark = "invalid";
        std::printf("painted %lld%s%s\n", static_cast<long long>(now), mark.empty() ? "" : " ", mark.c_str());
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

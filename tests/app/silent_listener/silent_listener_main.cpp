// A loopback listener that accepts every connection and never answers: the book
// server that hangs. Writes its port to the file given, then one line per connection
// to the log given, and holds the connections open until it is stopped (SIGTERM).
#include <arpa/inet.h>
#include <csignal>
#include <cstdio>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: silent_listener PORT_FILE LOG_FILE\n");
        return 2;
    }
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, 64) != 0 || getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::perror("silent_listener");
        return 1;
    }
    std::FILE* log = std::fopen(argv[2], "w");
    std::FILE* portFile = std::fopen(argv[1], "w");
    if (!log || !portFile) {
        std::perror("silent_listener");
        return 1;
    }
    std::fprintf(portFile, "%d\n", ntohs(address.sin_port));
    std::fclose(portFile);
    std::vector<int> held; // never read, never answered, never closed
    for (;;) {
        const int connection = accept(listener, nullptr, nullptr);
        if (connection < 0) continue;
        held.push_back(connection);
        std::fprintf(log, "connection %zu\n", held.size());
        std::fflush(log);
    }
}

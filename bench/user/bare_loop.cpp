// vorn-bench-bare-loop PACKAGES REQUEST_BYTES ANSWER_BYTES: the reference for the TCP/IP
// upload, a bare request/answer loop between two processes over loopback. A child process
// answers every request of REQUEST_BYTES with ANSWER_BYTES; this process sends PACKAGES
// requests, each after the answer to the one before, and prints "us_per_package VALUE".
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Moves every byte of `bytes` to (or from) the peer; false when the connection ends first.
template <typename Transfer>
bool WholeBuffer(int fd, char* bytes, std::size_t size, Transfer transfer) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t moved = transfer(fd, bytes + done, size - done);
        if (moved <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(moved);
    }
    return true;
}

bool WriteAll(int fd, std::vector<char>& bytes) {
    return WholeBuffer(fd, bytes.data(), bytes.size(), ::write);
}

bool ReadAll(int fd, std::vector<char>& bytes) {
    return WholeBuffer(fd, bytes.data(), bytes.size(), ::read);
}

void NoDelay(int fd) {
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// The answering side: until the peer closes, one answer per request.
[[noreturn]] void Answer(int listener, std::size_t requestBytes, std::size_t answerBytes) {
    const int fd = accept(listener, nullptr, nullptr);
    if (fd < 0) {
        _exit(1);
    }
    NoDelay(fd);
    std::vector<char> request(requestBytes);
    std::vector<char> answer(answerBytes, 0);
    while (ReadAll(fd, request) && WriteAll(fd, answer)) {
    }
    _exit(0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: vorn-bench-bare-loop PACKAGES REQUEST_BYTES ANSWER_BYTES\n", stderr);
        return 2;
    }
    const long packages = std::atol(argv[1]);
    const std::size_t requestBytes = std::strtoul(argv[2], nullptr, 10);
    const std::size_t answerBytes = std::strtoul(argv[3], nullptr, 10);
    if (packages <= 0 || requestBytes == 0 || answerBytes == 0) {
        return 2;
    }

    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(listener, 1) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::perror("listen");
        return 1;
    }
    const pid_t child = fork();
    if (child < 0) {
        std::perror("fork");
        return 1;
    }
    if (child == 0) {
        Answer(listener, requestBytes, answerBytes);
    }
    close(listener);

    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), length) != 0) {
        std::perror("connect");
        return 1;
    }
    NoDelay(fd);
    std::vector<char> request(requestBytes, 0x55);
    std::vector<char> answer(answerBytes);
    const auto start = std::chrono::steady_clock::now();
    bool ok = true;
    for (long i = 0; i < packages && ok; ++i) {
        ok = WriteAll(fd, request) && ReadAll(fd, answer);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    close(fd);
    int status = 0;
    waitpid(child, &status, 0);
    if (!ok) {
        std::fputs("the loop broke off\n", stderr);
        return 1;
    }
    std::printf("us_per_package %.3f\n", seconds * 1e6 / static_cast<double>(packages));
    return 0;
}

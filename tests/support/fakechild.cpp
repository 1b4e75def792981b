// A stand-in child for the runner tests: does what its arguments say, step by step.
// Kept free of Qt so it starts fast. Steps:
//   out:TEXT      write TEXT to standard output (escapes \r \n \0 \\ \xHH)
//   err:TEXT      the same on standard error
//   rep:N:TEXT    write TEXT N times
//   sleep:MS      sleep; with honourq a "q" on standard input ends the program with exit code 0
//   countq:MS     read standard input for MS ms, then print "q count N"
//   honourq       from now on a "q" read during a sleep prints "got q" and exits 0
//   ignoreterm    ignore SIGTERM (a hung child that only SIGKILL ends)
//   closeout      close standard output and standard error
//   closein       close standard input
//   exit:N        exit with code N
//   raise:SIG     end by signal SIG
//   echo          print every remaining argument as hex, one per line, and exit 0
//   pwd           print the working folder

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <time.h>
#include <unistd.h>

namespace {

bool HonourQ = false;

void WriteAll(int fd, const std::string& s)
{
    std::size_t done = 0;
    while (done < s.size()) {
        const ssize_t n = ::write(fd, s.data() + done, s.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        done += static_cast<std::size_t>(n);
    }
}

std::string Unescape(const char* p)
{
    std::string s;
    for (; *p; ++p) {
        if (*p != '\\' || !p[1]) {
            s += *p;
            continue;
        }
        ++p;
        switch (*p) {
        case 'r':
            s += '\r';
            break;
        case 'n':
            s += '\n';
            break;
        case '0':
            s += '\0';
            break;
        case 'x':
            if (p[1] && p[2]) {
                const char hex[3] = {p[1], p[2], 0};
                s += static_cast<char>(std::strtol(hex, nullptr, 16));
                p += 2;
            }
            break;
        default:
            s += *p;
            break;
        }
    }
    return s;
}

long long NowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}

void Sleep(long long ms)
{
    const long long end = NowMs() + ms;
    for (long long left = ms; left > 0; left = end - NowMs()) {
        if (!HonourQ) {
            ::usleep(static_cast<useconds_t>(left > 100 ? 100 : left) * 1000);
            continue;
        }
        pollfd p{0, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left)) > 0) {
            char c = 0;
            const ssize_t n = ::read(0, &c, 1);
            if (n == 1 && c == 'q') {
                WriteAll(1, "got q\n");
                std::exit(0);
            }
            if (n == 0) // input closed: nothing more will come
                HonourQ = false;
        }
    }
}

std::string Hex(const char* s)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (; *s; ++s) {
        const auto b = static_cast<unsigned char>(*s);
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

bool Starts(const char* arg, const char* prefix, const char** rest)
{
    const std::size_t n = std::strlen(prefix);
    if (std::strncmp(arg, prefix, n) != 0)
        return false;
    *rest = arg + n;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        const char* rest = nullptr;
        if (Starts(a, "out:", &rest)) {
            WriteAll(1, Unescape(rest));
        } else if (Starts(a, "err:", &rest)) {
            WriteAll(2, Unescape(rest));
        } else if (Starts(a, "rep:", &rest)) {
            char* text = nullptr;
            const long n = std::strtol(rest, &text, 10);
            const std::string s = Unescape(*text == ':' ? text + 1 : text);
            std::string all;
            for (long k = 0; k < n; ++k)
                all += s;
            WriteAll(1, all);
        } else if (Starts(a, "sleep:", &rest)) {
            Sleep(std::atoll(rest));
        } else if (Starts(a, "countq:", &rest)) {
            const long long end = NowMs() + std::atoll(rest);
            int count = 0;
            for (long long left; (left = end - NowMs()) > 0;) {
                pollfd p{0, POLLIN, 0};
                char c = 0;
                if (::poll(&p, 1, static_cast<int>(left)) > 0 && ::read(0, &c, 1) == 1 && c == 'q')
                    ++count;
            }
            WriteAll(1, "q count " + std::to_string(count) + "\n");
        } else if (std::strcmp(a, "honourq") == 0) {
            HonourQ = true;
        } else if (std::strcmp(a, "ignoreterm") == 0) {
            std::signal(SIGTERM, SIG_IGN);
        } else if (std::strcmp(a, "closeout") == 0) {
            ::close(1);
            ::close(2);
        } else if (std::strcmp(a, "closein") == 0) {
            ::close(0);
        } else if (Starts(a, "exit:", &rest)) {
            return std::atoi(rest);
        } else if (Starts(a, "raise:", &rest)) {
            std::signal(std::atoi(rest), SIG_DFL);
            std::raise(std::atoi(rest));
        } else if (std::strcmp(a, "echo") == 0) {
            for (int k = i + 1; k < argc; ++k)
                WriteAll(1, Hex(argv[k]) + "\n");
            return 0;
        } else if (std::strcmp(a, "pwd") == 0) {
            char buf[4096];
            if (::getcwd(buf, sizeof buf))
                WriteAll(1, std::string(buf) + "\n");
        } else {
            WriteAll(2, std::string("fakechild: unknown step ") + a + "\n");
            return 99;
        }
    }
    return 0;
}

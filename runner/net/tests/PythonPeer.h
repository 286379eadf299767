// A Python 3 program on the other end of a loopback connection: started with its code and
// arguments, told lines on its standard input, and read line by line from its standard output
// while the test keeps the game stepping.
#pragma once
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "core/tests/support/WaitFor.h"

namespace net_test {

class PythonPeer {
public:
    PythonPeer(const std::string& code, const std::vector<std::string>& arguments) {
        int in[2];
        int out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            ::close(in[1]);
            ::close(out[0]);
            std::vector<char*> argv{const_cast<char*>("python3"), const_cast<char*>("-u"), const_cast<char*>("-c"),
                                    const_cast<char*>(code.c_str())};
            for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execvp("python3", argv.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        toPeer_ = in[1];
        fromPeer_ = out[0];
        ::fcntl(fromPeer_, F_SETFL, O_NONBLOCK);
    }
    ~PythonPeer() {
        if (toPeer_ >= 0) ::close(toPeer_);
        if (pid_ > 0) {
            // A peer that did not finish within the wait below is stopped.
            for (int k = 0; k < 200 && ::waitpid(pid_, nullptr, WNOHANG) == 0; ++k) ::usleep(10000);
            if (::waitpid(pid_, nullptr, WNOHANG) == 0) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, nullptr, 0);
            }
        }
        if (fromPeer_ >= 0) ::close(fromPeer_);
    }
    PythonPeer(const PythonPeer&) = delete;
    PythonPeer& operator=(const PythonPeer&) = delete;

    void Say(const std::string& line) {
        const std::string text = line + "\n";
        EXPECT_EQ(::write(toPeer_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }

    // The next line the peer printed, calling `meanwhile` between waits (the game's step);
    // "<timeout>" when the hang deadline passed first, "<end>" when the peer ended without one.
    std::string ReadLine(const std::function<void()>& meanwhile) {
        const auto start = std::chrono::steady_clock::now();
        for (;;) {
            const size_t end = buffered_.find('\n');
            if (end != std::string::npos) {
                std::string line = buffered_.substr(0, end);
                buffered_.erase(0, end + 1);
                return line;
            }
            pollfd p{fromPeer_, POLLIN, 0};
            if (::poll(&p, 1, 2) == 1) {
                char chunk[4096];
                const ssize_t got = ::read(fromPeer_, chunk, sizeof chunk);
                if (got > 0) {
                    buffered_.append(chunk, static_cast<size_t>(got));
                    continue;
                }
                if (got == 0) return "<end>";
            }
            if (meanwhile) meanwhile();
            if (std::chrono::steady_clock::now() - start > kwtest::kHangDeadline) return "<timeout>";
        }
    }

private:
    pid_t pid_ = -1;
    int toPeer_ = -1;
    int fromPeer_ = -1;
    std::string buffered_;
};

}  // namespace net_test

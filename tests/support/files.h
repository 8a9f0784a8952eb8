#pragma once
// Files for tests: a scratch folder of each test's own, and reading a file whole.

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <string>
#include <thread>
#include <unistd.h>

namespace kestrovale::test {

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A folder of the running test's own, removed afterwards.
class ScratchFolder {
public:
    ScratchFolder() {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = std::filesystem::temp_directory_path() /
               ("kestrovale-" + std::string(test ? test->name() : "test") + "-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& dir() const { return dir_; }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    // Writes `content` byte for byte and returns the file's path.
    std::string write(const std::string& name, const std::string& content) const {
        std::ofstream(dir_ / name, std::ios::binary) << content;
        return path(name);
    }

private:
    std::filesystem::path dir_;
};

// Runs `act`, which may touch the named pipe, and says whether it finished without waiting for the
// pipe's other end. One still waiting after a few seconds is let go by opening and closing the
// other end, so that a test of a program that waits fails instead of hanging.
inline bool finishesWithoutWaitingOn(const std::string& pipe, const std::function<void()>& act) {
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    std::thread worker([&] {
        act();
        done.set_value();
    });
    const bool inTime = finished.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    if (!inTime) {
        // Read and write at once: completes the open of a reader and of a writer alike.
        const int otherEnd = ::open(pipe.c_str(), O_RDWR | O_NONBLOCK);
        if (otherEnd >= 0) ::close(otherEnd);
    }
    worker.join();
    return inTime;
}

} // namespace kestrovale::test

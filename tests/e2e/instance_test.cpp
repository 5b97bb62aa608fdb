// Two programs in one program directory: the second says so and leaves, and
// the first one's files and run go on untouched.
#include "e2e.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {
namespace fs = std::filesystem;

class SecondInstance : public e2e::ProgramRun {
  protected:
    pid_t first_ = -1;

    void TearDown() override
    {
        if (first_ > 0) {
            kill(first_, SIGKILL);
            waitpid(first_, nullptr, 0);
        }
        ProgramRun::TearDown();
    }

    // The process holding the write lock on the lock file, or 0.
    static pid_t log_holder()
    {
        const int fd = open(program_file("Gyrovan.lock").c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return 0;
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        const bool asked = fcntl(fd, F_GETLK, &lock) == 0;
        close(fd);
        return asked && lock.l_type != F_UNLCK ? lock.l_pid : 0;
    }
};

TEST_F(SecondInstance, SaysTheFirstIsRunningThereAndLeavesItAlone)
{
    ASSERT_TRUE(board_.start({"--baud", "0"}));
    const std::string settings = e2e::settings_text(e2e::stored_setup);
    e2e::write_file(program_file("Gyrovan.ini"), settings);
    e2e::write_file(program_file("commands.log"), "the last run's line\n");
    first_ = start_program_process(dir_.path("first-stderr"));
    ASSERT_GT(first_, 0);
    // Up once it holds the directory and has emptied the last run's log.
    bool up = false;
    for (int i = 0; i < 2000 && !up; ++i) {
        up = log_holder() == first_ && fs::file_size(program_file("commands.log")) == 0;
        if (!up)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(up) << e2e::read_file(dir_.path("first-stderr"));

    const std::string line = "Gyrovan is already running in " +
                             fs::path(program_file("gyrovan")).parent_path().string() +
                             " (process " + std::to_string(first_) + ")";
    e2e::Script s;
    s.answer("Warning", line);
    ::testing::internal::CaptureStderr();
    const int status = run(s);
    const std::string err = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(status, 255);
    EXPECT_NE(err.find(line + "\n"), std::string::npos) << err;
    EXPECT_EQ(err.find("already running"), err.rfind("already running")) << "one line: " << err;
    // the first one's files as it left them, and nothing new beside them
    EXPECT_EQ(e2e::read_file(program_file("Gyrovan.ini")), settings);
    EXPECT_EQ(e2e::read_file(program_file("commands.log")), "");
    EXPECT_FALSE(fs::exists(program_file("firmware.log")));
    EXPECT_EQ(e2e::read_file(board_.log()), "");

    // the first runs on, holds the directory still, and ends in order
    EXPECT_EQ(waitpid(first_, nullptr, WNOHANG), 0);
    EXPECT_EQ(log_holder(), first_);
    kill(first_, SIGTERM);
    int first_status = 0;
    ASSERT_EQ(waitpid(first_, &first_status, 0), first_);
    first_ = -1;
    EXPECT_TRUE(WIFEXITED(first_status) && WEXITSTATUS(first_status) == 0)
        << e2e::read_file(dir_.path("first-stderr"));
}
} // namespace

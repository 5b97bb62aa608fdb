// The real gyrovan executable, started offscreen in a directory of its own and
// ended by SIGTERM: start-up, settings load and save, a missing panel file or
// chart module and a missing display.
#include "e2e.h"
#include "tests/support/hostile_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {
using e2e::lines_of;
using e2e::read_file;

namespace fs = std::filesystem;

// The program copied with its panel file and chart module into a fresh
// directory, run there with COM1 on the simulator's link.
class Program : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_FALSE(dir_.dir().empty());
        fs::copy_file(GYROVAN_BIN_DIR "/gyrovan", dir_.path("gyrovan"));
        fs::copy_file(GYROVAN_BIN_DIR "/Gyrovan.uir", dir_.path("Gyrovan.uir"));
        fs::copy_file(GYROVAN_BIN_DIR "/gyrovan-charts.so", dir_.path("gyrovan-charts.so"));
        fs::create_directory(dir_.path("runtime"));
        fs::permissions(dir_.path("runtime"), fs::perms::owner_all);
    }

    void TearDown() override
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    void start()
    {
        pid_ = fork();
        ASSERT_GE(pid_, 0);
        if (pid_ == 0) {
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
            setenv("XDG_RUNTIME_DIR", dir_.path("runtime").c_str(), 1);
            setenv("GYROVAN_COM1", board_.link().c_str(), 1);
            for (const auto &[name, value] : env_)
                value ? setenv(name.c_str(), value, 1) : unsetenv(name.c_str());
            if (file_size_limit_ != RLIM_INFINITY) {
                // A write past the limit then fails with EFBIG, as on a full disk.
                std::signal(SIGXFSZ, SIG_IGN);
                const rlimit limit{file_size_limit_, file_size_limit_};
                setrlimit(RLIMIT_FSIZE, &limit);
            }
            const int out = open(dir_.path("stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = open(dir_.path("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, STDOUT_FILENO);
            dup2(err, STDERR_FILENO);
            const std::string program = dir_.path("gyrovan");
            execl(program.c_str(), program.c_str(), static_cast<char *>(nullptr));
            _exit(127);
        }
    }

    // Polls (the program is another process) until `done`, for at most 20 s.
    template <typename F> static bool eventually(F done)
    {
        for (int i = 0; i < 2000; ++i) {
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
    }

    // The exit status once the program ended on its own (-1: it did not).
    int status()
    {
        int status = 0;
        const bool ended = eventually([&] { return waitpid(pid_, &status, WNOHANG) == pid_; });
        if (!ended)
            return -1;
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    // The program is up once its command log has been truncated.
    bool up()
    {
        return eventually([&] {
            std::error_code ec;
            return fs::exists(dir_.path("commands.log")) &&
                   fs::file_size(dir_.path("commands.log"), ec) == 0 && !ec;
        });
    }

    e2e::TempDir dir_;
    e2e::Simulator board_{dir_};
    pid_t pid_ = -1;
    // set (or, for nullptr, removed) over the defaults above
    std::vector<std::pair<std::string, const char *>> env_;
    rlim_t file_size_limit_ = RLIM_INFINITY;
};

TEST_F(Program, EndsCleanlyOnSigtermLeavingSettingsAndAnEmptyLog)
{
    ASSERT_TRUE(board_.start({"--baud", "0"}));
    // a log left by an earlier run: the new run starts it afresh
    e2e::write_file(dir_.path("commands.log"), "go\nstop\n");
    start();
    ASSERT_TRUE(up()) << read_file(dir_.path("stderr"));
    kill(pid_, SIGTERM);
    EXPECT_EQ(status(), 0) << read_file(dir_.path("stderr"));

    // nothing was connected: no "off" on the way out
    EXPECT_EQ(read_file(dir_.path("commands.log")), "");
    EXPECT_EQ(read_file(board_.log()), "");
    const auto settings = e2e::settings_values(dir_.path("Gyrovan.ini"));
    ASSERT_EQ(settings.size(), 100u);
    EXPECT_EQ(settings[43], 73.0);
}

TEST_F(Program, KeepsTheSettingsItLoadedAtStartAcrossARun)
{
    ASSERT_TRUE(board_.start({"--baud", "0"}));
    // in-range values everywhere, so that showing them changes none; the
    // unused index 60 is carried through
    const std::map<int, double> chosen = {
        {0, 1500}, {1, 800}, {2, 900},  {3, 1},    {4, 2},   {5, 3},   {6, 2},  {9, 0},
        {11, 0},   {12, 1},  {13, 200}, {14, 400}, {25, 50}, {26, 80}, {37, 1}, {44, 1},
        {45, 0},   {48, 2},  {49, 3},   {50, 40},  {51, 75}, {53, 1},  {60, 5},
    };
    e2e::write_file(dir_.path("Gyrovan.ini"), e2e::settings_text(chosen));
    const auto written = e2e::settings_values(dir_.path("Gyrovan.ini"));
    start();
    ASSERT_TRUE(up()) << read_file(dir_.path("stderr"));
    kill(pid_, SIGTERM);
    ASSERT_EQ(status(), 0) << read_file(dir_.path("stderr"));
    EXPECT_EQ(e2e::settings_values(dir_.path("Gyrovan.ini")), written);
}

// Each signal that tells a program to end runs the orderly exit, and the
// signals that keep coming while it ends (a burst of them, mixed) cut nothing
// short: the exit status is 0 and the settings are saved whole.
TEST_F(Program, EverySignalEndsItInOrderAndMoreSignalsDuringTheExitChangeNothing)
{
    ASSERT_TRUE(board_.start({"--baud", "0"}));
    const int burst[] = {SIGTERM, SIGINT, SIGHUP};
    for (int sig : burst) {
        SCOPED_TRACE(sig);
        fs::remove(dir_.path("Gyrovan.ini"));
        fs::remove(dir_.path("commands.log"));
        start();
        ASSERT_TRUE(up()) << read_file(dir_.path("stderr"));
        kill(pid_, sig);
        int status = 0;
        bool ended = false;
        for (int i = 0; i < 2000 && !ended; ++i) {
            ended = waitpid(pid_, &status, WNOHANG) == pid_;
            if (!ended) {
                kill(pid_, burst[i % 3]);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        ASSERT_TRUE(ended);
        pid_ = -1;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << (WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status))
                                    : "status " + std::to_string(WEXITSTATUS(status)));
        const auto settings = e2e::settings_values(dir_.path("Gyrovan.ini"));
        ASSERT_EQ(settings.size(), 100u);
        EXPECT_EQ(settings[43], 73.0);
    }
}

// An exit save that fails after a signal cannot wait for anyone to read its
// popup: the program ends, the popup's text on stderr, the old file kept.
TEST_F(Program, AFailedSaveAfterASignalIsSaidOnStderrAndTheProgramEnds)
{
    ASSERT_TRUE(board_.start({"--baud", "0"}));
    const std::string before = e2e::settings_text(e2e::stored_setup);
    e2e::write_file(dir_.path("Gyrovan.ini"), before);
    // under the settings file's size, above what stderr gets
    file_size_limit_ = 700;
    start();
    ASSERT_TRUE(up()) << read_file(dir_.path("stderr"));
    kill(pid_, SIGTERM);
    // a save that did not land is a failed run, and is said as what it was
    EXPECT_EQ(status(), 1) << read_file(dir_.path("stderr"));

    EXPECT_EQ(read_file(dir_.path("Gyrovan.ini")), before);
    const auto said = lines_of(dir_.path("stderr"));
    const std::string line = "Error: The settings could not be saved to " +
                             dir_.path("Gyrovan.ini") + " The file keeps its former content. (" +
                             std::strerror(EFBIG) + ")";
    const auto about_the_save = std::count_if(
        said.begin(), said.end(), [&](const auto &l) { return l.find(line) != std::string::npos; });
    EXPECT_EQ(about_the_save, 1) << read_file(dir_.path("stderr"));
}

TEST_F(Program, WithoutItsPanelFileEndsWithMinusOneAndNamesTheFile)
{
    fs::remove(dir_.path("Gyrovan.uir"));
    start();
    EXPECT_EQ(status(), 255);
    int naming = 0;
    for (const std::string &line : lines_of(dir_.path("stderr")))
        naming += line.find(dir_.path("Gyrovan.uir")) != std::string::npos;
    EXPECT_EQ(naming, 1) << read_file(dir_.path("stderr"));
    // it ended before the log was opened and before any settings were touched
    EXPECT_FALSE(fs::exists(dir_.path("commands.log")));
    EXPECT_FALSE(fs::exists(dir_.path("Gyrovan.ini")));
}

// A panel file that is no regular file, or one of absurd size, is refused as
// a missing one is: the start neither waits on a FIFO nor reads a device.
class ProgramPanelFile : public Program, public ::testing::WithParamInterface<hostile::Case> {};

TEST_P(ProgramPanelFile, ThatIsNoRegularFileEndsWithMinusOneAndNamesTheFile)
{
    const std::string uir = dir_.path("Gyrovan.uir");
    fs::remove(uir);
    fs::create_directory(dir_.path("elsewhere"));
    if (!hostile::make(GetParam().kind, uir, dir_.path("elsewhere"), "qres"))
        GTEST_SKIP() << "cannot make a " << GetParam().name << " here";
    start();
    EXPECT_EQ(status(), 255);
    int naming = 0;
    for (const std::string &line : lines_of(dir_.path("stderr")))
        naming += line.find(uir) != std::string::npos;
    EXPECT_EQ(naming, 1) << read_file(dir_.path("stderr"));
    EXPECT_FALSE(fs::exists(dir_.path("commands.log")));
}

INSTANTIATE_TEST_SUITE_P(Kinds, ProgramPanelFile,
                         ::testing::Values(hostile::Case{"directory", hostile::Kind::directory},
                                           hostile::Case{"fifo", hostile::Kind::fifo},
                                           hostile::Case{"device", hostile::Kind::device},
                                           hostile::Case{"huge_sparse_file",
                                                         hostile::Kind::huge_sparse_file}),
                         [](const auto &info) { return std::string(info.param.name); });

// The chart module is only looked for at start; its libraries come in with the
// first chart, which a start does not make.
TEST_F(Program, WithoutItsChartModuleEndsWithMinusOneAndNamesTheFile)
{
    fs::remove(dir_.path("gyrovan-charts.so"));
    start();
    EXPECT_EQ(status(), 255);
    const auto said = lines_of(dir_.path("stderr"));
    ASSERT_EQ(said.size(), 1u) << read_file(dir_.path("stderr"));
    EXPECT_NE(said[0].find(dir_.path("gyrovan-charts.so")), std::string::npos) << said[0];
    EXPECT_FALSE(fs::exists(dir_.path("commands.log")));
    EXPECT_FALSE(fs::exists(dir_.path("Gyrovan.ini")));
}

TEST_F(Program, StartsWithoutTheChartLibraries)
{
    ASSERT_TRUE(board_.start({"--baud", "0"}));
    start();
    ASSERT_TRUE(up()) << read_file(dir_.path("stderr"));
    const std::string maps = read_file("/proc/" + std::to_string(pid_) + "/maps");
    ASSERT_NE(maps.find("libQt6Widgets"), std::string::npos);
    // (the OpenGL libraries come with the form loader, so they are not checked)
    for (const char *library : {"gyrovan-charts.so", "libQt6Charts"})
        EXPECT_EQ(maps.find(library), std::string::npos) << library << " is loaded";
    kill(pid_, SIGTERM);
    EXPECT_EQ(status(), 0) << read_file(dir_.path("stderr"));
}

TEST_F(Program, WithoutADisplayEndsWithMinusOneAndSaysSoInOneLine)
{
    // no display at all, a display nobody serves, a platform that does not exist
    const std::vector<std::vector<std::pair<std::string, const char *>>> cases = {
        {{"QT_QPA_PLATFORM", nullptr}, {"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr}},
        {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":4711"}},
        {{"QT_QPA_PLATFORM", "no-such-platform"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.front().second ? c.front().second : "unset");
        env_ = c;
        start();
        EXPECT_EQ(status(), 255);
        const auto said = lines_of(dir_.path("stderr"));
        ASSERT_EQ(said.size(), 1u) << read_file(dir_.path("stderr"));
        EXPECT_NE(said[0].find("DISPLAY"), std::string::npos) << said[0];
        EXPECT_NE(said[0].find("QT_QPA_PLATFORM"), std::string::npos) << said[0];
        EXPECT_FALSE(fs::exists(dir_.path("commands.log")));
        EXPECT_FALSE(fs::exists(dir_.path("Gyrovan.ini")));
    }
}

} // namespace

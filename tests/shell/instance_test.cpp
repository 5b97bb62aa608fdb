// The program directory at start: one program at a time, paths that fit or a
// refusal, and a command log that is never emptied through a link.
#include "tests/support/fixture.h"

#include "tests/support/hostile_files.h"

#include "link/link.h"
#include "platform/files.h"
#include "shell/shell.h"

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {
namespace fs = std::filesystem;

struct StartTest : BareTest {
    bool looped = false;
    bool log_open = false; // while the program ran
    void SetUp() override
    {
        BareTest::SetUp();
        headless::on_event_loop([this] {
            looped = true;
            log_open = commands_log_file != nullptr;
        });
    }
    std::string at(const std::string &name) { return headless::program_dir() + "/" + name; }
    void put(const std::string &name, const std::string &text)
    {
        std::ofstream(at(name), std::ios::binary) << text;
    }
};

// Another process holding the program directory, as a first program would.
class FirstInstance {
  public:
    explicit FirstInstance(const std::string &log)
    {
        int ready[2];
        if (::pipe(ready) != 0 || ::pipe(hold_) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(hold_[1]);
            const int fd = ::open(log.c_str(), O_RDWR | O_CREAT, 0644);
            struct flock lock {};
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            const char ok = fd >= 0 && ::fcntl(fd, F_SETLK, &lock) == 0 ? 1 : 0;
            [[maybe_unused]] auto w = ::write(ready[1], &ok, 1);
            char byte;
            [[maybe_unused]] auto r = ::read(hold_[0], &byte, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(hold_[0]);
        char ok = 0;
        locked_ = ::read(ready[0], &ok, 1) == 1 && ok == 1;
        ::close(ready[0]);
    }
    ~FirstInstance() { end(); }
    FirstInstance(const FirstInstance &) = delete;
    FirstInstance &operator=(const FirstInstance &) = delete;

    bool locked() const { return locked_; }
    pid_t pid() const { return pid_; }
    void end()
    {
        if (pid_ <= 0)
            return;
        ::close(hold_[1]);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

  private:
    int hold_[2] = {-1, -1};
    pid_t pid_ = -1;
    bool locked_ = false;
};

TEST_F(StartTest, ASecondProgramInTheSameDirectorySaysSoAndTouchesNothing)
{
    put("commands.log", "first's line\n");
    put("Gyrovan.ini", "first's settings");
    FirstInstance first(at("Gyrovan.lock"));
    ASSERT_TRUE(first.locked());

    ::testing::internal::CaptureStderr();
    const int status = run_program();
    const std::string err = ::testing::internal::GetCapturedStderr();

    const std::string line = "Gyrovan is already running in " + headless::program_dir() +
                             " (process " + std::to_string(first.pid()) + ")";
    EXPECT_EQ(status, 255);
    EXPECT_EQ(err, line + "\n");
    ASSERT_EQ(headless::popups().size(), 1u);
    EXPECT_EQ(headless::popups()[0].title, "Warning");
    EXPECT_EQ(headless::popups()[0].text, line);
    EXPECT_FALSE(looped);
    EXPECT_EQ(hostile::contents_of(at("commands.log")), "first's line\n");
    EXPECT_EQ(hostile::contents_of(at("Gyrovan.ini")), "first's settings");

    // once the first has ended, the directory is free again
    first.end();
    headless::clear_popups();
    EXPECT_EQ(run_program(), 0);
    EXPECT_TRUE(looped);
    EXPECT_EQ(hostile::contents_of(at("commands.log")), "");
}

// A first program's lock, taken the program's own way in a child process.
class FirstProgram {
  public:
    FirstProgram()
    {
        int ready[2];
        if (::pipe(ready) != 0 || ::pipe(hold_) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(hold_[1]);
            const char ok = take_instance_lock() == 0 ? 1 : 0;
            [[maybe_unused]] auto w = ::write(ready[1], &ok, 1);
            char byte;
            [[maybe_unused]] auto r = ::read(hold_[0], &byte, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(hold_[0]);
        char ok = 0;
        locked_ = ::read(ready[0], &ok, 1) == 1 && ok == 1;
        ::close(ready[0]);
    }
    ~FirstProgram()
    {
        if (pid_ <= 0)
            return;
        ::close(hold_[1]);
        ::waitpid(pid_, nullptr, 0);
    }
    FirstProgram(const FirstProgram &) = delete;
    FirstProgram &operator=(const FirstProgram &) = delete;
    bool locked() const { return locked_; }
    pid_t pid() const { return pid_; }

  private:
    int hold_[2] = {-1, -1};
    pid_t pid_ = -1;
    bool locked_ = false;
};

// The lock does not depend on any other file of the directory: a command log
// that cannot be opened, or even a lock file that cannot be used, still keeps
// a second program out.
TEST_F(StartTest, NoFileInTheDirectoryTakesTheLockAway)
{
    for (const char *blocked : {"commands.log", "Gyrovan.lock"}) {
        SCOPED_TRACE(blocked);
        fs::remove_all(at("commands.log"));
        fs::remove_all(at("Gyrovan.lock"));
        fs::create_directory(at(blocked));
        headless::clear_popups();
        looped = false;
        {
            FirstProgram first;
            ASSERT_TRUE(first.locked());
            ::testing::internal::CaptureStderr();
            EXPECT_EQ(run_program(), 255);
            ::testing::internal::GetCapturedStderr();
            EXPECT_FALSE(looped);
            ASSERT_EQ(headless::popups().size(), 1u);
            std::string line = "Gyrovan is already running in " + headless::program_dir();
            // the lock file names its holder; the directory's own lock cannot
            if (std::string(blocked) != "Gyrovan.lock")
                line += " (process " + std::to_string(first.pid()) + ")";
            EXPECT_EQ(headless::popups()[0].text, line);
        }
        // the first one gone, the directory is free again
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(run_program(), 0);
        ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(looped);
    }
}

// A save killed while it writes leaves its temporary file; the next start
// removes it (and those in the configuration folder), but never the
// temporary of a save that is still being written.
TEST_F(StartTest, TemporariesOfKilledSavesAreRemovedAtTheNextStart)
{
    const std::string config = files::config_dir();
    fs::create_directories(config);

    // a save slowed by its size, killed once its temporary file is there
    const pid_t saver = ::fork();
    if (saver == 0) {
        files::replace_contents(at("Gyrovan.ini"), std::string(std::size_t(256) << 20, '7'));
        ::_exit(0);
    }
    bool inside = false;
    for (int i = 0; i < 2000 && !inside; ++i) {
        for (const auto &e : fs::directory_iterator(headless::program_dir()))
            inside = inside || e.path().filename().string().starts_with(".Gyrovan.ini.tmp-");
        if (!inside)
            ::usleep(1000);
    }
    ::kill(saver, SIGKILL);
    ::waitpid(saver, nullptr, 0);
    ASSERT_TRUE(inside) << "the save ended before it could be killed";
    ASSERT_FALSE(hostile::leftovers(headless::program_dir()).empty());

    // one in the configuration folder from the same dead process, and one of
    // a process still alive, which must stay
    const pid_t alive = ::fork();
    if (alive == 0) {
        ::pause();
        ::_exit(0);
    }
    put("config/gyrovan/.ports.conf.tmp-" + std::to_string(saver) + "-0", "half");
    const std::string live_one = ".console_history.tmp-" + std::to_string(alive) + "-3";
    put("config/gyrovan/" + live_one, "being written");
    // names that only look alike are no temporaries of ours
    put(".Gyrovan.ini.tmp-notanumber", "a user's");

    EXPECT_EQ(run_program(), 0);
    ::kill(alive, SIGKILL);
    ::waitpid(alive, nullptr, 0);

    EXPECT_EQ(hostile::leftovers(headless::program_dir()),
              std::vector<std::string>{".Gyrovan.ini.tmp-notanumber"});
    EXPECT_EQ(hostile::leftovers(config), std::vector<std::string>{live_one});
}

// The longest fixed name is "Default_Gyrovan.ini"; its full path must fit the
// 1000-byte buffers with their NUL.
struct LongDirTest : StartTest, ::testing::WithParamInterface<std::size_t> {};

TEST_P(LongDirTest, AProgramDirectoryWhosePathsDoNotFitIsRefused)
{
    const std::size_t dir_length = GetParam();
    std::string dir = headless::program_dir();
    ASSERT_LT(dir.size() + 2, dir_length);
    while (dir.size() < dir_length) {
        const std::size_t part = std::min<std::size_t>(200, dir_length - dir.size() - 1);
        dir += "/" + std::string(part, 'd');
        fs::create_directory(dir);
    }
    ASSERT_EQ(dir.size(), dir_length);
    headless::use_program_dir(dir);
    const bool fits = dir_length + 1 + 19 < 1000;

    ::testing::internal::CaptureStderr();
    const int status = run_program();
    const std::string err = ::testing::internal::GetCapturedStderr();

    if (fits) {
        EXPECT_EQ(status, 0);
        EXPECT_TRUE(looped);
        EXPECT_EQ(std::string(commands_log_path), dir + "/commands.log");
        EXPECT_TRUE(fs::exists(dir + "/commands.log"));
        return;
    }
    EXPECT_EQ(status, 255);
    EXPECT_FALSE(looped);
    EXPECT_FALSE(headless::init_called());
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find(dir), std::string::npos);
    // nothing written there, nor under a name cut short in the parent
    EXPECT_TRUE(fs::is_empty(dir));
    EXPECT_FALSE(fs::exists(dir + "/commands.log"));
}

INSTANTIATE_TEST_SUITE_P(Lengths, LongDirTest, ::testing::Values(979, 980, 990, 1005, 1100));

struct LogKindTest : StartTest, ::testing::WithParamInterface<hostile::Case> {
    std::string elsewhere;
    void SetUp() override
    {
        StartTest::SetUp();
        std::string pattern = (fs::temp_directory_path() / "gyrovan-elsewhere-XXXXXX").string();
        elsewhere = ::mkdtemp(pattern.data());
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(elsewhere, ec);
        StartTest::TearDown();
    }
};

// The command log is the program's own: it is never opened through a link,
// never waited on, and never a file that has a name elsewhere.
TEST_P(LogKindTest, TheCommandLogIsOnlyEverARegularFileOfItsOwn)
{
    const hostile::Kind kind = GetParam().kind;
    if (!hostile::make(kind, at("commands.log"), elsewhere, "outside"))
        GTEST_SKIP() << "this system cannot make a " << GetParam().name;
    const fs::file_type before = fs::symlink_status(at("commands.log")).type();

    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run_program(), 0);
    ::testing::internal::GetCapturedStderr();

    EXPECT_TRUE(looped);
    EXPECT_EQ(fs::symlink_status(at("commands.log")).type(), before);
    EXPECT_TRUE(fs::is_character_file("/dev/zero"));
    if (kind == hostile::Kind::symlink_to_file) {
        EXPECT_EQ(hostile::contents_of(elsewhere + "/target"), "outside");
    }
    // a large regular file of its own is the one kind that is used, emptied
    EXPECT_EQ(log_open, kind == hostile::Kind::huge_sparse_file);
    if (kind == hostile::Kind::huge_sparse_file) {
        EXPECT_EQ(fs::file_size(at("commands.log")), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, LogKindTest, ::testing::ValuesIn(hostile::cases()),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(StartTest, ACommandLogWithAnotherNameElsewhereIsNotEmptied)
{
    put("outside.log", "kept");
    ASSERT_EQ(::link(at("outside.log").c_str(), at("commands.log").c_str()), 0);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run_program(), 0);
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(hostile::contents_of(at("outside.log")), "kept");
}
} // namespace

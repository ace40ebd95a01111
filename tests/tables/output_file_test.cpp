// The output file of a run: a temporary beside the target, put in its place only at commit,
// the target untouched otherwise; and a named temporary removed when SIGINT or SIGTERM ends
// the process, as where the file system has no unnamed files.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tables/output_file.h"

namespace karventolumis {
namespace {

using tables::OutputFile;

// Gives each test a fresh directory of its own, so that entries() shows exactly what the test and
// OutputFile left there.
class OutputFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, hence an array and not a pointer to a
        // literal.
        char name[] = "/tmp/output_file_test.XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        directory_ = name;
    }
    void TearDown() override {
        // rmdir removes only an empty directory. One flat pass is enough because the tests make
        // files, links and a FIFO here but no subdirectories; unlinking a link leaves its target
        // alone.
        for (const std::string& entry : entries()) ::unlink((directory_ + "/" + entry).c_str());
        ::rmdir(directory_.c_str());
    }

    std::string path(const std::string& name) const { return directory_ + "/" + name; }

    // Names with a leading dot are listed too, so a hidden temporary cannot go unnoticed. The set
    // makes comparisons independent of readdir's order.
    std::set<std::string> entries() const {
        std::set<std::string> found;
        DIR* listing = ::opendir(directory_.c_str());
        while (const dirent* entry = ::readdir(listing)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") found.insert(name);
        }
        ::closedir(listing);
        return found;
    }

    // A file that cannot be opened reads as an empty string, the same as an empty file.
    static std::string contents(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The stream is a temporary, so the text is flushed and the file closed when the statement
    // ends. Inside the fixture this name hides the system call, which the tests therefore spell
    // ::write.
    static void write(const std::string& file, const std::string& text) {
        std::ofstream(file, std::ios::binary) << text;
    }

    std::string directory_;
};

TEST_F(OutputFileTest, TheTargetChangesOnlyAtCommitForBothKindsOfTemporary) {
    for (const auto temporary : {OutputFile::Temporary::unnamed_if_possible,
                                 OutputFile::Temporary::named}) {
        const std::string target = path("results.csv");
        write(target, "keep\n");
        ::chmod(target.c_str(), 0640);
        {
            // The inner scope runs the destructor before the directory is examined.
            OutputFile output(target, temporary);
            ASSERT_GE(output.fd(), 0) << output.error();
            EXPECT_FALSE(output.direct());
            ASSERT_EQ(::write(output.fd(), "new\n", 4), 4);
            EXPECT_EQ(contents(target), "keep\n");
            ASSERT_EQ(output.commit(), "");
        }
        EXPECT_EQ(contents(target), "new\n");
        struct stat status {};
        ASSERT_EQ(::stat(target.c_str(), &status), 0);
        // The mask drops the file type bits. A newly created file would usually get another mode,
        // such as 0644 under umask 022, so 0640 shows that the mode was carried over.
        EXPECT_EQ(status.st_mode & 07777, 0640u);  // the replaced file's mode
        EXPECT_EQ(entries(), std::set<std::string>{"results.csv"});  // no temporary left

        {
            OutputFile output(target, temporary);  // a run that fails: never committed
            ASSERT_GE(output.fd(), 0);
            ASSERT_EQ(::write(output.fd(), "partial", 7), 7);
        }
        // The first block's text must still be there: "partial" would mean the write reached the
        // target, "keep" cannot come back.
        EXPECT_EQ(contents(target), "new\n");
        EXPECT_EQ(entries(), std::set<std::string>{"results.csv"});
        ::unlink(target.c_str());
    }
}

TEST_F(OutputFileTest, ALinkKeepsPointingAtTheFileItNames) {
    const std::string target = path("data.csv");
    write(target, "old\n");
    // A relative link is resolved from the directory that holds it, so this one names data.csv
    // beside it whatever the working directory is.
    ASSERT_EQ(::symlink("data.csv", path("link.csv").c_str()), 0);
    OutputFile output(path("link.csv"));
    ASSERT_GE(output.fd(), 0) << output.error();
    ASSERT_EQ(::write(output.fd(), "new\n", 4), 4);
    ASSERT_EQ(output.commit(), "");
    struct stat status {};
    // lstat looks at the link itself; stat would follow it and report a regular file.
    ASSERT_EQ(::lstat(path("link.csv").c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    EXPECT_EQ(contents(target), "new\n");
    EXPECT_EQ(entries(), (std::set<std::string>{"data.csv", "link.csv"}));
}

TEST_F(OutputFileTest, WhatIsNoRegularFileIsWrittenDirectly) {
    const std::string fifo = path("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening the read end with O_NONBLOCK returns without waiting for a writer, and with a reader
    // present, opening the FIFO for writing does not block either.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    {
        OutputFile output(fifo);
        ASSERT_GE(output.fd(), 0) << output.error();
        EXPECT_TRUE(output.direct());
        ASSERT_EQ(::write(output.fd(), "row\n", 4), 4);
        EXPECT_EQ(output.commit(), "");
    }
    // The reader has stayed open, so the four bytes are still in the FIFO after the writer has
    // closed; asking for eight returns just those.
    char got[8] = {};
    EXPECT_EQ(::read(reader, got, sizeof got), 4);
    EXPECT_EQ(std::string(got, 4), "row\n");
    ::close(reader);
    struct stat status {};
    ASSERT_EQ(::lstat(fifo.c_str(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));  // still the FIFO, not replaced by a file

    OutputFile null_output("/dev/null");
    EXPECT_TRUE(null_output.direct());
    EXPECT_EQ(null_output.commit(), "");
}

TEST_F(OutputFileTest, ANamedTemporaryIsRemovedWhenASignalEndsTheRun) {
    for (const int signal_number : {SIGINT, SIGTERM}) {
        const std::string target = path("out.csv");
        write(target, "keep\n");
        // The child sends one byte through this pipe once its temporary exists and holds data, so
        // the signal cannot arrive too early.
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child leaves through _exit, which skips the exit handlers inherited from the test
        // process. Each code, 3 to 6, names the step that went wrong.
        if (child == 0) {
            ::signal(signal_number, SIG_DFL);
            OutputFile output(target, OutputFile::Temporary::named);
            if (output.fd() < 0) ::_exit(3);
            if (::write(output.fd(), "half a ta", 9) != 9) ::_exit(4);
            if (::write(ready[1], "x", 1) != 1) ::_exit(5);
            ::pause();  // a long run, ended by the signal
            ::_exit(6);
        }
        ::close(ready[1]);
        char byte = 0;
        // With the parent's write end closed, a child that dies early makes this read return 0 and
        // the test fails instead of hanging.
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        ::close(ready[0]);
        EXPECT_EQ(entries().size(), 2u);  // the target and the named temporary
        ::kill(child, signal_number);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // The process has to die of the signal, not clean up and exit normally, so that its parent
        // sees the true cause.
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), signal_number);
        EXPECT_EQ(entries(), std::set<std::string>{"out.csv"});
        EXPECT_EQ(contents(target), "keep\n");
    }
}

// The constructor reports the failure through a negative descriptor and a text that includes the
// system's reason.
TEST_F(OutputFileTest, AMissingDirectoryIsAMessage) {
    OutputFile output(path("no/such/dir.csv"));
    EXPECT_LT(output.fd(), 0);
    EXPECT_NE(output.error().find("cannot write"), std::string::npos);
    EXPECT_NE(output.error().find("No such file or directory"), std::string::npos);
}

}  // namespace
}  // namespace karventolumis

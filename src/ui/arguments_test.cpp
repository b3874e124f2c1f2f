/*
 * Checks read_arguments through the fields it returns: whether to play, the exit status and the
 * texts for the two streams. The tests pass their words through read, except the one that needs
 * another edition's manual.
 */
#include "ui/arguments.h"

#include <gtest/gtest.h>

#include <vector>

namespace qolt {
namespace {

// Puts the program name in front, since read_arguments looks for the first word at index 1:
// read({}) gives argc 1, read({"--help"}) gives 2. The array has no closing null pointer; argc
// alone bounds it.
Arguments read(std::vector<const char*> args) {
    args.insert(args.begin(), "qolt");
    return read_arguments(static_cast<int>(args.size()), args.data(), "1.2.3", "man 6 qolt");
}

TEST(Arguments, NoneStartsTheGame) {
    const Arguments a = read({});
    EXPECT_TRUE(a.play);
    EXPECT_TRUE(a.out.empty());
    EXPECT_TRUE(a.err.empty());
}

TEST(Arguments, HelpNamesTheGameTheKeysAndTheManual) {
    const Arguments a = read({"--help"});
    EXPECT_FALSE(a.play);
    EXPECT_EQ(a.status, 0);
    EXPECT_TRUE(a.err.empty());
    for (const char* part :
         {"Usage: qolt", "mine-field", "w a s d", "Enter", "Space", "Escape", "man 6 qolt"}) {
        EXPECT_NE(a.out.find(part), std::string::npos) << part;
    }
}

TEST(Arguments, HelpEndsWithTheEditionsManual) {
    const char* args[] = {"qolt.exe", "--help"};
    const Arguments a = read_arguments(2, args, "1.2.3", "README.md, beside qolt.exe");
    const std::string last = "\nThe manual: README.md, beside qolt.exe\n";
    // Stops the test if the text is too short: the unsigned subtraction below would wrap round and
    // substr would throw.
    ASSERT_GE(a.out.size(), last.size());
    EXPECT_EQ(a.out.substr(a.out.size() - last.size()), last);
    EXPECT_EQ(a.out.find("man 6"), std::string::npos);
}

TEST(Arguments, VersionIsOneLine) {
    const Arguments a = read({"--version"});
    EXPECT_FALSE(a.play);
    EXPECT_EQ(a.status, 0);
    EXPECT_EQ(a.out, "qolt 1.2.3\n");
}

TEST(Arguments, AnythingElseIsAOneLineErrorWithStatus2) {
    const struct {
        std::vector<const char*> args;
        const char* named;
    } cases[] = {
        {{"-h"}, "'-h'"},
        {{"--verbose"}, "'--verbose'"},
        {{""}, "''"},
        {{"game", "--help"}, "'game'"},
        {{"--help", "extra"}, "'extra'"},
        {{"--version", "--help"}, "'--help'"},
    };
    for (const auto& c : cases) {
        const Arguments a = read(c.args);
        EXPECT_FALSE(a.play) << c.named;
        EXPECT_EQ(a.status, 2) << c.named;
        EXPECT_TRUE(a.out.empty()) << c.named;
        EXPECT_NE(a.err.find(c.named), std::string::npos) << a.err;
        // The first newline is also the last character, so the message is a single line.
        EXPECT_EQ(a.err.find('\n'), a.err.size() - 1) << a.err;
    }
}

}  // namespace
}  // namespace qolt

/*
 * Checks that the extended-length prefix is added to full drive and UNC paths only, and that
 * taking it off gives the plain path back. The functions work on texts alone, so no row needs an
 * existing path.
 */
#include "platform/extended_length_path.h"

#include <gtest/gtest.h>

namespace {

// Rows that carry a prefix already guard against adding it twice; "C:job" stays because index 2
// holds no separator.
TEST(ExtendedLengthPath, PrefixesDriveAndUncPathsAndLeavesTheRestAlone) {
    const struct {
        const wchar_t* full;
        const wchar_t* extended;
    } cases[] = {
        {L"C:\\job\\gf.arg", L"\\\\?\\C:\\job\\gf.arg"},
        {L"C:/job/fw/one.bin", L"\\\\?\\C:\\job\\fw\\one.bin"},
        {L"C:\\", L"\\\\?\\C:\\"},
        {L"\\\\server\\share\\job", L"\\\\?\\UNC\\server\\share\\job"},
        {L"//server/share/job", L"\\\\?\\UNC\\server\\share\\job"},
        {L"\\\\?\\C:\\job", L"\\\\?\\C:\\job"},
        {L"\\\\?\\UNC\\server\\share", L"\\\\?\\UNC\\server\\share"},
        {L"\\\\.\\NUL", L"\\\\.\\NUL"},
        {L"job\\gf.arg", L"job\\gf.arg"},
        {L"C:job", L"C:job"},
        {L"\\job", L"\\job"},
        {L"", L""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::ExtendedLengthForm(c.full), c.extended);
    }
}

TEST(ExtendedLengthPath, PrefixComesOffAgain) {
    const struct {
        const wchar_t* extended;
        const wchar_t* plain;
    } cases[] = {
        {L"\\\\?\\C:\\job\\AAAA~1", L"C:\\job\\AAAA~1"},
        {L"\\\\?\\UNC\\server\\share\\job", L"\\\\server\\share\\job"},
        {L"C:\\job", L"C:\\job"},
        {L"\\\\server\\share", L"\\\\server\\share"},
        {L"", L""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::WithoutExtendedPrefix(c.extended), c.plain);
        // The round trip needs plain texts spelt with backslashes, as a forward slash would come
        // back turned. "\\server\share" gains "\\?\UNC" in place of its first backslash, and loses
        // it again.
        EXPECT_EQ(platform::WithoutExtendedPrefix(platform::ExtendedLengthForm(c.plain)), c.plain);
    }
}

}  // namespace

// File names and the file system, with names in the system's code page.
#include "platform/core/sysutils.h"

#include "platform/core/encoding.h"

#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// A fresh directory whose name holds Chinese text, removed afterwards.
class SysUtilsFilesTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the framework from running the test body, which would be
  // useless without the directory.
  void SetUp() override { ASSERT_TRUE(CreateDir(root_)); }
  void Write(const AnsiString& name, const std::string& bytes) {
    // The C library takes the name in the host's encoding, so it has to be converted from the code
    // page first.
    FILE* f = std::fopen(HostPath(name).c_str(), "wb");
    // This assertion leaves only Write, not the test that called it. Without it a null file would
    // be passed to fwrite.
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  testsupport::TTempDir dir_;
  // It must stay below dir_: members are initialised in the order of declaration, and this one
  // calls dir_.File.
  AnsiString root_ = dir_.File("测试目录");
};

}  // namespace

TEST(SysUtilsFileNames, Parts) {
  EXPECT_EQ(ExtractFilePath("/a/b/c.txt"), "/a/b/");
  EXPECT_EQ(ExtractFileDir("/a/b/c.txt"), "/a/b");
  EXPECT_EQ(ExtractFileDir("/a/b/"), "/a/b");
  // The separator is dropped from the directory except when it is all there is, since "/" without
  // it would be empty.
  EXPECT_EQ(ExtractFileDir("/x"), "/");
  EXPECT_EQ(ExtractFileDir("x"), "");
  EXPECT_EQ(ExtractFileName("/a/b/c.txt"), "c.txt");
  EXPECT_EQ(ExtractFileName("c.txt"), "c.txt");
  EXPECT_EQ(ExtractFileName("/a/"), "");
  EXPECT_EQ(ExtractFileExt("/a/b/c.tar.gz"), ".gz");
  // The dot belongs to a directory name, so the search for an extension must stop at the last
  // separator.
  EXPECT_EQ(ExtractFileExt("/a.b/c"), "");
  EXPECT_EQ(ExtractFileExt("通讯录.db"), ".db");
  EXPECT_EQ(ChangeFileExt("/a/c.doc", ".txt"), "/a/c.txt");
  EXPECT_EQ(ChangeFileExt("/a.b/c", ".txt"), "/a.b/c.txt");
  // An empty extension removes the old one together with its dot.
  EXPECT_EQ(ChangeFileExt("c.doc", ""), "c");
  EXPECT_EQ(IncludeTrailingPathDelimiter("/a"), "/a/");
  EXPECT_EQ(IncludeTrailingPathDelimiter("/a/"), "/a/");
  EXPECT_EQ(IncludeTrailingPathDelimiter(""), "/");
  EXPECT_EQ(ExcludeTrailingPathDelimiter("/a/"), "/a");
  EXPECT_EQ(ExcludeTrailingPathDelimiter("/a"), "/a");
}

TEST(SysUtilsFileNames, ExpandFileNameRemovesDotParts) {
  EXPECT_EQ(ExpandFileName("/a/./b/../c"), "/a/c");
  // Doubled separators collapse into one, but a trailing one is kept.
  EXPECT_EQ(ExpandFileName("/a//b/"), "/a/b/");
  // A ".." at the root has nowhere to go and is dropped.
  EXPECT_EQ(ExpandFileName("/../x"), "/x");
  EXPECT_EQ(ExpandFileName("x/../y.txt"), IncludeTrailingPathDelimiter(GetCurrentDir()) + "y.txt");
  // An empty name stays empty and does not become the current directory.
  EXPECT_EQ(ExpandFileName(""), "");
}

TEST(SysUtilsFileNames, MasksIgnoreCaseAndCountCharacters) {
  struct {
    const char* name;
    const char* mask;
    bool match;
  } cases[] = {
      {"abc.txt", "*.TXT", true},
      {"abc.txt", "a?c.*", true},
      {"abc.txt", "*.doc", false},
      {"abc", "*", true},
      {"", "*", true},
      {"abc", "abcd", false},
      {"abc", "ab", false},
      {"中文.txt", "??.txt", true},
      {"中文.txt", "???.txt", false},
      {"a中b", "a*b", true},
      {"abc", "a**c", true},
      {"ABC", "abc", true},
  };
  for (const auto& c : cases) EXPECT_EQ(MatchesMask(c.name, c.mask), c.match) << c.name << " ~ " << c.mask;
}

TEST_F(SysUtilsFilesTest, ExistenceAndSize) {
  const AnsiString file = root_ + "/名片.txt";
  EXPECT_FALSE(FileExists(file));
  // A missing file gives -1, so that it can be told from an empty one, whose size is 0.
  EXPECT_EQ(FileSizeOf(file), -1);
  Write(file, "hello");
  EXPECT_TRUE(FileExists(file));
  EXPECT_EQ(FileSizeOf(file), 5);
  EXPECT_FALSE(DirectoryExists(file));
  // A directory is no file.
  EXPECT_TRUE(DirectoryExists(root_));
  EXPECT_FALSE(FileExists(root_));
  EXPECT_EQ(FileSizeOf(root_), -1);
  EXPECT_FALSE(FileExists(""));
}

TEST_F(SysUtilsFilesTest, CopyRenameDelete) {
  const AnsiString a = root_ + "/甲.txt", b = root_ + "/乙.txt", c = root_ + "/丙.txt";
  Write(a, "first");
  Write(b, "second");
  EXPECT_FALSE(CopyFile(a, b, true));  // refuses to replace
  // The contents differ in length, so the size shows which text is there: 6 means b was left
  // alone, 5 that it was replaced by "first".
  EXPECT_EQ(FileSizeOf(b), 6);
  EXPECT_TRUE(CopyFile(a, b, false));
  EXPECT_EQ(FileSizeOf(b), 5);
  EXPECT_TRUE(CopyFile(a, c, true));
  EXPECT_EQ(FileSizeOf(c), 5);
  EXPECT_FALSE(CopyFile(root_ + "/none", c, false));

  // The host's own rename would silently replace the target, so RenameFile has to refuse by
  // itself. It succeeds below once b is gone.
  EXPECT_FALSE(RenameFile(a, b));  // the target exists
  EXPECT_TRUE(DeleteFile(b));
  EXPECT_FALSE(DeleteFile(b));
  EXPECT_TRUE(RenameFile(a, b));
  EXPECT_FALSE(FileExists(a));
  EXPECT_TRUE(FileExists(b));
  EXPECT_FALSE(DeleteFile(root_));  // directories are not files
}

TEST_F(SysUtilsFilesTest, DirectoriesAndListing) {
  const AnsiString deep = root_ + "/一/二/三";
  EXPECT_TRUE(ForceDirectories(deep));
  EXPECT_TRUE(DirectoryExists(deep));
  EXPECT_TRUE(ForceDirectories(deep + "/"));  // already there
  // CreateDir reports failure for an existing directory, whereas ForceDirectories above counts it
  // as success.
  EXPECT_FALSE(CreateDir(deep));
  Write(root_ + "/b.TXT", "");
  Write(root_ + "/a.txt", "");
  Write(root_ + "/c.doc", "");
  // The result is sorted, since b.TXT was created first, and the mask ignores case. The last
  // argument chooses between files and directories.
  EXPECT_EQ(ListDirectory(root_, "*.txt", false), (std::vector<AnsiString>{"a.txt", "b.TXT"}));
  // The "." and ".." entries are left out, and only the first level is listed, not the nested
  // directories.
  EXPECT_EQ(ListDirectory(root_, "*", true), (std::vector<AnsiString>{"一"}));
  EXPECT_TRUE(ListDirectory(root_ + "/none", "*", false).empty());
  EXPECT_FALSE(RemoveDir(root_ + "/一"));  // not empty
  EXPECT_TRUE(RemoveDir(deep));
  EXPECT_FALSE(DirectoryExists(deep));
}

TEST_F(SysUtilsFilesTest, CurrentDirectory) {
  // The current directory belongs to the whole process and has to be put back; the fixture removes
  // this one afterwards, and later relative names would depend on it.
  const AnsiString before = GetCurrentDir();
  ASSERT_TRUE(SetCurrentDir(root_));
  EXPECT_EQ(GetCurrentDir(), ExpandFileName(root_));
  EXPECT_EQ(ExpandFileName("x.txt"), ExpandFileName(root_) + "/x.txt");
  ASSERT_TRUE(SetCurrentDir(before));
  EXPECT_FALSE(SetCurrentDir(root_ + "/none"));
}

TEST(SysUtilsFiles, ParamStr0IsTheRunningProgram) {
  const AnsiString self = ParamStr0();
  // Unlike the 1-based positions of Pos and Copy, indexing with brackets starts at 0.
  EXPECT_EQ(self[0], '/');
  EXPECT_TRUE(FileExists(self));
}

TEST(SysUtilsFiles, HostPathIsUtf8) {
  // The cast lets the u8 literal be compared as plain chars even where its element type is
  // char8_t, as in C++20.
  EXPECT_EQ(HostPath("目录/a"), reinterpret_cast<const char*>(u8"目录/a"));
  EXPECT_EQ(FromHostPath(HostPath("目录")), "目录");
}

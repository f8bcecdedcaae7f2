/*
 * Tests ReadFileBounded and WriteFileAtomically in a temporary folder. A read succeeds only when
 * the file exists, is a regular file and fits the limit, and any failure leaves the caller's
 * buffer as it was; an atomic write replaces the whole file and fails when its folder is missing.
 */
#include "core/USafeFile.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "TestSupport.h"

namespace {

TEST(SafeFile, ReadsAreBoundedAndFailuresLeaveTheBufferAlone) {
  QTemporaryDir dir;
  const std::string folder = dir.path().toStdString();
  const std::string small = folder + "/small.bin";
  // The content holds a NUL byte, so the read must keep embedded zeros and return all five bytes.
  testsupport::WriteFileBytes(small, std::string("ab\0cd", 5));
  testsupport::WriteFileBytes(folder + "/empty.bin", "");
  struct TCase {
    std::string path;
    std::uintmax_t limit;
    TFileRead expected;
  };
  const TCase cases[] = {
      {small, 5, TFileRead::Ok},
      {small, 4, TFileRead::TooLarge},
      {folder + "/empty.bin", 0, TFileRead::Ok},
      {folder + "/missing.bin", 100, TFileRead::CannotOpen},
      {folder, 100, TFileRead::CannotOpen},  // a folder is not a file
  };
  for (const TCase& c : cases) {
    // The sentinel shows whether a failed read touched the buffer.
    std::string bytes = "old";
    EXPECT_EQ(ReadFileBounded(c.path, c.limit, bytes), c.expected) << c.path << " " << c.limit;
    if (c.expected == TFileRead::Ok) {
      EXPECT_EQ(bytes, testsupport::ReadFileBytes(c.path)) << c.path;
    } else {
      EXPECT_EQ(bytes, "old") << c.path;
    }
  }
}

TEST(SafeFile, AtomicWriteReplacesTheWholeFileAndRefusesAMissingFolder) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("out.bin").toStdString();
  ASSERT_TRUE(WriteFileAtomically(path, "a much longer first content"));
  // A shorter second write checks that no tail of the longer first content remains.
  ASSERT_TRUE(WriteFileAtomically(path, "short"));
  std::string bytes;
  ASSERT_EQ(ReadFileBounded(path, 100, bytes), TFileRead::Ok);
  EXPECT_EQ(bytes, "short");
  EXPECT_FALSE(WriteFileAtomically(dir.filePath("no/such/folder/out.bin").toStdString(), "x"));
}

}  // namespace

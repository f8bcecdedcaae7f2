/*
 * Reads a file in bounded chunks after checking its type and size. Writes a file through
 * QSaveFile, which fills a temporary file and renames it over the target on commit.
 */
#include "core/USafeFile.h"

#include <QSaveFile>
#include <QString>
#include <filesystem>
#include <fstream>

TFileRead ReadFileBounded(const std::string& fileName, std::uintmax_t maxSize, std::string& bytes) {
  std::error_code error;
  // The error_code overloads report failure instead of throwing. Symbolic links are followed to
  // their target.
  if (!std::filesystem::is_regular_file(fileName, error)) return TFileRead::CannotOpen;
  const std::uintmax_t size = std::filesystem::file_size(fileName, error);
  if (error) return TFileRead::CannotOpen;
  if (size > maxSize) return TFileRead::TooLarge;
  std::ifstream file(fileName, std::ios::binary);
  if (!file) return TFileRead::CannotOpen;
  // The file may grow after its size was taken: read in chunks and stop past the limit.
  std::string content;
  content.reserve(static_cast<std::size_t>(size));
  char chunk[16384];
  // The last partial chunk fails the read but still has a non-zero gcount, so it is kept.
  while (file.read(chunk, sizeof chunk) || file.gcount() > 0) {
    const auto count = static_cast<std::size_t>(file.gcount());
    if (content.size() + count > maxSize) return TFileRead::TooLarge;
    content.append(chunk, count);
  }
  if (file.bad()) return TFileRead::CannotRead;
  bytes = std::move(content);
  return TFileRead::Ok;
}

bool WriteFileAtomically(const std::string& fileName, std::string_view bytes) {
  QSaveFile file(QString::fromStdString(fileName));
  if (!file.open(QIODevice::WriteOnly)) return false;
  if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size())) {
    // Nothing is committed, so the target keeps its old content.
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

#include "core/USafeFile.h"

#include <QSaveFile>
#include <QString>

bool WriteFileAtomically(const std::string& fileName, std::string_view bytes) {
  QSaveFile file(QString::fromStdString(fileName));
  if (!file.open(QIODevice::WriteOnly)) return false;
  if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size())) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

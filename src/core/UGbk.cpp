#include "core/UGbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

// GB18030 is the superset of GBK: every GBK byte sequence decodes the same, and text
// that GBK cannot hold still survives a round trip instead of turning into "?".
QString GbkToQString(std::string_view gbk) {
  QStringDecoder decoder("GB18030");
  return decoder.decode(QByteArrayView(gbk.data(), static_cast<qsizetype>(gbk.size())));
}

std::string QStringToGbk(const QString& text) {
  QStringEncoder encoder("GB18030");
  const QByteArray bytes = encoder.encode(text);
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

std::string Utf8ToGbk(std::string_view utf8) {
  return QStringToGbk(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

std::string GbkToUtf8(std::string_view gbk) { return GbkToQString(gbk).toStdString(); }

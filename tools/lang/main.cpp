// vorant-lng: builds a language file of the resource table from a UTF-8 text table.
//   vorant-lng <table.txt> <Language.lng>
// Each line of the table is "scope<TAB>key<TAB>text"; an empty scope is a global text; lines
// starting with "#" and empty lines are skipped; "\n" in a text is a line break. Texts are
// stored as GBK, as the terminal reads them.
#include <QFile>
#include <QString>
#include <QStringList>
#include <cstdio>

#include "core/UGbk.h"
#include "model/USYSResources.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: vorant-lng <table.txt> <Language.lng>\n");
    return 2;
  }
  QFile input(QString::fromLocal8Bit(argv[1]));
  if (!input.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "vorant-lng: cannot read %s\n", argv[1]);
    return 1;
  }
  TSYSResources table;
  table.Clear();  // only the table's own texts; the terminal fills in the built-in ones
  int lineNumber = 0;
  for (const QByteArray& raw : input.readAll().split('\n')) {
    ++lineNumber;
    const QString line = QString::fromUtf8(raw).remove(QLatin1Char('\r'));
    if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
    const QStringList fields = line.split(QLatin1Char('\t'));
    if (fields.size() != 3 || fields[1].isEmpty()) {
      std::fprintf(stderr, "vorant-lng: %s:%d: expected scope<TAB>key<TAB>text\n", argv[1], lineNumber);
      return 1;
    }
    QString text = fields[2];
    text.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    table.SetRes(QStringToGbk(fields[0]), QStringToGbk(fields[1]), true, QStringToGbk(text));
  }
  table.FileName = argv[2];
  if (!table.SaveToFile()) {
    std::fprintf(stderr, "vorant-lng: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}

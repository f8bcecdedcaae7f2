#include <QApplication>
#include <gtest/gtest.h>

// Every test binary runs inside a QApplication on the offscreen platform, so
// network tests have an event loop and GUI tests can create widgets.
int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                   : qgetenv("QT_QPA_PLATFORM"));
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}

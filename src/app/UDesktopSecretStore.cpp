/*
 * Implements the secret store over the desktop keyring through QtKeychain jobs. Each job runs in a
 * local event loop, so every call returns its result directly. Availability is probed once on
 * first use. Each read, write or delete returns false when no keyring service is registered on the
 * session bus.
 */
#include "app/UDesktopSecretStore.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace {

// Keyring jobs are asynchronous; none should take long, so a stuck one is abandoned.
constexpr int kKeyringTimeoutMs = 5000;

class TDesktopSecretStore : public TSecretStore {
 public:
  explicit TDesktopSecretStore(std::string service) : service_(QString::fromStdString(service)) {}

  bool Available() override {
    if (!checked_) {
      checked_ = true;
      // The result is cached, so a keyring started after the first check is not seen. Without an
      // application object nothing is probed.
      available_ = QCoreApplication::instance() && KeyringRuns();
    }
    return available_;
  }

  bool ReadSecret(const std::string& key, std::string& value) override {
    if (!Available()) return false;
    QKeychain::ReadPasswordJob job(service_);
    if (!Run(job, key)) return false;
    const QByteArray data = job.binaryData();
    // The data is copied byte for byte, so a value may hold zero bytes.
    value.assign(data.constData(), static_cast<std::size_t>(data.size()));
    return true;
  }

  bool WriteSecret(const std::string& key, const std::string& value) override {
    if (!Available()) return false;
    QKeychain::WritePasswordJob job(service_);
    job.setBinaryData(QByteArray(value.data(), static_cast<qsizetype>(value.size())));
    return Run(job, key);
  }

  bool DeleteSecret(const std::string& key) override {
    if (!Available()) return false;
    QKeychain::DeletePasswordJob job(service_);
    // Deleting a key that is not there counts as success.
    return Run(job, key) || job.error() == QKeychain::EntryNotFound;
  }

 private:
  static bool KeyringRuns() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) return false;
    for (const char* name : {"org.freedesktop.secrets", "org.kde.kwalletd5", "org.kde.kwalletd6"}) {
      if (bus.interface()->isServiceRegistered(QString::fromLatin1(name))) return true;
    }
    return false;
  }

  static bool Run(QKeychain::Job& job, const std::string& key) {
    // The job is a stack object, so it must not delete itself. The insecure fallback is off so
    // that a secret is never written outside the keyring.
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    job.setKey(QString::fromStdString(key));
    QEventLoop loop;
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
      finished = true;
      loop.quit();
    });
    QTimer::singleShot(kKeyringTimeoutMs, &loop, &QEventLoop::quit);
    job.start();
    // The flag covers a job that finishes during start(); the loop is then skipped instead of
    // waiting for the timeout.
    if (!finished) loop.exec();
    // A job that times out gives false.
    return finished && job.error() == QKeychain::NoError;
  }

  QString service_;
  bool checked_ = false;
  bool available_ = false;
};

}  // namespace

std::unique_ptr<TSecretStore> CreateDesktopSecretStore(const std::string& service) {
  return std::make_unique<TDesktopSecretStore>(service);
}

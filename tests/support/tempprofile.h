#pragma once
// A fresh, empty profile for one test: its own APPDATA and working folder, never the real
// home folder. Starts the environment with the given arguments and finishes it at the end.

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace orvika::test {

class TempProfile {
public:
    // `start` = false leaves InitEnvironment to the test.
    explicit TempProfile(const QStringList& args = {}, bool start = true);
    ~TempProfile();

    void start(const QStringList& args = {});
    void finish();
    // Finishes and starts again on the same profile.
    void restart(const QStringList& args = {});

    QString appData() const;     // without trailing "/"
    QString maker() const;       // .../Brattoli/
    QString workDir() const;     // the current folder during the test
    QString programPath() const; // a stand-in path for the program ("…/bin/orvika")
    // Writes a settings file with the given raw text (CR LF added) before start.
    void writeMainSettings(const QString& text);
    QByteArray readFile(const QString& path) const;
    QStringList logLines() const; // the log file's lines without timestamps

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_oldAppData;
    QString m_oldCwd;
    bool m_started = false;
};

// Makes sure a QCoreApplication exists (keyring jobs and timers need an event loop).
void EnsureCoreApplication();

} // namespace orvika::test

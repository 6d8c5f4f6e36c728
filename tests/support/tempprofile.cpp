/*
 * Builds a temporary folder tree, points APPDATA and the current folder into it, and runs the
 * environment there. The constructor prepares the folders before starting, since the environment
 * is initialised with paths inside them; the destructor finishes, resets and restores the process
 * state. Both settings are process-wide, so profiles should not overlap.
 */
#include "tempprofile.h"

#include "environment/environment.h"
#include "foundation/codec.h"
#include "foundation/log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace orvika::test {

namespace f = orvika::core::foundation;
namespace ce = orvika::core::environment;

void EnsureCoreApplication() {
    if (QCoreApplication::instance())
        return;
    // QCoreApplication keeps a reference to argc and uses argv for its whole life, so these are
    // static. The application is never deleted and serves every later test.
    static int argc = 1;
    static char name[] = "orvika-test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    (void)app;
}

TempProfile::TempProfile(const QStringList& args, bool start) {
    EnsureCoreApplication();
    QString base = qEnvironmentVariable("ORVIKA_TEST_TMP");
    if (base.isEmpty())
        base = QDir::tempPath();
    QDir().mkpath(base);
    m_dir = std::make_unique<QTemporaryDir>(base + QStringLiteral("/profile-XXXXXX"));
    m_oldAppData = qEnvironmentVariable("APPDATA");
    m_oldCwd = QDir::currentPath();
    qputenv("APPDATA", QFile::encodeName(appData()));
    QDir().mkpath(workDir());
    QDir().mkpath(m_dir->path() + QStringLiteral("/prog/bin"));
    // The folder must exist by now, or the change of folder fails.
    QDir::setCurrent(workDir());
    ce::ResetEnvironment();
    if (start)
        this->start(args);
}

TempProfile::~TempProfile() {
    // A test that already called finish is not finished twice.
    if (m_started)
        finish();
    ce::ResetEnvironment();
    // Leaves the temporary folder before m_dir, destroyed after this body, removes it.
    QDir::setCurrent(m_oldCwd);
    // An APPDATA that was set but empty also ends up unset.
    if (m_oldAppData.isEmpty())
        qunsetenv("APPDATA");
    else
        qputenv("APPDATA", m_oldAppData.toLocal8Bit());
}

void TempProfile::start(const QStringList& args) {
    ce::InitEnvironment(args, programPath());
    m_started = true;
}

void TempProfile::finish() {
    ce::FinishEnvironment();
    m_started = false;
}

void TempProfile::restart(const QStringList& args) {
    // Also works on a profile that was never started; the files on disk stay either way.
    if (m_started)
        finish();
    ce::ResetEnvironment();
    start(args);
}

QString TempProfile::appData() const {
    return m_dir->path() + QStringLiteral("/appdata");
}
QString TempProfile::maker() const {
    return appData() + QStringLiteral("/Brattoli/");
}
QString TempProfile::workDir() const {
    return m_dir->path() + QStringLiteral("/cwd");
}
QString TempProfile::programPath() const {
    return m_dir->path() + QStringLiteral("/prog/bin/orvika");
}

void TempProfile::writeMainSettings(const QString& text) {
    QDir().mkpath(maker() + QStringLiteral("etc"));
    QFile f(maker() + QStringLiteral("etc/BRATTOLI.INI"));
    // On failure this leaves only this method, and the test body goes on with the failure
    // recorded.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QString t = text;
    // Pass plain line feeds: text that already has CR LF would get a second CR.
    t.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    f.write(t.toLatin1());
}

QByteArray TempProfile::readFile(const QString& path) const {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QStringList TempProfile::logLines() const {
    // The local f does not hide the namespace alias, because a name before :: is looked up only
    // among namespaces and types.
    QFile f(f::LogFilePath().isEmpty() ? maker() + QStringLiteral("log/orvika.log")
                                       : f::LogFilePath());
    QStringList out;
    if (!f.open(QIODevice::ReadOnly))
        return out;
    const QString text = f::decode(f.readAll(), f::CodePage::Windows1252);
    // The stamp is 10 + 1 + 8 + 1 = 20 characters; a shorter line becomes an empty entry.
    for (QString line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        out << line.mid(20); // "dd.mm.yyyy hh:mm:ss "
    return out;
}

} // namespace orvika::test

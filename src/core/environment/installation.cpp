/*
 * Tells an installed program from one in its build folder by a single test on disk: whether the
 * data folder exists at its place relative to the program's folder. Shipped asks this for the
 * running program, and ShippedFile looks up one data file through it.
 */
#include "installation.h"

#include "environment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace orvika::core::environment {

namespace {

// Set by the build: the install layout relative to the programs' folder, and where the
// build folder keeps the same files.
constexpr const char* kDataFromBin = ORVIKA_DATA_FROM_BIN;
constexpr const char* kLibrariesFromBin = ORVIKA_LIBRARIES_FROM_BIN;
constexpr const char* kDocFromBin = ORVIKA_DOC_FROM_BIN;
constexpr const char* kBuildData = ORVIKA_BUILD_DATA;
constexpr const char* kBuildLibraries = ORVIKA_BUILD_LIBRARIES;

// Resolves the ".." of a relative layout: "/usr/bin/../share/orvika" becomes "/usr/share/orvika/".
QString folder(const QString& path) {
    QString p = QDir::cleanPath(path);
    if (!p.endsWith(QLatin1Char('/')))
        p += QLatin1Char('/');
    return p;
}

} // namespace

ShippedFolders LocateShippedFolders(const QString& programPath) {
    const QString bin = QFileInfo(programPath).absolutePath() + QLatin1Char('/');
    ShippedFolders s;
    const QString installedData = folder(bin + QString::fromUtf8(kDataFromBin));
    if (QFileInfo(installedData).isDir()) {
        s.installed = true;
        s.data = installedData;
        s.libraries = folder(bin + QString::fromUtf8(kLibrariesFromBin));
        s.doc = folder(bin + QString::fromUtf8(kDocFromBin));
        return s;
    }
    // Here "installed" stays false and "doc" stays empty, so CreateFolderTree works out the
    // documentation folder itself.
    s.data = folder(QString::fromUtf8(kBuildData));
    s.libraries = folder(QString::fromUtf8(kBuildLibraries));
    return s;
}

ShippedFolders Shipped() {
    QString program = env().programPath;
    if (program.isEmpty() && QCoreApplication::instance())
        program = QCoreApplication::applicationFilePath();
    return LocateShippedFolders(program);
}

// Nothing is cached; each call examines the disk again. A folder of that name also gives an empty
// result.
QString ShippedFile(const QString& relative) {
    const QString path = Shipped().data + relative;
    return QFileInfo(path).isFile() ? path : QString();
}

} // namespace orvika::core::environment

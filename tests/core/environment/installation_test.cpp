/*
 * Checks that a program finds the files shipped with it, both when it runs from the build folder
 * and when it sits in an installed prefix, recognised by a share/orvika folder next to its bin
 * folder. The build-folder tests use a TempProfile as it comes, while the installed ones create it
 * unstarted, lay out the prefix on disk and only then call start(). Shipped() then tells the
 * folders, and ShippedFile() gives a full path or an empty string. The same distinction decides
 * where brattolipath() puts the doc folder.
 */
#include "environment/environment.h"
#include "environment/installation.h"
#include "support/scriptedui.h"
#include "support/tempprofile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTranslator>
#include <gtest/gtest.h>

using namespace orvika::core::environment;
using orvika::test::ScriptedUi;
using orvika::test::TempProfile;

namespace {
// A file that cannot be opened reads as an empty array, so a missing file shows up as a difference
// from the expected contents.
QByteArray bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// The prefix of the stand-in program (".../prog" for ".../prog/bin/orvika").
QString prefixOf(const TempProfile& p) {
    return QDir::cleanPath(QFileInfo(p.programPath()).absolutePath() + QStringLiteral("/.."));
}
} // namespace

TEST(Installation, AProgramInTheBuildFolderFindsWhatTheBuildMade) {
    TempProfile p;
    const ShippedFolders s = Shipped();
    EXPECT_FALSE(s.installed);
    EXPECT_TRUE(s.doc.isEmpty());
    const QString sql = ShippedFile(QStringLiteral("vindral5-mysql.sql"));
    ASSERT_FALSE(sql.isEmpty());
    EXPECT_EQ(bytes(sql),
              bytes(QStringLiteral(ORVIKA_SOURCE_DIR "/src/core/exchange/vindral5-mysql.sql")));
    const QString qm = ShippedFile(QStringLiteral("translations/qtbase_nb.qm"));
    ASSERT_FALSE(qm.isEmpty());
    QTranslator t;
    ASSERT_TRUE(t.load(qm));
    // Looking up a known text proves that the right catalogue was found, not merely one that
    // loads.
    EXPECT_EQ(t.translate("QAbstractFileIconProvider", "Drive"), QStringLiteral("Stasjon"));
    EXPECT_TRUE(QFileInfo(s.libraries + QStringLiteral("norsk.so")).isFile())
        << s.libraries.toStdString();
    EXPECT_TRUE(ShippedFile(QStringLiteral("finnes-ikke.txt")).isEmpty());
    EXPECT_TRUE(ShippedFile(QStringLiteral("translations")).isEmpty()); // a folder is no file
}

TEST(Installation, AnInstalledProgramFindsItsFilesBesideItsOwnFolder) {
    TempProfile p({}, false);
    const QString prefix = prefixOf(p);
    ASSERT_TRUE(QDir().mkpath(prefix + QStringLiteral("/share/orvika/translations")));
    QFile f(prefix + QStringLiteral("/share/orvika/vindral5-mysql.sql"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // This text differs from the SQL file in the source tree, so comparing bytes later tells which
    // of the two copies was found.
    f.write("-- installed\n");
    f.close();
    p.start();

    const ShippedFolders s = Shipped();
    EXPECT_TRUE(s.installed);
    EXPECT_EQ(s.data, prefix + QStringLiteral("/share/orvika/"));
    EXPECT_EQ(s.doc, prefix + QStringLiteral("/share/doc/orvika/"));
    EXPECT_TRUE(s.libraries.startsWith(prefix + QStringLiteral("/lib/")));
    EXPECT_TRUE(s.libraries.endsWith(QStringLiteral("/orvika/")));
    // The installed copy, never the build folder's.
    EXPECT_EQ(bytes(ShippedFile(QStringLiteral("vindral5-mysql.sql"))),
              QByteArray("-- installed\n"));
    // The translations folder exists in the prefix but is empty. An empty answer shows that the
    // search does not fall back on the build folder, where the first test finds this very file.
    EXPECT_TRUE(ShippedFile(QStringLiteral("translations/qtbase_nb.qm")).isEmpty());
}

TEST(Installation, AnInstalledProgramsDocFolderIsItsPackagesAndThePackageManagerUpdatesIt) {
    TempProfile p({}, false);
    const QString prefix = prefixOf(p);
    // The folder alone, with nothing in it, is enough for the doc path below to become the
    // installed one.
    ASSERT_TRUE(QDir().mkpath(prefix + QStringLiteral("/share/orvika")));
    p.start();
    EXPECT_EQ(brattolipath(QStringLiteral("doc")), prefix + QStringLiteral("/share/doc/orvika/"));
    // Outside the maker folder: recorded, never created.
    EXPECT_FALSE(QFileInfo::exists(prefix + QStringLiteral("/share/doc")));

    ScriptedUi ui;
    QFile updater(QFileInfo(p.programPath()).absolutePath() + QStringLiteral("/oppdater"));
    ASSERT_TRUE(updater.open(QIODevice::WriteOnly)); // even with an updater beside it
    updater.close();
    EXPECT_FALSE(StartProgramUpdate()); // the program goes on
    EXPECT_TRUE(ui.startedPrograms.isEmpty());
    EXPECT_EQ(ui.quitRequests, 0);
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_TRUE(ui.shown[0].startsWith(QStringLiteral("Oppdater fra internett|")));
    EXPECT_TRUE(ui.shown[0].contains(QStringLiteral("pakkebehandler")))
        << ui.shown[0].toStdString();
}

TEST(Installation, AProgramFromTheBuildFolderKeepsTheDocFolderBesideIt) {
    TempProfile p;
    EXPECT_EQ(brattolipath(QStringLiteral("doc")), prefixOf(p) + QStringLiteral("/doc/"));
}

// The sheet catalogue reader on a template file of our own in the package's format.

#include "printing/labeltemplates.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pr = orvika::core::printing;

namespace {

// A failed open is only reported with EXPECT, as ASSERT needs a function returning void. The
// caller then gets an empty array and stops at its own check for four sheets.
QByteArray Sample() {
    QFile f(QStringLiteral(ORVIKA_TEST_DATA "/labels/orvika-sheets.template"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

TEST(SheetTemplates, SheetsBecomeTheSevenValues) {
    const QList<pr::SheetTemplate> sheets = pr::ReadSheetTemplates(Sample());
    struct Want {
        const char* name;
        int across, down, pitchX, pitchY, left, top, bottomMargin;
        bool fits;
    };
    // 297 − (12.6 + 7 × 36.6 + 33.9) = −5.7 → clamped; 297 − (12.7 + 6 × 38.1 + 35.56) = 20.14.
    const Want want[] = {
        {"Orvika T-2x7in", 2, 7, 95, 38, 8, 13, 15, false},
        {"Orvika T-3x8", 3, 8, 67, 37, 6, 13, 0, false},
        {"Orvika T-4x20", 4, 15, 46, 13, 15, 15, 15, false},
        {"Orvika T-round", 4, 6, 48, 47, 10, 15, 7, true},
    };
    ASSERT_EQ(sheets.size(), 4); // the Letter sheet is left out
    // The order the reader gives is not tested here, so a copy is sorted by name to line up with
    // the want table. Digits sort before letters, which puts T-round last.
    QList<pr::SheetTemplate> sorted = sheets;
    std::sort(sorted.begin(), sorted.end(), [](auto& a, auto& b) { return a.name < b.name; });
    for (int i = 0; i < 4; ++i) {
        const pr::SheetTemplate& s = sorted[i];
        const Want& w = want[i];
        SCOPED_TRACE(w.name);
        EXPECT_EQ(s.name, QString::fromLatin1(w.name));
        EXPECT_EQ(
            QList<int>({s.sheet.across, s.sheet.down, s.sheet.pitchX, s.sheet.pitchY,
                        s.sheet.leftMargin, s.sheet.topMargin, s.sheet.bottomMargin()}),
            QList<int>({w.across, w.down, w.pitchX, w.pitchY, w.left, w.top, w.bottomMargin}));
        EXPECT_EQ(s.fits, w.fits);
    }
}

TEST(SheetTemplates, BrokenFilesGiveNothingAndTheFolderIsSearched) {
    // Each text fails in its own way: empty, cut off before its end tags, complete but with an
    // impossible size and grid, and not XML. The height 1e309 lies beyond the largest double,
    // about 1.8e308.
    for (const char* bad :
         {"", "<Glabels-templates><Template brand='x' part='y' size='A4'>",
          "<Template brand='x' part='y' size='A4'><Label-rectangle height='1e309mm'>"
          "<Layout nx='-3' ny='8' x0='a' y0='1' dx='1' dy='1'/></Label-rectangle></Template>",
          "not xml at all"})
        EXPECT_TRUE(pr::ReadSheetTemplates(QByteArray(bad)).isEmpty()) << bad;

    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("own.template")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Sample());
    // Closing flushes the text to disk before the search reads the file.
    f.close();
    qputenv("ORVIKA_LABEL_TEMPLATES", dir.path().toUtf8());
    const QList<pr::SheetTemplate> all = pr::InstalledSheetTemplates();
    // Unset ahead of the assertions, since a failing ASSERT leaves the test at once and the
    // variable would then reach later tests in the same process.
    qunsetenv("ORVIKA_LABEL_TEMPLATES");
    ASSERT_EQ(all.size(), 4);
    EXPECT_EQ(all.first().name, QStringLiteral("Orvika T-2x7in"));
}

} // namespace

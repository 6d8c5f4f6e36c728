/*
 * Turns glabels XML into sheets in the label window's whole millimetres. InstalledSheetTemplates
 * walks the folders and hands each file's bytes to ReadSheetTemplates, which makes one pass over
 * the tokens: a Template start tag opens a record, the label shape and the first usable Layout
 * fill it, and the end tag keeps or drops it. The shape has to come before the Layout, since its
 * height goes into the bottom margin. Lengths stay fractional until the last step, so rounding
 * errors do not add up over the rows.
 */
#include "labeltemplates.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>

namespace orvika::core::printing {

namespace {

// A length of the format ("12.5mm", "0.5in", "3cm", "6pc", "10pt", or points without a
// unit) in millimetres; NaN when it is no length.
double Millimetres(QStringView text) {
    QString t = text.trimmed().toString();
    double factor = 25.4 / 72.0; // points
    const struct {
        const char* unit;
        double mm;
    } units[] = {{"mm", 1.0}, {"cm", 10.0}, {"in", 25.4}, {"pt", 25.4 / 72.0}, {"pc", 25.4 / 6.0}};
    // The first matching suffix sets the factor and exactly two characters are cut off, so a unit
    // added to the table must have two letters. "0.5in" gives 0.5 * 25.4 = 12.7.
    for (const auto& u : units)
        if (t.endsWith(QLatin1String(u.unit))) {
            factor = u.mm;
            t.chop(2);
            break;
        }
    bool ok = false;
    const double v = t.trimmed().toDouble(&ok);
    // NaN marks the failure because 0 is a valid length. The limit applies to the number before
    // the unit factor and keeps the result well within the int that Whole returns.
    if (!ok || !std::isfinite(v) || std::fabs(v) > 1e5)
        return std::nan("");
    return v * factor;
}

// Rounds to the nearest millimetre, halves away from zero: 38.1 becomes 38 and 63.5 becomes 64.
int Whole(double mm) {
    return int(std::lround(mm));
}

} // namespace

QList<SheetTemplate> ReadSheetTemplates(const QByteArray& xml) {
    QList<SheetTemplate> out;
    QXmlStreamReader r(xml);
    SheetTemplate current;
    // These live across tokens. haveLayout both shuts out later layouts and tells the end tag that
    // there is a sheet to keep.
    bool inTemplate = false, haveLayout = false, a4 = false;
    double labelHeight = 0;
    while (!r.atEnd()) {
        const auto token = r.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const auto a = r.attributes();
            const QStringView name = r.name();
            if (name == QLatin1String("Template")) {
                inTemplate = true;
                haveLayout = false;
                current = SheetTemplate();
                current.name = (a.value(QLatin1String("brand")).toString() + QLatin1Char(' ') +
                                a.value(QLatin1String("part")).toString())
                                   .trimmed()
                                   .left(80);
                QString description = a.value(QLatin1String("_description")).toString();
                if (description.isEmpty())
                    description = a.value(QLatin1String("description")).toString();
                current.description = description.left(120);
                a4 = a.value(QLatin1String("size")) == QLatin1String("A4");
            } else if (inTemplate && (name == QLatin1String("Label-rectangle") ||
                                      name == QLatin1String("Label-round") ||
                                      name == QLatin1String("Label-ellipse"))) {
                // A round label gives its radius, so the height is twice that. An unreadable
                // length stays NaN through the doubling and becomes 0 below.
                const double h = name == QLatin1String("Label-round")
                                     ? 2 * Millimetres(a.value(QLatin1String("radius")))
                                     : Millimetres(a.value(QLatin1String("height")));
                labelHeight = std::isfinite(h) ? h : 0;
            } else if (inTemplate && name == QLatin1String("Layout") && !haveLayout) {
                // The first layout of a sheet is the one the label window can describe.
                bool okX = false, okY = false;
                const int nx = a.value(QLatin1String("nx")).toInt(&okX);
                const int ny = a.value(QLatin1String("ny")).toInt(&okY);
                const double x0 = Millimetres(a.value(QLatin1String("x0")));
                const double y0 = Millimetres(a.value(QLatin1String("y0")));
                double dx = Millimetres(a.value(QLatin1String("dx")));
                double dy = Millimetres(a.value(QLatin1String("dy")));
                // Skipped before haveLayout is set, so a later Layout of the same template can
                // still be taken.
                if (!okX || !okY || nx < 1 || ny < 1 || !std::isfinite(x0) || !std::isfinite(y0))
                    continue;
                // A pitch that cannot be read becomes 0 to keep the bottom sum finite; the pitch
                // test in fits then marks the sheet as not fitting.
                if (!std::isfinite(dx))
                    dx = 0;
                if (!std::isfinite(dy))
                    dy = 0;
                haveLayout = true;
                LabelSheet s;
                s.across = nx;
                s.down = ny;
                s.pitchX = Whole(dx);
                s.pitchY = Whole(dy);
                s.leftMargin = Whole(x0);
                s.topMargin = Whole(y0);
                // What is left of A4's 297 mm below the last row. With y0 15.1, 7 rows, and pitch
                // and height both 38.1: 297 - (15.1 + 228.6 + 38.1) = 15.2, rounded to 15, which
                // is slider position 0.
                const double bottom = 297.0 - (y0 + (ny - 1) * dy + labelHeight);
                const int bottomMm = Whole(bottom);
                s.bottomPosition = LabelSheet::kMaxMargin - bottomMm;
                const LabelSheet c = s.clamped();
                // The counts, the pitches and the bottom margin are tested before clamping; the
                // other two margins fit when clamping left them unchanged.
                current.fits = nx <= LabelSheet::kMaxAcross && ny <= LabelSheet::kMaxDown &&
                               c.leftMargin == s.leftMargin && c.topMargin == s.topMargin &&
                               bottomMm >= 0 && bottomMm <= LabelSheet::kMaxMargin &&
                               s.pitchX >= 1 && s.pitchY >= 1;
                current.sheet = c;
            }
        } else if (token == QXmlStreamReader::EndElement && r.name() == QLatin1String("Template")) {
            // Other paper sizes are dropped here, as the bottom margin above only holds for A4.
            if (inTemplate && haveLayout && a4 && !current.name.isEmpty())
                out.append(current);
            inTemplate = false;
        }
    }
    return r.hasError() && out.isEmpty() ? QList<SheetTemplate>{} : out;
}

QStringList SheetTemplateFolders() {
    const QString own = qEnvironmentVariable("ORVIKA_LABEL_TEMPLATES");
    // A variable that is set but empty counts as unset.
    if (!own.isEmpty())
        return {own};
    return {QStringLiteral("/usr/share/libglabels-3.0/templates"),
            QStringLiteral("/usr/share/glabels/templates"),
            QStringLiteral("/usr/share/glabels-qt/templates")};
}

// A folder that does not exist lists no files, so without the package the result is simply empty.
QList<SheetTemplate> InstalledSheetTemplates() {
    QList<SheetTemplate> all;
    for (const QString& folder : SheetTemplateFolders()) {
        const QDir dir(folder);
        for (const QString& name :
             dir.entryList({QStringLiteral("*.template")}, QDir::Files, QDir::Name)) {
            QFile f(dir.filePath(name));
            // A template file is small; a huge one is not read.
            if (f.size() > 8 * 1024 * 1024 || !f.open(QIODevice::ReadOnly))
                continue;
            all += ReadSheetTemplates(f.readAll());
        }
    }
    // Sheets with the same name are all kept, in no fixed order among themselves.
    std::sort(all.begin(), all.end(),
              [](const SheetTemplate& a, const SheetTemplate& b) { return a.name < b.name; });
    return all;
}

} // namespace orvika::core::printing

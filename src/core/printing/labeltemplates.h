#pragma once
// Label sheets from the sheet catalogue of Debian's glabels-data, read at run time when that
// package is installed: each sheet's counts, pitches and margins in the label window's whole
// millimetres.

#include "labels.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace orvika::core::printing {

struct SheetTemplate {
    QString name; // "Avery L7160"
    QString description;
    LabelSheet sheet; // the seven values, in the keys' ranges
    bool fits = true; // false: counts or margins beyond what the window takes (clamped)
};

// The sheets of one template file (A4 sheets of rectangular or round labels); a file that is
// not a template file gives none.
QList<SheetTemplate> ReadSheetTemplates(const QByteArray& xml);
// The folders searched: $ORVIKA_LABEL_TEMPLATES when set, else the package's folders.
QStringList SheetTemplateFolders();
// Every sheet of every template file there, sorted by name.
QList<SheetTemplate> InstalledSheetTemplates();

} // namespace orvika::core::printing

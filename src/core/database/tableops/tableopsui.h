#pragma once
// The windows of the table operations that the general Ui service has no call for: the
// yes/no question with its default button, the delete and empty-table confirmations and
// the notice of a locked table. gui/database installs the real windows; without them the
// questions go to the general Ui service with the same texts, so scripted tests see them.

#include <QString>
#include <QStringList>

namespace orvika::core::database {

// The windows' own texts, shared by the real windows and the fallback.
namespace dialogtext {
inline const QString kJaNeiCaption = QStringLiteral("?");
inline const QString kJaNeiDefaultQuestion = QStringLiteral("Spørsmålet er ?");
inline const QString kJa = QStringLiteral("&Ja");
inline const QString kNei = QStringLiteral("&Nei");

inline const QString kSletteCaption = QStringLiteral("Slett");
inline const QString kSletteDefaultQuestion = QStringLiteral("Vil du slette denne fra filen?");
inline const QString kSletteOk = QStringLiteral("O&k");
inline const QString kSletteAvbryt = QStringLiteral("&Avbryt");

inline const QString kEmptyCaption = QStringLiteral("ADVARSEL");
inline const QStringList kEmptyLines{
    QStringLiteral("Vil du tømme hele tabellen ?"),
    QStringLiteral("Det er ingen argrefrist på denne funksjonen."),
    QStringLiteral("Det anbefales å ta sikkerhetskopi før du utfører denne operasjonen.")};
inline const QString kEmptyOk = QStringLiteral("O&k, tøm hele tabellen ");
inline const QString kEmptyAvbryt = QStringLiteral("&Avbryt operasjonen");

inline const QString kInformationCaption = QStringLiteral("Informasjon");
} // namespace dialogtext

class TableOpsUi {
public:
    virtual ~TableOpsUi();

    // TJaNeiForm; `defaultYes` puts the focus on "&Ja".
    virtual bool askYesNo(const QString& question, bool defaultYes);
    // TSlettedialog; true for "O&k".
    virtual bool confirmDelete(const QString& question);
    // TEmptyDialog; true for "O&k, tøm hele tabellen ".
    virtual bool confirmEmptyTable();
    // A notice with one OK button.
    virtual void information(const QString& text);
    // Whether the busy cursor is showing, so that an operation that sets it for itself
    // leaves someone else's busy cursor alone.
    virtual bool busy();
};

TableOpsUi& tableOpsUi();
void setTableOpsUi(TableOpsUi* ui); // not owned; nullptr restores the fallback

} // namespace orvika::core::database

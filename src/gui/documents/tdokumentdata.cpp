/*
 * Builds the dialog for the current record of DokumentTable and carries out what its buttons do
 * with the file or note of that record. The line edits, combo boxes, memo and navigator share the
 * table's one DataSource, while the click handlers look the table up by name again, so both sides
 * work on the same current record. RedigerClick and SkrivUtClick take their file from
 * documentPath(), where an empty string means nothing to do. Changes made in code go through
 * GuardedCall, and a company choice only completes an edit that is already under way.
 */
#include "tdokumentdata.h"

#include "comms/mail.h"
#include "database/datamodule/datamodule.h"
#include "database/tableops/tableops.h"
#include "documents/documentopen.h"
#include "environment/dialogs.h"
#include "foundation/ui.h"
#include "settings/settings.h"
#include "storage/table.h"
#include "tdokumentformny.h"
#include "widgets/datalineedit.h"
#include "widgets/datalookupcombobox.h"
#include "widgets/datamemo.h"
#include "widgets/datanavigator.h"

#include <QDir>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace orvika::gui::documents {

namespace cd = orvika::core::documents;
namespace db = orvika::core::database;
namespace cs = orvika::core::settings;
using orvika::core::storage::Table;

namespace {
Table* documents(db::DataModule& dm) {
    return dm.table(QStringLiteral("DokumentTable"));
}
// Gives null when the data module has no table of that name, so the widgets are then set up
// without a source.
core::storage::DataSource* sourceOf(db::DataModule& dm, const char* component) {
    Table* t = dm.table(QString::fromLatin1(component));
    return t ? t->dataSource() : nullptr;
}
} // namespace

TDokumentData::TDokumentData(db::DataModule& dm, QWidget* parent) : QDialog(parent), m_dm(dm) {
    setObjectName(QStringLiteral("TDokumentData"));
    setWindowTitle(QStringLiteral("Dokument data"));
    core::storage::DataSource* src = sourceOf(dm, "DokumentTable");
    // These are the tables that the four combo boxes below take their lists from. They are opened
    // before the first combo box is given its list source.
    m_lookups.open(dm, {QStringLiteral("PersonTable"), QStringLiteral("ProsjektTable"),
                        QStringLiteral("FirmaTable"), QStringLiteral("Utstyrtable")});

    // The object name is the field name, so a control can be found by the field it edits. The
    // caller adds the control to a layout.
    auto edit = [&](const char* field) {
        auto* e = new widgets::DataLineEdit(this);
        e->setObjectName(QString::fromLatin1(field));
        e->setDataSource(src);
        e->setDataField(QString::fromLatin1(field));
        return e;
    };
    // Two tables meet here: the field belongs to the document, while key and shown are columns of
    // the list table. Several shown columns are separated by semicolons, as in
    // "UTSTYRNR;KOMPONENT", where UTSTYRNR is the key and both columns are listed.
    auto lookup = [&](const char* field, const char* listTable, const char* key,
                      const char* shown) {
        auto* c = new widgets::DataLookupComboBox(this);
        c->setObjectName(QString::fromLatin1(field));
        c->setDataSource(src);
        c->setDataField(QString::fromLatin1(field));
        c->setListSource(sourceOf(dm, listTable), QString::fromLatin1(key),
                         QString::fromLatin1(shown));
        return c;
    };

    m_tabs = new QTabWidget(this);
    auto* data = new QWidget;
    auto* form = new QFormLayout(data);
    form->addRow(QStringLiteral("Dato:"), edit("DATO"));
    form->addRow(QStringLiteral("Tekst:"), edit("TEKST"));
    form->addRow(QStringLiteral("Emne:"), edit("EMNE"));
    m_file = edit("DOKUMENT");
    m_file->setToolTip(QStringLiteral("Dobbeltklikk for å åpne dokumentet"));
    // A line edit has no signal for a double click, so eventFilter() has to catch it.
    m_file->installEventFilter(this);
    form->addRow(QStringLiteral("Filnavn:"), m_file);
    form->addRow(QStringLiteral("Initialer:"),
                 lookup("INITIALER", "PersonTable", "INITIALER", "INITIALER;NAVN"));
    form->addRow(QStringLiteral("Prosjektnr:"),
                 lookup("PROSJEKTNR", "ProsjektTable", "PROSJEKTNR", "PROSJEKTNR;PROSNAVN"));
    form->addRow(QStringLiteral("Ordre/del:"), edit("SYSTEMNR"));
    // The lookup's key is the company name, not its number. The combo box is kept in a member
    // because the number must follow by a separate step, CompanyChosen().
    m_company = lookup("NAVN", "FirmaTable", "Navn", "Navn");
    form->addRow(QStringLiteral("Firma:"), m_company);
    form->addRow(QStringLiteral("Utstyrnr:"),
                 lookup("UTSTYRNR", "Utstyrtable", "UTSTYRNR", "UTSTYRNR;KOMPONENT"));
    form->addRow(QStringLiteral("Utstyrdel:"), edit("UTSTYRDEL"));
    m_tabs->addTab(data, QStringLiteral("Data"));
    m_note = new widgets::DataMemo;
    m_note->setObjectName(QStringLiteral("NOTAT"));
    m_note->setDataSource(src);
    m_note->setDataField(QStringLiteral("NOTAT"));
    m_tabs->addTab(m_note, QStringLiteral("Notat"));

    m_navigator = new widgets::DataNavigator(this);
    m_navigator->setDataSource(src);

    auto* buttons = new QGridLayout;
    struct B {
        const char* caption;
        const char* name;
        void (TDokumentData::*slot)();
    };
    const B list[] = {
        {"Rediger dokument", "RedigerButton", &TDokumentData::RedigerClick},
        {"Skriv ut dokument", "SkrivUtButton", &TDokumentData::SkrivUtClick},
        {"Utforsk dataområde", "UtforskButton", &TDokumentData::UtforskClick},
        {"Finn et eksisterende dokument og legg det til her.", "FinnButton",
         &TDokumentData::FinnDokumentClick},
        {"Send notat som e-post", "SendNotatButton", &TDokumentData::SendNotatClick},
        {"Nytt dokument", "NyttButton", &TDokumentData::NyttDokumentClick},
    };
    int i = 0;
    for (const B& b : list) {
        auto* button = new QPushButton(QString::fromUtf8(b.caption), this);
        button->setObjectName(QString::fromLatin1(b.name));
        // Push buttons in a QDialog are auto-default, so without this Enter in a field could press
        // one of them.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, b.slot);
        // Three in the first row, the long one across the last.
        static const int places[][3] = {{0, 0, 1}, {0, 1, 1}, {0, 2, 1},
                                        {2, 0, 3}, {1, 0, 1}, {1, 1, 1}};
        // Each entry of places is row, column and column span, and goes with the entry of list at
        // the same position. The fifth button, i = 4, gets {1, 0, 1}: second row, first column,
        // one column wide. A button added to list needs its entry here too, in the same order.
        buttons->addWidget(button, places[i][0], places[i][1], 1, places[i][2]);
        ++i;
    }
    // activated comes only from a choice by the user. A change of index made in code, as when
    // another record is displayed, does not run CompanyChosen().
    connect(m_company, qOverload<int>(&QComboBox::activated), this, [this] { CompanyChosen(); });

    auto* top = new QVBoxLayout(this);
    auto* navRow = new QHBoxLayout;
    navRow->addWidget(m_navigator);
    navRow->addStretch();
    top->addLayout(navRow);
    top->addWidget(m_tabs, 1);
    top->addLayout(buttons);
    resize(620, 430);
}

// The whole caption must match, upper and lower case included; otherwise the result is null.
QPushButton* TDokumentData::button(const QString& caption) const {
    for (QPushButton* b : findChildren<QPushButton*>())
        if (b->text() == caption)
            return b;
    return nullptr;
}

// Emptiness counts only in Browse state: a record being inserted into an empty table may already
// name a file, and that path should still be usable.
QString TDokumentData::documentPath() const {
    Table* t = documents(m_dm);
    // After last() the table stands at its end but still on its last record.
    if (!t || !t->active() || (t->state() == Table::State::Browse && t->isEmpty()))
        return {};
    return t->field(QStringLiteral("DOKUMENT")).asString();
}

void TDokumentData::RedigerClick() {
    const QString path = documentPath();
    if (!path.isEmpty())
        cd::OpenDocument(path);
}

void TDokumentData::SkrivUtClick() {
    const QString path = documentPath();
    if (!path.isEmpty())
        cd::PrintDocument(path);
}

void TDokumentData::UtforskClick() {
    cd::ExploreDocumentFolder();
}

void TDokumentData::FinnDokumentClick() {
    Table* t = documents(m_dm);
    if (!t || !t->active())
        return;
    // The first setting that is not empty decides where the file dialog starts: Dokument_Mappe,
    // then MineDokumenter, then the home directory.
    QString start = cs::ReadString(QStringLiteral("Dokument_Mappe"));
    if (start.isEmpty())
        start = cs::ReadString(QStringLiteral("MineDokumenter"));
    if (start.isEmpty())
        start = QDir::homePath();
    const QString chosen = core::foundation::ui().chooseOpenFile(
        QStringLiteral("Finn et eksisterende dokument"), start,
        QStringLiteral("Alle filer (*);;Microsoft Works (*.W?S *.w?s);;dBase filer (*.DBF *.dbf);;"
                       "Microsoft Word (*.DOC *.doc)"));
    if (chosen.isEmpty())
        return;
    const core::storage::FieldDef* def = t->definition().field(QStringLiteral("DOKUMENT"));
    // The length is tested before the record is touched, so a refused path leaves the table in the
    // state it had. With a field size of 80, a path of 80 characters is accepted and one of 81
    // gives the message.
    if (def && chosen.size() > def->size) {
        core::environment::ShowMessageDialog(
            QStringLiteral("Filnavnet er for langt, feltet tar %1 tegn:").arg(def->size),
            QDir::toNativeSeparators(chosen), QString(), core::foundation::MessageKind::Error);
        return;
    }
    db::GuardedCall(*t, [&] {
        // Only a table in Browse state has to be put in edit. If the user is already editing or
        // inserting, that record is carried on, and the post below saves the other changes made to
        // it as well.
        if (t->state() == Table::State::Browse)
            t->edit();
        t->field(QStringLiteral("DOKUMENT")).setAsString(chosen);
        t->post();
    });
}

void TDokumentData::SendNotatClick() {
    Table* t = documents(m_dm);
    if (!t || !t->active())
        return;
    const QString subject = t->field(QStringLiteral("EMNE")).asString();
    QString body = t->field(QStringLiteral("NOTAT")).asString();
    // The mail text gets bare line feeds: a note holding "a\r\nb" is passed on as "a\nb".
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (!core::comms::StartMail(QString(), subject, body))
        core::environment::ShowMessageDialog(QStringLiteral("Feil under sending av post"),
                                             QString(), QString(),
                                             core::foundation::MessageKind::Error);
}

void TDokumentData::NyttDokumentClick() {
    // The dialog lives on the stack, which works because exec() returns only when it has been
    // closed.
    TDokumentFormNy dialog(m_dm, this);
    dialog.exec();
}

void TDokumentData::CompanyChosen() {
    Table* t = documents(m_dm);
    Table* company = m_dm.table(QStringLiteral("FirmaTable"));
    if (!t || !company || !company->active() || company->isEmpty())
        return;
    // A choice made outside an edit must not change the record, so NR is left alone unless the
    // table is in Edit or Insert state.
    if (t->state() != Table::State::Edit && t->state() != Table::State::Insert)
        return;
    // The number is read from the current row of FirmaTable, so that row must be the company whose
    // name the document holds. If the names differ, copying would put one company's number beside
    // another's name.
    if (t->field(QStringLiteral("NAVN")).asString() !=
        company->field(QStringLiteral("Navn")).asString())
        return;
    db::GuardedCall(*t, [&] {
        // NR is set but not posted: it is saved or cancelled together with the rest of the edit.
        t->field(QStringLiteral("NR")).setAsFloat(company->field(QStringLiteral("Nr")).asFloat());
    });
}

void TDokumentData::keyPressEvent(QKeyEvent* e) {
    // The table gets the key first, and only what it does not use goes on to the dialog. Escape is
    // held back from it so that QDialog can still close the window.
    if (Table* t = documents(m_dm); t && t->active() && e->key() != Qt::Key_Escape &&
                                    db::HandleTableKey(*t, e->key(), e->modifiers()))
        return;
    QDialog::keyPressEvent(e);
}

bool TDokumentData::eventFilter(QObject* watched, QEvent* e) {
    if (watched == m_file && e->type() == QEvent::MouseButtonDblClick) {
        RedigerClick();
        // Returning true ends the event here, so the field does not also select the word under the
        // mouse.
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

} // namespace orvika::gui::documents

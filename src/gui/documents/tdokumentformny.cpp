/*
 * Lets the user create a document file by copying the template of a chosen format, then stores the
 * new path in the DOKUMENT field of the current record. Changes of format, folder or name run
 * updateNames(), while showEvent() fills in the starting values and LagClick() does the work. The
 * label and the copy both take their path from FullFileName(), so the user sees the name that will
 * be written. The row of the format list is also the index into DocumentFormats() and
 * TemplatePath().
 */
#include "tdokumentformny.h"

#include "database/datamodule/datamodule.h"
#include "database/tableops/tableops.h"
#include "documents/templates.h"
#include "environment/dialogs.h"
#include "environment/environment.h"
#include "foundation/ui.h"
#include "settings/settings.h"
#include "storage/table.h"

#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvika::gui::documents {

namespace cd = orvika::core::documents;
namespace cs = orvika::core::settings;
namespace db = orvika::core::database;
using orvika::core::storage::Table;

TDokumentFormNy::TDokumentFormNy(db::DataModule& dm, QWidget* parent) : QDialog(parent), m_dm(dm) {
    setObjectName(QStringLiteral("TDokumentFormNy"));
    setWindowTitle(QStringLiteral("Nytt dokument"));
    m_formats = new QListWidget(this);
    m_formats->setObjectName(QStringLiteral("FormatListe"));
    // Rows follow the order of DocumentFormats(), because the row number is used as an index
    // there. Sorting the list would pair names with the wrong templates.
    for (const cd::DocumentFormat& f : cd::DocumentFormats())
        m_formats->addItem(QString::fromUtf8(f.displayName));
    m_folder = new QLineEdit(this);
    m_folder->setObjectName(QStringLiteral("Mappe"));
    auto* browse = new QToolButton(this);
    browse->setText(QStringLiteral("..."));
    browse->setToolTip(QStringLiteral("Velg mappe"));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("Navn"));
    m_fullName = new QLabel(this);
    m_fullName->setObjectName(QStringLiteral("FulltNavn"));
    m_fullName->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_fullName->setWordWrap(true);
    m_template = new QLabel(this);
    m_template->setObjectName(QStringLiteral("Mal"));
    m_lag = new QPushButton(QStringLiteral("&Lag"), this);
    m_lag->setObjectName(QStringLiteral("LagButton"));
    m_lag->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&Avbryt"), this);
    cancel->setObjectName(QStringLiteral("AvbrytButton"));

    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(m_folder);
    folderRow->addWidget(browse);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Mappe:"), folderRow);
    form->addRow(QStringLiteral("Navn:"), m_name);
    form->addRow(QStringLiteral("Filnavn:"), m_fullName);
    form->addRow(QStringLiteral("Mal:"), m_template);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_lag);
    buttons->addWidget(cancel);
    auto* right = new QVBoxLayout;
    right->addLayout(form);
    right->addStretch();
    right->addLayout(buttons);
    auto* top = new QHBoxLayout(this);
    // The hint is measured from the items, so the list must be filled before this.
    m_formats->setMinimumWidth(m_formats->sizeHintForColumn(0) + 24);
    top->addWidget(m_formats, 1);
    top->addLayout(right, 2);
    resize(640, 360);

    // A stored row outside the list, such as the -1 written when nothing was selected, falls back
    // to row 18. The signals are connected afterwards, so the first names come from the
    // updateNames() call at the end.
    const int index = cs::ReadInteger(QStringLiteral("DokumentIndex"));
    m_formats->setCurrentRow(index >= 0 && index < cd::kFormatCount ? index : 18);
    connect(m_formats, &QListWidget::currentRowChanged, this, [this] { updateNames(); });
    connect(m_name, &QLineEdit::textChanged, this, [this] { updateNames(); });
    connect(m_folder, &QLineEdit::textChanged, this, [this] { updateNames(); });
    connect(browse, &QToolButton::clicked, this, [this] {
        const QString chosen =
            core::foundation::ui().chooseFolder(QStringLiteral("Velg mappe"), m_folder->text());
        if (!chosen.isEmpty())
            m_folder->setText(chosen);
    });
    connect(m_lag, &QPushButton::clicked, this, [this] { LagClick(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    updateNames();
}

// The row is stored here and not in LagClick(), so the choice is remembered after a cancel too.
TDokumentFormNy::~TDokumentFormNy() {
    cs::WriteInteger(QStringLiteral("DokumentIndex"), m_formats->currentRow());
}

void TDokumentFormNy::showEvent(QShowEvent* e) {
    // Done before the user can press the button, since LagClick() copies from TemplatePath().
    cd::InstallTemplates();
    QString folder = cs::ReadString(QStringLiteral("MineDokumenter"));
    // The user's own setting goes first. The company's folder is used just when the document table
    // is filtered and FirmaTable has a current record with that field.
    if (folder.isEmpty()) {
        Table* docs = m_dm.table(QStringLiteral("DokumentTable"));
        Table* company = m_dm.table(QStringLiteral("FirmaTable"));
        if (docs && docs->filtered() && company && company->active() && !company->isEmpty() &&
            company->hasField(QStringLiteral("FirmaBane")))
            folder = company->field(QStringLiteral("FirmaBane")).asString();
    }
    // No folder anywhere: the program's own documents folder, never the root.
    if (folder.trimmed().isEmpty())
        folder = core::environment::brattolipath(QStringLiteral("data\\docs"));
    // Folder and name are reset at each show. Setting a text that is already there sends no
    // textChanged, hence the explicit updateNames() below.
    m_folder->setText(folder);
    m_name->setText(QStringLiteral("NyttDokument"));
    m_name->setFocus();
    m_name->selectAll();
    updateNames();
    QDialog::showEvent(e);
}

QString TDokumentFormNy::FullFileName() const {
    // With no row selected the extension stays empty instead of indexing with -1.
    const int row = m_formats->currentRow();
    const QString ext =
        row >= 0 ? QString::fromLatin1(cd::DocumentFormats()[size_t(row)].extension) : QString();
    return cd::FullDocumentName(m_folder->text(), m_name->text(), ext);
}

void TDokumentFormNy::updateNames() {
    m_fullName->setText(QDir::toNativeSeparators(FullFileName()));
    const int row = m_formats->currentRow();
    m_template->setText(row >= 0
                            ? QString::fromLatin1(cd::DocumentFormats()[size_t(row)].templateFile)
                            : QString());
    // The same test opens LagClick(), which is public and can be called without the button.
    m_lag->setEnabled(!m_name->text().isEmpty());
}

// The copy comes after the checks, so a refusal up to that point leaves the disk untouched. A
// false result keeps the dialog open for another try.
bool TDokumentFormNy::LagClick() {
    if (m_name->text().isEmpty())
        return false;
    Table* docs = m_dm.table(QStringLiteral("DokumentTable"));
    if (!docs || !docs->active())
        return false;
    const QString target = FullFileName();
    const core::storage::FieldDef* field = docs->definition().field(QStringLiteral("DOKUMENT"));
    // For a field of size 80, a path of 80 characters passes and one of 81 is refused before a
    // file is made.
    if (field && target.size() > field->size) {
        core::environment::ShowMessageDialog(
            QStringLiteral("Filnavnet er for langt, feltet tar %1 tegn:").arg(field->size),
            QDir::toNativeSeparators(target), QString(), core::foundation::MessageKind::Error);
        return false;
    }
    // An existing file is the user's: it is replaced only when asked for.
    if (QFileInfo::exists(target) &&
        !db::AskYesNo(QStringLiteral("Filen %1 finnes allerede, vil du erstatte den ?")
                          .arg(QDir::toNativeSeparators(target)),
                      false))
        return false;
    // A record already being edited or inserted is used as it is; otherwise it must enter edit
    // mode before the file is copied.
    if (docs->state() != Table::State::Edit && docs->state() != Table::State::Insert &&
        !db::EditRecord(*docs))
        return false;
    QString error;
    if (!cd::CopyDocumentFile(cd::TemplatePath(m_formats->currentRow()), target, &error)) {
        core::environment::ShowMessageDialog(error, QString(), QString(),
                                             core::foundation::MessageKind::Error);
        return false;
    }
    // The field gets the path as FullFileName() built it, not the native form shown in the label.
    const bool ok = db::GuardedCall(
        *docs, [&] { docs->field(QStringLiteral("DOKUMENT")).setAsString(target); });
    if (ok)
        accept();
    return ok;
}

} // namespace orvika::gui::documents

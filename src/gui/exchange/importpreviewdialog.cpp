/*
 * Shows a parsed import file as a table in which the user decides, row by row, whether an entry is
 * added, merged or skipped. ImportPlanModel reads and writes the caller's plan directly,
 * ChoiceDelegate edits its choice column, and TImportPreviewDialog adds the summary and the
 * buttons that set all duplicates at once. Each change goes into the plan first and is then
 * announced with dataChanged, which makes the dialog count the plan again for the summary. Nothing
 * is written to the database here; the caller acts on the plan and the dialog's result.
 */
#include "importpreviewdialog.h"

#include "foundation/windowplacement.h"

#include <QBrush>
#include <QColor>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace orvika::gui::exchange {

namespace ex = orvika::core::exchange;

namespace {

// The choice column is edited with a list of the three choices.
class ChoiceDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex&) const override {
        // Each item carries its choice as an int, the same form the model uses for EditRole, so
        // loading and storing need not depend on the order or text of the list.
        auto* box = new QComboBox(parent);
        for (ex::ImportChoice c :
             {ex::ImportChoice::Add, ex::ImportChoice::Merge, ex::ImportChoice::Skip})
            box->addItem(ImportPlanModel::ChoiceText(c), int(c));
        // A choice takes effect at once, not when the cell loses focus.
        connect(box, &QComboBox::activated, box, [this, box] {
            // createEditor is const but emitting commitData is not, hence the cast.
            auto* self = const_cast<ChoiceDelegate*>(this);
            emit self->commitData(box);
        });
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* box = static_cast<QComboBox*>(editor);
        box->setCurrentIndex(box->findData(index.data(Qt::EditRole)));
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        model->setData(index, static_cast<QComboBox*>(editor)->currentData(), Qt::EditRole);
    }
};

} // namespace

ImportPlanModel::ImportPlanModel(ex::ImportPlan& plan, QObject* parent)
    : QAbstractTableModel(parent), m_plan(plan) {}

int ImportPlanModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_plan.rows.size());
}

int ImportPlanModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QString ImportPlanModel::ChoiceText(ex::ImportChoice c) {
    switch (c) {
    case ex::ImportChoice::Add:
        return QStringLiteral("Legg til");
    case ex::ImportChoice::Merge:
        return QStringLiteral("Flett inn");
    case ex::ImportChoice::Skip:
        return QStringLiteral("Hopp over");
    }
    return {};
}

QVariant ImportPlanModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(m_plan.rows.size()))
        return {};
    // A row points to its parsed entry by index, so rows and entries need not run in step.
    const ex::ImportRow& r = m_plan.rows[size_t(index.row())];
    const ex::ImportEntry& e = m_plan.parsed.entries[r.entry];
    if (role == Qt::BackgroundRole && r.match == ex::ImportMatch::Duplicate)
        return QBrush(QColor(255, 244, 206));
    if (role == Qt::ForegroundRole && r.match == ex::ImportMatch::Empty)
        return QBrush(QColor(128, 128, 128));
    // The delegate gets the stored choice as a number; this must come before the test below, which
    // turns away the roles that show no text.
    if (role == Qt::EditRole && index.column() == Choice)
        return int(r.choice);
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    auto firstContact = [&](const char* field) {
        return e.contacts.empty() ? QString()
                                  : e.contacts.front().value(QString::fromLatin1(field));
    };
    switch (index.column()) {
    case Line:
        return e.line;
    case Company:
        return e.company.value(QStringLiteral("Navn"));
    case Contact: {
        QString k = e.company.value(QStringLiteral("Kontakt"));
        if (k.isEmpty())
            k = firstContact("Kontakt");
        // The count is added when there are several contacts, or when the single one is not the
        // person shown: company contact "Kari" with one contact "Ola" gives "Kari (+1 kontakter)",
        // but with one contact "Kari" just "Kari".
        if (e.contacts.size() > 1 || (!e.contacts.empty() && k != firstContact("Kontakt")))
            k += QStringLiteral(" (+%1 kontakter)").arg(e.contacts.size());
        return k;
    }
    case Town:
        return e.company.value(QStringLiteral("Poststed"));
    case Mail: {
        const QString m = e.company.value(QStringLiteral("E_Mail"));
        return m.isEmpty() ? firstContact("E-mail") : m;
    }
    case Status:
        switch (r.match) {
        case ex::ImportMatch::New:
            return QStringLiteral("Ny");
        case ex::ImportMatch::Empty:
            return QStringLiteral("Tom, tas ikke med");
        case ex::ImportMatch::Duplicate:
            // Without a number there is no existing company to name, so only the reason is shown.
            // Name and reason go into one arg call, so a "%3" inside a company name is not taken
            // for a placeholder.
            if (r.existingNr)
                return QStringLiteral("Mulig duplikat av %1 %2 (%3)")
                    .arg(r.existingNr)
                    .arg(r.existingName, r.reason);
            return QStringLiteral("Mulig duplikat (%1)").arg(r.reason);
        }
        return {};
    case Choice:
        return r.match == ex::ImportMatch::Empty ? QStringLiteral("Hopp over")
                                                 : ChoiceText(r.choice);
    }
    return {};
}

bool ImportPlanModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.column() != Choice || role != Qt::EditRole)
        return false;
    ex::ImportRow& r = m_plan.rows[size_t(index.row())];
    // An empty entry stays as it is; flags() keeps its cell from being edited, and this holds for
    // callers that bypass the view.
    if (r.match == ex::ImportMatch::Empty)
        return false;
    auto c = ex::ImportChoice(value.toInt());
    // Merging needs a company to merge into.
    if (c == ex::ImportChoice::Merge && r.match != ex::ImportMatch::Duplicate)
        c = ex::ImportChoice::Add;
    // The corrected choice is stored, so choosing "Flett inn" on a new company shows "Legg til"
    // when the cell is redrawn.
    r.choice = c;
    emit dataChanged(index, index);
    return true;
}

QVariant ImportPlanModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // Indexed by column number, so the order must match the column enum; the widths in the dialog
    // follow the same order.
    static const char* const names[ColumnCount] = {"Linje",  "Firma",  "Kontaktperson", "Poststed",
                                                   "E-post", "Status", "Handling"};
    return section >= 0 && section < ColumnCount ? QString::fromUtf8(names[section]) : QVariant();
}

Qt::ItemFlags ImportPlanModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // An invalid index has column -1 and fails the first test, so the row is not looked up for it.
    if (index.column() == Choice && index.row() < int(m_plan.rows.size()) &&
        m_plan.rows[size_t(index.row())].match != ex::ImportMatch::Empty)
        f |= Qt::ItemIsEditable;
    return f;
}

void ImportPlanModel::chooseForDuplicates(ex::ImportChoice choice) {
    ex::ChooseForDuplicates(m_plan, choice);
    // The whole column is reported as changed, not just the duplicates. An empty plan has no last
    // row, so it sends no signal.
    if (!m_plan.rows.empty())
        emit dataChanged(index(0, Choice), index(int(m_plan.rows.size()) - 1, Choice));
}

// The plan is shared with the caller and must outlive the dialog. Choices land in it at once and
// "Avbryt" does not take them back, so the caller has to look at the dialog's result.
TImportPreviewDialog::TImportPreviewDialog(ex::ImportPlan& plan, QWidget* parent)
    : QDialog(parent), m_plan(plan) {
    setObjectName(QStringLiteral("TImportPreviewDialog"));
    setWindowTitle(QStringLiteral("Importer ") + QFileInfo(plan.fileName).fileName());
    auto* layout = new QVBoxLayout(this);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("Oppsummering"));
    m_summary->setWordWrap(true);
    layout->addWidget(m_summary);

    m_model = new ImportPlanModel(plan, this);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("ImportGrid"));
    m_table->setModel(m_model);
    m_table->setItemDelegateForColumn(ImportPlanModel::Choice, new ChoiceDelegate(m_table));
    // The list opens on a plain click or key press. Other columns do not react, because flags()
    // makes only the choice cells editable.
    m_table->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 8);
    m_table->horizontalHeader()->setStretchLastSection(false);
    m_table->horizontalHeader()->setSectionResizeMode(ImportPlanModel::Status,
                                                      QHeaderView::Stretch);
    const int w = m_table->fontMetrics().averageCharWidth();
    // Widths in average characters, plus 12 pixels of margin: with 7-pixel characters the company
    // column gets 22 * 7 + 12 = 166. The 0 is for the status column, which stretches over the
    // space left.
    const int widths[] = {5, 22, 18, 12, 22, 0, 11};
    for (int c = 0; c < ImportPlanModel::ColumnCount; ++c)
        if (widths[c])
            m_table->setColumnWidth(c, widths[c] * w + 12);
    layout->addWidget(m_table, 1);

    auto* all = new QHBoxLayout;
    all->addWidget(new QLabel(QStringLiteral("Alle mulige duplikater:"), this));
    const struct {
        ex::ImportChoice choice;
        const char* name;
    } buttons[] = {{ex::ImportChoice::Add, "AlleLeggTil"},
                   {ex::ImportChoice::Merge, "AlleFlett"},
                   {ex::ImportChoice::Skip, "AlleHoppOver"}};
    // Asked once is enough, since the choices made in this window change a row's choice and not
    // its match.
    const bool anyDuplicate = plan.count(ex::ImportMatch::Duplicate) > 0;
    for (const auto& b : buttons) {
        auto* button = new QPushButton(ImportPlanModel::ChoiceText(b.choice), this);
        button->setObjectName(QString::fromLatin1(b.name));
        // Otherwise a focused button here would become the default, and Enter would change all
        // duplicates instead of starting the import.
        button->setAutoDefault(false);
        button->setEnabled(anyDuplicate);
        const ex::ImportChoice choice = b.choice;
        connect(button, &QPushButton::clicked, this, [this, choice] {
            m_model->chooseForDuplicates(choice);
            updateSummary();
        });
        all->addWidget(button);
    }
    all->addStretch(1);
    layout->addLayout(all);

    auto* box = new QDialogButtonBox(this);
    QPushButton* ok = box->addButton(QStringLiteral("Importer"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("ImporterKnapp"));
    ok->setDefault(true);
    QPushButton* cancel = box->addButton(QStringLiteral("Avbryt"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("AvbrytKnapp"));
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(box);
    // Covers single cells and the buttons for all duplicates alike. The direct call after it is
    // needed because building the window sends no change signal.
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this] { updateSummary(); });
    updateSummary();
    resize(1180, 560);
    foundation::FitToScreen(this);
    ok->setFocus();
}

void TImportPreviewDialog::updateSummary() {
    int contacts = 0;
    // Counts the contacts that come along with rows that are neither empty nor skipped: entries
    // with 2, 1 and 4 contacts, the last one skipped, give 3.
    for (const auto& r : m_plan.rows)
        if (r.match != ex::ImportMatch::Empty && r.choice != ex::ImportChoice::Skip)
            contacts += int(m_plan.parsed.entries[r.entry].contacts.size());
    // A contact import goes into one selected company, so its text gives only the number of
    // contacts; the other formats get the count of companies per choice.
    const bool contactImport = ex::ImportInfo(m_plan.format).contacts;
    QString text =
        contactImport
            ? QStringLiteral("%1 kontakter legges til firmaet som er valgt.").arg(contacts)
            : QStringLiteral("%1 firmaer i filen: %2 legges til, %3 flettes inn i firmaer som "
                             "finnes, %4 hoppes over.")
                  .arg(m_plan.rows.size())
                  .arg(m_plan.count(ex::ImportChoice::Add))
                  .arg(m_plan.count(ex::ImportChoice::Merge))
                  .arg(m_plan.count(ex::ImportChoice::Skip) + m_plan.count(ex::ImportMatch::Empty));
    if (!contactImport && contacts > 0)
        text += QStringLiteral(" %1 kontakter følger med.").arg(contacts);
    // Counts by match, not by choice, so the note about duplicates stays after the user has
    // decided on them.
    const int dups = m_plan.count(ex::ImportMatch::Duplicate);
    if (dups > 0)
        text += QStringLiteral("\n%1 ligner på firmaer som finnes fra før (merket gult). "
                               "«Flett inn» fyller bare tomme felt.")
                    .arg(dups);
    m_summary->setText(text);
}

} // namespace orvika::gui::exchange

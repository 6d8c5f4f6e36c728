/*
 * Builds the giro window and turns its fields into print runs over the company table. setTables
 * supplies the tables and ties the navigator and the payer labels to one data source, so a move in
 * the table reaches the labels through refreshPayer. FormShow fills in the payee and payment
 * defaults. The four print buttons go through run, which collects the fields with LesVar and hands
 * them to a GiroPrinter made for that run. Until setTables has given an active company table,
 * those buttons do nothing.
 */
#include "tgiroform.h"

#include "foundation/codec.h"
#include "foundation/ui.h"
#include "foundation/windowplacement.h"
#include "storage/datasource.h"
#include "storage/table.h"
#include "widgets/datanavigator.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvika::gui::printing {

namespace cp = orvika::core::printing;

// Works without tables: the customer number and payer labels stay empty until setTables or
// FormShow calls refreshPayer, and the payee and amount fields until FormShow.
TGiroForm::TGiroForm(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("GiroForm"));
    setWindowTitle(QString::fromLatin1(cp::kGiroCaption));
    resize(760, 600);
    auto* outer = new QVBoxLayout(this);

    auto* memoRow = new QHBoxLayout;
    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("Memo"));
    m_memo->setPlaceholderText(QStringLiteral("Brevtekst over giroen"));
    memoRow->addWidget(m_memo, 1);
    auto* memoButtons = new QVBoxLayout;
    auto* open = new QToolButton(this);
    open->setObjectName(QStringLiteral("OpenMemo"));
    open->setText(QStringLiteral("Åpne"));
    open->setToolTip(QStringLiteral("Hent brevtekst fra fil"));
    connect(open, &QToolButton::clicked, this, &TGiroForm::OpenMemoClick);
    auto* save = new QToolButton(this);
    save->setObjectName(QStringLiteral("SaveMemo"));
    save->setText(QStringLiteral("Lagre"));
    save->setToolTip(QStringLiteral("Lagre brevteksten i en fil"));
    connect(save, &QToolButton::clicked, this, &TGiroForm::SaveMemoClick);
    memoButtons->addWidget(open);
    memoButtons->addWidget(save);
    memoButtons->addStretch(1);
    memoRow->addLayout(memoButtons);
    // The letter row is the one row with a stretch factor, so extra window height goes to the
    // memo.
    outer->addLayout(memoRow, 1);

    auto* grid = new QGridLayout;
    outer->addLayout(grid);
    auto* info = new QGroupBox(QStringLiteral("Betalingsinformasjon"), this);
    auto* infoForm = new QFormLayout(info);
    m_customerNr = new QLabel(info);
    m_customerNr->setObjectName(QStringLiteral("Kundenummer"));
    infoForm->addRow(QStringLiteral("Kundenummer:"), m_customerNr);
    m_message1 = new QLineEdit(info);
    m_message1->setObjectName(QStringLiteral("Melding1"));
    m_message1->setMaxLength(40);
    m_message2 = new QLineEdit(info);
    m_message2->setObjectName(QStringLiteral("Melding2"));
    m_message2->setMaxLength(40);
    // Added without a caption, the two message lines span both columns of the form layout.
    infoForm->addRow(m_message1);
    infoForm->addRow(m_message2);
    grid->addWidget(info, 0, 0);

    auto* dueBox = new QGroupBox(QStringLiteral("Betalings- frist"), this);
    auto* dueLayout = new QVBoxLayout(dueBox);
    m_due = new QLineEdit(dueBox);
    m_due->setObjectName(QStringLiteral("Frist"));
    m_due->setMaxLength(10);
    dueLayout->addWidget(m_due);
    grid->addWidget(dueBox, 0, 1);

    auto* payer = new QGroupBox(QStringLiteral("Betalt av"), this);
    auto* payerLayout = new QVBoxLayout(payer);
    for (int i = 0; i < 3; ++i) {
        m_payer[i] = new QLabel(payer);
        m_payer[i]->setObjectName(QStringLiteral("BetaltAv%1").arg(i + 1));
        payerLayout->addWidget(m_payer[i]);
    }
    m_navigator = new widgets::DataNavigator(payer);
    m_navigator->setObjectName(QStringLiteral("GiroNavigator"));
    m_navigator->setVisibleButtons({widgets::DataNavigator::First, widgets::DataNavigator::Prior,
                                    widgets::DataNavigator::Next, widgets::DataNavigator::Last});
    payerLayout->addWidget(m_navigator);
    grid->addWidget(payer, 1, 0);

    auto* payee = new QGroupBox(QStringLiteral("Betalt til"), this);
    auto* payeeLayout = new QVBoxLayout(payee);
    // The order here is the index order of m_payee, which FormShow and LesVar rely on: 0 name, 1
    // address, 2 postcode, 3 place.
    const char* payeeNames[4] = {"TilNavn", "TilAdresse", "TilPostnr", "TilPoststed"};
    for (int i = 0; i < 4; ++i) {
        m_payee[i] = new QLineEdit(payee);
        m_payee[i]->setObjectName(QString::fromLatin1(payeeNames[i]));
        m_payee[i]->setMaxLength(40);
    }
    payeeLayout->addWidget(m_payee[0]);
    payeeLayout->addWidget(m_payee[1]);
    auto* place = new QHBoxLayout;
    m_payee[2]->setMaximumWidth(70);
    place->addWidget(m_payee[2]);
    place->addWidget(m_payee[3], 1);
    payeeLayout->addLayout(place);
    grid->addWidget(payee, 1, 1);

    auto* amount = new QHBoxLayout;
    m_kroner = new QLineEdit(this);
    m_kroner->setObjectName(QStringLiteral("Kroner"));
    m_kroner->setAlignment(Qt::AlignRight);
    m_kroner->setMaximumWidth(110);
    m_ore = new QLineEdit(this);
    m_ore->setObjectName(QStringLiteral("Ore"));
    m_ore->setMaxLength(2);
    m_ore->setMaximumWidth(40);
    m_account = new QLineEdit(this);
    m_account->setObjectName(QStringLiteral("TilKonto"));
    m_account->setMaxLength(13);
    m_kid = new QCheckBox(QStringLiteral("KID"), this);
    m_kid->setObjectName(QStringLiteral("Kid"));
    m_kid->setToolTip(QStringLiteral("Kundenummer med kontrollsiffer i giroens referansefelt"));
    amount->addWidget(new QLabel(QStringLiteral("Kroner"), this));
    amount->addWidget(m_kroner);
    amount->addWidget(new QLabel(QStringLiteral("Øre"), this));
    amount->addWidget(m_ore);
    amount->addSpacing(16);
    amount->addWidget(new QLabel(QStringLiteral("Til konto"), this));
    amount->addWidget(m_account);
    amount->addWidget(m_kid);
    amount->addStretch(1);
    amount->addWidget(new QLabel(QStringLiteral("Blanketter:"), this));
    m_modes = new QButtonGroup(this);
    // Checking one layout button releases the one checked before, so checkedId names a single
    // mode.
    m_modes->setExclusive(true);
    // Left to right: giro only, letter with giro (the default), giro only.
    const struct {
        int mode;
        const char* text;
        const char* hint;
    } modes[3] = {{2, "Giro", "Bare giro"},
                  {1, "Brev + giro", "Brev med giro nederst"},
                  {3, "Giro 2", "Bare giro"}};
    for (const auto& m : modes) {
        auto* b = new QToolButton(this);
        b->setObjectName(QStringLiteral("Blankett%1").arg(m.mode));
        b->setText(QString::fromUtf8(m.text));
        b->setToolTip(QString::fromUtf8(m.hint));
        b->setCheckable(true);
        // The button's id is the mode number itself, so checkedId can go straight into
        // GiroInput::mode whatever the order on screen: the leftmost button gives 2, not 0 or 1.
        m_modes->addButton(b, m.mode);
        amount->addWidget(b);
    }
    // Has to follow the loop: with no buttons in the group yet, setMode would find nothing to
    // check.
    setMode(1);
    outer->addLayout(amount);

    auto* buttons = new QHBoxLayout;
    auto button = [this, buttons](const char* caption, const char* name,
                                  void (TGiroForm::*slot)()) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
    };
    button("Skriv ut denne", "SkrivUtDenne", &TGiroForm::SkrivUtDenneClick);
    button("Skriv ut alle", "SkrivUtAlle", &TGiroForm::SkrivUtAlleClick);
    button("Skriv ut i fra til og med denne", "SkrivUtFraDenne", &TGiroForm::SkrivUtFraDenneClick);
    button("Skriv ut til og med denne", "SkrivUtTilDenne", &TGiroForm::SkrivUtTilDenneClick);
    outer->addLayout(buttons);
    foundation::FitToScreen(this);
}

TGiroForm::~TGiroForm() = default;

// May be called again with other tables. A null company table detaches the navigator and blanks
// the payer labels. Both pointers are kept as given, so the tables have to outlive their use here.
void TGiroForm::setTables(core::storage::Table* companies, core::storage::Table* postings) {
    m_companies = companies;
    m_postings = postings;
    core::storage::DataSource* source = companies ? companies->dataSource() : nullptr;
    // A table that already has a data source shares it, so moves made elsewhere through that
    // source show here too. Otherwise the form makes its own, replacing one made by an earlier
    // call.
    if (companies && !source) {
        delete m_ownSource;
        source = m_ownSource = new core::storage::DataSource(companies, this);
    }
    m_navigator->setDataSource(source);
    // Unique, because a second call with the same source would otherwise connect again and run
    // refreshPayer twice for one record change.
    if (source)
        connect(source, &core::storage::DataSource::recordChanged, this, &TGiroForm::refreshPayer,
                Qt::UniqueConnection);
    // No record change is signalled by the hookup itself, so the labels are filled once by hand.
    refreshPayer();
}

// Overwrites the payee, amount, account and due date with the defaults, including anything typed
// there. The letter, the two message lines, the KID box and the chosen layout are left as they
// were.
void TGiroForm::FormShow() {
    const cp::GiroInput in = cp::DefaultGiroInput();
    m_payee[0]->setText(in.payeeName);
    m_payee[1]->setText(in.payeeAddress);
    m_payee[2]->setText(in.payeePostcode);
    m_payee[3]->setText(in.payeePlace);
    m_kroner->setText(in.kroner);
    m_ore->setText(in.ore);
    m_account->setText(in.account);
    m_due->setText(in.dueDate);
    refreshPayer();
}

// Shows the table's current record as payer. With no table, a closed one or one at its end, no
// field is read and the labels are cleared, so the previous customer doesn't stay on screen.
void TGiroForm::refreshPayer() {
    const bool current = m_companies && m_companies->active() && !m_companies->eof();
    auto str = [this, current](const char* f) {
        return current ? m_companies->field(QString::fromLatin1(f)).asString() : QString();
    };
    m_customerNr->setText(
        current ? QString::number(m_companies->field(QStringLiteral("Nr")).asInteger())
                : QString());
    m_payer[0]->setText(str("Navn"));
    m_payer[1]->setText(str("Postadresse"));
    // Postcode and place share a label; without a current record it holds just the joining space.
    m_payer[2]->setText(str("Postnr") + QStringLiteral(" ") + str("Poststed"));
}

// checkedId is -1 when no button is checked; that case falls back to 1, letter with giro.
int TGiroForm::mode() const {
    return m_modes->checkedId() > 0 ? m_modes->checkedId() : 1;
}

// A number without a button is ignored and the present choice stays: setMode(4) finds no button
// and changes nothing.
void TGiroForm::setMode(int mode) {
    if (auto* b = m_modes->button(mode))
        b->setChecked(true);
}

// Takes a snapshot of the fields, so later typing doesn't affect the input already handed over.
// Kroner, øre, account and due date are passed on as typed; nothing is parsed or checked here.
cp::GiroInput TGiroForm::LesVar() const {
    cp::GiroInput in;
    in.memo = m_memo->toPlainText();
    in.message1 = m_message1->text();
    in.message2 = m_message2->text();
    in.kroner = m_kroner->text();
    in.ore = m_ore->text();
    in.dueDate = m_due->text();
    in.account = m_account->text();
    in.payeeName = m_payee[0]->text();
    in.payeeAddress = m_payee[1]->text();
    in.payeePostcode = m_payee[2]->text();
    in.payeePlace = m_payee[3]->text();
    in.mode = mode();
    in.kid = m_kid->isChecked();
    return in;
}

// Shared body of the four print buttons: the argument is the GiroPrinter method to call, which
// decides the range of companies. Without an active company table it returns silently.
void TGiroForm::run(void (cp::GiroPrinter::*button)(const cp::GiroInput&)) {
    if (!m_companies || !m_companies->active())
        return;
    cp::GiroPrinter printer(*m_companies, m_postings);
    (printer.*button)(LesVar());
    // The printer works on the same table the window shows, so the labels are read again from
    // whatever record is current after the run.
    refreshPayer();
}

void TGiroForm::SkrivUtDenneClick() {
    run(&cp::GiroPrinter::SkrivUtDenne);
}
void TGiroForm::SkrivUtAlleClick() {
    run(&cp::GiroPrinter::SkrivUtAlle);
}
void TGiroForm::SkrivUtFraDenneClick() {
    run(&cp::GiroPrinter::SkrivUtFraDenne);
}
void TGiroForm::SkrivUtTilDenneClick() {
    run(&cp::GiroPrinter::SkrivUtTilDenne);
}

// Replaces the whole letter with the file's text. An empty file name means the dialog was
// cancelled, and the letter stays; it also stays when the file can't be opened.
void TGiroForm::OpenMemoClick() {
    const QString file =
        core::foundation::ui().chooseOpenFile(QStringLiteral("Hent brevtekst"), QString(),
                                              QStringLiteral("Tekstfiler (*.txt);;Alle filer (*)"));
    if (file.isEmpty())
        return;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        core::foundation::ui().messageBox(QStringLiteral("FEIL"),
                                          QStringLiteral("Kan ikke åpne filen %1").arg(file));
        return;
    }
    // Text files of the program are Windows-1252.
    QString text = core::foundation::decode(f.readAll());
    // The file is opened without text translation, so its CR LF pairs arrive as they are; the memo
    // works with a single LF per line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_memo->setPlainText(text);
}

// Writes the letter with CR LF line ends, the reverse of OpenMemoClick. An empty file name means
// cancelled, and nothing is written.
void TGiroForm::SaveMemoClick() {
    const QString file =
        core::foundation::ui().chooseSaveFile(QStringLiteral("Lagre brevtekst"), QString(),
                                              QStringLiteral("Tekstfiler (*.txt);;Alle filer (*)"));
    if (file.isEmpty())
        return;
    QFile f(file);
    QString text = m_memo->toPlainText();
    // toPlainText separates lines with LF alone, so no existing CR is doubled: "a", LF, "b"
    // becomes four characters, "a", CR, LF, "b".
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    const QByteArray bytes = core::foundation::encode(text);
    // The text is encoded before this point, as opening truncates the file. The write is tried
    // only if the open succeeded, and a count below the full size, or -1, gives the same message
    // as a failed open.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        core::foundation::ui().messageBox(QStringLiteral("FEIL"),
                                          QStringLiteral("Kan ikke skrive filen %1").arg(file));
}

// The QPointer turns null if the window is destroyed, so the next call makes a new one instead of
// returning a dead pointer. The window has no parent, so closing or deleting another window
// doesn't take it along.
TGiroForm* GiroForm() {
    static QPointer<TGiroForm> form;
    if (!form)
        form = new TGiroForm;
    return form;
}

} // namespace orvika::gui::printing
